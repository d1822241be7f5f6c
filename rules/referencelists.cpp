/*
 * Holds the site's fixed reference data in constant tables and hands it out. AppendRegions and
 * AppendCurrencies push every row, in table order, into the caller's table. TheURL and
 * ArticleURLTemplate build their texts from Site() on the first call and keep them in
 * function-local statics, so the returned pointers stay valid for the rest of the program.
 * OffensiveWords returns the comma list as it stands.
 */
#include "referencelists.h"

#include "siteconfig.h"
#include "tables.h"

#include <array>
#include <string>

namespace {

struct RegionRow
{
    const char* name; // Windows-1252
    int ebayid;
};

constexpr std::array<RegionRow, 24> Regions = {{
    {"Alle", 0},
    {"Berlin & Potsdam", 100001},
    {"Bremen & Oldenburg", 100010},
    {"Dresden & Chemnitz", 100011},
    {"D\xFCsseldorf", 100012},
    {"Erfurt & Jena", 100013},
    {"Freiburg", 100014},
    {"Hamburg", 100002},
    {"Hannover", 100009},
    {"Karlsruhe & Pforzheim", 100015},
    {"Kassel & G\xF6ttingen", 100016},
    {"Kiel", 100017},
    {"K\xF6ln & Bonn", 100008},
    {"Leipzig & Halle", 100007},
    {"Magdeburg", 100018},
    {"M\xFCnchen", 100005},
    {"N\xFCrnberg & Erlangen", 100020},
    {"Rhein-Main", 100006},
    {"Rhein-Neckar", 100019},
    {"Osnabr\xFC" "ck & Bielefeld", 100021},
    {"Rostock & Schwerin", 100022},
    {"Saarbr\xFC" "cken & Trier", 100023},
    {"Ruhrgebiet", 100003},
    {"Stuttgart", 100004},
}};

struct CurrencyRow
{
    const char* name; // Windows-1252
    int ebayid;
    const char* shortcut;
};

// Appended in this order, so Euro lands at 1-based row 4, the row the readers fall back to when no
// shortcut matches.
constexpr std::array<CurrencyRow, 8> Currencies = {{
    {"Alle W\xE4hrungen", 0, ""},
    {"Australische Dollar", 5, "AU$"},
    {"Schweizer Franken", 13, "CHF"},
    {"Euro", 7, "EUR"},
    {"Kanadische Dollar", 2, "C$"},
    {"Britisches Pfund", 3, "\xA3"},
    {"U.S. Dollar", 1, "US$"},
    {"Neue Taiwan-Dollar", 41, "NT$"},
}};

// Comma-separated, lower case, no blanks.
constexpr const char* Offensive =
    "arschloch,arschgeige,wichser,hurensohn,hure,fotze,schlampe,nutte,spast,spacko,missgeburt,drecksau,"
    "dreckskerl,scheisse,scheisskerl,kackbratze,pisser,bastard,idiot,vollidiot,depp,trottel,penner,mistkerl,"
    "schwachkopf,dummkopf,bl\xF6" "dmann,mistst\xFC" "ck";

// Must equal the number of entries in the initializer below; valid indices are 0 to 14.
constexpr unsigned URLCount = 15;

const std::array<std::string, URLCount>& urlTable()
{
    // Built once, on the first call. Site() is read only then, so later configuration changes do
    // not show here.
    static const std::array<std::string, URLCount> table = [] {
        const SiteConfig& site = Site();
        const std::string isapi = site.cgi + "/aw-cgi/eBayISAPI.dll?";
        return std::array<std::string, URLCount>{
            site.main + "/",
            isapi + "TimeShow",
            isapi + "MyEbayLogin",
            isapi + "MakeTrack&item=%s",
            site.maker + "/update.htm",
            isapi + "ViewFeedback&userid=%s",
            isapi + "ViewBids&item=%s",
            isapi + "ViewBidsDutchHighBidder&item=%s",
            "^eBay-Artikel [0-9]* [endtmsz0-9\\.:() ]* - ",
            "^eBay Deutschland ",
            "error",
            "userid",
            "pass",
            "keepMeSignInOption",
            site.article + "/ws/eBayISAPI.dll?ViewItem&item=%s",
        };
    }();
    return table;
}

} // namespace

void AppendRegions(IRegionTable& regions)
{
    for (const RegionRow& row : Regions)
        regions.AppendRegion(row.name, row.ebayid);
}

void AppendCurrencies(ICurrencyTable& currencies)
{
    for (const CurrencyRow& row : Currencies)
        currencies.AppendCurrency(row.name, row.ebayid, row.shortcut);
}

const char* TheURL(unsigned index)
{
    // An index past the table gives the literal "error" instead of reading beyond the array. Index
    // 10 holds the same text, so a caller cannot tell the two apart.
    if (index >= URLCount)
        return "error";
    // The pointer stays valid because the static table is never modified.
    return urlTable()[index].c_str();
}

const char* ArticleURLTemplate()
{
    // The article page behind the advertising redirect; "?" and "&" of the page address are
    // written as %3f and %26 inside the loc parameter, each "%" doubled for the formatter.
    static const std::string format = [] {
        const SiteConfig& site = Site();
        auto literal = [](const std::string& text) {
            std::string out;
            for (char c : text) {
                out.push_back(c);
                // Doubling each "%" makes the formatter print it literally, leaving the final %s
                // as the only placeholder. For example, "a%b" becomes "a%%b".
                if (c == '%')
                    out.push_back('%');
            }
            return out;
        };
        // After formatting, "%%3f" and "%%26" come out as %3f and %26, the encoded "?" and "&"
        // inside loc.
        return literal(site.adRedirect) + "?pid=" + literal(site.adPartner) + "&loc=" + literal(site.article) +
               "/ws/eBayISAPI.dll%%3fViewItem%%26item=%s";
    }();
    return format.c_str();
}

const char* OffensiveWords()
{
    return Offensive;
}
