// Article page readers.

#include "readers.h"

#include "operation.h"
#include "siteconfig.h"

// Without a page it fetches the article by number and empties the record's id when the fetch
// fails; with a page it fetches nothing.
void ReadArticleHtml(PageOperation& op, TUpdAuction& record, const std::string& number, const std::string* page,
                     ICurrencyTable*, IRegionTable*)
{
    if (!page) {
        const std::string id = record.id.empty() ? number : record.id.str();
        try {
            op.Fetch(Site().article + "/ws/eBayISAPI.dll?ViewItem&item=" + id);
        } catch (const EInetError&) {
            record.id.clear();
        }
    }
    // The running flag is cleared on every path, including a failed fetch.
    Module().running = false;
}

void ReadArticleText(std::string_view, TUpdAuction&)
{
}
