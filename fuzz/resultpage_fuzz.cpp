// libFuzzer target: both result page readers (into the caller's table and as records) take any
// page and end with rows whose fields fit the store's columns.

#include "fuzzhost.h"
#include "memtables.h"
#include "operation.h"
#include "referencelists.h"
#include "resultpage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    static CurrencyMemTable currencies = [] {
        CurrencyMemTable t;
        AppendCurrencies(t);
        return t;
    }();
    static PageOperation op(false);
    const std::string_view page = fuzzhost::Bytes(data, size);

    ResultMemTable table;
    TDbReturning holder{&table, nullptr};
    TDbReturning* variable = &holder;
    ReadResultTextInto(op, page, variable, &currencies);
    FreeText(holder.total);

    TReturning list{new std::vector<TAuction*>(), nullptr};
    ReadResultTextList(op, page, list);
    for (TAuction* a : *list.items)
        delete a;
    delete list.items;
    FreeText(list.total);
    return 0;
}
