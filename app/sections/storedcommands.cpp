/*
 * Wires the stored-article commands into the main window. The constructor creates the stored tabs
 * and a RefreshRun and connects the actions and the section panel to the Execute methods. It also
 * gives the find commands a way to name and choose a section. Each Execute method reads the active
 * tab or the selected section, then hands the work to TStoredTabs, which opens lists, or to
 * RefreshRun, which refreshes articles. Refreshes are not started while a run is going. The run's
 * signals lock the search commands and reload the list shown. UpdateActions recomputes the enabled
 * state from the run, the host and the selection.
 */
#include "storedcommands.h"

#include "articlegrid.h"
#include "articlestore.h"
#include "articletab.h"
#include "detailpanel.h"
#include "findcommands.h"
#include "finddialog.h"
#include "inputbox.h"
#include "referencedata.h"
#include "resultrows.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "sectionpath.h"
#include "sectiontree.h"
#include "services.h"
#include "storedhost.h"
#include "storedrows.h"
#include "storedtabs.h"

#include <QApplication>
#include <QScopeGuard>
#include <QStandardItem>
#include <QToolButton>

// ---------------------------------------------------------------------------------------------
// The commands

TStoredCommands::TStoredCommands(IStoredHost& host, const StoredActions& actions, TSearchTabs& tabs,
                                 TFindCommands& find, SecPanel& sections, QObject* parent)
    : QObject(parent), m_host(host), m_tabs(tabs), m_find(find), m_sections(sections), m_actions(actions),
      m_storedTabs(std::make_unique<TStoredTabs>(tabs, tabs.Pages(), host.Store()))
{
    m_run = std::make_unique<RefreshRun>(host.Module(), host.Store().Articles(), host.ReferenceTables().Currencies(),
                                         host.ReferenceTables().Regions(), host.RunProgress());
    // While a run is busy, the host disables the search commands, and it enables them again when
    // the run ends.
    connect(m_run.get(), &RefreshRun::BusyChanged, this,
            [this](bool busy) { m_host.SetSearchCommandsEnabled(!busy); });
    // After a run the list shown reads its rows again (a list over the database) and shows the
    // selected row's details and its line; the run's closing text follows.
    connect(m_run.get(), &RefreshRun::ArticlesChanged, this, [this] {
        m_host.UpdateExpiredCount();
        if (TArticleTab* tab = m_tabs.ActiveTab()) {
            // Only a list over the database is read again. Other lists are refreshed through the
            // run itself.
            if (tab->Source().OverDatabase())
                tab->Source().Reload();
            tab->RowSelected();
        }
    });

    // The database search names its section by path and picks it with the save dialog's choosing
    // form, over the search dialog that asks.
    find.SetSectionPath([this](int section) {
        // With warn set, a section that no longer exists gives a warning and comes back as its
        // bare number.
        return SectionPath(m_host.Store().Sections(), QString::number(section), true);
    });
    find.SetSectionChooser([this]() -> std::optional<int> {
        // The chooser is parented to the active modal widget, which keeps it above that widget.
        // With none open, the main window is the parent.
        QWidget* parent = QApplication::activeModalWidget();
        const std::optional<SectionChoice> choice = m_sections.ChooseSection(
            QStringLiteral("Folgende &Sektion durchsuchen:"), false, false, parent ? parent : m_host.Window());
        if (!choice)
            return std::nullopt;
        return choice->section;
    });

    const StoredActions& a = m_actions;
    connect(&sections, &SecPanel::OpenRequested, this, &TStoredCommands::SecOpenCmdExecute);
    sections.SetOpenAvailable(true);
    connect(a.ViewWatchLstCmd, &QAction::triggered, this, &TStoredCommands::ViewWatchLstCmdExecute);
    connect(a.FindNewDBSearch, &QAction::triggered, this, &TStoredCommands::FindNewDBSearchExecute);
    connect(a.AuctionUpdateCmd, &QAction::triggered, this, &TStoredCommands::AuctionUpdateCmdExecute);
    connect(a.UpdateNonCurrentCmd, &QAction::triggered, this, &TStoredCommands::UpdateNonCurrentCmdExecute);
    connect(sections.SecUpdateCmd, &QAction::triggered, this, &TStoredCommands::SecUpdateCmdExecute);
    connect(sections.SecUpdateNonCurrent, &QAction::triggered, this, &TStoredCommands::SecUpdateNonCurrentExecute);
    // The note button of every tab's detail panel.
    connect(&tabs, &TSearchTabs::TabsChanged, this, [this] {
        // Tabs can be added after construction, so every tab is visited whenever the tabs change.
        // Qt::UniqueConnection keeps a tab already wired from being connected twice.
        for (int i = 0; i < m_tabs.TabCount(); ++i) {
            if (TArticleTab* tab = m_tabs.Tab(i))
                connect(tab->Panel().NoteButton(), &QToolButton::clicked, this, &TStoredCommands::EditNoteCmdExecute,
                        Qt::UniqueConnection);
        }
    });
}

TStoredCommands::~TStoredCommands() = default;

void TStoredCommands::SecOpenCmdExecute(int number)
{
    TSectionTree& tree = m_sections.MainTree();
    // Positive numbers are user entries. Zero and negative numbers are looked up among the fixed
    // nodes, and for 0 none is found, so the method returns.
    QStandardItem* node = number > 0 ? tree.UserEntry(number) : tree.FixedNode(number);
    if (!node)
        return;
    const bool section = number > 0 && TSectionTree::Picture(node) == SectionPicture::Section;
    // Only sections, "Beobachtete Artikel" and "Meine Verkäufe" open. Folders, "Meine Artikel" and
    // "Sektionen" are ignored.
    if (!section && number != ReservedSection::Watched && number != ReservedSection::MySales)
        return;
    m_storedTabs->SecOpenCmdExecute(number, node->text());
}

void TStoredCommands::ViewWatchLstCmdExecute()
{
    // The articles view is shown and the fixed node selected first, so the tree matches the list
    // that opens.
    m_host.ShowArticlesView();
    TSectionTree& tree = m_sections.MainTree();
    if (QStandardItem* node = tree.FixedNode(ReservedSection::Watched))
        tree.Select(node);
    SecOpenCmdExecute(ReservedSection::Watched);
}

std::optional<ArticleSearch> TStoredCommands::runDialog()
{
    // A replacement dialog set with SetSearchDialog takes the place of the real one.
    if (m_dialog)
        return m_dialog();
    std::unique_ptr<TFindfrm> dialog = m_find.MakeFindDialog(TFindfrm::Mode::Database);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    // The search is remembered only when the dialog was confirmed.
    dialog->SaveLastSearch();
    return TStoredTabs::SearchFromDialog(*dialog);
}

void TStoredCommands::FindNewDBSearchExecute()
{
    m_host.ShowArticlesView();
    const std::optional<ArticleSearch> search = runDialog();
    if (!search)
        return;
    QString error;
    // OpenDatabaseSearch fills `error` when it fails, and the text is shown as it is.
    if (!m_storedTabs->OpenDatabaseSearch(*search, &error))
        ShowError(error);
}

void TStoredCommands::EditNoteCmdExecute()
{
    TArticleTab* tab = m_tabs.ActiveTab();
    // A note needs a current row to name the article.
    if (!tab || tab->Grid().CurrentRow() < 0)
        return;
    const QString id = tab->Source().ArticleId(tab->Grid().CurrentRow());
    ArticleTable& articles = m_host.Store().Articles();
    const std::optional<QString> stored = articles.Note(id.toLongLong());
    if (!stored) {
        // Note gives nothing in two cases: when the store fails and when the article is not
        // stored. An empty LastError means the article is simply not stored.
        if (!articles.LastError().isEmpty()) {
            ShowError(articles.LastError());
            return;
        }
        const MessageAnswer answer = ShowMessage(
            MessageIcon::Question, QStringLiteral("Notiz bearbeiten"),
            QStringLiteral("Dieser Artikel ist noch nicht gespeichert. Eine Notiz ist aber nur bei gespeicherten (oder "
                           "beobachteten) Artikeln möglich.\n\nWillst Du den aktuellen Artikel jetzt speichern?"),
            MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes)
            m_actions.AuctionSaveCmd->trigger();
        return;
    }
    // The old text comes from the panel and is compared with the typed text, so an unchanged note
    // is not written.
    const QString old = tab->Panel().NoteText();
    InputRequest request;
    request.caption = QStringLiteral("Notiz bearbeiten");
    request.prompt = QStringLiteral("\nGebe hier bei Bedarf eine Notiz ein:");
    request.text = old;
    request.multiLine = true;
    request.picture = tab->Panel().NoteButton()->icon();
    request.inputHeight = 200;
    request.maxLength = 255;
    const std::optional<QString> typed = AskInput(m_host.Window(), request);
    if (!typed)
        return;
    // The note column holds at most 255 characters; the box takes no more.
    const QString note = typed->left(255);
    if (note == old)
        return;
    if (!articles.SetNote(id.toLongLong(), note)) {
        ShowError(articles.LastError());
        return;
    }
    // The panel is filled again so the new note shows at once.
    tab->FillDetailPanel();
}

void TStoredCommands::AuctionUpdateCmdExecute()
{
    TArticleTab* tab = m_tabs.ActiveTab();
    if (!tab || m_run->Running())
        return;
    TArticleGrid& grid = tab->Grid();
    const QList<int> rows = RefreshCommands::RowsToRefresh(grid.Marks(), grid.CurrentRow());
    // The list is drawn again once, with every row refreshed, when the run is over.
    grid.setUpdatesEnabled(false);
    // The guard turns updates back on when either path below returns.
    const auto resume = qScopeGuard([&grid] { grid.setUpdatesEnabled(true); });
    // A result list hands its own table and rows to the run. Any other list is refreshed by
    // article ids.
    if (auto* results = qobject_cast<ResultRowSource*>(&tab->Source())) {
        m_run->RefreshMarkedRows(results->Table(), rows);
        return;
    }
    QList<qint64> ids;
    for (int row : rows)
        ids << tab->Source().ArticleId(row).toLongLong();
    m_run->RefreshMarkedRows(ids); // the active list over the database reads its rows again after it
}

void TStoredCommands::runStatement(const ArticleQuery& statement)
{
    // A refresh asked for while a run is going is dropped, not queued.
    if (!m_run->Running())
        m_run->RefreshArticlesByQuery(statement);
}

void TStoredCommands::UpdateNonCurrentCmdExecute()
{
    runStatement(RefreshCommands::UpdateNonCurrentCmd());
}

void TStoredCommands::SecUpdateCmdExecute()
{
    // The tree in use can be the save dialog's tree. With nothing selected, nothing is run.
    if (const std::optional<int> node = m_sections.TreeInUse().SelectedNumber())
        runStatement(RefreshCommands::SecUpdateCmd(*node));
}

void TStoredCommands::SecUpdateNonCurrentExecute()
{
    if (const std::optional<int> node = m_sections.TreeInUse().SelectedNumber())
        runStatement(RefreshCommands::SecUpdateNonCurrent(*node));
}

std::optional<RefreshNode> TStoredCommands::selectedNode() const
{
    const TSectionTree& tree = m_sections.MainTree();
    QStandardItem* node = tree.SelectedNode();
    if (!node)
        return std::nullopt;
    // The selection's number and its folder flag are all the refresh checks need to decide whether
    // the section commands are enabled.
    return RefreshNode{TSectionTree::Number(node), TSectionTree::IsFolder(node)};
}

void TStoredCommands::UpdateActions()
{
    // A running site request counts as busy, the same as a refresh run.
    const bool running = m_run->Running() || m_host.SiteRequestRunning();
    TArticleTab* tab = m_tabs.ActiveTab();
    const int rows = tab ? tab->Grid().RowCount() : 0;
    m_actions.AuctionUpdateCmd->setEnabled(
        RefreshCommands::AuctionUpdateCmdEnabled(m_host.ArticlesViewShown(), rows, running));
    m_actions.UpdateNonCurrentCmd->setEnabled(!running);
    const bool section =
        RefreshCommands::SecUpdateCmdEnabled(selectedNode(), m_sections.SaveDialog() != nullptr, running);
    m_sections.SecUpdateCmd->setEnabled(section);
    m_sections.SecUpdateNonCurrent->setEnabled(section);
    // The watch list command is always enabled, even while a run is going.
    m_actions.ViewWatchLstCmd->setEnabled(true);
    m_actions.FindNewDBSearch->setEnabled(!running);
    // The note button is enabled only when the active list has rows.
    if (tab)
        tab->Panel().NoteButton()->setEnabled(rows > 0);
}
