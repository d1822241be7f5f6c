#pragma once

#include "articlerows.h"

class ResultTable;

// The rows of a search tab: its in-memory result table, which the site module fills.
class ResultRowSource final : public ArticleRowSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultRowSource)

public:
    // Makes and owns a new, empty result table.
    explicit ResultRowSource(QObject* parent = nullptr);
    ~ResultRowSource() override;

    ResultTable& Table() const { return *m_table; }

    int RowCount() const override;
    QVariant Value(int row, int field) const override;
    QString ArticleId(int row) const override;
    bool OverDatabase() const override { return false; }
    bool Remove(const QList<int>& rows, QString* error) override;
    bool Sort(const QString& orderText) override;

private:
    ResultTable* m_table;
};
