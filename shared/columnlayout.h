#pragma once

#include <QString>
#include <QVector>

// The column template of the article lists: which fields are shown, in which order, how wide, and
// under which title. Every list copies it; it is kept in cols.dat in the program directory, which
// both programs read.
struct ColumnSpec
{
    QString field;
    QString title;
    int width = 80;
    bool visible = true;
};

class ColumnLayout final
{
public:
    // The template's columns in their built-in order, all visible.
    static ColumnLayout Defaults();

    const QVector<ColumnSpec>& Columns() const { return m_columns; }
    QVector<ColumnSpec>& Columns() { return m_columns; }
    int IndexOf(const QString& field) const;

    // Reads cols.dat over this layout (the built-in one where it is empty); fields the file does not
    // name keep their place at the end and their width, unknown fields are ignored. False (and the layout unchanged) when the file is missing or unreadable.
    bool Load(const QString& path);
    bool Save(const QString& path) const;

    friend bool operator==(const ColumnLayout& a, const ColumnLayout& b);

private:
    QVector<ColumnSpec> m_columns;
};

bool operator==(const ColumnSpec& a, const ColumnSpec& b);
