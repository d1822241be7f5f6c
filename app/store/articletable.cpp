/*
 * Reads and writes the rows of the Articles table through StoreDatabase. For each statement, every
 * known column name is mapped once to its position in the result. One reader thus serves
 * statements that select all columns or only some, and unselected fields stay empty. Writes go
 * through Converter, which turns list texts into typed values and records the first text it cannot
 * read; nothing is written while an error stands. StoreArticle and MergeRefreshedArticle run their
 * lookup and their write inside one transaction. Errors are left on the database object, where
 * LastError gives them back.
 */
#include "articletable.h"

#include "storedatabase.h"
#include "storeformats.h"

#include <QSqlQuery>
#include <array>

namespace {

// --- reading rows -------------------------------------------------------------------------------

enum Column
{
    ColId,
    ColTitle,
    ColSubtitle,
    ColSektion,
    ColWatched,
    ColImage,
    ColPrivate,
    ColAllcurrent,
    ColTypeId,
    ColCurrencyId,
    ColCurPrice,
    ColBuyNowPrice,
    ColStartPrice,
    ColCurBids,
    ColAmount,
    ColStartTime,
    ColEndTime,
    ColOriginalEnd,
    ColFirstSave,
    ColLastSave,
    ColSeller,
    ColHighestBidder,
    ColCategory1,
    ColCategory2,
    ColRegion,
    ColSNote,
    ColumnCount
};

// The order must follow the Column enum exactly. The array's size is tied to ColumnCount, but its
// order is not.
constexpr std::array<const char*, ColumnCount> ColumnNames = {
    "id",      "title",       "subtitle",  "sektion",     "watched",    "image",         "private",   "allcurrent",
    "typeid",  "currencyid",  "curprice",  "buynowprice", "startprice", "curbids",       "amount",    "starttime",
    "endtime", "originalend", "firstsave", "lastsave",    "seller",     "highestbidder", "category1", "category2",
    "region",  "snote",
};

// Where each column stands in a statement's result; -1 when it was not selected.
using ColumnMap = std::array<int, ColumnCount>;

ColumnMap columnsOf(const StoreDatabase::Rows& rows)
{
    ColumnMap map{};
    // The names are looked up once per statement, so reading each row is only an index lookup.
    for (int c = 0; c < ColumnCount; ++c)
        map[c] = rows.Column(ColumnNames[c]);
    return map;
}

class RowReader final
{
public:
    RowReader(const StoreDatabase::Rows& rows, const ColumnMap& map) : m_rows(rows), m_map(map) {}

    // An unselected column reads as empty text, as false, or as no value, and is never read from
    // another column's position.
    QString text(Column c) const { return m_map[c] < 0 ? QString() : m_rows.Text(m_map[c]); }
    bool flag(Column c) const { return m_map[c] >= 0 && m_rows.Integer(m_map[c]) != 0; }
    std::optional<qint64> number(Column c) const
    {
        // NULL and unselected columns both give no value, so a missing price stays different from
        // a price of 0.
        if (m_map[c] < 0 || m_rows.IsNull(m_map[c]))
            return std::nullopt;
        return m_rows.Integer(m_map[c]);
    }
    std::optional<int> smallNumber(Column c) const
    {
        const std::optional<qint64> n = number(c);
        return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    }

private:
    const StoreDatabase::Rows& m_rows;
    const ColumnMap& m_map;
};

StoredArticle readArticle(const StoreDatabase::Rows& rows, const ColumnMap& map)
{
    const RowReader r(rows, map);
    StoredArticle a;
    // A row without an id reads as 0.
    a.id = r.number(ColId).value_or(0);
    a.title = r.text(ColTitle);
    a.subtitle = r.text(ColSubtitle);
    a.sektion = r.smallNumber(ColSektion);
    a.watched = r.flag(ColWatched);
    a.image = r.flag(ColImage);
    a.isPrivate = r.flag(ColPrivate);
    a.allcurrent = r.flag(ColAllcurrent);
    a.typeId = r.smallNumber(ColTypeId);
    a.currencyId = r.smallNumber(ColCurrencyId);
    a.curprice = r.number(ColCurPrice);
    a.buynowprice = r.number(ColBuyNowPrice);
    a.startprice = r.number(ColStartPrice);
    a.curbids = r.number(ColCurBids);
    a.amount = r.number(ColAmount);
    a.starttime = r.text(ColStartTime);
    a.endtime = r.text(ColEndTime);
    a.originalend = r.text(ColOriginalEnd);
    a.firstsave = r.text(ColFirstSave);
    a.lastsave = r.text(ColLastSave);
    a.seller = r.text(ColSeller);
    a.highestbidder = r.text(ColHighestBidder);
    a.category1 = r.number(ColCategory1);
    a.category2 = r.number(ColCategory2);
    a.region = r.number(ColRegion);
    a.snote = r.text(ColSNote);
    return a;
}

// --- writing values -----------------------------------------------------------------------------

QVariant textOrNull(const QString& text)
{
    // An empty text is bound as NULL. In UpdateSql's COALESCE, that keeps the stored value.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Turns list texts into column values; an empty text is NULL (no value, or "keep the stored one"
// where the statement says so). The first text that cannot be read is kept as the error: the row
// is then not written at all.
class Converter final
{
public:
    QVariant whole(const QString& text, const char* column)
    {
        // A blank text gives a null QVariant, which binds as NULL without recording an error.
        if (text.trimmed().isEmpty())
            return {};
        return check(ParseWholeNumber(text), text, column);
    }
    QVariant amount(const QString& text, const char* column)
    {
        if (text.trimmed().isEmpty())
            return {};
        return check(Amount::Parse(text), text, column);
    }
    QVariant time(const QString& text, const char* column)
    {
        if (text.trimmed().isEmpty())
            return {};
        // The list form is turned into the database form. A text that cannot be read records the
        // error and gives NULL.
        const std::optional<QString> storage = StorageTime::FromUserText(text);
        if (!storage)
            return fail(text, column);
        return *storage;
    }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QVariant check(const std::optional<qint64>& value, const QString& text, const char* column)
    {
        return value ? QVariant(*value) : fail(text, column);
    }
    QVariant fail(const QString& text, const char* column)
    {
        // Only the first failure is kept. Later failures still return null but leave the message
        // alone, so the user sees the first bad column.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Der Wert \"%1\" kann nicht als %2 gespeichert werden.")
                          .arg(text, QLatin1String(column));
        return {};
    }

    QString m_error;
};

// The site writes thousands with points ("1.234,50"); the save routine drops them, unless the
// point is the decimal separator itself ("12.50" stays twelve and a half).
QString withoutPoints(const QString& price)
{
    // With the point as decimal sign, nothing is removed. With the comma as decimal sign,
    // "1.234,50" becomes "1234,50".
    if (Amount::DecimalSeparator() == QLatin1Char('.'))
        return price;
    return QString(price).remove(QLatin1Char('.'));
}

// --- statements on Articles ---------------------------------------------------------------------

const QString CountExpiredSql =
    QStringLiteral("SELECT Count(id) AS cnt_abgelaufene FROM Articles WHERE allcurrent = 0 AND endtime < ?");
const QString StoredMarksSql = QStringLiteral("SELECT id, watched FROM Articles");
const QString ArticleSql = QStringLiteral("SELECT * FROM Articles WHERE id = ?");
const QString NoteSql = QStringLiteral("SELECT id, snote FROM Articles WHERE id = ?");
const QString SetNoteSql = QStringLiteral("UPDATE Articles SET snote = ? WHERE id = ?");
const QString DeleteSql = QStringLiteral("DELETE FROM Articles WHERE id = ?");
const QString CountInSectionSql = QStringLiteral("SELECT Count(id) AS Anzahl FROM Articles WHERE sektion = ?");
const QString ExistsSql = QStringLiteral("SELECT 1 FROM Articles WHERE id = ?");
const QString RowAmountSql = QStringLiteral("SELECT amount FROM Articles WHERE id = ?");

// StoreArticle on a new row.
const QString InsertSql = QStringLiteral(
    "INSERT INTO Articles (id, sektion, curbids, title, watched, image, endtime, originalend, currencyid, "
    "firstsave, lastsave, typeid, curprice, buynowprice, starttime, amount, seller, private, highestbidder, "
    "startprice, category1, category2, subtitle, region) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// StoreArticle on an existing row: a NULL in a COALESCE keeps the stored value.
const QString UpdateSql = QStringLiteral(
    "UPDATE Articles SET sektion = COALESCE(?, sektion), curbids = ?, title = ?, watched = ?, image = ?, "
    "endtime = ?, currencyid = ?, lastsave = firstsave, typeid = ?, curprice = COALESCE(?, curprice), "
    "buynowprice = COALESCE(?, buynowprice), starttime = COALESCE(?, starttime), amount = COALESCE(?, amount), "
    "seller = COALESCE(?, seller), private = MAX(private, ?), highestbidder = COALESCE(?, highestbidder), "
    "startprice = COALESCE(?, startprice), category1 = ?, category2 = ?, subtitle = ?, region = ? "
    "WHERE id = ?");

// MergeRefreshedArticle.
const QString MergeSql =
    QStringLiteral("UPDATE Articles SET currencyid = ?, curprice = ?, buynowprice = ?, curbids = ?, endtime = ?, "
                   "starttime = COALESCE(?, starttime), category2 = ?, seller = ?, "
                   "amount = CASE WHEN ? THEN ? ELSE amount END, private = MAX(private, ?), highestbidder = ?, "
                   "startprice = ?, region = ?, allcurrent = MAX(allcurrent, ?), lastsave = ? WHERE id = ?");

} // namespace

ArticleValues StoredArticle::Values() const
{
    // Missing numbers become empty texts, which StoreArticle reads back as NULL.
    auto numberText = [](const auto& n) {
        return n ? QString::number(*n) : QString();
    };
    auto amountText = [](const std::optional<qint64>& n) {
        return n ? Amount::Text(*n) : QString();
    };
    ArticleValues v;
    v.image = image;
    v.id = QString::number(id);
    v.title = title;
    v.currency = numberText(currencyId);
    v.curprice = amountText(curprice);
    v.buynowprice = amountText(buynowprice);
    v.curbids = numberText(curbids);
    // End and start are given in the list form, the same form StoreArticle's Converter reads back.
    v.endtime = StorageTime::ToUserText(endtime);
    v.starttime = StorageTime::ToUserText(starttime);
    v.amount = numberText(amount);
    v.seller = seller;
    v.highestbidder = highestbidder;
    v.startprice = amountText(startprice);
    v.category1 = numberText(category1);
    v.category2 = numberText(category2);
    v.region = numberText(region);
    v.subtitle = subtitle;
    return v;
}

QString ArticleTable::LastError() const
{
    return m_db.LastError();
}

std::optional<qint64> ArticleTable::CountExpiredIncomplete()
{
    // Binds the current time for "endtime < ?", so the count covers rows that have ended but whose
    // data is not final.
    QSqlQuery* query = m_db.Run(CountExpiredSql, {StoreDatabase::NowText()});
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    // When the query returns no row, the count is 0. A failed run gives nullopt above.
    return query->next() ? query->value(0).toLongLong() : 0;
}

std::optional<QHash<qint64, bool>> ArticleTable::StoredMarks()
{
    StoreDatabase::Rows rows(m_db, StoredMarksSql, {});
    QHash<qint64, bool> marks;
    while (rows.Next())
        marks.insert(rows.Integer(0), rows.Integer(1) != 0);
    // The map is discarded if the statement or any step failed, so a partial map is never
    // returned.
    if (!rows.Ok() || rows.Failed())
        return std::nullopt;
    return marks;
}

std::optional<StoredArticle> ArticleTable::Article(qint64 id)
{
    StoreDatabase::Rows rows(m_db, ArticleSql, {id});
    // No such article and a failed read both give nullopt here.
    if (!rows.Next())
        return std::nullopt;
    // SELECT * returns every column, so every field of the article is filled.
    return readArticle(rows, columnsOf(rows));
}

std::optional<QString> ArticleTable::Note(qint64 id)
{
    QSqlQuery* query = m_db.Run(NoteSql, {id});
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    if (!query->next())
        return std::nullopt;
    // Column 1 is snote. A NULL note gives an empty string, which differs from the nullopt
    // returned for a missing article.
    return query->value(1).toString();
}

bool ArticleTable::SetNote(qint64 id, const QString& note)
{
    // An empty note is stored as NULL.
    return m_db.Exec(SetNoteSql, {textOrNull(note), id});
}

bool ArticleTable::DeleteArticle(qint64 id)
{
    return m_db.Exec(DeleteSql, {id});
}

std::optional<qint64> ArticleTable::CountInSection(int section)
{
    QSqlQuery* query = m_db.Run(CountInSectionSql, {section});
    if (!query)
        return std::nullopt;
    StoreDatabase::Finished done(query);
    return query->next() ? query->value(0).toLongLong() : 0;
}

bool ArticleTable::ForEachRow(const ArticleQuery& statement, const std::function<bool(const StoredArticle&)>& visit)
{
    // The current time is taken once per statement, so every row is compared against the same
    // moment.
    StoreDatabase::Rows rows(m_db, statement.Sql(), statement.Values(StoreDatabase::NowText()));
    const ColumnMap map = columnsOf(rows);
    while (rows.Next()) {
        // A visitor that returns false stops the walk early. This still counts as success unless
        // the read itself failed.
        if (!visit(readArticle(rows, map)))
            break;
    }
    return rows.Ok() && !rows.Failed();
}

std::optional<QList<StoredArticle>> ArticleTable::Rows(const ArticleQuery& statement)
{
    QList<StoredArticle> rows;
    // Collects every row. Any failure drops the partial list and gives nullopt.
    if (!ForEachRow(statement, [&rows](const StoredArticle& row) {
            rows.append(row);
            return true;
        }))
        return std::nullopt;
    return rows;
}

std::optional<QList<qint64>> ArticleTable::Ids(const ArticleQuery& statement)
{
    StoreDatabase::Rows rows(m_db, statement.Sql(), statement.Values(StoreDatabase::NowText()));
    // The statement must select the id column.
    const int idColumn = rows.Column("id");
    QList<qint64> ids;
    while (rows.Next())
        ids.append(rows.Integer(idColumn));
    if (!rows.Ok() || rows.Failed())
        return std::nullopt;
    return ids;
}

std::optional<qint64> ArticleTable::CountRows(const ArticleQuery& statement)
{
    // Wraps the statement as a subquery, with the same bound values, so the rows its conditions
    // select are counted.
    StoreDatabase::Rows rows(m_db, QStringLiteral("SELECT Count(*) FROM (") + statement.Sql() + QLatin1Char(')'),
                             statement.Values(StoreDatabase::NowText()));
    if (!rows.Next())
        return rows.Ok() && !rows.Failed() ? std::optional<qint64>(0) : std::nullopt;
    return rows.Integer(0);
}

std::optional<bool> ArticleTable::StoreArticle(const ArticleValues& v, int section, bool watched)
{
    const std::optional<qint64> id = ParseWholeNumber(v.id);
    // The id must be a positive whole number. The message goes onto the database, so LastError
    // reports it.
    if (!id || *id <= 0) {
        m_db.SetError(QStringLiteral("Die Artikelnummer \"%1\" ist ungültig.").arg(v.id));
        return std::nullopt;
    }

    Converter c;
    // No bid, "-" and the earlier-buyers marker (an offer that lists its buyers) count as 0 bids.
    const QString bidText = v.curbids.trimmed();
    const QVariant bids =
        (bidText.isEmpty() || bidText == QLatin1String("-") || v.curbids == ArticleMarkers::EarlierBuyers())
            ? QVariant(qint64(0))
            : c.whole(v.curbids, "curbids");
    // ReservedSection::Keep binds NULL. On update, the COALESCE then keeps the stored section; on
    // insert, sektion stays NULL.
    const QVariant sektion = section == ReservedSection::Keep ? QVariant() : QVariant(section);
    const QVariant endtime = c.time(v.endtime, "endtime");
    const QVariant currency = c.whole(v.currency, "currencyid");
    // Thousands points are removed before parsing; see withoutPoints.
    const QVariant curprice = c.amount(withoutPoints(v.curprice), "curprice");
    const QVariant buynowprice = c.amount(withoutPoints(v.buynowprice), "buynowprice");
    const QVariant starttime = c.time(v.starttime, "starttime");
    const QVariant amount = c.whole(v.amount, "amount");
    const QVariant startprice = c.amount(withoutPoints(v.startprice), "startprice");
    const QVariant category1 = c.whole(v.category1, "category1");
    const QVariant category2 = c.whole(v.category2, "category2");
    const QVariant region = c.whole(v.region, "region");
    // Every text is converted before any statement runs, so one unreadable value means nothing is
    // written.
    if (!c.ok()) {
        m_db.SetError(c.error());
        return std::nullopt;
    }
    // A private auction is recognised by its marker in the highest-bidder text. On update,
    // MAX(private, ?) keeps a row private once it has been private.
    const int isPrivate = v.highestbidder == ArticleMarkers::PrivateAuction() ? 1 : 0;
    const int type = v.ArticleType();

    // The existence check and the write share one transaction, so the choice between insert and
    // update still holds at commit.
    StoreDatabase::Transaction unit(m_db);
    if (!unit.Started())
        return std::nullopt;
    QSqlQuery* find = m_db.Run(ExistsSql, {*id});
    if (!find)
        return std::nullopt;
    const bool existed = find->next();
    // The lookup is finished before the write runs on the same connection.
    find->finish();

    bool written;
    if (existed) {
        // The values follow the order of UpdateSql's placeholders, with the id last for the WHERE.
        // Unlike the insert, lastsave is taken from the row's own firstsave.
        written = m_db.Exec(UpdateSql, {sektion,
                                        bids,
                                        textOrNull(v.title),
                                        watched ? 1 : 0,
                                        v.image ? 1 : 0,
                                        endtime,
                                        currency,
                                        type,
                                        curprice,
                                        buynowprice,
                                        starttime,
                                        amount,
                                        textOrNull(v.seller),
                                        isPrivate,
                                        textOrNull(v.highestbidder),
                                        startprice,
                                        category1,
                                        category2,
                                        textOrNull(v.subtitle),
                                        region,
                                        *id});
    } else {
        // A new row gets one `now` as both its first and last save. Its end time is also stored as
        // its original end.
        const QString now = StoreDatabase::NowText();
        written = m_db.Exec(InsertSql, {*id,
                                        sektion,
                                        bids,
                                        textOrNull(v.title),
                                        watched ? 1 : 0,
                                        v.image ? 1 : 0,
                                        endtime,
                                        endtime,
                                        currency,
                                        now,
                                        now,
                                        type,
                                        curprice,
                                        buynowprice,
                                        starttime,
                                        amount,
                                        textOrNull(v.seller),
                                        isPrivate,
                                        textOrNull(v.highestbidder),
                                        startprice,
                                        category1,
                                        category2,
                                        textOrNull(v.subtitle),
                                        region});
    }
    // Commit runs only after the write succeeded. Any failure gives nullopt.
    if (!written || !unit.Commit())
        return std::nullopt;
    // true when an existing row was updated, false when a new row was inserted.
    return existed;
}

bool ArticleTable::MergeRefreshedArticle(qint64 id, ArticleValues& record)
{
    // Here the currency must be a number. In StoreArticle, a blank currency is stored as NULL
    // instead.
    const std::optional<qint64> currency = ParseWholeNumber(record.currency);
    if (!currency) {
        m_db.SetError(QStringLiteral("Die Währung \"%1\" ist keine gültige Nummer.").arg(record.currency));
        return false;
    }

    StoreDatabase::Transaction unit(m_db);
    if (!unit.Started())
        return false;
    // The stored amount is read first, because PrepareRefreshedRecord needs it.
    QSqlQuery* row = m_db.Run(RowAmountSql, {id});
    if (!row)
        return false;
    // A missing row ends the merge with an error, without any write.
    if (!row->next()) {
        row->finish();
        m_db.SetError(QStringLiteral("Der Artikel %1 ist nicht gespeichert.").arg(id));
        return false;
    }
    const qint64 rowAmount = row->value(0).toLongLong();
    row->finish();

    ArticleValues merged = record;
    // PrepareRefreshedRecord adjusts a copy of the record using the stored amount. It returns
    // whether the record's amount is to be written: when false, NULL is bound and the CASE in
    // MergeSql keeps the stored amount.
    const bool amountFromRecord = PrepareRefreshedRecord(merged, rowAmount);

    Converter c;
    const QVariant curprice = c.amount(merged.curprice, "curprice");
    const QVariant buynowprice = c.amount(merged.buynowprice, "buynowprice");
    const QVariant bids = c.whole(merged.curbids, "curbids");
    const QVariant endtime = c.time(merged.endtime, "endtime");
    const QVariant starttime = c.time(merged.starttime, "starttime");
    const QVariant category2 = c.whole(merged.category2, "category2");
    const QVariant amount = amountFromRecord ? c.whole(merged.amount, "amount") : QVariant();
    const QVariant startprice = c.amount(merged.startprice, "startprice");
    const QVariant region = c.whole(merged.region, "region");
    if (!c.ok()) {
        m_db.SetError(c.error());
        return false;
    }
    const int isPrivate = merged.highestbidder == ArticleMarkers::PrivateAuction() ? 1 : 0;
    // Data read after the end is final; both sides are date-times in the database form.
    const bool ended = !endtime.isNull() && StoreDatabase::NowText() >= endtime.toString();

    // The amount flag and the amount are bound in that order for "CASE WHEN ? THEN ?".
    // MAX(allcurrent, ?) keeps a row final once it is final, and lastsave takes the current time.
    if (!m_db.Exec(MergeSql, {*currency, curprice, buynowprice, bids, endtime, starttime, category2,
                              textOrNull(merged.seller), amountFromRecord ? 1 : 0, amount, isPrivate,
                              textOrNull(merged.highestbidder), startprice, region, ended ? 1 : 0,
                              StoreDatabase::NowText(), id}) ||
        !unit.Commit())
        return false;
    // The caller's record is replaced only after the commit, so on any failure it stays as it was
    // passed in.
    record = merged;
    return true;
}
