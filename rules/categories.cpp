// Category catalogue.

#include "readers.h"

#include "operation.h"
#include "siteconfig.h"

void ReadFirstCategoryPage(PageOperation& op, std::vector<std::string>&, std::vector<std::string>&)
{
    try {
        op.Fetch(Site().listings + "/category-overview-number_W0QQfromZR0");
    } catch (const EInetError&) {
    }
}

void ReadCategoryPage(PageOperation& op, std::vector<std::string>&, const std::string& url)
{
    try {
        op.Fetch(url);
    } catch (const EInetError&) {
    }
}

void RunCategoryUpdate(PageOperation&)
{
    Module().running = false;
}
