#pragma once

#include "savefrm.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ArticleStore;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class SettingsFile;
class TSectionTree;

// The section and watch flag the user picked in the save dialog.
struct SectionChoice
{
    int section = 0;
    bool watched = false;
};

// How the save dialog is shown: as the save dialog itself, or in its choosing form for other
// dialogs ("Sektion wählen...", an own label, the watch box hidden or preset).
struct SaveDialogForm
{
    bool choosing = false;
    QString label;            // choosing form: the label above the tree (empty keeps the save dialog's)
    bool watchVisible = true; // choosing form: whether the watch box is shown
    bool watch = false;       // the watch box's state when the dialog opens
};

// The section panel `SecPanel` at the left of the article lists: a header with the close button,
// the tool bar with "Bearbeiten", the section tree `Sections`, the section menu and its commands.
//
// The commands that change entries (add, edit, delete, re-read) and the enabling of edit and
// delete work on the tree in use: the save dialog's tree while the save dialog is open, otherwise
// the main tree. Opening a section and refreshing its articles belong to the section tabs and the
// refresh run; the panel only offers their actions and says which node they are for.
class SecPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecPanel)

public:
    struct Services
    {
        ArticleStore* store = nullptr;
        SettingsFile* settings = nullptr;               // the save dialog's placement
        std::function<void(const QString&)> showStatus; // the status line's message panel
        std::function<void(const QString&)> showHelp;   // a topic of the help
    };
    // Shows a modal dialog and returns its result (tests answer it without showing it).
    using DialogRunner = std::function<int(QDialog&)>;

    explicit SecPanel(Services services, QWidget* parent = nullptr);
    ~SecPanel() override;

    // Builds the main tree at start with the entry to select (SecLastSel). False after a store
    // error was shown.
    bool LoadTree(std::optional<int> preselect);

    TSectionTree& MainTree() const { return *Sections; }
    TSectionTree& TreeInUse() const;
    // The open save dialog, or null.
    TSavefrm* SaveDialog() const { return m_saveDialog; }

    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Whether someone opens sections (SecOpenCmd stays disabled until then).
    void SetOpenAvailable(bool available) { m_openAvailable = available; }

    // The save dialog or its choosing form, with the tree of the main window and its selected user
    // entry preselected. While it is open the section commands act on its tree; when sections were
    // changed in it, the main tree is rebuilt as it closes. The choice on OK, nullopt on Cancel.
    std::optional<SectionChoice> RunSaveDialog(const SaveDialogForm& form, QWidget* parent);
    // The choosing form for other dialogs (the search dialog, the imports): "Sektion wählen...", the
    // label above the tree (empty keeps the save dialog's), the watch box hidden or preset, OK only
    // once a place of articles is chosen.
    std::optional<SectionChoice> ChooseSection(const QString& label, bool watchVisible, bool watch, QWidget* parent)
    {
        return RunSaveDialog({true, label, watchVisible, watch}, parent);
    }

    // The commands of the section menu.
    void SecAddCmdExecute();
    void SecEditCmdExecute();
    void SecDeleteCmdExecute();
    void ReReadSectionsCmdExecute();
    void EditSectionsCmdExecute();
    // SecEditCmdUpdate and SecOpenCmdUpdate.
    void UpdateActions();

    // The status line: "Anmerkung d. Sektion: " and the selected node's note, or nothing.
    void ShowNoteHint(const TSectionTree& tree);

    QLabel* SecHeader = nullptr;
    QToolButton* SecCloseBtn = nullptr;
    QToolBar* SecToolbar = nullptr;
    TSectionTree* Sections = nullptr;
    QMenu* SectionsMenu = nullptr;

    QAction* SecOpenCmd = nullptr;
    QAction* SecEditCmd = nullptr;
    QAction* SecDeleteCmd = nullptr;
    QAction* SecAddCmd = nullptr;
    QAction* SecUpdateCmd = nullptr;        // the section's refresh: wired by the refresh run
    QAction* SecUpdateNonCurrent = nullptr; // the same for its incomplete articles
    QAction* ReReadSectionsCmd = nullptr;
    QAction* EditSectionsCmd = nullptr;

signals:
    // SecOpenCmd (also a double click on the main tree) for the node with this number.
    void OpenRequested(int number);
    // The close button: the panel is to be hidden.
    void CloseRequested();
    // Article rows were dropped on the main tree's node with this number.
    void RowsDropped(int number);

private:
    QAction* makeAction(const char* name, const QString& caption, const QString& hint);
    void fillMenu(QMenu* menu);
    void popupMenu(const QPoint& globalPos, QWidget* owner);
    void rebuild(TSectionTree& tree, std::optional<int> preselect);
    void markSectionsChanged();
    int runDialog(QDialog& dialog);
    void status(const QString& text);

    Services m_services;
    DialogRunner m_runDialog;
    QPointer<TSavefrm> m_saveDialog;
    bool m_openAvailable = false;
};
