/*
 * Turns rows of article lists into ArticleValues records and writes them into a section of the
 * article store. The three RowToRecord overloads take their values from a result table, a stored
 * article or a per-field callback, and each passes the result through cutToRecord so every text
 * field fits the record. Both SaveMarkedRows overloads run on saveEach, which drives the optional
 * progress and stop panel and counts written rows. Each overload supplies a per-row callback that
 * writes one record and reports Yes, Skipped or Failed. targetSection decides where a row lands
 * when the target is the watched section.
 */
#include "savearticles.h"

#include "resulttable.h"
#include "runprogress.h"
#include "storeformats.h"

#include <optional>

namespace {

constexpr qsizetype RecordFieldLimit = 255;

// Cuts each of the sixteen text fields to its first 255 UTF-16 units; shorter texts and the image
// flag are left as they are.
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
    // Example: section 5 stays 5; section -2 becomes Keep for a stored row and stays -2 for a new
    // one.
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
        // A null value gives an empty text rather than "0"; any other value is written as a whole
        // number.
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    };
    auto price = [&value](int field) {
        const QVariant v = value(field);
        // Prices come as integer ten-thousandths and Amount::Text formats them; a null price stays
        // empty.
        return v.isNull() ? QString() : Amount::Text(v.toLongLong());
    };
    // Lists over the database hold their date-times in the database form.
    auto moment = [&value](int field) {
        const QString t = value(field).toString();
        // A text that parses in the database form is rewritten for the user; anything else, such
        // as a text already in the list form or an empty one, passes through unchanged.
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
    // Marked rows win even when the current row is not among them.
    if (!marked.isEmpty())
        return marked;
    if (current < 0)
        return {};
    return {current};
}

QString SaveClosingText(const SaveResult& result)
{
    // A save that never showed its progress, or that ended with an error, gets no closing text; a
    // stop after 3 written rows gives the text with 3.
    if (!result.shown || !result.Ok())
        return {};
    if (result.stopped)
        return QStringLiteral("Speichern nach %1 Artikeln vom Benutzer abgebrochen").arg(result.saved);
    return QStringLiteral("Speichern abgeschlossen");
}

namespace {

enum class Saved
{
    Yes,
    Skipped, // the row is not in the list
    Failed,  // the store's error is in the result
};

// The one loop of every save: row after row, with the progress and the stop panel between rows.
SaveResult saveEach(int count, IRunProgress* progress, const std::function<Saved(int i, SaveResult& result)>& save)
{
    SaveResult result;
    std::optional<RunSteps> steps;
    // Without a progress sink no RunSteps exists, so the loop runs through every row with no
    // chance to stop.
    if (progress) {
        steps.emplace(*progress,
                      RunSteps::Texts{QStringLiteral("Speichere Artikel %1 von %2"),
                                      QStringLiteral("Speichern nach diesem Artikel abbrechen")},
                      count, RunSteps::Pace::Paced);
    }
    for (int i = 0; i < count; ++i) {
        // Steps count from 1. A false Begin stops before row i is written, so result.saved counts
        // only earlier rows: for 5 rows stopped at Begin(4), rows 0 to 2 are written and saved is
        // 3, less any skipped.
        if (steps && !steps->Begin(i + 1)) {
            result.stopped = true;
            break;
        }
        const Saved saved = save(i, result);
        // A failure leaves its error in result and ends the loop without Done; a skipped row is
        // not counted, but the loop goes on.
        if (saved == Saved::Failed)
            break;
        if (saved == Saved::Yes)
            ++result.saved;
        if (steps)
            steps->Done(i + 1);
    }
    result.shown = steps && steps->Shown();
    return result;
}

} // namespace

SaveResult SaveMarkedRows(ArticleTable& articles, ResultTable& table, const QList<int>& rows, int section, bool watched,
                          IRunProgress* progress)
{
    const bool toWatched = section == ReservedSection::Watched;
    return saveEach(static_cast<int>(rows.size()), progress, [&](int i, SaveResult& result) {
        const int row = rows[i];
        // Indices outside the table are skipped, not treated as failures.
        if (row < 0 || row >= table.RowCount())
            return Saved::Skipped;
        const int state = table.At(row).watched;
        // Both stored states count, so a row stored earlier and saved to -2 keeps its section.
        const bool stored = state == ResultTable::Stored || state == ResultTable::StoredWatched;
        const ArticleValues record = RowToRecord(table, row);
        // The watched flag is set when the target is the watched section or the caller asked for
        // it, whatever the target section.
        if (!articles.StoreArticle(record, targetSection(section, stored), toWatched || watched)) {
            result.error = articles.LastError();
            return Saved::Failed;
        }
        // The mark changes only after a successful write, so the table's marks match what the
        // store holds.
        table.SetWatched(row, (toWatched || watched) ? ResultTable::StoredWatched : ResultTable::Stored);
        return Saved::Yes;
    });
}

SaveResult SaveMarkedRows(ArticleTable& articles, const QList<ArticleValues>& rows, int section, bool watched,
                          IRunProgress* progress)
{
    const bool toWatched = section == ReservedSection::Watched;
    return saveEach(static_cast<int>(rows.size()), progress, [&](int i, SaveResult& result) {
        // Every row here is stored already, so for -2 targetSection always yields Keep; no marks
        // are set, which is why the caller re-reads the list.
        if (!articles.StoreArticle(cutToRecord(rows[i]), targetSection(section, true), toWatched || watched)) {
            result.error = articles.LastError();
            return Saved::Failed;
        }
        return Saved::Yes;
    });
}
