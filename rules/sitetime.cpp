// Site time synchronisation.

#include "readers.h"

#include "operation.h"
#include "siteconfig.h"

void SyncSiteTime(PageOperation& op)
{
    try {
        op.Fetch(Site().cgi + "/aw-cgi/eBayISAPI.dll?TimeShow");
    } catch (const EInetError&) {
    }
}
