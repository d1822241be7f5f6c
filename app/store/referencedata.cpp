/*
 * Holds the currency and region tables that the site module fills through ICurrencyTable and
 * IRegionTable. Text is converted from Windows-1252 once on append and back on read, and rows are
 * addressed by 1-based position everywhere. ReferenceData fills the tables through exports
 * resolved on the plugin and answers lookups between row numbers, names, site numbers and
 * shortcuts. The category list keeps the top-level rows from CategoryTable first, and
 * m_topCategoryCount marks where the lines appended by the search dialog begin. CategoryPath walks
 * ppid links up the catalogue and falls back to the number itself, telling the user through
 * TellMissingCategoryPath.
 */
#include "referencedata.h"

#include "categorytable.h"
#include "cp1252.h"
#include "moduleexports.h"
#include "services.h"
#include "storeformats.h"
#include "testplugin.h"

#include <QSet>
#include <limits>

// --- currency and region tables ------------------------------------------------------------------

std::string CurrMemData::Shortcut(int row) const
{
    // A position outside the table gives an empty string rather than failing, so the module can
    // ask beyond RowCount.
    const Row* r = At(row);
    return r ? ToWin1252(r->shortcut) : std::string();
}

void CurrMemData::AppendCurrency(std::string_view name, int ebayid, std::string_view shortcut)
{
    // The module's bytes are converted once here, so every Qt-side lookup compares QStrings.
    m_rows.append({FromWin1252(name), ebayid, FromWin1252(shortcut)});
}

const CurrMemData::Row* CurrMemData::At(int row) const
{
    // Position p maps to m_rows[p - 1]; with 3 rows, At(3) is the last row and At(0) or At(4) is
    // null.
    return row >= 1 && row <= m_rows.size() ? &m_rows[row - 1] : nullptr;
}

std::string RegionMemData::Region(int row) const
{
    const Row* r = At(row);
    return r ? ToWin1252(r->region) : std::string();
}

void RegionMemData::AppendRegion(std::string_view region, int ebayid)
{
    // The int site number is widened to the row's qint64 field.
    m_rows.append({FromWin1252(region), ebayid});
}

const RegionMemData::Row* RegionMemData::At(int row) const
{
    return row >= 1 && row <= m_rows.size() ? &m_rows[row - 1] : nullptr;
}

// --- loading through the module -----------------------------------------------------------------

bool ReferenceData::LoadCurrencies(TTestPlugIn& plugin)
{
    const auto read = VINDARO_RESOLVE(plugin, ReadCurrPnt);
    if (!read)
        return false;
    // Cleared only after the export resolved, so a missing export keeps the previous table;
    // clearing is what keeps a second load from appending a duplicate set.
    m_currencies.Clear();
    read(&m_currencies);
    return true;
}

bool ReferenceData::LoadRegions(TTestPlugIn& plugin)
{
    // Unlike currencies, a filled region table is never cleared, so this early return is what
    // prevents duplicate rows on a repeated call.
    if (m_regions.RowCount() > 0)
        return true;
    const auto read = VINDARO_RESOLVE(plugin, ReadRegionsPnt);
    if (!read)
        return false;
    read(&m_regions);
    return true;
}

// --- lookups --------------------------------------------------------------------------------------

namespace {

// Fallback row of CurrencyRowForShortcut.
constexpr int EuroRow = 4;

// The table row a number text names, or 0 when it is no number.
int rowNumber(const QString& number)
{
    // A number outside int range gives 0 like a non-number, so "5000000000" falls into the
    // callers' "1 or less" branch.
    const std::optional<qint64> n = ParseWholeNumber(number);
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(*n);
}

} // namespace

QString ReferenceData::CurrencyRowForShortcut(const QString& shortcut) const
{
    const QList<CurrMemData::Row>& rows = m_currencies.Rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].shortcut.compare(shortcut, Qt::CaseInsensitive) == 0)
            return QString::number(i + 1);
    }
    return QString::number(EuroRow);
}

QString ReferenceData::CurrencyShortcut(const QString& number) const
{
    static const QString unknown = QStringLiteral("???");
    const int row = rowNumber(number);
    // Row 1 is never looked up, so its own shortcut is never returned; negative numbers land here
    // too.
    if (row <= 1)
        return unknown;
    const CurrMemData::Row* r = m_currencies.At(row);
    return r ? r->shortcut : unknown;
}

QStringList ReferenceData::FillRegionList() const
{
    QStringList names;
    // Box entry i is therefore region row i + 1.
    for (const RegionMemData::Row& row : m_regions.Rows())
        names << row.region;
    return names;
}

QString ReferenceData::RegionIdForName(const QString& name) const
{
    for (const RegionMemData::Row& row : m_regions.Rows()) {
        // Exact, case-sensitive comparison, unlike the currency shortcut search.
        if (row.region == name)
            return QString::number(row.ebayid);
    }
    return QStringLiteral("0");
}

QString ReferenceData::RegionName(const QString& number) const
{
    static const QString unknown = QStringLiteral("?");
    // Checked before parsing, so a blank gives an empty text while "abc" gives "?".
    if (number.trimmed().isEmpty())
        return {};
    const int row = rowNumber(number);
    if (row <= 1)
        return unknown;
    const RegionMemData::Row* r = m_regions.At(row);
    return r ? r->region : unknown;
}

int ReferenceData::RegionRowForId(const QString& siteNumber) const
{
    if (siteNumber.trimmed().isEmpty())
        return -1;
    const std::optional<qint64> id = ParseWholeNumber(siteNumber);
    if (!id)
        return -1;
    const QList<RegionMemData::Row>& rows = m_regions.Rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The qint64 site number is compared with the parsed value; an unparsable text already
        // returned -1 above.
        if (rows[i].ebayid == *id)
            return static_cast<int>(i + 1);
    }
    return -1;
}

// --- categories -----------------------------------------------------------------------------------

bool ReferenceData::LoadTopCategories(CategoryTable& categories)
{
    // Cleared before reading, so on a store failure both the top-level and the appended lines are
    // gone and the count is 0.
    m_categoryLines.clear();
    m_topCategoryCount = 0;
    const std::optional<QList<CategoryRow>> rows = categories.TopLevel();
    if (!rows)
        return false;
    for (const CategoryRow& row : *rows)
        m_categoryLines.append({row.name, QString::number(row.id)});
    // This count is the boundary DropAppendedCategoryLines cuts back to.
    m_topCategoryCount = static_cast<int>(m_categoryLines.size());
    return true;
}

void ReferenceData::AppendCategoryLine(const QString& name, const QString& number)
{
    m_categoryLines.append({name, number});
}

void ReferenceData::DropAppendedCategoryLines()
{
    if (m_categoryLines.size() > m_topCategoryCount)
        m_categoryLines.resize(m_topCategoryCount);
}

QString ReferenceData::getCategoryNum(int index) const
{
    if (index <= 0 || index > m_categoryLines.size())
        return {};
    // The name at the position is looked up again from the start, so duplicate names resolve to
    // the earliest line: with ("Bücher", "267") then ("Bücher", "1234"), position 2 gives "267".
    const QString& name = m_categoryLines[index - 1].name;
    for (const CategoryLine& line : m_categoryLines) {
        if (line.name == name)
            return line.number;
    }
    return {};
}

QString CategoryPath(CategoryTable& categories, const QString& number)
{
    return CategoryPath(categories, number, true, nullptr);
}

QString CategoryPath(CategoryTable& categories, const QString& number, bool warn, bool* unknown)
{
    if (unknown)
        *unknown = false;
    if (number.isEmpty())
        return {};
    QString path;
    std::optional<CategoryRow> row;
    // A text that does not parse skips the lookup, leaves row empty and ends as an unknown number
    // below.
    if (const std::optional<qint64> id = ParseWholeNumber(number)) {
        row = categories.Category(*id);
        // nullopt with an empty LastError means no such row; a non-empty one is a store failure,
        // which returns the number without warning and with unknown left false.
        if (!row && !categories.LastError().isEmpty())
            return number;
    }
    if (row) {
        path = row->name;
        // A dropped row ends the path at its own name; its parents are not looked up.
        if (row->mpid == CategoryTable::Dropped)
            return path + QStringLiteral(" (gelöscht)");
        // A catalogue that names a row as its own ancestor must not hang the detail panel.
        QSet<qint64> seen{row->id};
        qint64 parent = row->ppid;
        while (parent != 0 && !seen.contains(parent)) {
            seen.insert(parent);
            const std::optional<CategoryRow> up = categories.Category(parent);
            // A missing parent, or a failed lookup of one, ends the walk with the path found so
            // far and no warning.
            if (!up)
                break;
            path = up->name + QStringLiteral(" > ") + path;
            parent = up->ppid;
        }
    }
    // Also reached by a row whose name is empty and whose parents add nothing.
    if (path.isEmpty()) {
        if (unknown)
            *unknown = true;
        if (warn)
            TellMissingCategoryPath(categories, number);
        return number;
    }
    return path;
}

void TellMissingCategoryPath(CategoryTable& categories, const QString& number)
{
    // A new installation has no catalogue yet: every number would ask for an update in a box, in
    // the middle of the first search. The status line says it once instead.
    const std::optional<bool> empty = categories.Empty();
    // A failed Empty() check is treated like a filled catalogue and falls through to the
    // per-number warning.
    if (empty && *empty) {
        // The flag is spent on the first call even when no notice is set, so later numbers are not
        // told at all in this run.
        if (categories.FirstNotLoaded())
            categories.TellNotLoaded(CategoriesNotLoadedText);
        return;
    }
    // FirstMissing marks the number, so each distinct number opens at most one box per run.
    if (!categories.FirstMissing(number))
        return;
    ShowMessage(MessageIcon::Warning, QStringLiteral("Kategorienstruktur veraltet"),
                QStringLiteral("Für die Kategorie \"%1\" konnte kein Pfad gefunden werden. Bitte aktualisiere "
                               "die Kategorien. Sollte das Problem weiterhin bestehen, sende diese Nummer bitte "
                               "an den Autor. Danke.")
                    .arg(number));
}

// --- search text ----------------------------------------------------------------------------------

QString EncodeQueryText(const QString& text, const QString& blankReplacement)
{
    static const char hex[] = "0123456789ABCDEF";
    // Encoding works on these bytes, so each character becomes exactly one escape or literal.
    const std::string bytes = ToWin1252(text);
    QString out;
    // Three characters per byte is the worst case, one "%XY" each.
    out.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            // Inserted verbatim, so a multi-character replacement such as "%20" is not escaped
            // again.
            out += blankReplacement;
        } else {
            out += QLatin1Char('%');
            // High nibble then low: "," (0x2C) gives 2 and 12, written as "%2C".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}
