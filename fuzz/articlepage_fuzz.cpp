// libFuzzer target: the article page reader, with the reference tables (the full record a program
// stores) and without them (the module's own small record).

#include "fuzzhost.h"
#include "memtables.h"
#include "operation.h"
#include "readers.h"
#include "referencelists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    static CurrencyMemTable currencies = [] {
        CurrencyMemTable t;
        AppendCurrencies(t);
        return t;
    }();
    static RegionMemTable regions = [] {
        RegionMemTable t;
        AppendRegions(t);
        return t;
    }();
    static PageOperation op(false);
    const std::string page(reinterpret_cast<const char*>(data), size);

    TNewUpdAuction full;
    full.id = "1";
    ReadArticleHtml(op, full, "1", &page, &currencies, &regions);
    TUpdAuction small;
    ReadArticleHtml(op, small, "1", &page, nullptr, nullptr);
    return 0;
}
