/*
 * Builds the statements that read the Articles table from three parts kept apart: a fixed column
 * list, conditions joined by AND with "?" placeholders, and the values to bind, in the same order.
 * One factory function per use picks the column list and the conditions. DatabaseSearch turns the
 * dialog's criteria into conditions and values, and rejects typed numbers it cannot read. Sql()
 * assembles the text, and Values() fills in the bound values, putting the caller's current time
 * wherever a value is marked as now. A statement built once can therefore run again later against
 * a fresh clock. A sort order can only name columns from a fixed table.
 */
#include "articlequery.h"

#include "sqlfunctions.h"
#include "storeformats.h"

#include <QRegularExpression>

namespace {

// The columns of the stored-article lists (section tabs and the database search).
const QString ViewSelect = QStringLiteral(
    "SELECT image,id,title,currencyid,curprice,buynowprice,curbids,endtime,starttime,watched,amount,category1,"
    "category2,seller,highestbidder,region,startprice,subtitle,typeid,allcurrent,private,snote,sektion FROM Articles");
const QString AllSelect = QStringLiteral("SELECT * FROM Articles");
const QString StatisticsSelect = QStringLiteral(
    "SELECT id,typeid,currencyid,curprice,buynowprice,curbids,amount,endtime,highestbidder FROM Articles");
const QString AlarmSelect = QStringLiteral(
    "SELECT image,id,title,currencyid,curprice,buynowprice,curbids,endtime,starttime,watched,subtitle,seller,"
    "highestbidder,amount,startprice,region,snote FROM Articles");
// What Klaxira's background refresh needs to choose the due articles and to tell what changed.
const QString WatchRefreshSelect = QStringLiteral(
    "SELECT id,title,typeid,currencyid,curprice,curbids,endtime,lastsave,highestbidder,allcurrent,watched "
    "FROM Articles");

// The watched view has no sektion rows of its own, so every query for this number filters on the
// watched flag instead.
constexpr int WatchedSection = -2;

// The columns a list may be sorted by. Texts the user typed or the site wrote sort without regard
// to case, as the lists show them; numbers and date-times (sortable text) sort as they are.
struct SortColumn
{
    const char* name;
    bool text;
};

// This table is also the only source of column names for ORDER BY: SetOrder accepts nothing else.
constexpr SortColumn SortColumns[] = {
    {"id", false},        {"title", true},         {"subtitle", true},     {"sektion", false},   {"watched", false},
    {"image", false},     {"private", false},      {"allcurrent", false},  {"typeid", false},    {"currencyid", false},
    {"curprice", false},  {"buynowprice", false},  {"startprice", false},  {"curbids", false},   {"amount", false},
    {"starttime", false}, {"endtime", false},      {"originalend", false}, {"firstsave", false}, {"lastsave", false},
    {"seller", true},     {"highestbidder", true}, {"category1", false},   {"category2", false}, {"region", false},
    {"snote", true},
};

const SortColumn* sortColumn(const QString& name)
{
    for (const SortColumn& column : SortColumns) {
        // The match ignores case, so "EndTime" is found. The caller gets the table's own entry,
        // whose spelling then goes into the SQL.
        if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// The search words are matched as typed: "%" and "_" in them are no wildcards.
QString likeContaining(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        // The backslash is escaped too, because it is the ESCAPE character in the statements.
        // "50%_x" becomes "%50\%\_x%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // The % on both sides matches the words anywhere in the field. An empty text gives "%%", which
    // matches every non-null value.
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A price bound as typed in the dialog: a comma or a point as the decimal sign.
std::optional<qint64> priceBound(const QString& typed)
{
    QString text = typed.trimmed();
    // Points become commas, so "20.5" and "20,5" are both read with the comma as the decimal sign.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return Amount::Parse(text, QLatin1Char(','));
}

QString moment(const QDate& date, const QTime& time)
{
    // The bound value is in the stored text form, so SQL compares text with text.
    return StorageTime::FromDateTime(QDateTime(date, time));
}

} // namespace

ArticleQuery::ArticleQuery(QString select, QStringList conditions, QList<Value> values, QList<OrderKey> order)
    : m_select(std::move(select)), m_conditions(std::move(conditions)), m_values(std::move(values)),
      m_order(std::move(order))
{}

ArticleQuery ArticleQuery::SectionView(int section)
{
    // Every section view sorts by end time, ascending.
    const QList<OrderKey> byEnd{{QStringLiteral("endtime"), false}};
    // The watched view takes the watched rows of every section.
    if (section == WatchedSection)
        return ArticleQuery(ViewSelect, {QStringLiteral("watched = 1")}, {}, byEnd);
    return ArticleQuery(ViewSelect, {QStringLiteral("sektion = ?")}, {{section}}, byEnd);
}

ArticleQuery ArticleQuery::SectionArticles(int section)
{
    if (section == WatchedSection)
        return ArticleQuery(AllSelect, {QStringLiteral("watched = 1")}, {}, {});
    return ArticleQuery(AllSelect, {QStringLiteral("sektion = ?")}, {{section}}, {});
}

ArticleQuery ArticleQuery::SectionStatistics(int section)
{
    if (section == WatchedSection)
        return ArticleQuery(StatisticsSelect, {QStringLiteral("watched = 1")}, {}, {});
    return ArticleQuery(StatisticsSelect, {QStringLiteral("sektion = ?")}, {{section}}, {});
}

ArticleQuery ArticleQuery::IncompleteArticles()
{
    // The value marked isNow is filled with the current time by Values(), so "ended" means an end
    // time before the moment the statement runs.
    return ArticleQuery(AllSelect, {QStringLiteral("allcurrent = 0"), QStringLiteral("endtime < ?")},
                        {{QVariant(), true}}, {});
}

ArticleQuery ArticleQuery::IncompleteArticles(int section)
{
    ArticleQuery query = SectionArticles(section);
    // The extra conditions go after the section's conditions, and the now value goes after the
    // section's values, so placeholders and values stay in the same order.
    query.m_conditions << QStringLiteral("allcurrent = 0") << QStringLiteral("endtime < ?");
    query.m_values.append({QVariant(), true});
    return query;
}

ArticleQuery ArticleQuery::AllArticles()
{
    return ArticleQuery(AllSelect, {}, {}, {});
}

ArticleQuery ArticleQuery::WatchedNotEnded()
{
    return ArticleQuery(AlarmSelect, {QStringLiteral("watched = 1"), QStringLiteral("endtime >= ?")},
                        {{QVariant(), true}}, {{QStringLiteral("endtime"), false}});
}

ArticleQuery ArticleQuery::WatchedToRefresh()
{
    return ArticleQuery(WatchRefreshSelect, {QStringLiteral("watched = 1"), QStringLiteral("allcurrent = 0")}, {},
                        {{QStringLiteral("endtime"), false}});
}

std::optional<ArticleQuery> ArticleQuery::DatabaseSearch(const ArticleSearch& search, QString* error)
{
    // Sets the error text only when a pointer was given, and always yields nullopt.
    auto fail = [error](const QString& text) -> std::optional<ArticleQuery> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QStringList where;
    QList<Value> values;

    const QString pattern = likeContaining(search.text);
    // The search text always adds a condition. An empty text then matches every row whose field is
    // not NULL.
    if (search.inNote) {
        where << QStringLiteral("snote LIKE ? ESCAPE '\\'");
        values << Value{pattern};
    } else {
        where << QStringLiteral("((title LIKE ? ESCAPE '\\') OR (subtitle LIKE ? ESCAPE '\\'))");
        values << Value{pattern} << Value{pattern};
    }

    if (!search.category.trimmed().isEmpty()) {
        // A blank category adds nothing. A category text that is not a whole number fails the
        // whole search.
        const std::optional<qint64> category = ParseWholeNumber(search.category);
        if (!category)
            return fail(QStringLiteral("Die Kategorie \"%1\" ist keine gültige Nummer.").arg(search.category));
        where << QStringLiteral("((category1 = ?) OR (category2 = ?))");
        // Bound twice, once for each category column.
        values << Value{*category} << Value{*category};
    }

    std::optional<qint64> low, high;
    // Both bounds go through the same check. A blank bound is skipped; an unreadable one ends the
    // search with the typed text in the message.
    for (auto [typed, bound] : {std::pair{&search.minPrice, &low}, std::pair{&search.maxPrice, &high}}) {
        if (typed->trimmed().isEmpty())
            continue;
        *bound = priceBound(*typed);
        if (!*bound)
            return fail(QStringLiteral("Der Preis \"%1\" ist keine gültige Zahl.").arg(*typed));
    }
    // BETWEEN includes both ends. A low bound above the high bound gives no rows rather than an
    // error.
    if (low && high) {
        where << QStringLiteral("(curprice BETWEEN ? AND ?)");
        values << Value{*low} << Value{*high};
    } else if (high) {
        where << QStringLiteral("curprice <= ?");
        values << Value{*high};
    } else if (low) {
        where << QStringLiteral("curprice >= ?");
        values << Value{*low};
    }

    if (!search.seller.isEmpty()) {
        where << QStringLiteral("seller = ? COLLATE %1").arg(QLatin1String(SqlFunctions::NoCaseCollation));
        values << Value{search.seller};
    }

    if (search.regionIndex > 0) {
        where << QStringLiteral("region = ?");
        // Index 0 stands for all regions. Every other position is stored one higher, so index 3
        // binds region 4.
        values << Value{search.regionIndex + 1};
    }

    QStringList kinds;
    // Each checked kind binds its type id k+1. For example, kinds {true, false, true, false} give
    // "typeid IN (?,?)" bound to 1 and 3.
    for (int k = 0; k < 4; ++k) {
        if (search.kinds[k]) {
            kinds << QStringLiteral("?");
            values << Value{k + 1};
        }
    }
    // With no kind checked, no row could match, so this is reported as an error instead of running
    // the search.
    if (kinds.isEmpty())
        return fail(QStringLiteral("Es muss mindestens eine Rubrik markiert sein."));
    where << QStringLiteral("typeid IN (%1)").arg(kinds.join(QLatin1Char(',')));

    // Section 0 means all sections, even when sectionOnly is set.
    if (search.sectionOnly && search.section != 0) {
        if (search.section == WatchedSection) {
            where << QStringLiteral("watched = 1");
        } else {
            where << QStringLiteral("sektion = ?");
            values << Value{search.section};
        }
    }
    if (search.withImage)
        where << QStringLiteral("image = 1");
    if (search.onlyPrivate)
        where << QStringLiteral("private = 1");

    if (search.endRelation != ArticleSearch::EndRelation::None) {
        // A checked end date must be valid. None is never passed on to this block.
        if (!search.endDate.isValid())
            return fail(QStringLiteral("Das Datum der Endzeit ist ungültig."));
        const QTime dayStart(0, 0, 0);
        const QTime dayEnd(23, 59, 59);
        switch (search.endRelation) {
        case ArticleSearch::EndRelation::On:
            // With a time, the stored end must equal that moment to the second.
            if (search.endTime) {
                where << QStringLiteral("endtime = ?");
                values << Value{moment(search.endDate, *search.endTime)};
            } else {
                // Any moment of that day.
                where << QStringLiteral("(endtime BETWEEN ? AND ?)");
                // From 00:00:00 through 23:59:59 of that day, both ends included.
                values << Value{moment(search.endDate, dayStart)} << Value{moment(search.endDate, dayEnd)};
            }
            break;
        case ArticleSearch::EndRelation::Before:
            where << QStringLiteral("endtime < ?");
            // Before a day without a time means strictly before its 00:00:00, so articles ending
            // on that day are left out.
            values << Value{moment(search.endDate, search.endTime.value_or(dayStart))};
            break;
        case ArticleSearch::EndRelation::After:
            where << QStringLiteral("endtime > ?");
            // After a day without a time means strictly after its 23:59:59, so the results start
            // with the next day.
            values << Value{moment(search.endDate, search.endTime.value_or(dayEnd))};
            break;
        case ArticleSearch::EndRelation::None:
            break;
        }
    }

    // Uses the same columns and the same default order as SectionView, so the grid treats both the
    // same way.
    return ArticleQuery(ViewSelect, where, values, {{QStringLiteral("endtime"), false}});
}

bool ArticleQuery::SetOrder(QStringView orderText)
{
    const QString text = orderText.trimmed().toString();
    QList<OrderKey> order;
    // A bare "DESC" names no column and is treated like an empty text: the order is cleared.
    if (text.compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Empty items between commas are skipped, so "title,,endtime" is accepted.
        for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = item.trimmed().split(blanks, Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            const SortColumn* column = sortColumn(words[0]);
            // An unknown column or more than two words rejects the whole text. The new order is
            // built apart and assigned only at the end, so m_order stays untouched on false.
            if (!column || words.size() > 2)
                return false;
            bool descending = false;
            if (words.size() == 2) {
                if (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                    descending = true;
                else if (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                    return false;
            }
            // The table's spelling is stored, not the typed one, so Sql() can look the name up
            // again.
            order.append({QLatin1String(column->name), descending});
        }
    }
    m_order = order;
    return true;
}

QString ArticleQuery::OrderText() const
{
    QStringList keys;
    for (const OrderKey& key : m_order)
        keys << (key.descending ? key.column + QStringLiteral(" DESC") : key.column);
    return keys.join(QStringLiteral(", "));
}

QString ArticleQuery::Sql() const
{
    QString sql = m_select;
    // No WHERE is written when there are no conditions, as with AllArticles.
    if (!m_conditions.isEmpty())
        sql += QStringLiteral("\nWHERE ") + m_conditions.join(QStringLiteral(" AND "));
    if (!m_order.isEmpty()) {
        QStringList keys;
        for (const OrderKey& key : m_order) {
            QString expression = key.column;
            // Every key comes from SortColumns, either as the factories' "endtime" or through
            // SetOrder, so this lookup always finds an entry.
            if (sortColumn(key.column)->text)
                expression += QStringLiteral(" COLLATE ") + QLatin1String(SqlFunctions::NoCaseCollation);
            if (key.descending)
                expression += QStringLiteral(" DESC");
            keys << expression;
        }
        sql += QStringLiteral("\nORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return sql;
}

QVariantList ArticleQuery::Values(const QString& now) const
{
    QVariantList values;
    values.reserve(m_values.size());
    for (const Value& value : m_values)
        values << (value.isNow ? QVariant(now) : value.value);
    return values;
}
