/*
 * Turns site module records, whose texts are Windows-1252 bytes, into ArticleValues, and holds the
 * rules that read those values. FromRecord copies the fields that every record kind has, then adds
 * further fields depending on the record kind, found by class name. ArticleType sorts an article
 * by its price texts and the power-auction marker. PrepareRefreshedRecord adjusts a refreshed
 * record against the row's stored amount before the record is written.
 */
#include "articlevalues.h"

#include "cp1252.h"
#include "records.h"
#include "storeformats.h"

namespace ArticleMarkers {

QString PrivateAuction()
{
    // The function-local static converts the bytes on the first call only; every later call
    // returns the same converted text.
    static const QString text = FromWin1252(Markers::PrivateAuction);
    return text;
}

QString PowerAuction()
{
    static const QString text = FromWin1252(Markers::PowerAuction);
    return text;
}

QString EarlierBuyers()
{
    static const QString text = FromWin1252(Markers::EarlierBuyers);
    return text;
}

} // namespace ArticleMarkers

ArticleValues ArticleValues::FromRecord(const TAuction& record)
{
    ArticleValues v;
    v.image = record.image != 0;
    v.id = FromWin1252(record.id);
    v.title = FromWin1252(record.title);
    v.currency = FromWin1252(record.currency);
    v.curprice = FromWin1252(record.curprice);
    v.buynowprice = FromWin1252(record.buynowprice);
    v.curbids = FromWin1252(record.curbids);
    v.endtime = FromWin1252(record.endtime);
    v.category1 = FromWin1252(record.category1);
    // The record kinds are told apart by class name, as the module's contract does: a record may
    // come from the module's own copy of the record classes.
    const bool full = record.IsKind("TNewUpdAuction");
    // A TNewUpdAuction also takes this branch, so a full record gets the update fields as well as
    // its own fields below.
    if (full || record.IsKind("TUpdAuction")) {
        const auto& upd = static_cast<const TUpdAuction&>(record);
        v.starttime = FromWin1252(upd.starttime);
        v.amount = FromWin1252(upd.amount);
        v.seller = FromWin1252(upd.seller);
        v.highestbidder = FromWin1252(upd.highestbidder);
        v.startprice = FromWin1252(upd.startprice);
    }
    if (full) {
        const auto& newUpd = static_cast<const TNewUpdAuction&>(record);
        v.category2 = FromWin1252(newUpd.category2);
        v.region = FromWin1252(newUpd.region);
        v.subtitle = FromWin1252(newUpd.subtitle);
    } else if (record.IsKind("TNewAuction")) {
        v.subtitle = FromWin1252(static_cast<const TNewAuction&>(record).subtitle);
    }
    return v;
}

int ArticleValues::ArticleType() const
{
    // Example: curprice "1,00" with buynowprice "5,00" gives 3, buynowprice alone gives 2, and a
    // price alone or no price without the marker gives 1.
    const bool hasPrice = !curprice.isEmpty();
    const bool hasBuyNow = !buynowprice.isEmpty();
    if (hasPrice && hasBuyNow)
        return 3;
    if (hasBuyNow)
        return 2;
    if (!hasPrice && highestbidder == ArticleMarkers::PowerAuction())
        return 4;
    return 1;
}

bool PrepareRefreshedRecord(ArticleValues& record, qint64 rowAmount)
{
    if (record.curbids == ArticleMarkers::EarlierBuyers())
        record.curbids.clear();

    qint64 pageAmount = 0;
    // A blank amount counts as 0. Example: rowAmount 5 with a blank page amount sets curbids to
    // "5" and returns false.
    if (!record.amount.trimmed().isEmpty()) {
        const std::optional<qint64> parsed = ParseWholeNumber(record.amount);
        // When the amount does not parse, the row keeps its amount and curbids is left as it is
        // after the marker check.
        if (!parsed)
            return false;
        pageAmount = *parsed;
    }
    // Example: row 10 and page 7 give curbids "3" and false; row 10 and page 10 return true.
    if (pageAmount < rowAmount) {
        record.curbids = QString::number(rowAmount - pageAmount);
        return false;
    }
    return true;
}
