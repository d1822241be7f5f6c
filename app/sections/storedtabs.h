#pragma once

#include "articlequery.h"

#include <QObject>
#include <QString>
#include <optional>

class ArticleStore;
class TArticleTab;
class TFindfrm;
class TSearchTabs;
class QTabWidget;

// The tabs over the stored articles: a section, "Beobachtete Artikel" or "Meine Verkäufe" opened
// from the section tree, and the results of a database search. They live among the search tabs
// (same grid, panel, closing and status line); their rows are read again whenever they are opened
// again or shown.
class TStoredTabs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStoredTabs)

public:
    TStoredTabs(TSearchTabs& tabs, QTabWidget& pages, ArticleStore& store, QObject* parent = nullptr);
    ~TStoredTabs() override;

    // "Sektion (Sammlerstü...)": the first ten characters of the node's name.
    static QString SectionCaption(const QString& nodeText);
    // "DB-Suche (...)" from the search text the same way.
    static QString SearchCaption(const QString& searchText);
    // The criteria of a database search as the dialog holds them after its search button.
    static ArticleSearch SearchFromDialog(const TFindfrm& dialog);

    // SecOpenCmdExecute: the tab of the node with this number (a section, -2 or -3) is activated and
    // its rows read again, or a new tab is made. Other numbers are ignored. Returns the tab's index
    // or -1.
    int SecOpenCmdExecute(int number, const QString& nodeText);
    // The tab of a database search (Kind -6). False when a criterion cannot be read or the store
    // refused the statement; `error` then holds the text to show and no tab is added.
    bool OpenDatabaseSearch(const ArticleSearch& search, QString* error);

    // The index of the first tab whose info has this kind, or -1.
    int TabOfKind(int kind) const;
    // Every tab over the stored articles reads its rows again (after a refresh run or a save).
    void ReloadAll();

private:
    int addTab(const ArticleQuery& query, int kind, const QString& caption);

    TSearchTabs& m_tabs;
    QTabWidget& m_pages;
    ArticleStore& m_store;
};
