// The search request's address in each of its shapes, from the module's default hosts.

#include "readers.h"

#include <gtest/gtest.h>

namespace {

const std::string List = "http://search.ebay.de/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty="
                         "MetaEndSort&itemtimedisp=1&shortcut=4&maxRecordsPerPage=";

// The name doubles as the test name, so each case must have a distinct one made only of letters,
// digits or underscores.
struct UrlCase
{
    const char* name;
    SearchParams params;
    std::string url;
    std::string query; // the query as stored afterwards
};

// The default query is already in the site's form, words joined by "+"; mode 1 keeps it, mode 2
// gives %28rote%2Clampe%29 and mode 3 gives %22rote+lampe%22.
SearchParams Params(int mode, std::string query = "rote+lampe")
{
    SearchParams p;
    p.query = std::move(query);
    p.mode = mode;
    return p;
}

// Takes a copy and applies the change, so a case states only the fields it sets; the captureless
// lambdas below convert to this function pointer.
SearchParams With(SearchParams p, void (*change)(SearchParams&))
{
    change(p);
    return p;
}

const UrlCase UrlCases[] = {
    {"AllWords", Params(1),
     List + "100&itf=0&skip=0&category0=&srchdesc=n&query=rote+lampe&minprice=&maxprice=", "rote+lampe"},
    {"AnyWord", Params(2), List + "100&itf=0&skip=0&category0=&srchdesc=n&query=%28rote%2Clampe%29&minprice=&maxprice=",
     "%28rote%2Clampe%29"},
    {"ExactPhrase", Params(3),
     List + "100&itf=0&skip=0&category0=&srchdesc=n&query=%22rote+lampe%22&minprice=&maxprice=", "%22rote+lampe%22"},
    {"AppendixAfterTheWrapping",
     With(Params(2),
          [](SearchParams& p) {
              // The appendix is joined after the wrapping, so only the query words get the
              // parentheses, and the stored query keeps the appendix.
              p.appendix = "+-%28alt%2Ckaputt%29";
              // srchdesc 1 is sent as "y" and 0 as "n"; both prices go out as given, comma
              // included.
              p.srchdesc = 1;
              p.category = "20625";
              p.skip = 200;
              p.itf = 2;
              p.minprice = "5";
              p.maxprice = "12,50";
          }),
     List + "100&itf=2&skip=200&category0=20625&srchdesc=y&query=%28rote%2Clampe%29+-%28alt%2Ckaputt%29"
            "&minprice=5&maxprice=12,50",
     "%28rote%2Clampe%29+-%28alt%2Ckaputt%29"},
    {"TokenAfterRegion",
     With(Params(1),
          [](SearchParams& p) {
              // Region and token follow maxprice in that order, and with either set the page size
              // drops from 100 to 50.
              p.region = "100005";
              p.token = "AbC123";
              p.skip = 50;
          }),
     List + "50&itf=0&skip=50&category0=&srchdesc=n&query=rote+lampe&minprice=&maxprice=&region=100005&si=AbC123",
     "rote+lampe"},
    {"TokenZeroWithoutSeller", With(Params(1), [](SearchParams& p) { p.token = "0"; }),
     List + "50&itf=0&skip=0&category0=&srchdesc=n&query=rote+lampe&minprice=&maxprice=&si=0", "rote+lampe"},
    {"SellerSearchTakesOnlyQueryDescriptionsAndSeller",
     With(Params(3),
          [](SearchParams& p) {
              // A seller means another host and command: only the wrapped query, the description
              // flag and the seller are sent; category, skip, price, region and token are dropped.
              p.seller = "lampenhaus";
              p.srchdesc = 1;
              p.category = "20625";
              p.skip = 100;
              p.minprice = "5";
              p.region = "100005";
              p.token = "0";
          }),
     "http://cgi.ebay.de/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SearchBySellerReDirect&searchTitle=%22rote+lampe%22"
     "&descriptionSearch=1&sellerList=lampenhaus&include=1",
     "%22rote+lampe%22"},
};

class SearchUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(SearchUrlTest, AddressCarriesTheParametersInTheSitesOrder)
{
    // A copy, because BuildSearchURL rewrites the query field into its stored form, which the
    // second check compares.
    SearchParams p = GetParam().params;
    EXPECT_EQ(BuildSearchURL(p), GetParam().url);
    EXPECT_EQ(p.query, GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Modes, SearchUrlTest, ::testing::ValuesIn(UrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
