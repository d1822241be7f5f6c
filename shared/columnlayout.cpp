/*
 * Keeps the ordered column template of the lists. Defaults() builds the sixteen built-in columns.
 * Load reads cols.dat, a tab-separated file that must start with the magic line, over the current
 * columns. Save writes the same format through QSaveFile. Either operation returns false and
 * leaves the current state in place when it fails.
 */
#include "columnlayout.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// First line of cols.dat; a later format gets a new number.
const QString Magic = QStringLiteral("VindaroColumns 1");

} // namespace

ColumnLayout ColumnLayout::Defaults()
{
    ColumnLayout layout;
    // This order is the built-in display order. The field strings are the keys that Load matches
    // lines against.
    layout.m_columns = {
        {QStringLiteral("image"), QStringLiteral("Bild"), 32, true},
        {QStringLiteral("id"), QStringLiteral("Nummer"), 90, true},
        {QStringLiteral("title"), QStringLiteral("Artikelbezeichnung"), 280, true},
        {QStringLiteral("currencyid"), QStringLiteral("Währung"), 55, true},
        {QStringLiteral("curprice"), QStringLiteral("Preis"), 70, true},
        {QStringLiteral("buynowprice"), QStringLiteral("Sofort-Kaufen Preis"), 52, true},
        {QStringLiteral("curbids"), QStringLiteral("Gebote"), 50, true},
        {QStringLiteral("endtime"), QStringLiteral("Endzeit"), 125, true},
        {QStringLiteral("starttime"), QStringLiteral("Startzeit"), 125, true},
        {QStringLiteral("watched"), QStringLiteral("Gespeichert"), 32, true},
        {QStringLiteral("subtitle"), QStringLiteral("Untertitel"), 150, true},
        {QStringLiteral("seller"), QStringLiteral("Verkäufer"), 100, true},
        {QStringLiteral("highestbidder"), QStringLiteral("Höchstbietender"), 100, true},
        {QStringLiteral("amount"), QStringLiteral("Menge"), 50, true},
        {QStringLiteral("startprice"), QStringLiteral("Startpreis"), 70, true},
        {QStringLiteral("region"), QStringLiteral("Region"), 55, true},
    };
    return layout;
}

int ColumnLayout::IndexOf(const QString& field) const
{
    // The first column with the field wins; -1 means the field is not in the layout.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return i;
    return -1;
}

bool ColumnLayout::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // A missing or different first line rejects the whole file, and the layout stays unchanged.
    if (in.readLine() != Magic)
        return false;

    // The file is read over this layout (the built-in one, perhaps widened for the font): fields it
    // does not name keep this layout's width and title.
    const ColumnLayout defaults = m_columns.isEmpty() ? Defaults() : *this;
    QVector<ColumnSpec> loaded;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        // A line with fewer than four tab-separated parts, such as a blank line, is skipped.
        if (parts.size() < 4)
            continue;
        const int known = defaults.IndexOf(parts[0]);
        if (known < 0)
            continue;
        // When a field appears on several lines, only its first line counts.
        bool seen = false;
        for (const ColumnSpec& c : loaded)
            seen = seen || c.field == parts[0];
        if (seen)
            continue;
        ColumnSpec column = defaults.m_columns[known];
        bool ok = false;
        const int width = parts[1].toInt(&ok);
        // A width that is not a number, or lies outside 0..5000, keeps the template's width.
        if (ok && width >= 0 && width <= 5000)
            column.width = width;
        // Any text other than "0", an empty one included, makes the column visible.
        column.visible = parts[2] != QLatin1String("0");
        // A title may itself contain tabs, so every part from the fourth on is joined back
        // together. An empty title keeps the template's title.
        if (!parts[3].isEmpty())
            column.title = parts.mid(3).join(QLatin1Char('\t'));
        loaded.push_back(column);
    }
    // Known fields the file leaves out go after the file's columns, in template order.
    for (const ColumnSpec& c : defaults.m_columns) {
        bool seen = false;
        for (const ColumnSpec& l : loaded)
            seen = seen || l.field == c.field;
        if (!seen)
            loaded.push_back(c);
    }
    // This is the only place the columns change, so every early return leaves them as they were.
    m_columns = loaded;
    return true;
}

bool ColumnLayout::Save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << Magic << '\n';
    for (const ColumnSpec& c : m_columns)
        out << c.field << '\t' << c.width << '\t' << (c.visible ? 1 : 0) << '\t' << c.title << '\n';
    out.flush();
    // The target file is replaced only when commit succeeds; otherwise the old file stays.
    return file.commit();
}

bool operator==(const ColumnSpec& a, const ColumnSpec& b)
{
    // All four members count, and the layouts compare in order, so a reordered layout is unequal.
    return a.field == b.field && a.title == b.title && a.width == b.width && a.visible == b.visible;
}

bool operator==(const ColumnLayout& a, const ColumnLayout& b)
{
    return a.m_columns == b.m_columns;
}
