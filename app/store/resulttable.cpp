/*
 * Holds a search tab's hits as typed rows. AppendRow turns the module's Windows-1252 record into a
 * Row, with prices as amounts and the bid and category texts as numbers. Append stores the row and
 * keeps m_ids, the set of article numbers, in step, so ContainsId and FindId can answer without a
 * scan. Every change is wrapped in its pair of signals, so a model can follow it. Sort reorders
 * the rows by a comma list of field names, and MergeRefreshedArticle reads a refreshed record's
 * texts back into a row, writing nothing when any value fails.
 */
#include "resulttable.h"

#include "cp1252.h"
#include "datetimetext.h"
#include "storeformats.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

using FieldType = ResultTable::FieldType;

// The entries must stay in the order of the Field enum, since Info and FieldIndex find a field by
// its enum value.
constexpr std::array<ResultTable::FieldInfo, ResultTable::FieldCount> Fields = {{
    {"image", FieldType::Boolean, 0},
    {"id", FieldType::Text, 10},
    {"title", FieldType::Text, 55},
    {"currencyid", FieldType::Integer, 0},
    {"curprice", FieldType::Price, 0},
    {"buynowprice", FieldType::Price, 0},
    {"curbids", FieldType::Integer, 0},
    {"endtime", FieldType::Text, 19},
    {"starttime", FieldType::Text, 19},
    {"watched", FieldType::SmallInteger, 0},
    {"subtitle", FieldType::Text, 55},
    {"seller", FieldType::Text, 25},
    {"highestbidder", FieldType::Text, 25},
    {"amount", FieldType::SmallInteger, 0},
    {"startprice", FieldType::Price, 0},
    {"region", FieldType::LargeInteger, 0},
    {"category1", FieldType::LargeInteger, 0},
    {"category2", FieldType::LargeInteger, 0},
}};

// Narrows a whole number to int. A text that cannot be read, or one outside int's range such as
// "3000000000", gives no value instead of wrapping around.
std::optional<int> smallWhole(const QString& text)
{
    const std::optional<qint64> n = ParseWholeNumber(text);
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(*n);
}

// An empty optional becomes a null QVariant, which is how Value reports no value.
template <typename T> QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// An empty optional becomes an empty text, so RowValues writes "" for a missing number.
template <typename T> QString numberText(const std::optional<T>& value)
{
    return value ? QString::number(*value) : QString();
}

QString amountText(const std::optional<qint64>& value)
{
    return value ? Amount::Text(*value) : QString();
}

// Reads the texts of a refreshed record into typed values; the first one that cannot be read is
// the error, and nothing is written then.
class Reader final
{
public:
    // A blank or whitespace-only text is no value, not an error. Only a non-blank text that the
    // parser rejects is an error, and only the first such error is kept. Later fields are still
    // read, but the message names the first one that failed.
    template <typename T>
    std::optional<T> read(const QString& text, std::optional<T> (*parse)(const QString&), const char* field)
    {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        std::optional<T> value = parse(text);
        if (!value && m_error.isEmpty())
            m_error =
                QStringLiteral("Der Wert \"%1\" kann nicht als %2 übernommen werden.").arg(text, QLatin1String(field));
        return value;
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QString m_error;
};

// These three wrappers give the parsers the plain one-argument function type that Reader::read
// takes as `parse`.
std::optional<qint64> parseAmount(const QString& text)
{
    return Amount::Parse(text);
}

std::optional<qint64> parseWhole(const QString& text)
{
    return ParseWholeNumber(text);
}

std::optional<int> parseSmall(const QString& text)
{
    return smallWhole(text);
}

// -1, 0, 1; no value sorts before every value.
template <typename T> int compareOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    // If both values are missing the result is 0. If only a is missing, 0 - 1 = -1 and a sorts
    // first; if only b is missing, 1 - 0 = 1.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Texts compare without regard to case, the picture flag and watched state by value, and optional
// numbers through compareOptional. A field outside the enum compares as equal. Sort uses the text
// comparison of end and start times only when neither text reads as a date-time.
int compareField(const ResultTable::Row& a, const ResultTable::Row& b, int field)
{
    auto text = [](const QString& x, const QString& y) {
        return x.compare(y, Qt::CaseInsensitive);
    };
    auto plain = [](auto x, auto y) {
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    switch (field) {
    case ResultTable::Image:
        return plain(a.image, b.image);
    case ResultTable::Id:
        return text(a.id, b.id);
    case ResultTable::Title:
        return text(a.title, b.title);
    case ResultTable::CurrencyId:
        return compareOptional(a.currencyid, b.currencyid);
    case ResultTable::CurPrice:
        return compareOptional(a.curprice, b.curprice);
    case ResultTable::BuyNowPrice:
        return compareOptional(a.buynowprice, b.buynowprice);
    case ResultTable::CurBids:
        return compareOptional(a.curbids, b.curbids);
    case ResultTable::EndTime:
        return text(a.endtime, b.endtime);
    case ResultTable::StartTime:
        return text(a.starttime, b.starttime);
    case ResultTable::Watched:
        return plain(a.watched, b.watched);
    case ResultTable::Subtitle:
        return text(a.subtitle, b.subtitle);
    case ResultTable::Seller:
        return text(a.seller, b.seller);
    case ResultTable::HighestBidder:
        return text(a.highestbidder, b.highestbidder);
    case ResultTable::Amount:
        return compareOptional(a.amount, b.amount);
    case ResultTable::StartPrice:
        return compareOptional(a.startprice, b.startprice);
    case ResultTable::Region:
        return compareOptional(a.region, b.region);
    case ResultTable::Category1:
        return compareOptional(a.category1, b.category1);
    case ResultTable::Category2:
        return compareOptional(a.category2, b.category2);
    default:
        return 0;
    }
}

} // namespace

ResultTable::ResultTable(QObject* parent) : QObject(parent) {}

ResultTable::~ResultTable() = default;

// std::array::at throws std::out_of_range for a field outside 0 .. FieldCount-1 instead of reading
// past the table.
const ResultTable::FieldInfo& ResultTable::Info(int field)
{
    return Fields.at(static_cast<std::size_t>(field));
}

// A linear search over the field names; a name that matches none of them gives -1.
int ResultTable::FieldIndex(QStringView name)
{
    for (int f = 0; f < FieldCount; ++f) {
        if (name.compare(QLatin1String(Fields[f].name), Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

bool ResultTable::ContainsId(std::string_view id) const
{
    // The module's bytes are converted first, because m_ids holds the converted Qt strings.
    return m_ids.contains(FromWin1252(id));
}

void ResultTable::AppendRow(const TResultRow& hit)
{
    // Seller, highest bidder, amount, start price, region and second category are not set here.
    // They keep their defaults until MergeRefreshedArticle writes them.
    Row row;
    row.image = hit.image;
    row.id = FromWin1252(hit.id);
    row.title = FromWin1252(hit.title);
    row.currencyid = hit.currencyid;
    row.curprice = Amount::Parse(FromWin1252(hit.curprice));
    row.buynowprice = Amount::Parse(FromWin1252(hit.buynowprice));
    // Also turns "Frühere Käufer..." (no count) into no value.
    row.curbids = smallWhole(FromWin1252(hit.curbids));
    row.endtime = FromWin1252(hit.endtime);
    row.starttime = FromWin1252(hit.starttime);
    row.watched = hit.watched;
    row.category1 = ParseWholeNumber(FromWin1252(hit.category1));
    row.subtitle = FromWin1252(hit.subtitle);
    Append(row);
}

void ResultTable::Append(const Row& row)
{
    const int at = RowCount();
    // The signal fires before the row exists, with first and last both equal to the index the new
    // row will take.
    emit rowsAboutToBeAppended(at, at);
    m_rows.append(row);
    // m_ids is a set, so two hits with the same number leave one entry in it; RemoveRow relies on
    // this.
    m_ids.insert(row.id);
    emit rowsAppended(at, at);
}

QVariant ResultTable::Value(int row, int field) const
{
    // A field outside the enum gives an invalid QVariant.
    const Row& r = m_rows.at(row);
    switch (field) {
    case Image:
        return r.image;
    case Id:
        return r.id;
    case Title:
        return r.title;
    case CurrencyId:
        return nullable(r.currencyid);
    case CurPrice:
        return nullable(r.curprice);
    case BuyNowPrice:
        return nullable(r.buynowprice);
    case CurBids:
        return nullable(r.curbids);
    case EndTime:
        return r.endtime;
    case StartTime:
        return r.starttime;
    case Watched:
        return r.watched;
    case Subtitle:
        return r.subtitle;
    case Seller:
        return r.seller;
    case HighestBidder:
        return r.highestbidder;
    case Amount:
        return nullable(r.amount);
    case StartPrice:
        return nullable(r.startprice);
    case Region:
        return nullable(r.region);
    case Category1:
        return nullable(r.category1);
    case Category2:
        return nullable(r.category2);
    default:
        return {};
    }
}

int ResultTable::FindId(const QString& id) const
{
    // The set check lets an unknown number return -1 without a scan. With duplicate numbers, the
    // first row in list order is returned.
    if (!m_ids.contains(id))
        return -1;
    for (int i = 0; i < RowCount(); ++i) {
        if (m_rows[i].id == id)
            return i;
    }
    return -1;
}

void ResultTable::SetWatched(int row, int state)
{
    m_rows[row].watched = state;
    // Only this one row is announced as changed.
    emit rowsChanged(row, row);
}

void ResultTable::RemoveRow(int row)
{
    emit rowAboutToBeRemoved(row);
    // The number is copied before removeAt, because the row it belongs to is then gone.
    const QString id = m_rows.at(row).id;
    m_rows.removeAt(row);
    // The number stays in m_ids while another row still carries it. FindId scans here because the
    // set still holds the number.
    if (FindId(id) < 0)
        m_ids.remove(id);
    emit rowRemoved(row);
}

void ResultTable::Clear()
{
    emit aboutToReset();
    m_rows.clear();
    m_ids.clear();
    emit reset();
}

void ResultTable::ApplyStoredMarks(const QHash<qint64, bool>& stored, int firstRow)
{
    // A negative firstRow is treated as 0. If firstRow is past the last row, nothing changes and
    // no signal is sent.
    firstRow = std::max(firstRow, 0);
    if (firstRow >= RowCount())
        return;
    for (int i = firstRow; i < RowCount(); ++i) {
        // A row whose number cannot be read, or that is missing from `stored`, becomes NotStored.
        // For example, with stored {123: true}, row "123" becomes StoredWatched (2); with {123:
        // false} it becomes Stored (1).
        const std::optional<qint64> id = ParseWholeNumber(m_rows[i].id);
        const auto it = id ? stored.constFind(*id) : stored.constEnd();
        m_rows[i].watched = it == stored.constEnd() ? NotStored : (it.value() ? StoredWatched : Stored);
    }
    // One signal covers every row from firstRow to the end.
    emit rowsChanged(firstRow, RowCount() - 1);
}

bool ResultTable::Sort(QStringView orderText)
{
    QString text = orderText.toString();
    // For example, "endtime DESC, title" sorts descending by end time and then by title, and both
    // fields sort descending.
    const bool descending = text.contains(QLatin1String("DESC"), Qt::CaseInsensitive);
    text.remove(QLatin1String("DESC"), Qt::CaseInsensitive);
    QList<int> fields;
    for (const QString& name : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        const int field = FieldIndex(trimmed);
        // An unknown name returns false before any row has moved and before any signal is sent.
        if (field < 0)
            return false;
        fields << field;
    }
    // An order text with no field names leaves the rows as they are, sends no signal and counts as
    // success.
    if (fields.isEmpty())
        return true;

    // End and start times sort in time order (15.03. before 02.04.), not by their day-first text:
    // each is read once before sorting. A text that is no date-time sorts before every moment.
    const auto isTime = [](int field) { return field == EndTime || field == StartTime; };
    const bool byTime = std::any_of(fields.begin(), fields.end(), isTime);
    const qsizetype count = m_rows.size();
    // The sort keys are built only when a time field is in the order. Slot 0 holds the end time
    // and slot 1 the start time.
    std::vector<std::array<std::optional<qint64>, 2>> moments(byTime ? static_cast<std::size_t>(count) : 0);
    if (byTime) {
        for (qsizetype k = 0; k < count; ++k) {
            // Sort keys, not moments: building 10,000 local QDateTimes would take longer than the sort.
            const auto read = [](const QString& text) { return DateTimeSortKey(QStringView(text)); };
            moments[static_cast<std::size_t>(k)] = {read(m_rows[k].endtime), read(m_rows[k].starttime)};
        }
    }

    // The row positions are sorted first, and each row is then moved just once.
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    for (qsizetype k = 0; k < count; ++k)
        order[static_cast<std::size_t>(k)] = k;
    // The stable sort keeps rows that compare equal in their present order. Swapping the
    // comparison for descending keeps it a strict ordering in both directions.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (int field : fields) {
            int c = 0;
            if (isTime(field)) {
                const std::size_t slot = field == EndTime ? 0 : 1;
                const auto& x = moments[static_cast<std::size_t>(a)][slot];
                const auto& y = moments[static_cast<std::size_t>(b)][slot];
                // When only one of the two texts reads as a date-time, the unreadable one sorts
                // first. When neither reads, the texts themselves decide, so such rows still keep
                // an order among themselves.
                c = (x || y) ? compareOptional(x, y) : compareField(m_rows[a], m_rows[b], field);
            } else {
                c = compareField(m_rows[a], m_rows[b], field);
            }
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });

    // m_ids needs no change, because the rows carry the same numbers in a new order.
    emit aboutToReset();
    QList<Row> sorted;
    sorted.reserve(count);
    for (const qsizetype k : order)
        sorted.push_back(std::move(m_rows[k]));
    m_rows = std::move(sorted);
    emit reset();
    return true;
}

ArticleValues ResultTable::RowValues(int row) const
{
    const Row& r = m_rows.at(row);
    // The watched state is not carried over. A missing number or amount becomes an empty text.
    ArticleValues v;
    v.image = r.image;
    v.id = r.id;
    v.title = r.title;
    v.currency = numberText(r.currencyid);
    v.curprice = amountText(r.curprice);
    v.buynowprice = amountText(r.buynowprice);
    v.curbids = numberText(r.curbids);
    v.endtime = r.endtime;
    v.starttime = r.starttime;
    v.amount = numberText(r.amount);
    v.seller = r.seller;
    v.highestbidder = r.highestbidder;
    v.startprice = amountText(r.startprice);
    v.category1 = numberText(r.category1);
    v.category2 = numberText(r.category2);
    v.region = numberText(r.region);
    v.subtitle = r.subtitle;
    return v;
}

bool ResultTable::MergeRefreshedArticle(int row, ArticleValues& record)
{
    const std::optional<int> currency = smallWhole(record.currency);
    // A currency that smallWhole cannot read stops the merge before anything else is looked at,
    // and the row stays unchanged.
    if (!currency) {
        m_lastError = QStringLiteral("Die Währung \"%1\" ist keine gültige Nummer.").arg(record.currency);
        return false;
    }
    Row& r = m_rows[row];
    // The rules work on a copy, so `record` takes the prepared texts only when the merge succeeds.
    ArticleValues merged = record;
    // The row's present amount is passed to the rules, or 0 when it has none. When the rules
    // return false, the row keeps its own amount and the record's amount text is never read.
    const bool amountFromRecord = PrepareRefreshedRecord(merged, r.amount.value_or(0));

    Reader read;
    // Every value is read before any of them is written, so a failed read leaves the row as it
    // was. A blank text reads as no value and clears the field.
    const std::optional<qint64> curprice = read.read(merged.curprice, parseAmount, "curprice");
    const std::optional<qint64> buynowprice = read.read(merged.buynowprice, parseAmount, "buynowprice");
    const std::optional<int> bids = read.read(merged.curbids, parseSmall, "curbids");
    const std::optional<qint64> category2 = read.read(merged.category2, parseWhole, "category2");
    const std::optional<int> amount = amountFromRecord ? read.read(merged.amount, parseSmall, "amount") : r.amount;
    const std::optional<qint64> startprice = read.read(merged.startprice, parseAmount, "startprice");
    const std::optional<qint64> region = read.read(merged.region, parseWhole, "region");
    if (!read.ok()) {
        m_lastError = read.error();
        return false;
    }

    r.currencyid = currency;
    r.curprice = curprice;
    r.buynowprice = buynowprice;
    r.curbids = bids;
    // The end time is always overwritten. The start time is overwritten only when the record has
    // one, so an empty start time keeps the old value.
    r.endtime = merged.endtime;
    if (!merged.starttime.isEmpty())
        r.starttime = merged.starttime;
    r.category2 = category2;
    // Seller and highest bidder are overwritten even when the record's texts are empty.
    r.seller = merged.seller;
    r.amount = amount;
    r.highestbidder = merged.highestbidder;
    r.startprice = startprice;
    r.region = region;
    // LastError describes only the latest failed merge, because a successful merge clears it.
    m_lastError.clear();
    record = merged;
    emit rowsChanged(row, row);
    return true;
}
