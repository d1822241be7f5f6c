#include "savearticles.h"

#include "resulttable.h"
#include "storeformats.h"

namespace {

constexpr qsizetype RecordFieldLimit = 255;

ArticleValues cutToRecord(ArticleValues v)
{
    for (QString* text :
         {&v.id, &v.title, &v.currency, &v.curprice, &v.buynowprice, &v.curbids, &v.endtime, &v.starttime, &v.amount,
          &v.seller, &v.highestbidder, &v.startprice, &v.category1, &v.category2, &v.subtitle, &v.region})
        text->truncate(RecordFieldLimit);
    return v;
}

// -2 from a list over the database, or for a hit that is stored already: leave its section.
int targetSection(int section, bool storedAlready)
{
    if (section != ReservedSection::Watched)
        return section;
    return storedAlready ? ReservedSection::Keep : ReservedSection::Watched;
}

} // namespace

ArticleValues RowToRecord(const ResultTable& table, int row)
{
    return cutToRecord(table.RowValues(row));
}

ArticleValues RowToRecord(const StoredArticle& row)
{
    return cutToRecord(row.Values());
}

ArticleValues RowToRecord(const std::function<QVariant(int field)>& value)
{
    auto text = [&value](int field) {
        return value(field).toString();
    };
    auto number = [&value](int field) {
        const QVariant v = value(field);
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    };
    auto price = [&value](int field) {
        const QVariant v = value(field);
        return v.isNull() ? QString() : Amount::Text(v.toLongLong());
    };
    // Lists over the database hold their date-times in the database form.
    auto moment = [&value](int field) {
        const QString t = value(field).toString();
        return StorageTime::ToDateTime(t).isValid() ? StorageTime::ToUserText(t) : t;
    };
    ArticleValues v;
    v.image = value(ResultTable::Image).toBool();
    v.id = text(ResultTable::Id);
    v.title = text(ResultTable::Title);
    v.currency = number(ResultTable::CurrencyId);
    v.curprice = price(ResultTable::CurPrice);
    v.buynowprice = price(ResultTable::BuyNowPrice);
    v.curbids = number(ResultTable::CurBids);
    v.endtime = moment(ResultTable::EndTime);
    v.starttime = moment(ResultTable::StartTime);
    v.amount = number(ResultTable::Amount);
    v.seller = text(ResultTable::Seller);
    v.highestbidder = text(ResultTable::HighestBidder);
    v.startprice = price(ResultTable::StartPrice);
    v.category1 = number(ResultTable::Category1);
    v.category2 = number(ResultTable::Category2);
    v.region = number(ResultTable::Region);
    v.subtitle = text(ResultTable::Subtitle);
    return cutToRecord(v);
}

QList<int> RowsToSave(const QList<int>& marked, int current)
{
    if (!marked.isEmpty())
        return marked;
    if (current < 0)
        return {};
    return {current};
}

SaveResult SaveMarkedRows(ArticleTable& articles, ResultTable& table, const QList<int>& rows, int section, bool watched)
{
    SaveResult result;
    const bool toWatched = section == ReservedSection::Watched;
    for (const int row : rows) {
        if (row < 0 || row >= table.RowCount())
            continue;
        const int state = table.At(row).watched;
        const bool stored = state == ResultTable::Stored || state == ResultTable::StoredWatched;
        const ArticleValues record = RowToRecord(table, row);
        if (!articles.StoreArticle(record, targetSection(section, stored), toWatched || watched)) {
            result.error = articles.LastError();
            return result;
        }
        table.SetWatched(row, (toWatched || watched) ? ResultTable::StoredWatched : ResultTable::Stored);
        ++result.saved;
    }
    return result;
}

SaveResult SaveMarkedRows(ArticleTable& articles, const QList<ArticleValues>& rows, int section, bool watched)
{
    SaveResult result;
    const bool toWatched = section == ReservedSection::Watched;
    for (const ArticleValues& row : rows) {
        if (!articles.StoreArticle(cutToRecord(row), targetSection(section, true), toWatched || watched)) {
            result.error = articles.LastError();
            return result;
        }
        ++result.saved;
    }
    return result;
}
