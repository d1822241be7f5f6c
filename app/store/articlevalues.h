#pragma once

#include <QString>

class TAuction;

// Marker texts of the records, as Qt strings (records.h holds them as Windows-1252 bytes).
namespace ArticleMarkers {
QString PrivateAuction(); // "*Privatauktion*" in the highest-bidder field
QString PowerAuction();   // "*Powerauktion*" in the highest-bidder field
QString EarlierBuyers();  // "Frühere Käufer..." in the bid field
} // namespace ArticleMarkers

// The values of one article on their way into the store: the texts a list row or a site module
// record holds. Prices are "1234,56" with the decimal separator in force, date-times in the list
// form ("12.03.2005 18:30:00"), numbers in decimal, `currency` and `region` the 1-based row numbers
// of the currency and region lists; an empty text means the value is not known.
//
// This is what the save routine (StoreArticle) and the refresh (MergeRefreshedArticle) read. It
// takes the place of the record that the lists hand over: a record of the site module becomes one
// at the module boundary (FromRecord), a list row through ResultTable::RowValues or
// StoredArticle::Values. Unlike a record, its texts are not cut at 255 characters nor reduced to
// Windows-1252.
struct ArticleValues
{
    bool image = false;
    QString id;
    QString title;
    QString currency;
    QString curprice;
    QString buynowprice;
    QString curbids;
    QString endtime;
    QString starttime;
    QString amount;
    QString seller;
    QString highestbidder;
    QString startprice;
    QString category1;
    QString category2;
    QString region;
    QString subtitle;

    // Every field the record kind carries (category2 and region only a TNewUpdAuction, subtitle a
    // TNewUpdAuction or TNewAuction).
    static ArticleValues FromRecord(const TAuction& record);

    // The kind of article (typeid) by the prices and the highest bidder: 1 auction (also the
    // fallback), 2 buy-now only, 3 both, 4 power auction (no price and the power-auction marker).
    int ArticleType() const;
};

// The rules a refreshed record passes before it is written into a row, the same for a result list
// and the database:
// - the bid text "Frühere Käufer..." (an offer that ended with earlier buyers) becomes empty;
// - quantity: when the page now offers fewer items than the row holds, the difference sold since
//   the row was written and becomes the record's bid text, and the row keeps its amount.
// `rowAmount` is the row's amount (0 when empty). Returns whether the row's amount takes the
// record's amount text; false keeps the row's amount (also when the page's amount is not a number).
bool PrepareRefreshedRecord(ArticleValues& record, qint64 rowAmount);
