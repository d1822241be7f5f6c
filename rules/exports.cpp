// The exported operations of the module: each runs the common frame of a page operation (progress
// window, retry rule, cancel flag) around the page work of the readers.

#include "moduleexports.h"

#include "modulestate.h"
#include "operation.h"
#include "readers.h"
#include "referencelists.h"
#include "siteconfig.h"

#include <QCoreApplication>

// A second build of the module with another version stands in for an update in the tests.
#ifndef VINDARO_RULES_VERSION
#define VINDARO_RULES_VERSION "105"
#endif

namespace {

// A null C string becomes an empty string, so the stored search parameters never hold a null
// pointer.
std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// One attempt of a search: build the address, fetch, read. A fetch failure ends the attempt and
// clears the retry flag.
void searchAttempt(PageOperation& op, const std::string& url, TDbReturning*& holder, ICurrencyTable* currencies)
{
    try {
        // The result page is read only when the fetch reports success; a thrown EInetError ends
        // this attempt and also stops any repetition.
        if (op.Fetch(url))
            ReadResultPageInto(op, holder, currencies);
    } catch (const EInetError&) {
        Module().retry = false;
    }
}

// Stores the parameters both searches share; mode is the caller's 0..2.
void storeQuery(SearchParams& p, const char* query, unsigned char srchdesc, const char* category0, int skip, int itf,
                const char* appendix, const char* minprice, const char* maxprice, int mode)
{
    p.query = text(query);
    p.srchdesc = srchdesc;
    p.category = text(category0);
    p.skip = skip;
    p.itf = itf;
    p.appendix = text(appendix);
    p.minprice = text(minprice);
    p.maxprice = text(maxprice);
    // The caller's mode is stored one higher, so mode 0 is kept as 1 and mode 2 as 3.
    p.mode = mode + 1;
}

} // namespace

extern "C" {

void SearchEbayPnt(TDbReturning*& holder, ICurrencyTable* currencies, const char* query, unsigned char srchdesc,
                   const char* category0, int skip, int itf, const char* appendix, const char* minprice,
                   const char* maxprice, int mode, const char* region, const char* si)
{
    PageOperation op(false);
    ModuleState& m = Module();
    SearchParams& p = m.search;
    storeQuery(p, query, srchdesc, category0, skip, itf, appendix, minprice, maxprice, mode);
    p.region = text(region);
    p.token = text(si);
    // Any token other than "0" drops a stored seller; SearchEbaySellerPnt stores its seller first
    // and passes "0", so that seller survives.
    if (p.token != "0")
        p.seller.clear();

    m.retry = false;
    m.retryCount = 0;
    op.Show();

    // The address is built once: a repetition asks for the same page again.
    const std::string url = BuildSearchURL(p);
    searchAttempt(op, url, holder, currencies);
    // A repetition runs only when the reader has set retry again and a holder is still there.
    // retryCount goes 0→1→2→3→4, so there are at most four repetitions and five attempts in all.
    while (m.retry && m.retryCount <= 3 && holder) {
        m.retry = false;
        ++m.retryCount;
        searchAttempt(op, url, holder, currencies);
    }
    // A refused authentication is reported once, after all attempts.
    op.ReportRefusedAuthentication();
}

void SearchEbaySellerPnt(std::string& si_out, TDbReturning*& holder, ICurrencyTable* currencies, const char* query,
                         unsigned char srchdesc, const char* seller, int mode)
{
    Module().search.seller = text(seller);
    si_out.clear();
    // The seller search uses no category, no skip, no price bounds and token "0". It then reads
    // back the token that the search left.
    SearchEbayPnt(holder, currencies, query, srchdesc, "", 0, 0, "", "", "", mode, "", "0");
    const std::string& token = Module().search.token;
    // An empty token is reported as "0".
    si_out = token.empty() ? std::string("0") : token;
}

TReturning* SearchEbay(const char* query, unsigned char srchdesc, const char* category0, int page, int itf,
                       const char* appendix, const char* minprice, const char* maxprice, int mode)
{
    PageOperation op(false);
    ModuleState& m = Module();
    SearchParams& p = m.search;
    // Pages hold 100 entries, so page 2 skips the first 200.
    storeQuery(p, query, srchdesc, category0, page * 100, itf, appendix, minprice, maxprice, mode);
    m.retry = false;
    m.retryCount = 0;
    op.Show();

    auto attempt = [&]() -> TReturning* {
        // Each attempt builds its own result. When the reader says the list is not to be kept,
        // that result is disposed and the attempt yields null.
        auto* result = new TReturning{new std::vector<TAuction*>(), nullptr};
        bool keep = true;
        try {
            // Building the address stores the transformed query, so each repetition wraps it again.
            if (op.Fetch(BuildSearchURL(p)))
                keep = ReadResultPageList(op, *result);
        } catch (const EInetError&) {
            m.retry = false;
        }
        if (!keep) {
            DisposeReturning(result);
            return nullptr;
        }
        return result;
    };

    TReturning* result = attempt();
    // Unlike SearchEbayPnt, this loop has no holder check; only the retry flag and the count limit
    // it.
    while (m.retry && m.retryCount <= 3) {
        m.retry = false;
        ++m.retryCount;
        // The previous attempt's result is disposed before the next one, so only the last
        // attempt's result reaches the caller.
        DisposeReturning(result);
        result = attempt();
    }
    op.ReportRefusedAuthentication();
    return result;
}

int UpdEbayArticlePnt(TUpdAuction* auction, ICurrencyTable* currencies, IRegionTable* regions)
{
    ModuleState& m = Module();
    {
        PageOperation op(true);
        m.cancel = false;
        m.retry = false;
        if (auction) {
            ReadArticleHtml(op, *auction, std::string(), nullptr, currencies, regions);
            // At most one repetition here. retryCount is not reset in this function, so its value
            // comes from earlier calls.
            if (m.retry && m.retryCount <= 3) {
                m.retry = false;
                ++m.retryCount;
                ReadArticleHtml(op, *auction, std::string(), nullptr, currencies, regions);
            }
            op.ReportRefusedAuthentication();
        }
    }
    QCoreApplication::processEvents();
    // Returns 0 when the operation was cancelled, otherwise 1.
    return m.cancel ? 0 : 1;
}

TUpdAuction* UpdEbayArticle(const char* id)
{
    // The caller always receives a record; a null id gives an empty one, with no fetch.
    auto* record = new TUpdAuction();
    if (!id)
        return record;
    ModuleState& m = Module();
    PageOperation op(true);
    m.retry = false;
    const std::string number = id;
    ReadArticleHtml(op, *record, number, nullptr, nullptr, nullptr);
    if (m.retry && m.retryCount <= 3) {
        m.retry = false;
        ++m.retryCount;
        // The repetition starts from a fresh record, so nothing read by the first attempt remains
        // in the result.
        delete record;
        record = new TUpdAuction();
        ReadArticleHtml(op, *record, number, nullptr, nullptr, nullptr);
    }
    op.ReportRefusedAuthentication();
    return record;
}

int ReadArticlePagePnt(TUpdAuction* auction, std::string& page, ICurrencyTable* currencies, IRegionTable* regions)
{
    PageOperation op(false);
    Module().retry = false;
    // With a page passed in, ReadArticleHtml fetches nothing. The return value is always 1.
    if (auction)
        ReadArticleHtml(op, *auction, std::string(), &page, currencies, regions);
    return 1;
}

void ReadArticlePage(std::string& page, TUpdAuction*& auction)
{
    if (auction)
        ReadArticleText(page, *auction);
}

void ReadArticlePictures(const std::string& page, std::vector<std::string>& pictures)
{
    ReadPictureLinks(page, pictures);
}

// Index 0 gives the picture host and 1 the thumbnail host; any other index gives null.
const char* GetPictureHost(unsigned index)
{
    const SiteConfig& site = Site();
    if (index == 0)
        return site.pictures.c_str();
    if (index == 1)
        return site.thumbnails.c_str();
    return nullptr;
}

// Each category export runs in its own operation and closes that operation's progress window when
// the reading ends.
void UpdateCategories1(std::vector<std::string>& urls, std::vector<std::string>& lines)
{
    PageOperation op(true);
    ReadFirstCategoryPage(op, urls, lines);
    op.View().CloseWindow();
}

void UpdateCategories2(std::vector<std::string>& lines, const char* url)
{
    PageOperation op(true);
    ReadCategoryPage(op, lines, text(url));
    op.View().CloseWindow();
}

void UpdateCategories()
{
    PageOperation op(true);
    RunCategoryUpdate(op);
    op.View().CloseWindow();
}

void ReadRegionsPnt(IRegionTable* regions)
{
    if (regions)
        AppendRegions(*regions);
}

void ReadCurrPnt(ICurrencyTable* currencies)
{
    if (currencies)
        AppendCurrencies(*currencies);
}

void SetEbayTime()
{
    PageOperation op(true);
    SyncSiteTime(op);
}

const char* GetTheURL(unsigned index)
{
    return TheURL(index);
}

const char* GetArticleURL(int)
{
    return ArticleURLTemplate();
}

const char* GetWordfilter()
{
    return "";
}

const char* GetWordfilter2()
{
    return "";
}

const char* GetWordfilterISO()
{
    return OffensiveWords();
}

// Prices use a decimal comma, the same one the page readers accept among the digits of an amount.
char GetDecimalSeparator()
{
    return ',';
}

const char* GetVersion()
{
    // Gives the value of VINDARO_RULES_VERSION, which is "105" unless the build defines it.
    return VINDARO_RULES_VERSION;
}

} // extern "C"
