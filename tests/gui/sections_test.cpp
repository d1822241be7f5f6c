// The section panel, its commands and dialogs, and the save dialog, over a real article database in
// a temporary program directory. Modal dialogs are answered by a runner, never shown.
#include "articlestore.h"
#include "fakeservices.h"
#include "programdir.h"
#include "qtestmain.h"
#include "savefrm.h"
#include "secaddeditfrm.h"
#include "secpanel.h"
#include "sectiontree.h"
#include "settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QStandardItemModel>
#include <deque>
#include <functional>
#include <memory>

namespace {

// MIME format the tests use for dragged article rows; the drop filter set in
// dropsAreTakenOnPlacesOfArticlesOnly accepts data only when it carries this format.
const QString RowsMime = QStringLiteral("application/x-vindaro-test-rows");

// Collects the texts of the node's direct children in row order, so a test can compare the sort
// order of a single tree level. Grandchildren are not included.
QStringList childTexts(const QStandardItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->rowCount(); ++i)
        texts << node->child(i)->text();
    return texts;
}

} // namespace

// Each test slot gets a fresh set of objects from init(): services, a temporary program directory
// holding a copied database, the article store, the settings file and a shown SecPanel. The
// panel's modal dialogs go through a runner that takes answers queued by the test, in order.
class SectionsTest : public QObject
{
    Q_OBJECT

private:
    // Records the message boxes the panel asks for and returns the answer set with
    // messages.Answer; the deletion tests read messages.Shown().
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<ArticleStore> m_store;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<SecPanel> m_panel;
    // Last status text the panel reported through its status callback; the note hint of the
    // selected section shows up here.
    QString m_status;
    // Queued answers for modal dialogs, used first in, first out. Each answer gets the dialog and
    // returns its result code.
    std::deque<std::function<int(QDialog&)>> m_answers;
    // Counts every dialog handed to the runner, whether or not an answer was queued for it.
    int m_dialogsShown = 0;

    SectionTable& sections() { return m_store->Sections(); }
    // The panel's main tree; the save dialog has its own tree, SaveSections, which is separate
    // from this one.
    TSectionTree& tree() { return m_panel->MainTree(); }

    // Inserts a row straight into the Sections table without rebuilding the tree, so the test must
    // call reload() before looking for the entry. Parent 0 puts the entry at top level below
    // "Sektionen".
    int add(const QString& name, int parent, int imgid = SectionTable::SectionImage, const QString& note = {})
    {
        const std::optional<int> id = sections().AddSection(name, parent, note, imgid);
        // On failure the table's error is logged and 0 is returned, which is the same value used
        // as the top-level parent id.
        if (!id)
            qWarning() << sections().LastError();
        return id.value_or(0);
    }

    void storeArticle(const QString& id, int section)
    {
        // Only the fields a stored article needs are filled; deletion tests count these rows per
        // section afterwards.
        ArticleValues v;
        v.id = id;
        v.title = QStringLiteral("Artikel ") + id;
        v.currency = QStringLiteral("4");
        v.curprice = QStringLiteral("1,00");
        v.endtime = QStringLiteral("20.03.2005 18:00:00");
        QVERIFY(m_store->Articles().StoreArticle(v, section, false).has_value());
    }

    // The next modal dialog is answered by `answer` (its result is the dialog's result).
    void answerNext(std::function<int(QDialog&)> answer) { m_answers.push_back(std::move(answer)); }

    // Answers the add/edit dialog: `fill` edits it, then OK.
    void answerSectionDialog(std::function<void(TsecAddEditfrm&)> fill)
    {
        // If the dialog is not the add/edit form, the answer rejects it without calling fill.
        // After fill, the answer accepts only when OK is enabled, just as a user cannot press a
        // disabled button; an empty name therefore ends as a rejection.
        answerNext([fill](QDialog& dialog) {
            auto* form = qobject_cast<TsecAddEditfrm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            fill(*form);
            return form->OKBtn->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    void selectNumber(TSectionTree& t, int number)
    {
        // Numbers above zero are database ids of user entries. Zero and below name fixed nodes
        // such as -1 "Meine Artikel" or -4 "Sektionen".
        QStandardItem* node = number > 0 ? t.UserEntry(number) : t.FixedNode(number);
        QVERIFY2(node, qPrintable(QStringLiteral("no node %1").arg(number)));
        t.Select(node);
    }

    // Rebuilds the main tree from the database. A preselected id is selected and made visible, as
    // subFolderWhoseRowComesFirstIsPlacedBelowItsParent checks.
    void reload(std::optional<int> preselect = std::nullopt) { QVERIFY(m_panel->LoadTree(preselect)); }

    // Sends a drag over (and optionally a drop on) the node, as the article grid's drag would.
    bool dragOnto(TSectionTree& t, QStandardItem* node, bool drop, const QString& format = RowsMime)
    {
        // The content is irrelevant to the filter used here, which only asks whether the format is
        // present.
        QMimeData data;
        data.setData(format, "1\n");
        // visualRect is in viewport coordinates, so the events are sent to the viewport and not to
        // the tree widget itself.
        const QPoint pos = t.visualRect(node->index()).center();
        // The application passes moves and drops only to the widget that took the drag's entry.
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(t.viewport(), &enter);
        // A refused entry means the tree wants nothing from this data, so no move or drop is
        // tried.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(t.viewport(), &move);
        // With drop false, the result tells only whether the tree would accept a drop at this
        // node. A refused move also stops before the drop.
        if (!move.isAccepted() || !drop)
            return move.isAccepted();
        QDropEvent dropEvent(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(t.viewport(), &dropEvent);
        return dropEvent.isAccepted();
    }

private slots:
    // QtTest runs this before every test function, so no database row, queued answer or status
    // text carries over from one test to the next.
    void init()
    {
        // Created first and destroyed last in cleanup(), so the services exist for the whole life
        // of every object built after them.
        m_services = std::make_unique<ScopedFakeServices>();
        m_dir = std::make_unique<TempProgramDir>();
        // Every test starts from the same copied database. The tests expect it to hold no
        // sections: an add leaves exactly one row.
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
        m_store = std::make_unique<ArticleStore>();
        QCOMPARE(m_store->Open(m_dir->Path()), StoreDatabase::OpenResult::Opened);
        m_settings = std::make_unique<SettingsFile>(m_dir->File(QStringLiteral("kor.ini")));
        m_status.clear();
        m_answers.clear();
        m_dialogsShown = 0;
        // Status texts from the panel land in m_status. The last Services member is left empty.
        m_panel = std::make_unique<SecPanel>(
            SecPanel::Services{m_store.get(), m_settings.get(), [this](const QString& text) { m_status = text; }, {}});
        // Stands in for a modal exec. With no answer queued the dialog is rejected, so an
        // unexpected dialog cancels instead of blocking.
        m_panel->SetDialogRunner([this](QDialog& dialog) {
            ++m_dialogsShown;
            if (m_answers.empty())
                return int(QDialog::Rejected);
            // The answer is taken off the queue before it runs. Answers queued inside it, such as
            // one for the add dialog opened from within the save dialog, are then next in line for
            // the nested dialog.
            auto answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer(dialog);
        });
        // A real size and show give nodes actual geometry for mouse clicks and drags. The 500
        // pixel height leaves empty space below the last node for the right-click test.
        m_panel->resize(300, 500);
        m_panel->show();
    }

    void cleanup()
    {
        // Destruction runs in the reverse of dependency order. The panel goes before the store and
        // settings it was given, the store before the directory holding its database file, and the
        // services last.
        m_panel.reset();
        m_store.reset();
        m_settings.reset();
        m_dir.reset();
        m_services.reset();
    }

    // --- the tree ---------------------------------------------------------------------------

    void fixedNodesHaveTheirNumbersAndPictures()
    {
        // Expected number, caption and picture of each fixed node; only "Sektionen" uses the
        // folder picture.
        const struct
        {
            int number;
            const char* text;
            int picture;
        } fixed[] = {
            {-1, "Meine Artikel", SectionPicture::Group},
            {-2, "Beobachtete Artikel", SectionPicture::Group},
            {-3, "Meine Verkäufe", SectionPicture::Group},
            {-4, "Sektionen", SectionPicture::Folder},
        };
        for (const auto& f : fixed) {
            const QStandardItem* node = tree().FixedNode(f.number);
            QVERIFY(node);
            QCOMPARE(node->text(), QString::fromUtf8(f.text));
            QCOMPARE(TSectionTree::Picture(node), f.picture);
        }
        // "Beobachtete" and "Meine Verkäufe" hang below "Meine Artikel", and Root() is the
        // "Sektionen" node that top-level user entries (parent 0) go under.
        QCOMPARE(tree().FixedNode(-2)->parent(), tree().FixedNode(-1));
        QCOMPARE(tree().FixedNode(-3)->parent(), tree().FixedNode(-1));
        QCOMPARE(tree().Root(), tree().FixedNode(-4));
    }

    void subFolderWhoseRowComesFirstIsPlacedBelowItsParent()
    {
        const int a = add(QStringLiteral("A"), 0, SectionTable::FolderImage);
        const int b = add(QStringLiteral("B"), 0, SectionTable::FolderImage);
        // C is created after B, so its id is larger, which the check below confirms; B is then
        // moved under this later id.
        const int c = add(QStringLiteral("C"), a, SectionTable::FolderImage);
        const int x = add(QStringLiteral("X"), b);
        // B moves below C: its row now comes after X's in the order of ppid (x's ppid b < b's ppid c).
        QVERIFY(m_store->Database().Exec(QStringLiteral("UPDATE Sections SET ppid = ? WHERE id = ?"), {c, b}));
        QVERIFY(b < c);
        // Whatever order the rows are read in, the tree must end up nested A > C > B > X, with
        // every node under its real parent.
        reload(x);

        QStandardItem* xNode = tree().UserEntry(x);
        QVERIFY(xNode);
        QCOMPARE(xNode->parent(), tree().UserEntry(b));
        QCOMPARE(tree().UserEntry(b)->parent(), tree().UserEntry(c));
        QCOMPARE(tree().UserEntry(c)->parent(), tree().UserEntry(a));
        QCOMPARE(tree().UserEntry(a)->parent(), tree().Root());
        // The preselected entry is selected and shown.
        QCOMPARE(tree().SelectedNumber(), std::optional<int>(x));
        // Selecting X made its parent B expanded so that X can be seen.
        QVERIFY(tree().isExpanded(tree().UserEntry(b)->index()));
    }

    void entriesAreSortedByNameOnEveryLevel()
    {
        const int folder = add(QStringLiteral("mitte"), 0, SectionTable::FolderImage);
        // Names are given with mixed case and an umlaut to show the order ignores case and puts Ä
        // with A. Folders are sorted together with sections, not before them.
        add(QStringLiteral("Zeta"), 0);
        add(QStringLiteral("Äpfel"), 0);
        add(QStringLiteral("Birnen"), 0);
        add(QStringLiteral("zwei"), folder);
        add(QStringLiteral("eins"), folder);
        reload();
        QCOMPARE(childTexts(tree().Root()), (QStringList{QStringLiteral("Äpfel"), QStringLiteral("Birnen"),
                                                         QStringLiteral("mitte"), QStringLiteral("Zeta")}));
        QCOMPARE(childTexts(tree().UserEntry(folder)), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
        // Only two top-level items exist, because -2 and -3 are children of row 0.
        QCOMPARE(tree().Model()->item(0)->text(), QStringLiteral("Meine Artikel"));
        QCOMPARE(tree().Model()->item(1)->text(), QStringLiteral("Sektionen"));
        // A reload without a preselected id leaves nothing selected.
        QVERIFY(!tree().SelectedNode());
    }

    void noteHintFollowsTheSelectedNode()
    {
        // The note mixes \n and \r\n line breaks with quote characters; the hint replaces each
        // kind of break with a single "|" and keeps the quotes.
        const int withNote = add(QStringLiteral("Notiert"), 0, SectionTable::SectionImage,
                                 QStringLiteral("Zeile 1\nPeter's \"Notiz\"\r\nEnde"));
        const int plain = add(QStringLiteral("Ohne"), 0);
        reload();
        selectNumber(tree(), withNote);
        QCOMPARE(m_status, QStringLiteral("Anmerkung d. Sektion: Zeile 1|Peter's \"Notiz\"|Ende"));
        selectNumber(tree(), plain);
        // An entry without a note clears the hint instead of leaving the previous one.
        QCOMPARE(m_status, QString());
        selectNumber(tree(), withNote);
        // Moving from a noted section to a fixed node also clears the hint.
        selectNumber(tree(), -2);
        QCOMPARE(m_status, QString());
    }

    void rightClickSelectsTheNodeAndOpensTheMenu()
    {
        const int section = add(QStringLiteral("Rechts"), 0, SectionTable::SectionImage, QStringLiteral("Notiz"));
        reload();
        const QRect rect = tree().visualRect(tree().UserEntry(section)->index());
        // A right click both selects the entry, which fires the note hint, and opens the sections
        // menu with commands enabled for that entry.
        QTest::mouseClick(tree().viewport(), Qt::RightButton, {}, rect.center());
        QCOMPARE(tree().SelectedNumber(), std::optional<int>(section));
        QCOMPARE(m_status, QStringLiteral("Anmerkung d. Sektion: Notiz"));
        QVERIFY(m_panel->SectionsMenu->isVisible());
        QVERIFY(m_panel->SecEditCmd->isEnabled());
        m_panel->SectionsMenu->hide();

        // Below the last node: nothing is selected.
        QTest::mouseClick(tree().viewport(), Qt::RightButton, {}, QPoint(5, tree().viewport()->height() - 3));
        QVERIFY(!tree().SelectedNode());
        QVERIFY(!m_panel->SecEditCmd->isEnabled());
        m_panel->SectionsMenu->hide();
    }

    void sectionMenuHasItsCommandsInOrder()
    {
        QStringList names;
        // Separators are written as "-" so the layout, separators included, can be compared as one
        // list.
        for (QAction* action : m_panel->SectionsMenu->actions())
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(names, (QStringList{QStringLiteral("SecOpenCmd"), QStringLiteral("-"), QStringLiteral("SecEditCmd"),
                                     QStringLiteral("SecDeleteCmd"), QStringLiteral("SecAddCmd"), QStringLiteral("-"),
                                     QStringLiteral("SecUpdateCmd"), QStringLiteral("SecUpdateNonCurrent"),
                                     QStringLiteral("-"), QStringLiteral("ReReadSectionsCmd")}));
        // The default action of the menu is the open command.
        QCOMPARE(m_panel->SectionsMenu->defaultAction(), m_panel->SecOpenCmd);
        QCOMPARE(m_panel->SecUpdateNonCurrent->statusTip(),
                 QStringLiteral("Die unvollständig gespeicherten Artikel, die abgelaufen sind, dieser markierten "
                                "Sektion aktualisieren"));
        // "Bearbeiten" on the panel's tool bar opens it.
        m_panel->EditSectionsCmd->trigger();
        QVERIFY(m_panel->SectionsMenu->isVisible());
        m_panel->SectionsMenu->hide();
    }

    // Each row names the node to select and the expected enabled state of edit/delete and open.
    // "nothing" leaves the tree without a selection.
    void commandsAreEnabledByTheSelectedNode_data()
    {
        QTest::addColumn<QString>("node"); // "folder", "section" or a fixed number
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing") << QString() << false << false;
        QTest::newRow("Meine Artikel") << QStringLiteral("-1") << false << false;
        QTest::newRow("Beobachtete Artikel") << QStringLiteral("-2") << false << true;
        QTest::newRow("Meine Verkäufe") << QStringLiteral("-3") << false << true;
        QTest::newRow("Sektionen") << QStringLiteral("-4") << false << false;
        QTest::newRow("folder") << QStringLiteral("folder") << true << false;
        QTest::newRow("section") << QStringLiteral("section") << true << true;
    }

    void commandsAreEnabledByTheSelectedNode()
    {
        QFETCH(QString, node);
        QFETCH(bool, edit);
        QFETCH(bool, open);
        const int folder = add(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = add(QStringLiteral("Sektion"), folder);
        reload();
        // Open is made available from outside first, so its state depends only on the selected
        // node.
        m_panel->SetOpenAvailable(true);
        if (node == QLatin1String("folder"))
            selectNumber(tree(), folder);
        else if (node == QLatin1String("section"))
            selectNumber(tree(), section);
        else if (!node.isEmpty())
            selectNumber(tree(), node.toInt());
        // Command states are recomputed on demand here, after the selection was set.
        m_panel->UpdateActions();
        QCOMPARE(m_panel->SecEditCmd->isEnabled(), edit);
        QCOMPARE(m_panel->SecDeleteCmd->isEnabled(), edit);
        QCOMPARE(m_panel->SecOpenCmd->isEnabled(), open);
        // Add and re-read stay enabled for every row, including no selection.
        QVERIFY(m_panel->SecAddCmd->isEnabled());
        QVERIFY(m_panel->ReReadSectionsCmd->isEnabled());

        // While the save dialog is open nothing is opened, and editing follows the dialog's tree.
        bool checked = false;
        // The answer runs while the save dialog is the panel's current dialog, so UpdateActions
        // sees it. QVERIFY and QCOMPARE expand to a plain return on failure, which compiles only
        // in a function returning void. That is why each check sits in its own void lambda inside
        // this int-returning answer.
        answerNext([&](QDialog& dialog) {
            auto* save = qobject_cast<TSavefrm*>(&dialog);
            m_panel->UpdateActions();
            [&] {
                QVERIFY(!m_panel->SecOpenCmd->isEnabled());
            }();
            // Selecting the folder in the dialog's tree, not the main one, enables edit: while the
            // dialog is open, edit follows the dialog's selection.
            selectNumber(*save->SaveSections, folder);
            m_panel->UpdateActions();
            [&] {
                QVERIFY(m_panel->SecEditCmd->isEnabled());
            }();
            // Selecting fixed node -3 in the dialog's tree turns edit off again.
            save->SaveSections->Select(save->SaveSections->FixedNode(-3));
            m_panel->UpdateActions();
            [&] {
                QVERIFY(!m_panel->SecEditCmd->isEnabled());
            }();
            checked = true;
            return int(QDialog::Rejected);
        });
        m_panel->RunSaveDialog({}, nullptr);
        QVERIFY(checked);
        m_panel->UpdateActions();
        // Once the dialog is closed, open again follows the main tree's node as in the table.
        QCOMPARE(m_panel->SecOpenCmd->isEnabled(), open);
    }

    void doubleClickOpensTheSection()
    {
        const int section = add(QStringLiteral("Doppelt"), 0);
        reload();
        m_panel->SetOpenAvailable(true);
        // OpenRequested carries the opened entry's number as its first argument.
        QSignalSpy opened(m_panel.get(), &SecPanel::OpenRequested);
        const QRect rect = tree().visualRect(tree().UserEntry(section)->index());
        QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toInt(), section);
    }

    // --- adding, editing, deleting -----------------------------------------------------------

    void addingPlacesTheEntryBySelection_data()
    {
        // For a section inside a folder or for the folder itself, the new entry goes into that
        // folder. For fixed nodes or no selection it goes to top level, and the dialog's captions
        // name "Sektionen".
        QTest::addColumn<QString>("selected"); // "section", "folder", "nothing" or a fixed number
        QTest::addColumn<QString>("folderText");
        QTest::addColumn<QString>("parent"); // "folder" or "0"
        QTest::newRow("a section in a folder")
            << QStringLiteral("section") << QStringLiteral("Sammeln") << QStringLiteral("folder");
        QTest::newRow("the folder") << QStringLiteral("folder") << QStringLiteral("Sammeln")
                                    << QStringLiteral("folder");
        QTest::newRow("Meine Artikel") << QStringLiteral("-1") << QStringLiteral("Sektionen") << QStringLiteral("0");
        QTest::newRow("Beobachtete Artikel")
            << QStringLiteral("-2") << QStringLiteral("Sektionen") << QStringLiteral("0");
        QTest::newRow("Meine Verkäufe") << QStringLiteral("-3") << QStringLiteral("Sektionen") << QStringLiteral("0");
        QTest::newRow("Sektionen") << QStringLiteral("-4") << QStringLiteral("Sektionen") << QStringLiteral("0");
        QTest::newRow("nothing") << QStringLiteral("nothing") << QStringLiteral("Sektionen") << QStringLiteral("0");
    }

    void addingPlacesTheEntryBySelection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, folderText);
        QFETCH(QString, parent);
        const int folder = add(QStringLiteral("Sammeln"), 0, SectionTable::FolderImage);
        const int section = add(QStringLiteral("Lampen"), folder);
        reload();
        if (selected == QLatin1String("section"))
            selectNumber(tree(), section);
        else if (selected == QLatin1String("folder"))
            selectNumber(tree(), folder);
        else if (selected != QLatin1String("nothing"))
            selectNumber(tree(), selected.toInt());
        // Kept to check that rebuilding the tree after the add restores the same selection.
        const std::optional<int> before = tree().SelectedNumber();

        QString newFolderCaption;
        QString subSectionCaption;
        QString title;
        answerSectionDialog([&](TsecAddEditfrm& form) {
            title = form.windowTitle();
            newFolderCaption = form.NewFolder->text();
            subSectionCaption = form.SubSection->text();
            // No option is clicked; the entry still comes out as a section, so the subsection
            // option is the one checked when the dialog opens.
            form.edSubSection->setText(QStringLiteral("Neu"));
        });
        m_panel->SecAddCmdExecute();

        QCOMPARE(title, QStringLiteral("Sektion hinzufügen"));
        // The captions name the target folder in double quotes; the & before a letter marks the
        // keyboard mnemonic.
        const QString quoted = QLatin1Char('"') + folderText + QLatin1Char('"');
        QCOMPARE(newFolderCaption, QStringLiteral("Neuen Unter&ordner von ") + quoted + QStringLiteral(" erstellen"));
        QCOMPARE(subSectionCaption,
                 QStringLiteral("&Untersektion von Ordner ") + quoted + QStringLiteral(" erstellen"));

        const std::optional<QList<SectionRow>> rows = sections().Sections();
        QVERIFY(rows);
        const auto added = std::find_if(rows->begin(), rows->end(),
                                        [](const SectionRow& r) { return r.name == QLatin1String("Neu"); });
        QVERIFY(added != rows->end());
        // The parent id is the folder's id, or 0 for top level.
        QCOMPARE(added->ppid, parent == QLatin1String("folder") ? folder : 0);
        QCOMPARE(added->imgid, SectionTable::SectionImage);

        // The tree was rebuilt with the entry in its place and the old selection kept.
        QStandardItem* node = tree().UserEntry(added->id);
        QVERIFY(node);
        QCOMPARE(node->parent(), parent == QLatin1String("folder") ? tree().UserEntry(folder) : tree().Root());
        QCOMPARE(tree().SelectedNumber(), before);
    }

    void addingAFolderWithANote()
    {
        answerSectionDialog([](TsecAddEditfrm& form) {
            // Clicking NewFolder makes its edit box the one that counts for OK and stores the
            // entry with the folder picture.
            form.NewFolder->click();
            // The & in the name is stored as typed and is not treated as a mnemonic.
            form.edNewFolder->setText(QStringLiteral("Ordner & Co"));
            form.SetNote(QStringLiteral("eine\nNotiz"));
        });
        m_panel->SecAddCmdExecute();
        const std::optional<QList<SectionRow>> rows = sections().Sections();
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().name, QStringLiteral("Ordner & Co"));
        QCOMPARE(rows->first().imgid, SectionTable::FolderImage);
        QCOMPARE(sections().Note(rows->first().id), std::optional<QString>(QStringLiteral("eine\nNotiz")));
        // The rebuilt tree marks the entry as a folder from its stored picture.
        QVERIFY(TSectionTree::IsFolder(tree().UserEntry(rows->first().id)));
    }

    void cancelledAddChangesNothing()
    {
        answerNext([](QDialog& dialog) {
            // The cast assumes the first dialog is the add form. A typed name followed by a
            // rejection must leave both the table and the tree empty.
            static_cast<TsecAddEditfrm&>(dialog).edSubSection->setText(QStringLiteral("Nie"));
            return int(QDialog::Rejected);
        });
        m_panel->SecAddCmdExecute();
        QCOMPARE(sections().Sections()->size(), 0);
        QCOMPARE(tree().Root()->rowCount(), 0);
    }

    void apostropheNameAndNoteGoInAndComeBackUnchanged()
    {
        // Apostrophes and double quotes in name and note must be stored and read back unchanged,
        // by both the add and the edit paths.
        const QString name = QStringLiteral("Peter's Sachen");
        const QString note = QStringLiteral("Er sagte: \"Peter's\"\nzweite Zeile");
        answerSectionDialog([&](TsecAddEditfrm& form) {
            form.edSubSection->setText(name);
            form.SetNote(note);
        });
        m_panel->SecAddCmdExecute();
        std::optional<QList<SectionRow>> rows = sections().Sections();
        QVERIFY(rows && rows->size() == 1);
        const int id = rows->first().id;
        QCOMPARE(rows->first().name, name);
        QCOMPARE(sections().Note(id), std::optional<QString>(note));
        QCOMPARE(tree().UserEntry(id)->text(), name);

        // Renamed: the dialog shows the name and note as stored, and the new ones are stored as typed.
        selectNumber(tree(), id);
        const QString renamed = QStringLiteral("Peter's \"andere\" Sachen");
        const QString newNote = QStringLiteral("O'Brien\n'x'");
        QString shownName;
        QString shownNote;
        QString caption;
        // When the edit dialog opens, its fields must hold the stored name and note. The
        // SubSection caption then reads "Sektion "<name>" bearbeiten".
        answerSectionDialog([&](TsecAddEditfrm& form) {
            shownName = form.edSubSection->text();
            shownNote = form.Note();
            caption = form.SubSection->text();
            form.edSubSection->setText(renamed);
            form.SetNote(newNote);
        });
        m_panel->SecEditCmdExecute();
        QCOMPARE(shownName, name);
        QCOMPARE(shownNote, note);
        QCOMPARE(caption, QStringLiteral("Sektion \"Peter's Sachen\" bearbeiten"));
        QCOMPARE(sections().Section(id)->name, renamed);
        QCOMPARE(sections().Note(id), std::optional<QString>(newNote));
        QCOMPARE(tree().UserEntry(id)->text(), renamed);
    }

    void editingKeepsTheKindOfTheEntry_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << true;
        QTest::newRow("section") << false;
    }

    // The edit dialog keeps the entry's kind. Only the option matching that kind is checked and
    // enabled, and renaming goes through that option's edit box.
    void editingKeepsTheKindOfTheEntry()
    {
        QFETCH(bool, folder);
        const int id = add(QStringLiteral("Alt"), 0, folder ? SectionTable::FolderImage : SectionTable::SectionImage);
        add(QStringLiteral("Zweiter"), 0);
        reload(id);
        answerSectionDialog([&](TsecAddEditfrm& form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Sektion bearbeiten"));
            QCOMPARE(form.NewFolder->isChecked(), folder);
            QCOMPARE(form.NewFolder->isEnabled(), folder);
            QCOMPARE(form.edNewFolder->isEnabled(), folder);
            QCOMPARE(form.SubSection->isChecked(), !folder);
            QCOMPARE(form.SubSection->isEnabled(), !folder);
            // In edit mode the NewFolder caption reads "Ordner "<name>" bearbeiten" for both
            // kinds.
            QCOMPARE(form.NewFolder->text(), QStringLiteral("Ordner \"Alt\" bearbeiten"));
            (folder ? form.edNewFolder : form.edSubSection)->setText(QStringLiteral("Zzz"));
        });
        m_panel->SecEditCmdExecute();
        const std::optional<SectionRow> row = sections().Section(id);
        QCOMPARE(row->name, QStringLiteral("Zzz"));
        // The picture, and so the kind, is unchanged, and the parent stays 0.
        QCOMPARE(row->imgid, folder ? SectionTable::FolderImage : SectionTable::SectionImage);
        QCOMPARE(row->ppid, 0);
        // Sorted again: the renamed entry moved behind the other one.
        QCOMPARE(childTexts(tree().Root()), (QStringList{QStringLiteral("Zweiter"), QStringLiteral("Zzz")}));
        QCOMPARE(tree().SelectedNumber(), std::optional<int>(id));
    }

    void deletingAnEntryWithChildrenIsRefused()
    {
        const int folder = add(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        add(QStringLiteral("Kind"), folder);
        reload(folder);
        // A folder with a child is not deleted. A single warning box is shown, without any
        // question, and both the row and the node remain.
        m_panel->SecDeleteCmdExecute();
        QCOMPARE(m_services->messages.Shown().size(), size_t(1));
        QCOMPARE(m_services->messages.Shown().front().caption, QStringLiteral("Sektion entfernen"));
        QCOMPARE(m_services->messages.Shown().front().text, QStringLiteral("Bitte lösche zuerst die Unterknoten!"));
        QCOMPARE(m_services->messages.Shown().front().icon, MessageIcon::Warning);
        QVERIFY(sections().Section(folder).has_value());
        QVERIFY(tree().UserEntry(folder));
    }

    void deletingASectionWithArticlesAsksAndKeepsTheArticles_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Nein keeps the section") << int(MessageAnswer::No) << false;
        QTest::newRow("Ja removes it") << int(MessageAnswer::Yes) << true;
    }

    void deletingASectionWithArticlesAsksAndKeepsTheArticles()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const int section = add(QStringLiteral("Voll"), 0);
        storeArticle(QStringLiteral("11"), section);
        storeArticle(QStringLiteral("12"), section);
        reload(section);
        // The fake message service returns this answer for the next box the panel asks for.
        m_services->messages.Answer(MessageAnswer(answer));
        m_panel->SecDeleteCmdExecute();

        QCOMPARE(m_services->messages.Shown().size(), size_t(1));
        const MessageRequest& asked = m_services->messages.Shown().front();
        // A section holding articles triggers a Yes/No question with an information icon. Only Yes
        // removes the row and the tree node.
        QCOMPARE(asked.buttons, MessageButtons::YesNo);
        QCOMPARE(asked.icon, MessageIcon::Information);
        QCOMPARE(asked.text,
                 QStringLiteral("Die gewählte Sektion enthält noch Artikel! Wenn Du sie jetzt entfernst gehen diese "
                                "Artikel unwiederbriglich verloren und belasten die Datenbank. Nach Möglichkeit "
                                "solltest Du diese Artikel vorher löschen. Öffne dazu die Sektion und lösche alle "
                                "Artikel.\n\nWähle Ja, um die Sektion dennoch zu entfernen, Nein, um sie nicht zu "
                                "entfernen."));
        QCOMPARE(!sections().Section(section).has_value(), deleted);
        QCOMPARE(tree().UserEntry(section) == nullptr, deleted);
        // The articles stay in the table either way.
        QCOMPARE(m_store->Articles().CountInSection(section), std::optional<qint64>(2));
    }

    void deletingAnEmptySectionAsksNothing()
    {
        const int section = add(QStringLiteral("Leer"), 0);
        reload(section);
        // A section without articles is removed at once, with no message box at all.
        m_panel->SecDeleteCmdExecute();
        QVERIFY(m_services->messages.Empty());
        QVERIFY(!sections().Section(section).has_value());
        QVERIFY(!tree().UserEntry(section));
    }

    void reReadingShowsEntriesAddedElsewhereAndKeepsTheSelection()
    {
        const int first = add(QStringLiteral("Erste"), 0);
        reload(first);
        // Added straight to the table, this entry stays out of the tree until the re-read command
        // reloads it, keeping "Erste" selected.
        add(QStringLiteral("Später"), 0);
        m_panel->ReReadSectionsCmd->trigger();
        QCOMPARE(childTexts(tree().Root()), (QStringList{QStringLiteral("Erste"), QStringLiteral("Später")}));
        QCOMPARE(tree().SelectedNumber(), std::optional<int>(first));
    }

    // --- the section dialog -------------------------------------------------------------------

    void okFollowsTheNameOfTheCheckedOption_data()
    {
        // OK depends only on the edit box of the checked option; text in the other box is ignored.
        // For example, a section name with an empty folder name is fine while SubSection is
        // checked, but not while NewFolder is.
        QTest::addColumn<bool>("folderChecked");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("sectionName");
        QTest::addColumn<bool>("ok");
        QTest::newRow("section empty") << false << QStringLiteral("x") << QString() << false;
        QTest::newRow("section named") << false << QString() << QStringLiteral("x") << true;
        QTest::newRow("folder empty") << true << QString() << QStringLiteral("x") << false;
        QTest::newRow("folder named") << true << QStringLiteral("x") << QString() << true;
    }

    void okFollowsTheNameOfTheCheckedOption()
    {
        QFETCH(bool, folderChecked);
        QFETCH(QString, folderName);
        QFETCH(QString, sectionName);
        QFETCH(bool, ok);
        TsecAddEditfrm form;
        // A fresh form has both boxes empty, so OK starts disabled.
        QVERIFY(!form.OKBtn->isEnabled());
        form.edNewFolder->setText(folderName);
        form.edSubSection->setText(sectionName);
        if (folderChecked)
            form.NewFolder->click();
        else
            form.SubSection->click();
        QCOMPARE(form.OKBtn->isEnabled(), ok);
        // Both name boxes accept at most 25 characters.
        QCOMPARE(form.edNewFolder->maxLength(), 25);
        QCOMPARE(form.edSubSection->maxLength(), 25);
    }

    void noteStopsAt255Characters()
    {
        TsecAddEditfrm form;
        form.sNote->setPlainText(QString(300, QLatin1Char('n')));
        // 300 characters typed into the note come back from Note() cut to 255.
        QCOMPARE(form.Note().size(), 255);
    }

    // --- the save dialog ----------------------------------------------------------------------

    void saveDialogAllowsOnlyPlacesOfArticles_data()
    {
        // Only places that hold articles (-2, -3 and sections) enable OK. The watch box is
        // disabled, and forced on, only at "Beobachtete Artikel" (-2).
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("watchEnabled");
        QTest::newRow("Meine Artikel") << QStringLiteral("-1") << false << true;
        QTest::newRow("Beobachtete Artikel") << QStringLiteral("-2") << true << false;
        QTest::newRow("Meine Verkäufe") << QStringLiteral("-3") << true << true;
        QTest::newRow("Sektionen") << QStringLiteral("-4") << false << true;
        QTest::newRow("folder") << QStringLiteral("folder") << false << true;
        QTest::newRow("section") << QStringLiteral("section") << true << true;
    }

    void saveDialogAllowsOnlyPlacesOfArticles()
    {
        QFETCH(QString, node);
        QFETCH(bool, ok);
        QFETCH(bool, watchEnabled);
        const int folder = add(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = add(QStringLiteral("Sektion"), folder);
        // The dialog is built without settings and filled by LoadSectionTree directly, so no panel
        // is involved; with nothing selected OK starts off.
        TSavefrm dialog(nullptr);
        QVERIFY(LoadSectionTree(*dialog.SaveSections, sections(), std::nullopt));
        QVERIFY(!dialog.OKBtn->isEnabled());
        const int number = node == QLatin1String("folder")    ? folder
                           : node == QLatin1String("section") ? section
                                                              : node.toInt();
        selectNumber(*dialog.SaveSections, number);
        QCOMPARE(dialog.OKBtn->isEnabled(), ok);
        QCOMPARE(dialog.chkWatch->isEnabled(), watchEnabled);
        if (!watchEnabled)
            QVERIFY(dialog.chkWatch->isChecked());
    }

    // Entering -2 checks and locks the watch box. Leaving it unlocks the box but keeps it checked,
    // and a choice the user then makes survives a later move to -3.
    void watchBoxStaysCheckedButFreeAfterLeavingTheWatchedPlace()
    {
        const int section = add(QStringLiteral("Sektion"), 0);
        TSavefrm dialog(nullptr);
        QVERIFY(LoadSectionTree(*dialog.SaveSections, sections(), std::nullopt));
        QVERIFY(!dialog.chkWatch->isChecked());
        selectNumber(*dialog.SaveSections, -2);
        QVERIFY(dialog.chkWatch->isChecked());
        QVERIFY(!dialog.chkWatch->isEnabled());
        selectNumber(*dialog.SaveSections, section);
        QVERIFY(dialog.chkWatch->isChecked());
        QVERIFY(dialog.chkWatch->isEnabled());
        dialog.chkWatch->setChecked(false);
        selectNumber(*dialog.SaveSections, -3);
        QVERIFY(!dialog.chkWatch->isChecked());
    }

    void saveDialogStartsAtTheMainSelectionAndReturnsTheChoice()
    {
        const int section = add(QStringLiteral("Ziel"), 0);
        reload(section);
        QString title;
        bool okAtStart = false;
        // RunSaveDialog starts the dialog at the main tree's selected section, so OK is already
        // enabled when it opens. In this mode the watch box is not hidden.
        answerNext([&](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            title = save.windowTitle();
            okAtStart = save.OKBtn->isEnabled();
            [&] {
                QCOMPARE(save.SelectedSection(), std::optional<int>(section));
            }();
            [&] {
                QVERIFY(save.chkWatch->isVisible() || !save.chkWatch->isHidden());
            }();
            save.chkWatch->setChecked(true);
            return int(QDialog::Accepted);
        });
        // The result holds the chosen section and whether the watch box was checked; afterwards
        // the panel no longer holds a save dialog.
        const std::optional<SectionChoice> choice = m_panel->RunSaveDialog({}, nullptr);
        QCOMPARE(title, QStringLiteral("Artikel speichern..."));
        QVERIFY(okAtStart);
        QVERIFY(choice);
        QCOMPARE(choice->section, section);
        QVERIFY(choice->watched);
        QVERIFY(!m_panel->SaveDialog());
    }

    void cancelledSaveDialogChoosesNothing()
    {
        const int section = add(QStringLiteral("Ziel"), 0);
        reload(section);
        answerNext([](QDialog&) { return int(QDialog::Rejected); });
        // A rejected save dialog yields no choice.
        QVERIFY(!m_panel->RunSaveDialog({}, nullptr));
    }

    void choosingFormHidesTheWatchBoxAndWaitsForASection()
    {
        const int folder = add(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = add(QStringLiteral("Sektion"), folder);
        // The preselected folder is not a valid choice, so OK stays off until a section is picked.
        reload(folder); // a folder is not preselected as a choice: OK stays off
        bool checked = false;
        answerNext([&](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            [&] {
                QCOMPARE(save.windowTitle(), QStringLiteral("Sektion wählen..."));
                QCOMPARE(save.lblWhere->text(), QStringLiteral("Folgende &Sektion durchsuchen:"));
                QVERIFY(save.chkWatch->isHidden());
                QVERIFY(!save.OKBtn->isEnabled());
                selectNumber(*save.SaveSections, section);
                QVERIFY(save.OKBtn->isEnabled());
            }();
            checked = true;
            return int(QDialog::Accepted);
        });
        // The label text given here is shown above the tree, and the title becomes "Sektion
        // wählen...". The watch box is hidden, as the checks inside the answer confirm.
        const std::optional<SectionChoice> choice =
            m_panel->ChooseSection(QStringLiteral("Folgende &Sektion durchsuchen:"), false, false, nullptr);
        QVERIFY(checked);
        QVERIFY(choice);
        QCOMPARE(choice->section, section);
    }

    void sectionAddedInTheSaveDialogShowsThereAtOnceAndInTheMainTreeAfterwards()
    {
        const int old = add(QStringLiteral("Alt"), 0);
        reload(old);
        bool checked = false;
        answerNext([&](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            // With "Sektionen" selected in the dialog's tree, the add command puts the new entry
            // at top level.
            selectNumber(*save.SaveSections, -4);
            answerSectionDialog(
                [](TsecAddEditfrm& form) { form.edSubSection->setText(QStringLiteral("Neu im Dialog")); });
            m_panel->SecAddCmd->trigger();
            [&] {
                // The dialog's tree shows the new entry at once and SectionsChanged() reports it.
                // The main tree still shows only the old entry.
                QCOMPARE(childTexts(save.SaveSections->Root()),
                         (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu im Dialog")}));
                QCOMPARE(childTexts(tree().Root()), QStringList{QStringLiteral("Alt")});
                QVERIFY(save.SectionsChanged());
            }();
            checked = true;
            return int(QDialog::Rejected);
        });
        m_panel->RunSaveDialog({}, nullptr);
        QVERIFY(checked);
        // After the dialog closes the main tree is rebuilt with the new entry, even though the
        // dialog was rejected.
        QCOMPARE(childTexts(tree().Root()), (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu im Dialog")}));
    }

    void saveDialogRemembersItsPlacement()
    {
        {
            TSavefrm dialog(m_settings.get());
            // Without stored values the dialog opens at 400 x 399, with a minimum of 300 x 300.
            QCOMPARE(dialog.size(), QSize(400, 399));
            QCOMPARE(dialog.minimumSize(), QSize(300, 300));
            dialog.show();
            dialog.setGeometry(QRect(40, 50, 420, 410));
            // Closing writes the size, a window state of 0 and the position under
            // "Save-Dimensions".
            dialog.done(QDialog::Rejected);
        }
        IniFile& ini = m_settings->Ini();
        const QString section = QStringLiteral("Save-Dimensions");
        QCOMPARE(ini.ReadInt(section, QStringLiteral("Width"), 0), 420);
        QCOMPARE(ini.ReadInt(section, QStringLiteral("Height"), 0), 410);
        QCOMPARE(ini.ReadInt(section, QStringLiteral("WinState"), -1), 0);
        QVERIFY(ini.HasKey(section, QStringLiteral("Left")));
        QVERIFY(ini.HasKey(section, QStringLiteral("Top")));

        // A new dialog with the same settings comes back at the stored 420 x 410.
        TSavefrm again(m_settings.get());
        again.show();
        QCOMPARE(again.size(), QSize(420, 410));
        again.done(QDialog::Rejected);
    }

    // --- drops --------------------------------------------------------------------------------

    void dropsAreTakenOnPlacesOfArticlesOnly_data()
    {
        // Drops are accepted on -2, -3 and sections; folders, "Sektionen" and "Meine Artikel"
        // refuse them.
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("folder") << QStringLiteral("folder") << false;
        QTest::newRow("Sektionen") << QStringLiteral("-4") << false;
        QTest::newRow("Meine Artikel") << QStringLiteral("-1") << false;
        QTest::newRow("Beobachtete Artikel") << QStringLiteral("-2") << true;
        QTest::newRow("Meine Verkäufe") << QStringLiteral("-3") << true;
        QTest::newRow("section") << QStringLiteral("section") << true;
    }

    void dropsAreTakenOnPlacesOfArticlesOnly()
    {
        QFETCH(QString, node);
        QFETCH(bool, accepted);
        const int folder = add(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = add(QStringLiteral("Sektion"), folder);
        reload(section);
        // Only data in the rows format pass the filter; the node check comes on top of that.
        tree().SetDropFilter([](const QMimeData* data) { return data->hasFormat(RowsMime); });
        const int number = node == QLatin1String("folder")    ? folder
                           : node == QLatin1String("section") ? section
                                                              : node.toInt();
        QStandardItem* target = number > 0 ? tree().UserEntry(number) : tree().FixedNode(number);
        // RowsDropped carries the number of the node the rows were dropped on as its first
        // argument.
        QSignalSpy dropped(m_panel.get(), &SecPanel::RowsDropped);
        QCOMPARE(dragOnto(tree(), target, true), accepted);
        QCOMPARE(dropped.count(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(dropped.first().first().toInt(), number);
        // Data that are not article rows are never taken.
        QVERIFY(!dragOnto(tree(), target, false, QStringLiteral("text/plain")));
    }
};

// The class is declared in this .cpp file, so its moc output is included at the end of the file.
VINDARO_QTEST_MAIN(SectionsTest)
#include "sections_test.moc"
