#pragma once

#include "tables.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CategoryTable;
class TTestPlugIn;

// The currency table the site module fills (ReadCurrPnt). A row's 1-based position is the currency
// number that records and Articles.currencyid carry; row 4 is the euro. The module talks
// Windows-1252 through ICurrencyTable; everything above it reads Qt strings.
class CurrMemData final : public ICurrencyTable
{
public:
    struct Row
    {
        QString name;
        int ebayid = 0;
        QString shortcut;
    };

    // ICurrencyTable, for the module.
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string Shortcut(int row) const override;
    void AppendCurrency(std::string_view name, int ebayid, std::string_view shortcut) override;

    // The row at a 1-based position, or null.
    const Row* At(int row) const;
    const QList<Row>& Rows() const { return m_rows; }
    void Clear() { m_rows.clear(); }

private:
    QList<Row> m_rows;
};

// The region table the site module fills (ReadRegionsPnt). A row's 1-based position is the region
// number that records and Articles.region carry; row 1 is "Alle".
class RegionMemData final : public IRegionTable
{
public:
    struct Row
    {
        QString region;
        qint64 ebayid = 0;
    };

    // IRegionTable, for the module.
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string Region(int row) const override;
    void AppendRegion(std::string_view region, int ebayid) override;

    const Row* At(int row) const;
    const QList<Row>& Rows() const { return m_rows; }
    void Clear() { m_rows.clear(); }

private:
    QList<Row> m_rows;
};

// The main program's reference data: the currency and region tables, the list of top-level
// categories, and the lookups between numbers, names, site numbers and shortcuts that lists,
// panels, dialogs, statistics and export use. Lives as long as the main window.
class ReferenceData final
{
public:
    CurrMemData& Currencies() { return m_currencies; }
    const CurrMemData& Currencies() const { return m_currencies; }
    RegionMemData& Regions() { return m_regions; }
    const RegionMemData& Regions() const { return m_regions; }

    // --- filled by the site module ---
    // Empties the currency table and lets the module fill it. False when the module or its export
    // is missing; the reason is plugin.LastError().
    bool LoadCurrencies(TTestPlugIn& plugin);
    // Lets the module fill the region table when it is empty (a filled table is kept). False as above.
    bool LoadRegions(TTestPlugIn& plugin);

    // --- currencies ---
    // The row number, in decimal, of the first currency whose shortcut equals `shortcut` without
    // regard to case; "4" (the euro) when none does.
    QString CurrencyRowForShortcut(const QString& shortcut) const;
    // The shortcut of a currency number: "???" for 1 or less ("Alle Währungen"), and for a number
    // that is no row of the table or no number at all.
    QString CurrencyShortcut(const QString& number) const;

    // --- regions ---
    // The region names in table order: the entries of the search dialog's region box.
    QStringList FillRegionList() const;
    // The site's number of the first region named exactly `name`, in decimal; "0" when none is.
    QString RegionIdForName(const QString& name) const;
    // The name of a region number: empty for a blank text, "?" for 1 or less ("Alle"), and for a
    // number that is no row of the table or no number at all.
    QString RegionName(const QString& number) const;
    // The row number of the first region with the site's number `siteNumber`; -1 for a blank text
    // or when none has it.
    int RegionRowForId(const QString& siteNumber) const;

    // --- top-level categories ---
    struct CategoryLine
    {
        QString name;
        QString number;
    };
    // Rebuilds the list from the database, in the order the statement returns the rows. False on a
    // store failure (categories.LastError()); the list is then empty.
    bool LoadTopCategories(CategoryTable& categories);
    // The number of top-level categories loaded by the last LoadTopCategories.
    int TopCategoryCount() const { return m_topCategoryCount; }
    // The list: the top-level categories, then the lines the search dialog appended.
    const QList<CategoryLine>& CategoryLines() const { return m_categoryLines; }
    // The search dialog adds a sub-category it offers, with its path as the name.
    void AppendCategoryLine(const QString& name, const QString& number);
    // Drops the lines the search dialog appended, keeping the top-level categories.
    void DropAppendedCategoryLines();
    // The category number for a position of the category box, whose position 0 is
    // "Alle Kategorien" and whose position p shows the name of line p: empty for 0, else the
    // number of the first line with that name (empty for a position beyond the list).
    QString getCategoryNum(int index) const;

private:
    CurrMemData m_currencies;
    RegionMemData m_regions;
    QList<CategoryLine> m_categoryLines;
    int m_topCategoryCount = 0;
};

// The path of a category, "Top > Mitte > Blatt", from the catalogue: parents are put in front up to
// a top-level category or a parent that is missing. A category the site dropped reads
// "Blatt (gelöscht)". A number without a row gives the number itself and is told as
// TellMissingCategoryPath says; an empty number gives an empty text.
QString CategoryPath(CategoryTable& categories, const QString& number);
// The same for long runs over many rows (the export): told only when `warn` is true; `unknown`
// (when given) tells whether the number had no row, so the caller can warn once per run.
QString CategoryPath(CategoryTable& categories, const QString& number, bool warn, bool* unknown);

// What the status line says once when the catalogue is empty.
inline const QString CategoriesNotLoadedText =
    QStringLiteral("Die Kategorien sind noch nicht geladen, deshalb stehen statt der Kategoriepfade nur Nummern da. "
                   "Du kannst sie im Update-Center mit \"Kategorien\" laden.");

// Tells the user that a category number has no path: with an empty catalogue once per run through
// the catalogue's notice (no box); otherwise the warning "Kategorienstruktur veraltet" once per
// number and run.
void TellMissingCategoryPath(CategoryTable& categories, const QString& number);

// Puts text into a site address: A-Z, a-z, 0-9, "-", "." and "_" stay; a blank becomes
// `blankReplacement`; every other character becomes "%" and its Windows-1252 code in two upper-case
// hexadecimal digits ("Bär 2,5 cm" with "+" gives "B%E4r+2%2C5+cm"). A character without a
// Windows-1252 code is sent as "?" (%3F).
QString EncodeQueryText(const QString& text, const QString& blankReplacement);
