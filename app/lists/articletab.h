#pragma once

#include "articlegridmodel.h"

#include <QWidget>
#include <memory>

class ArticleRowSource;
class IArticleHost;
class QMenu;
class QSplitter;
class TArticleGrid;
class TDetailPanel;

// One tab of the articles view: a splitter with the detail panel on top and the article grid below,
// over the tab's rows. The same for every kind of tab (site search, section, database search): the
// tab owns its row source, grid and panel and frees them when it is closed.
//
// It carries the list behaviour of every grid: FillDetailPanel, OpenArticlePages, the remove,
// invert and select-all commands, and the grid's key, mouse and sort events. The status line is the
// owner's (StatusRequested).
class TArticleTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArticleTab)

public:
    TArticleTab(IArticleHost& host, std::unique_ptr<ArticleRowSource> source, const ColumnLayout& columns,
                QWidget* parent = nullptr);
    ~TArticleTab() override;

    ArticleRowSource& Source() const { return *m_source; }
    TArticleGrid& Grid() const { return *m_grid; }
    TArticleGridModel& Model() const { return *m_model; }
    TDetailPanel& Panel() const { return *m_panel; }
    QSplitter& Splitter() const { return *m_splitter; }
    void SetListMenu(QMenu* menu);
    void SetColors(const TArticleGridModel::Colors& colors);
    // The grid takes another column template, keeping its rows, marks and current row.
    void SetColumns(const ColumnLayout& columns);

    // Shows the current row in the panel: the stored row is read for a list over the database and
    // for a hit marked stored; a stored hit of a site search is compared with its stored row. Two or
    // more marked rows clear the panel. The countdown follows the shown article's end.
    void FillDetailPanel();
    void ClearDetailPanel();
    // The row-selection handler: the status line and the panel.
    void RowSelected();

    // Opens the article page of the current row, or of every marked row in marking order, each in a
    // new browser tab; `switchView` shows the browser view.
    void OpenArticlePages(bool switchView);

    // Archives were made or removed: the number column's pictures and the panel's "Archiv" field.
    void ArchivesChanged();

    // AuctionsRemoveCmd, InvertSelCmd, SelectAllCmd.
    void RemoveMarkedRows();
    void InvertMarks();
    void MarkAll();

    // The member and bid buttons of the panel.
    void OpenMemberPage(const QString& member);
    void OpenBidHistory();

signals:
    // The tab's status line should be shown again (ShowTabStatus).
    void StatusRequested();

private:
    void sortRequested(const QString& orderText);

    IArticleHost& m_host;
    std::unique_ptr<ArticleRowSource> m_source;
    TArticleGridModel* m_model = nullptr;
    QSplitter* m_splitter = nullptr;
    TArticleGrid* m_grid = nullptr;
    TDetailPanel* m_panel = nullptr;
    qint64 m_panelStored = 0; // the stored article the panel shows, 0 for none
};
