#pragma once

#include "articlequery.h"
#include "refreshrun.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class IStoredHost;
class QAction;
class QWidget;
class SecPanel;
class TFindCommands;
class TSearchTabs;
class TStoredTabs;

// The main window's commands the stored-article views and the refresh runs carry out.
struct StoredActions
{
    QAction* ViewWatchLstCmd = nullptr;
    QAction* FindNewDBSearch = nullptr;
    QAction* AuctionUpdateCmd = nullptr;
    QAction* UpdateNonCurrentCmd = nullptr;
    // Offered when a note is asked for an article not yet stored.
    QAction* AuctionSaveCmd = nullptr;
};

// The commands of the stored-article views and of refreshing, wired into the main window: opening
// sections and the watched articles into tabs, the database search, the note of an article, and
// the four refresh commands with the busy lock and the status-bar panels. The search dialog of the
// database search names and chooses its section over the section panel.
class TStoredCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStoredCommands)

public:
    // The database search's dialog: the criteria, or nothing when it was not confirmed.
    using SearchDialog = std::function<std::optional<ArticleSearch>()>;

    TStoredCommands(IStoredHost& host, const StoredActions& actions, TSearchTabs& tabs, TFindCommands& find,
                    SecPanel& sections, QObject* parent = nullptr);
    ~TStoredCommands() override;

    TStoredTabs& StoredTabs() const { return *m_storedTabs; }
    RefreshRun& Run() const { return *m_run; }
    // Replaces the search dialog (tests give the criteria directly).
    void SetSearchDialog(SearchDialog dialog) { m_dialog = std::move(dialog); }

    void SecOpenCmdExecute(int number);
    void ViewWatchLstCmdExecute();
    void FindNewDBSearchExecute();
    void EditNoteCmdExecute();
    void AuctionUpdateCmdExecute();
    void UpdateNonCurrentCmdExecute();
    void SecUpdateCmdExecute();
    void SecUpdateNonCurrentExecute();

    // The enabling of the commands here (runs with the main window's idle update).
    void UpdateActions();

private:
    std::optional<ArticleSearch> runDialog();
    void runStatement(const ArticleQuery& statement);
    std::optional<RefreshNode> selectedNode() const;

    IStoredHost& m_host;
    TSearchTabs& m_tabs;
    TFindCommands& m_find;
    SecPanel& m_sections;
    StoredActions m_actions;
    std::unique_ptr<TStoredTabs> m_storedTabs;
    std::unique_ptr<RefreshRun> m_run;
    SearchDialog m_dialog;
};
