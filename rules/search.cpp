// The search request: the address of a result list or of a seller search.

#include "readers.h"

#include "nvkstrings.h"
#include "siteconfig.h"

std::string BuildSearchURL(SearchParams& p)
{
    std::string query = p.query;
    // Mode 2 wraps the query in encoded parentheses and turns each "+" into an encoded comma, so
    // "a+b" becomes "%28a%2Cb%29". Mode 3 wraps it in encoded quotes. Any other mode leaves it as
    // it is.
    if (p.mode == 2)
        query = "%28" + ReplaceAllIgnoreCase(query, "+", "%2C") + "%29";
    else if (p.mode == 3)
        query = "%22" + query + "%22";
    if (!p.appendix.empty())
        query += p.appendix;
    // The finished query, appendix included, is written back into the caller's parameters.
    p.query = query;

    const SiteConfig& site = Site();
    // A seller search uses the cgi host and only the query, srchdesc and seller. Category, prices,
    // skip, region and token do not reach that address.
    if (!p.seller.empty()) {
        return site.cgi + "/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SearchBySellerReDirect&searchTitle=" + query +
               "&descriptionSearch=" + (p.srchdesc ? "1" : "0") + "&sellerList=" + p.seller + "&include=1";
    }
    // With a token the page asks for 50 records and appends the token as "si"; without one it asks
    // for 100.
    std::string url = site.search +
                      "/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty=MetaEndSort&itemtimedisp=1"
                      "&shortcut=4&maxRecordsPerPage=" +
                      (p.token.empty() ? "100" : "50") + "&itf=" + std::to_string(p.itf) +
                      "&skip=" + std::to_string(p.skip) + "&category0=" + p.category +
                      "&srchdesc=" + (p.srchdesc ? "y" : "n") + "&query=" + query + "&minprice=" + p.minprice +
                      "&maxprice=" + p.maxprice;
    if (!p.region.empty())
        url += "&region=" + p.region;
    if (!p.token.empty())
        url += "&si=" + p.token;
    return url;
}
