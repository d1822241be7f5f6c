/*
 * Adapts a ResultTable, owned as a child object, to the ArticleRowSource interface. The
 * constructor forwards each of the table's change signals to the matching row-source signal, and
 * reads, removal and sorting go straight to the table.
 */
#include "resultrows.h"

#include "resulttable.h"

#include <algorithm>

ResultRowSource::ResultRowSource(QObject* parent) : ArticleRowSource(parent), m_table(new ResultTable(this))
{
    connect(m_table, &ResultTable::rowsAboutToBeAppended, this, &ArticleRowSource::rowsAboutToBeInserted);
    connect(m_table, &ResultTable::rowsAppended, this, &ArticleRowSource::rowsInserted);
    connect(m_table, &ResultTable::rowsChanged, this, &ArticleRowSource::rowsChanged);
    connect(m_table, &ResultTable::rowAboutToBeRemoved, this, &ArticleRowSource::rowAboutToBeRemoved);
    connect(m_table, &ResultTable::rowRemoved, this, &ArticleRowSource::rowRemoved);
    connect(m_table, &ResultTable::aboutToReset, this, &ArticleRowSource::aboutToReset);
    connect(m_table, &ResultTable::reset, this, &ArticleRowSource::reset);
}

ResultRowSource::~ResultRowSource() = default;

int ResultRowSource::RowCount() const
{
    return m_table->RowCount();
}

QVariant ResultRowSource::Value(int row, int field) const
{
    // The result table's fields are the article fields in the same order.
    static_assert(static_cast<int>(ResultTable::FieldCount) == static_cast<int>(ArticleField::Count));
    return m_table->Value(row, field);
}

QString ResultRowSource::ArticleId(int row) const
{
    return m_table->At(row).id;
}

bool ResultRowSource::Remove(const QList<int>& rows, QString*)
{
    // Rows are removed from the highest index down, so each removal leaves the indexes still to
    // come unchanged. Duplicates are dropped after sorting, because std::unique only merges
    // adjacent ones, so no row is removed twice. Out-of-range indexes are skipped.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : std::as_const(sorted)) {
        if (row >= 0 && row < m_table->RowCount())
            m_table->RemoveRow(row);
    }
    // Always reports success, and the error-text parameter is never written.
    return true;
}

bool ResultRowSource::Sort(const QString& orderText)
{
    return m_table->Sort(orderText);
}
