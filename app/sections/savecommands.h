#pragma once

#include "savearticles.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class ArticleStore;
class IRunProgress;
class QAction;
class QWidget;
class SecPanel;

// The article list the save commands work on: the list the articles view shows.
struct ArticleList
{
    ResultTable* results = nullptr;               // a search tab's result table; null for other lists
    std::function<ArticleValues(int row)> record; // other lists: the record of a row (RowToRecord)
    std::function<void()> reopen;                 // other lists: read the rows again
    QList<int> rows;                              // the marked rows in marking order, else the current one
    int rowCount = 0;
    bool watchedList = false; // the tab of "Beobachtete Artikel" itself
};

// "Artikel speichern", "Artikel beobachten" and rows dropped on the section tree: each saves the
// rows of the list the articles view shows (SaveMarkedRows) and renews the count of ended
// incomplete articles.
class TSaveCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSaveCommands)

public:
    // The list shown, or nullopt when the articles view shows none.
    using ListProvider = std::function<std::optional<ArticleList>()>;

    // `saveCmd` and `watchCmd` are AuctionSaveCmd and AuctionWatchCmd of the main window.
    TSaveCommands(SecPanel& panel, ArticleStore& store, QAction* saveCmd, QAction* watchCmd,
                  std::function<void()> updateExpiredCount, QObject* parent = nullptr);
    ~TSaveCommands() override;

    void SetListProvider(ListProvider provider) { m_list = std::move(provider); }
    // The parent of the save dialog.
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Where a long save shows its progress and stop panel; none shows nothing.
    void SetRunProgress(IRunProgress* progress) { m_progress = progress; }

    void AuctionSaveCmdExecute();
    void AuctionWatchCmdExecute();
    // Rows dropped on the node `number` of the main tree.
    void RowsDropped(int number);
    // Enables the save command for a shown list with rows, the watch command also unless the list
    // is that of the watched articles.
    void UpdateActions();

    // Saves the list's rows into `section`; a store failure is shown. Returns whether all were saved.
    bool SaveMarkedRows(ArticleList& list, int section, bool watched);

signals:
    // Articles were written: lists over the database may show them differently now.
    void ArticlesSaved();
    // The articles of a save that were written, and whether they were saved as watched.
    void ArticlesSavedAs(const QList<qint64>& ids, bool watched);

private:
    SecPanel& m_panel;
    ArticleStore& m_store;
    QAction* m_saveCmd;
    QAction* m_watchCmd;
    std::function<void()> m_updateExpiredCount;
    ListProvider m_list;
    QWidget* m_dialogParent = nullptr;
    IRunProgress* m_progress = nullptr;
};
