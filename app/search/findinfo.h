#pragma once

#include <QString>

// The parameters and paging state of one tab of the articles view, and of one favourite.
struct TFindInfo
{
    // Kind of a site search tab; of a database search tab; any other value is a section's number.
    static constexpr int SiteSearch = -4;
    static constexpr int DatabaseSearch = -6;

    int Total = 0;       // hits the site reported; 0 when it gave no count
    int Page = 1;        // 1-based number of the result page fetched last
    int ArticleMode = 0; // 0 all articles, 1 auctions only, 2 buy-now only
    bool SearchDesc = false;
    QString Category;   // site category number, empty for all
    QString SearchText; // the search words as typed
    QString Exclude;    // encoded exclusion term ("+-%28foo%2Cbar%29"), empty for none
    QString MinPrice;
    QString MaxPrice;
    int SearchType = 0;  // 0 all words, 1 any word, 2 exact phrase
    QString Name;        // the favourite's title
    QString Region;      // site region id, "0" or empty for all
    QString Seller;      // empty for a plain search
    QString SellerToken; // continuation token of a seller search
    int PageSize = 100;  // 100, or 50 for a seller search
    int Kind = SiteSearch;

    friend bool operator==(const TFindInfo&, const TFindInfo&) = default;
};

// The exclusion term from the words of the dialog's exclusion box: "" for none, else
// "+-%28" + the words encoded with "%2C" between them + "%29".
QString ExcludeTerm(const QString& words);
