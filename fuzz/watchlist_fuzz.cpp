// libFuzzer target: the reader of the first version's watch list takes any bytes.

#include "referencedata.h"
#include "watchlist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reference data is built once and reused for every input, so each run reads against the
    // same currency rows, one with an empty code and one with "EUR".
    static ReferenceData reference = [] {
        ReferenceData r;
        r.Currencies().AppendCurrency("Alle W\xE4hrungen", 0, "");
        r.Currencies().AppendCurrency("Euro", 7, "EUR");
        return r;
    }();
    const WatchList list =
        ReadWatchList(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), reference);
    // Any article with an id or title over 255 characters, or with no currency, stops the run with
    // a trap.
    for (const ArticleValues& v : list.articles) {
        if (v.id.size() > 255 || v.title.size() > 255 || v.currency.isEmpty())
            __builtin_trap();
    }
    return 0;
}
