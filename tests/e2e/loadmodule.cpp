// A stand-in module for refresh runs over thousands of stored articles: it answers every article
// page at once with the same new values, so a run measures the store, not the page reader.
#define VINDARO_BUILDING_RULES
#include "moduleexports.h"
#include "records.h"

#include <string>

extern "C" {

VINDARO_EXPORT const char* GetVersion()
{
    return "load";
}

VINDARO_EXPORT int UpdEbayArticlePnt(TUpdAuction* auction, ICurrencyTable*, IRegionTable*)
{
    // The record keeps its article number: the page was found.
    auction->currency = "4";
    auction->curprice = "77,00";
    auction->curbids = "9";
    auction->endtime = "20.03.2005 18:00:00";
    auction->starttime = "10.03.2005 18:00:00";
    auction->amount = "1";
    auction->seller = "nachher";
    auction->highestbidder = "bieter" + std::string(auction->id.view());
    auction->startprice = "1,00";
    return 1;
}

} // extern "C"
