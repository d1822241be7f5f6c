/*
 * Builds the section panel and runs the section commands against whichever tree is in use: the
 * main tree, or the save dialog's tree while RunSaveDialog has it open (m_saveDialog). Each
 * command reads or writes the store's section table and shows the table's last error on failure.
 * It then rebuilds or patches the tree, and flags the save dialog when it changed an entry there,
 * so that the main tree is rebuilt as the dialog closes. UpdateActions recomputes the commands'
 * enabling from both trees before each menu popup, on node changes and around the save dialog.
 * Modal dialogs go through runDialog, which a set runner replaces.
 */
#include "secpanel.h"

#include "articlestore.h"
#include "savefrm.h"
#include "secaddeditfrm.h"
#include "sectiontree.h"
#include "services.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A name inside a caption with an access key: its own "&" must show as it is.
QString quotedForCaption(const QString& name)
{
    // Quotes the name and doubles each "&". For example A&B becomes "A&&B", which the caption
    // shows as "A&B" without making B an access key.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")) + QLatin1Char('"');
}

// The note as one status line: every line break (of any platform) becomes "|".
QString noteLine(QString note)
{
    // Windows pairs are replaced first; replacing the lone characters before them would turn each
    // pair into "||". Example: "a\r\nb\nc" becomes "a|b|c".
    note.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    note.replace(QLatin1Char('\n'), QLatin1Char('|'));
    note.replace(QLatin1Char('\r'), QLatin1Char('|'));
    return note;
}

} // namespace

SecPanel::SecPanel(Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("SecPanel"));

    // Each action's hint serves as both its status tip and its tool tip (makeAction).
    SecOpenCmd = makeAction("SecOpenCmd", QStringLiteral("Öffnen"), QStringLiteral("Die markierte Sektion öffnen"));
    SecEditCmd = makeAction("SecEditCmd", QStringLiteral("Sektion bearbeiten..."),
                            QStringLiteral("Die markierte Sektion bearbeiten..."));
    SecDeleteCmd = makeAction("SecDeleteCmd", QStringLiteral("Sektion entfernen"),
                              QStringLiteral("Die markierte Sektion löschen"));
    SecAddCmd = makeAction("SecAddCmd", QStringLiteral("Sektion hinzufügen..."),
                           QStringLiteral("Eine Sektion oder ein Sektionsordner hinzufügen..."));
    SecUpdateCmd = makeAction("SecUpdateCmd", QStringLiteral("Sektion aktualisieren"),
                              QStringLiteral("Die Artikel der markierten Sektion aktualisieren"));
    SecUpdateNonCurrent =
        makeAction("SecUpdateNonCurrent", QStringLiteral("Diese unvollständigen Artikel aktualisieren"),
                   QStringLiteral("Die unvollständig gespeicherten Artikel, die abgelaufen sind, dieser "
                                  "markierten Sektion aktualisieren"));
    ReReadSectionsCmd = makeAction("ReReadSectionsCmd", QStringLiteral("Sektionen neu laden"),
                                   QStringLiteral("Die Liste der Sektionen neu laden"));
    EditSectionsCmd = makeAction("EditSectionsCmd", QStringLiteral("Bearbeiten"), QString());
    // Until the refresh run takes them over.
    SecUpdateCmd->setEnabled(false);
    SecUpdateNonCurrent->setEnabled(false);

    // The panel's own menu is built once and reused; popupMenu builds a fresh copy for dialogs.
    SectionsMenu = new QMenu(this);
    SectionsMenu->setObjectName(QStringLiteral("SectionsMenu"));
    fillMenu(SectionsMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(4, 2, 2, 2);
    SecHeader = new QLabel(QStringLiteral("Sektionen"), this);
    SecHeader->setObjectName(QStringLiteral("SecHeader"));
    SecCloseBtn = new QToolButton(this);
    SecCloseBtn->setObjectName(QStringLiteral("SecCloseBtn"));
    SecCloseBtn->setAutoRaise(true);
    SecCloseBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    SecCloseBtn->setStatusTip(QStringLiteral("Sektionen schließen"));
    // The close button shows only an icon, so its hint also serves as its tool tip and accessible
    // name.
    SecCloseBtn->setToolTip(SecCloseBtn->statusTip());
    SecCloseBtn->setAccessibleName(SecCloseBtn->statusTip());
    header->addWidget(SecHeader, 1);
    header->addWidget(SecCloseBtn);
    layout->addLayout(header);

    SecToolbar = new QToolBar(this);
    SecToolbar->setObjectName(QStringLiteral("SecToolbar"));
    SecToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SecToolbar->addAction(EditSectionsCmd);
    // The button opens the section commands' menu; the Tab key stops at it too.
    SecToolbar->widgetForAction(EditSectionsCmd)->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(SecToolbar);

    Sections = new TSectionTree(this);
    layout->addWidget(Sections, 1);

    connect(SecCloseBtn, &QToolButton::clicked, this, &SecPanel::CloseRequested);
    // UpdateActions runs first because the trigger may come from a double click or a key without a
    // fresh enabling check. The number is emitted only while the command is still enabled.
    connect(SecOpenCmd, &QAction::triggered, this, [this] {
        UpdateActions();
        if (const std::optional<int> number = Sections->SelectedNumber(); number && SecOpenCmd->isEnabled())
            emit OpenRequested(*number);
    });
    connect(SecEditCmd, &QAction::triggered, this, &SecPanel::SecEditCmdExecute);
    connect(SecDeleteCmd, &QAction::triggered, this, &SecPanel::SecDeleteCmdExecute);
    connect(SecAddCmd, &QAction::triggered, this, &SecPanel::SecAddCmdExecute);
    connect(ReReadSectionsCmd, &QAction::triggered, this, &SecPanel::ReReadSectionsCmdExecute);
    connect(EditSectionsCmd, &QAction::triggered, this, &SecPanel::EditSectionsCmdExecute);

    // Each change of the main tree's node updates the note in the status line and the enabling.
    connect(Sections, &TSectionTree::NodeChanged, this, [this] {
        ShowNoteHint(*Sections);
        UpdateActions();
    });
    connect(Sections, &TSectionTree::MenuRequested, this, [this](const QPoint& pos) {
        ShowNoteHint(*Sections);
        popupMenu(pos, this);
    });
    // A double click runs SecOpenCmd, so it passes the same enabling check as the menu item.
    connect(Sections, &TSectionTree::NodeDoubleClicked, SecOpenCmd, &QAction::trigger);
    connect(Sections, &TSectionTree::RowsDropped, this, &SecPanel::RowsDropped);
    // Sets the commands' initial enabling.
    UpdateActions();
}

SecPanel::~SecPanel() = default;

QAction* SecPanel::makeAction(const char* name, const QString& caption, const QString& hint)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    // Without a hint, the tool tip is the caption with its "&" removed, e.g. "&Name" gives "Name".
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    return action;
}

void SecPanel::fillMenu(QMenu* menu)
{
    menu->addAction(SecOpenCmd);
    // The default action is what the menu marks as the main choice.
    menu->setDefaultAction(SecOpenCmd);
    menu->addSeparator();
    menu->addActions({SecEditCmd, SecDeleteCmd, SecAddCmd});
    menu->addSeparator();
    menu->addActions({SecUpdateCmd, SecUpdateNonCurrent});
    menu->addSeparator();
    menu->addAction(ReReadSectionsCmd);
}

void SecPanel::popupMenu(const QPoint& globalPos, QWidget* owner)
{
    // Enabling is refreshed before every popup, because the tree in use or its selection may have
    // changed.
    UpdateActions();
    if (owner == this) {
        SectionsMenu->popup(globalPos);
        return;
    }
    // Inside a modal dialog the menu belongs to the dialog, so that it takes the mouse.
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("SectionsMenu"));
    // The dialog's copy deletes itself when it closes; the actions it shows stay owned by the
    // panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(menu);
    menu->popup(globalPos);
}

TSectionTree& SecPanel::TreeInUse() const
{
    // The QPointer becomes null once the save dialog is destroyed, so the main tree is in use
    // again.
    return m_saveDialog ? *m_saveDialog->SaveSections : *Sections;
}

bool SecPanel::LoadTree(std::optional<int> preselect)
{
    // Clears the user entries first; LoadSectionTree then refills the tree from the section table.
    Sections->ClearUserEntries();
    if (!LoadSectionTree(*Sections, m_services.store->Sections(), preselect)) {
        ShowError(m_services.store->Sections().LastError());
        return false;
    }
    return true;
}

void SecPanel::rebuild(TSectionTree& tree, std::optional<int> preselect)
{
    // Like LoadTree, but for either tree and without a result; a failure only shows the table's
    // error.
    tree.ClearUserEntries();
    if (!LoadSectionTree(tree, m_services.store->Sections(), preselect))
        ShowError(m_services.store->Sections().LastError());
}

void SecPanel::markSectionsChanged()
{
    // Outside the save dialog nothing is recorded, because the command has already updated the
    // main tree itself.
    if (m_saveDialog)
        m_saveDialog->SetSectionsChanged();
}

int SecPanel::runDialog(QDialog& dialog)
{
    // Without a runner the dialog runs modally through exec().
    return m_runDialog ? m_runDialog(dialog) : dialog.exec();
}

void SecPanel::status(const QString& text)
{
    if (m_services.showStatus)
        m_services.showStatus(text);
}

void SecPanel::UpdateActions()
{
    // Edit and delete need a selected entry with a number above zero in the tree in use; numbers
    // of zero and below are never edited or deleted.
    const std::optional<int> inUse = TreeInUse().SelectedNumber();
    const bool userEntry = inUse && *inUse > 0;
    SecEditCmd->setEnabled(userEntry);
    SecDeleteCmd->setEnabled(userEntry);
    SecAddCmd->setEnabled(true);
    ReReadSectionsCmd->setEnabled(true);

    // Opening always looks at the main tree. It is off while the save dialog is open, when nothing
    // is selected, and for folders and the MyArticles and Root nodes.
    const QStandardItem* node = Sections->SelectedNode();
    const int number = TSectionTree::Number(node);
    SecOpenCmd->setEnabled(m_openAvailable && !m_saveDialog && node && number != ReservedSection::MyArticles &&
                           number != ReservedSection::Root && !TSectionTree::IsFolder(node));
}

void SecPanel::ShowNoteHint(const TSectionTree& tree)
{
    const std::optional<int> number = tree.SelectedNumber();
    // No selection, or an entry numbered zero or below, clears the status line.
    if (!number || *number <= 0) {
        status(QString());
        return;
    }
    SectionTable& sections = m_services.store->Sections();
    const std::optional<QString> note = sections.Note(*number);
    if (!note && !sections.LastError().isEmpty())
        return; // the status line keeps its text
    // A missing or empty note also clears it; otherwise the note's line breaks show as "|".
    if (!note || note->isEmpty())
        status(QString());
    else
        status(QStringLiteral("Anmerkung d. Sektion: ") + noteLine(*note));
}

void SecPanel::SecAddCmdExecute()
{
    // The tree is taken once, before the dialog runs, and every later step of the command uses
    // that same tree.
    TSectionTree& tree = TreeInUse();
    TsecAddEditfrm dialog(window());
    dialog.SetVerb(QStringLiteral("hinzufügen"));
    dialog.SubSection->setChecked(true);
    connect(&dialog, &TsecAddEditfrm::HelpRequested, this, [this](const QString& topic) {
        if (m_services.showHelp)
            m_services.showHelp(topic);
    });

    // The new entry goes into the selected folder, next to the selected section, or directly
    // below "Sektionen".
    QString folderName = QStringLiteral("Sektionen");
    int parent = 0;
    // A selected folder becomes the parent, and a selected section hands over its parent folder;
    // any other node keeps the top level. Example: section "B" inside folder "A" numbered 7 gives
    // parent 7 and the caption text "A".
    if (const QStandardItem* node = tree.SelectedNode()) {
        const int picture = TSectionTree::Picture(node);
        if (picture == SectionPicture::Folder) {
            folderName = node->text();
            parent = TSectionTree::Number(node);
        } else if (picture == SectionPicture::Section && node->parent()) {
            folderName = node->parent()->text();
            parent = TSectionTree::Number(node->parent());
        }
    }
    // Both captions name the target folder, with its "&" shown as it is.
    const QString quoted = quotedForCaption(folderName);
    dialog.NewFolder->setText(QStringLiteral("Neuen Unter&ordner von ") + quoted + QStringLiteral(" erstellen"));
    dialog.SubSection->setText(QStringLiteral("&Untersektion von Ordner ") + quoted + QStringLiteral(" erstellen"));

    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // A folder with a negative number still adds the new entry at the top level.
    if (parent < 0)
        parent = 0;
    const bool folder = dialog.NewFolder->isChecked();
    const QString name = folder ? dialog.edNewFolder->text() : dialog.edSubSection->text();
    // The image id stored with the entry marks it as a folder or a section.
    const int imgid = folder ? SectionTable::FolderImage : SectionTable::SectionImage;
    SectionTable& sections = m_services.store->Sections();
    if (!sections.AddSection(name, parent, dialog.Note(), imgid)) {
        ShowError(sections.LastError());
        return;
    }
    // Reloads the tree from the table, keeping its current selection, and then flags the save
    // dialog if it is open.
    rebuild(tree, tree.SelectedNumber());
    markSectionsChanged();
}

void SecPanel::SecEditCmdExecute()
{
    TSectionTree& tree = TreeInUse();
    QStandardItem* node = tree.SelectedNode();
    const int number = TSectionTree::Number(node);
    // Only a selected entry with a number above zero can be edited.
    if (!node || number <= 0)
        return;
    SectionTable& sections = m_services.store->Sections();
    const std::optional<QString> note = sections.Note(number);
    // A missing note with no error means the entry has no note; only a reported error stops the
    // command.
    if (!note && !sections.LastError().isEmpty()) {
        ShowError(sections.LastError());
        return;
    }

    TsecAddEditfrm dialog(window());
    dialog.SetVerb(QStringLiteral("bearbeiten"));
    connect(&dialog, &TsecAddEditfrm::HelpRequested, this, [this](const QString& topic) {
        if (m_services.showHelp)
            m_services.showHelp(topic);
    });
    // Both options get the entry's name. Only the option matching its kind is checked and enabled
    // (below), so CheckedName() returns that field.
    const QString quoted = quotedForCaption(node->text());
    dialog.SubSection->setText(QStringLiteral("Sektion ") + quoted + QStringLiteral(" bearbeiten"));
    dialog.edSubSection->setText(node->text());
    dialog.NewFolder->setText(QStringLiteral("Ordner ") + quoted + QStringLiteral(" bearbeiten"));
    dialog.edNewFolder->setText(node->text());
    // The kind of an entry stays what it is: only its own option can be used.
    const bool folder = TSectionTree::IsFolder(node);
    dialog.NewFolder->setChecked(folder);
    dialog.SubSection->setChecked(!folder);
    dialog.NewFolder->setEnabled(folder);
    dialog.edNewFolder->setEnabled(folder);
    dialog.SubSection->setEnabled(!folder);
    dialog.edSubSection->setEnabled(!folder);
    // SetNote raises the typing limit to the length of a longer stored note.
    dialog.SetNote(note.value_or(QString()));

    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.CheckedName();
    // The node's text follows the rename right away, before the note is saved.
    if (!sections.RenameSection(number, name)) {
        ShowError(sections.LastError());
        return;
    }
    node->setText(name);
    if (!sections.SetNote(number, dialog.Note())) {
        ShowError(sections.LastError());
        return;
    }
    markSectionsChanged();
    // Re-sorts the tree's entries instead of reloading it from the table.
    tree.SortEntries();
}

void SecPanel::SecDeleteCmdExecute()
{
    TSectionTree& tree = TreeInUse();
    QStandardItem* node = tree.SelectedNode();
    const int number = TSectionTree::Number(node);
    if (!node || number <= 0)
        return;
    const QString caption = QStringLiteral("Sektion entfernen");
    // Entries with children are refused; their sub-entries have to be removed first.
    if (node->hasChildren()) {
        ShowMessage(MessageIcon::Warning, caption, QStringLiteral("Bitte lösche zuerst die Unterknoten!"));
        return;
    }
    ArticleTable& articles = m_services.store->Articles();
    // A failed count stops with the table's error; a count of zero deletes without asking.
    const std::optional<qint64> count = articles.CountInSection(number);
    if (!count) {
        ShowError(articles.LastError());
        return;
    }
    if (*count > 0) {
        const MessageAnswer answer = ShowMessage(
            MessageIcon::Information, caption,
            QStringLiteral("Die gewählte Sektion enthält noch Artikel! Wenn Du sie jetzt entfernst gehen diese Artikel "
                           "unwiederbriglich verloren und belasten die Datenbank. Nach Möglichkeit solltest Du diese "
                           "Artikel vorher löschen. Öffne dazu die Sektion und lösche alle Artikel.\n\nWähle Ja, um "
                           "die Sektion dennoch zu entfernen, Nein, um sie nicht zu entfernen."),
            MessageButtons::YesNo);
        // Any answer but Yes keeps the section.
        if (answer != MessageAnswer::Yes)
            return;
    }
    SectionTable& sections = m_services.store->Sections();
    if (!sections.DeleteSection(number)) {
        ShowError(sections.LastError());
        return;
    }
    // Only this node leaves the tree, without a reload; a top-level node sits under the model's
    // invisible root item.
    QStandardItem* parent = node->parent() ? node->parent() : tree.Model()->invisibleRootItem();
    parent->removeRow(node->row());
    markSectionsChanged();
}

void SecPanel::ReReadSectionsCmdExecute()
{
    TSectionTree& tree = TreeInUse();
    // Reloads the tree in use from the table, keeping its selection.
    rebuild(tree, tree.SelectedNumber());
}

void SecPanel::EditSectionsCmdExecute()
{
    QWidget* button = SecToolbar->widgetForAction(EditSectionsCmd);
    // The menu opens at the button's lower left corner; without the button, at the panel's top
    // left corner.
    const QPoint below = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
    popupMenu(below, this);
}

std::optional<SectionChoice> SecPanel::RunSaveDialog(const SaveDialogForm& form, QWidget* parent)
{
    // The dialog lives on the stack for this call, so the connections made to it and its tree end
    // when it is destroyed.
    TSavefrm dialog(m_services.settings, parent);
    if (form.choosing)
        dialog.SetChoosing(form.label, form.watchVisible);
    // The watch box starts in the state the caller asked for.
    dialog.chkWatch->setChecked(form.watch);
    connect(&dialog, &TSavefrm::HelpRequested, this, [this](const QString& topic) {
        if (m_services.showHelp)
            m_services.showHelp(topic);
    });
    TSectionTree& tree = *dialog.SaveSections;
    // Node changes in the dialog's tree update the note hint and the enabling, as they do for the
    // main tree.
    connect(&tree, &TSectionTree::NodeChanged, this, [this, &tree] {
        ShowNoteHint(tree);
        UpdateActions();
    });
    // A menu over the dialog's tree is a copy owned by the dialog, so it takes the mouse inside
    // the modal dialog.
    connect(&tree, &TSectionTree::MenuRequested, this, [this, &tree, &dialog](const QPoint& pos) {
        ShowNoteHint(tree);
        popupMenu(pos, &dialog);
    });
    connect(&dialog, &TSavefrm::EditMenuRequested, this,
            [this, &dialog](const QPoint& pos) { popupMenu(pos, &dialog); });

    // The section commands act on the dialog's tree from here on.
    m_saveDialog = &dialog;
    // Only an entry numbered above zero in the main tree is preselected; otherwise the dialog's
    // tree gets no preselection.
    std::optional<int> preselect;
    if (const std::optional<int> mainSelection = Sections->SelectedNumber(); mainSelection && *mainSelection > 0)
        preselect = mainSelection;
    rebuild(tree, preselect);
    // OK starts disabled; only ApplySelectionRules enables it, and only for a node that qualifies.
    dialog.OKBtn->setEnabled(false);
    if (tree.SelectedNode())
        dialog.ApplySelectionRules();
    // Enabling now follows the dialog's tree, and SecOpenCmd is off.
    UpdateActions();

    const int result = runDialog(dialog);
    // Clears a note hint left over from the dialog's tree.
    status(QString());
    const std::optional<int> chosen = dialog.SelectedSection();
    const bool watch = dialog.Watch();
    // Accepted only when the result is Accepted, OK is still enabled and a node is selected. For
    // example, a runner that returns Accepted while OK is disabled gives nullopt.
    const bool accepted = result == QDialog::Accepted && dialog.OKBtn->isEnabled() && chosen;
    // From here the commands act on the main tree again.
    m_saveDialog = nullptr;
    if (dialog.SectionsChanged())
        rebuild(*Sections, std::nullopt);
    UpdateActions();
    if (!accepted)
        return std::nullopt;
    return SectionChoice{*chosen, watch};
}
