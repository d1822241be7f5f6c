#pragma once

#include "articlequery.h"
#include "articlerows.h"
#include "articletable.h"

#include <QList>

// The rows of a tab over the stored articles (a section, the watched articles, a database search):
// the rows its statement selects, read again whenever the tab is opened again, shown again, saved
// from or sorted. Removing rows deletes the stored articles.
class StoredRowSource final : public ArticleRowSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoredRowSource)

public:
    // Reads nothing yet: the tab reads its rows when it is shown (Reload, or ReadBeforeShowing).
    // `articles` must outlive the source.
    StoredRowSource(ArticleTable& articles, ArticleQuery query, QObject* parent = nullptr);
    ~StoredRowSource() override;

    // False when the last read failed (the store's text in LastError); the list is then empty.
    bool Ok() const { return m_ok; }
    QString LastError() const { return m_error; }
    const ArticleQuery& Query() const { return m_query; }
    const StoredArticle& At(int row) const { return m_rows.at(row); }

    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    QVariant Value(int row, int field) const override;
    QString ArticleId(int row) const override;
    bool OverDatabase() const override { return true; }
    // Deletes the stored articles of the rows, without asking.
    bool Remove(const QList<int>& rows, QString* error) override;
    // A new order of known columns re-reads the rows in it; anything else is ignored (false).
    bool Sort(const QString& orderText) override;
    void Reload() override;
    // Reads the rows now; the activation of the tab that follows at once (the tab being added) does
    // not read them a second time, until Settled.
    void ReadBeforeShowing();
    void Settled() { m_justRead = false; }

private:
    void read();

    ArticleTable& m_articles;
    ArticleQuery m_query;
    QList<StoredArticle> m_rows;
    bool m_ok = true;
    bool m_justRead = false;
    QString m_error;
};
