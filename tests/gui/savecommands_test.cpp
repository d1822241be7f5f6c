// Saving from the article lists of the main window: "Artikel speichern" through the save dialog,
// "Artikel beobachten", rows dragged onto the section tree, and the section panel in the frame.

#include "articlegrid.h"
#include "articlegridmodel.h"
#include "articletab.h"
#include "korkeys.h"
#include "mainactions.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "runpanels.h"
#include "savefrm.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "sectiontree.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixed clock for every window fixture; the hits' end time of 20.03.2005 lies eight days after it,
// so they count as running.
const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

// One search hit with the given number; rows differ only in number and title, so each test can
// tell them apart by id.
ResultTable::Row hit(const QString& id)
{
    ResultTable::Row row;
    row.id = id;
    row.title = QStringLiteral("Lampe ") + id;
    row.currencyid = 4;
    row.curprice = 125000;
    row.curbids = 2;
    row.endtime = QStringLiteral("20.03.2005 18:00:00");
    return row;
}

// A list over the database with fixed rows that counts how often it was read again.
class StoredRows final : public ArticleRowSource
{
public:
    explicit StoredRows(QStringList ids) : m_ids(std::move(ids)) {}
    int RowCount() const override { return static_cast<int>(m_ids.size()); }
    // Only the number, title, currency, price and end time answer; every other field is an empty
    // QVariant. The title "Gespeichert …" and the dashed end time differ from what a hit would
    // carry, so a test can see that a save took its values from this list.
    QVariant Value(int row, int field) const override
    {
        switch (field) {
        case ArticleField::Id:
            return m_ids.at(row);
        case ArticleField::Title:
            return QString(QStringLiteral("Gespeichert ") + m_ids.at(row));
        case ArticleField::CurrencyId:
            return 4;
        case ArticleField::CurPrice:
            return qint64(99000);
        case ArticleField::EndTime:
            return QStringLiteral("2005-03-20 18:00:00");
        default:
            return {};
        }
    }
    // Marks the list as read from the database, so saving from it must read it again, which the
    // test counts through Reload.
    bool OverDatabase() const override { return true; }
    // Refuses every removal; Sort reports success without reordering anything.
    bool Remove(const QList<int>&, QString*) override { return false; }
    bool Sort(const QString&) override { return true; }
    void Reload() override { ++reloads; }

    // Raised by each Reload and read before and after a command to see that the list was read
    // exactly once more.
    int reloads = 0;

private:
    QStringList m_ids;
};

} // namespace

class SaveCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Built anew in init for each test and dropped in cleanup, so no store, settings or window
    // outlives one test.
    std::unique_ptr<WindowFixture> m_f;
    // Decides how the section panel's dialogs end; null means every dialog is rejected.
    std::function<int(QDialog&)> m_answer;

    Tmainfrm& window() { return *m_f->window; }
    TSearchTabs& tabs() { return window().SearchTabs(); }
    SecPanel& panel() { return window().SectionPanel(); }
    ArticleStore& store() { return window().Store(); }
    MainActions& actions() { return window().Actions(); }

    // Returns the new section's number, or 0 when the table gives none; folders are made by
    // passing FolderImage.
    int addSection(const QString& name, int parent = 0, int imgid = SectionTable::SectionImage)
    {
        return store().Sections().AddSection(name, parent, QString(), imgid).value_or(0);
    }

    // A search tab with hits of these numbers; returns its table.
    ResultTable& addSearchTab(const QStringList& ids)
    {
        // The table is reached through the source before the pointer moves into the tab; moving a
        // unique_ptr leaves the object it holds in place, so the returned reference names the
        // tab's rows.
        auto source = std::make_unique<ResultRowSource>();
        ResultTable& table = source->Table();
        for (const QString& id : ids)
            table.Append(hit(id));
        TFindInfo info;
        info.SearchText = QStringLiteral("lampe");
        tabs().AddTab(tabs().MakeTab(std::move(source)), info, QStringLiteral("lampe"));
        return table;
    }

    // The kind is a section number or a reserved section and decides which commands the tab
    // allows, e.g. the watched list cannot be watched again.
    StoredRows& addStoredTab(const QStringList& ids, int kind)
    {
        auto source = std::make_unique<StoredRows>(ids);
        StoredRows& rows = *source;
        TFindInfo info;
        info.Kind = kind;
        tabs().AddTab(tabs().MakeTab(std::move(source)), info, QStringLiteral("Sektion"));
        return rows;
    }

    TArticleGrid& grid() { return tabs().ActiveTab()->Grid(); }

    // A command as the user gives it: its enabling is brought up to date first, as the idle update does.
    void trigger(QAction* action)
    {
        // Enabling is only recomputed here; if the command is still off, QVERIFY fails and returns
        // from this helper before anything is triggered.
        window().UpdateActions();
        QVERIFY(action->isEnabled());
        action->trigger();
    }

    // Empty when the article is not in the store at all.
    std::optional<StoredArticle> stored(qint64 id) { return store().Articles().Article(id); }

    // Drags the active grid's marked rows onto a node of the main tree and drops them there.
    bool dropOn(QStandardItem* node)
    {
        // Builds the drag data the grid's model gives for the first column of the rows a command
        // acts on, then plays enter, move and drop at the node's centre on the tree's viewport. If
        // the tree refuses enter or move, no drop is sent and false comes back, as for a folder.
        TSectionTree& tree = panel().MainTree();
        QModelIndexList indexes;
        for (int row : grid().ActedRows())
            indexes << grid().GridModel()->index(row, 0);
        // QAbstractItemModel::mimeData returns a new object owned by the caller, hence the
        // unique_ptr.
        std::unique_ptr<QMimeData> data(grid().GridModel()->mimeData(indexes));
        const QPoint pos = tree.visualRect(node->index()).center();
        QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        if (!enter.isAccepted() || !move.isAccepted())
            return false;
        QDropEvent drop(QPointF(pos), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        return drop.isAccepted();
    }

private slots:
    void init()
    {
        m_f = std::make_unique<WindowFixture>(Now);
        QVERIFY(m_f->ok);
        // Cleared so an answer set by an earlier test does not reach this one.
        m_answer = nullptr;
        // Replaces the modal run of the panel's dialogs: no event loop waits for a user, and the
        // result is whatever m_answer returns.
        panel().SetDialogRunner(
            [this](QDialog& dialog) { return m_answer ? m_answer(dialog) : int(QDialog::Rejected); });
        window().resize(1000, 700);
        window().show();
    }

    void cleanup() { m_f.reset(); }

    void commandsNeedAListWithRows()
    {
        // Without any tab neither command can run; an empty tab still leaves saving off, one row
        // turns both on.
        window().UpdateActions();
        QVERIFY(!actions().AuctionSaveCmd->isEnabled());
        QVERIFY(!actions().AuctionWatchCmd->isEnabled());

        addSearchTab({});
        window().UpdateActions();
        QVERIFY(!actions().AuctionSaveCmd->isEnabled());

        addSearchTab({QStringLiteral("1")});
        window().UpdateActions();
        QVERIFY(actions().AuctionSaveCmd->isEnabled());
        QVERIFY(actions().AuctionWatchCmd->isEnabled());

        // The list of watched articles itself cannot be watched again; a section's list can.
        addStoredTab({QStringLiteral("1")}, ReservedSection::Watched);
        window().UpdateActions();
        QVERIFY(actions().AuctionSaveCmd->isEnabled());
        QVERIFY(!actions().AuctionWatchCmd->isEnabled());
        addStoredTab({QStringLiteral("1")}, 5);
        window().UpdateActions();
        QVERIFY(actions().AuctionWatchCmd->isEnabled());

        // In the browser view the article commands go off although tabs with rows exist.
        window().ShowBrowserView();
        window().UpdateActions();
        QVERIFY(!actions().AuctionSaveCmd->isEnabled());
        QVERIFY(!actions().AuctionWatchCmd->isEnabled());
    }

    void watchingPutsUnstoredRowsIntoWatchedAndKeepsSectionsOfStoredOnes()
    {
        const int section = addSection(QStringLiteral("Lampen"));
        ResultTable& table = addSearchTab({QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")});
        // Article 12 is stored in the section beforehand and its row marked as stored, so table
        // and database agree before the command.
        QVERIFY(store().Articles().StoreArticle(table.RowValues(1), section, false));
        table.SetWatched(1, ResultTable::Stored);
        // Marks rows 0 and 1; row 2 stays unmarked and must stay unstored.
        grid().MarkRange(0, 1);
        trigger(actions().AuctionWatchCmd);

        // The unstored row goes into the watched list; the stored one keeps its section and only
        // becomes watched.
        QCOMPARE(stored(11)->sektion, std::optional<int>(ReservedSection::Watched));
        QVERIFY(stored(11)->watched);
        QCOMPARE(stored(12)->sektion, std::optional<int>(section));
        QVERIFY(stored(12)->watched);
        QVERIFY(!stored(13));
        QCOMPARE(table.At(0).watched, int(ResultTable::StoredWatched));
        QCOMPARE(table.At(1).watched, int(ResultTable::StoredWatched));
        QCOMPARE(table.At(2).watched, int(ResultTable::NotStored));
    }

    void saveDialogSavesTheMarkedRowsIntoTheChosenSection()
    {
        const int section = addSection(QStringLiteral("Ziel"));
        // Loading the tree with the section selected makes it the dialog's choice; the answer
        // below picks nothing and only accepts when OK is enabled.
        panel().LoadTree(section);
        ResultTable& table = addSearchTab({QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")});
        // Two separate marks, rows 2 and 0, leave row 1 between them unmarked.
        grid().MarkRange(2, 2);
        grid().MarkRange(0, 0);
        m_answer = [](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            return save.OKBtn->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        trigger(actions().AuctionSaveCmd);
        QCOMPARE(stored(21)->sektion, std::optional<int>(section));
        QCOMPARE(stored(23)->sektion, std::optional<int>(section));
        QVERIFY(!stored(21)->watched);
        QVERIFY(!stored(22));
        QCOMPARE(table.At(0).watched, int(ResultTable::Stored));
        QCOMPARE(table.At(1).watched, int(ResultTable::NotStored));
        QCOMPARE(table.At(2).watched, int(ResultTable::Stored));
        // The status line's message is cleared after the dialog.
        QCOMPARE(window().StatusText().trimmed(), QString());
    }

    void withoutMarksTheSaveDialogSavesExactlyTheCurrentRow()
    {
        const int section = addSection(QStringLiteral("Ziel"));
        addSearchTab({QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33")});
        // With no marks, the rows acted on are just the current row, here row 1.
        grid().ClearMarks();
        grid().SetCurrentRow(1);
        QCOMPARE(grid().ActedRows(), QList<int>{1});
        m_answer = [section](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            // Picks the section in the dialog and ticks watching, so article 32 is stored watched.
            save.SaveSections->Select(save.SaveSections->UserEntry(section));
            save.chkWatch->setChecked(true);
            return int(QDialog::Accepted);
        };
        trigger(actions().AuctionSaveCmd);
        QVERIFY(!stored(31));
        QVERIFY(stored(32));
        QVERIFY(stored(32)->watched);
        QVERIFY(!stored(33));
    }

    void cancelledSaveDialogSavesNothing()
    {
        addSection(QStringLiteral("Ziel"));
        addSearchTab({QStringLiteral("41")});
        grid().SetCurrentRow(0);
        m_answer = [](QDialog&) {
            return int(QDialog::Rejected);
        };
        trigger(actions().AuctionSaveCmd);
        QVERIFY(!stored(41));
    }

    void savingFromAListOverTheDatabaseReadsItAgain()
    {
        const int section = addSection(QStringLiteral("Ziel"));
        // Article 51 is stored first with the title "Alt" in the section the stored list shows.
        ArticleValues v;
        v.id = QStringLiteral("51");
        v.title = QStringLiteral("Alt");
        v.endtime = QStringLiteral("20.03.2005 18:00:00");
        QVERIFY(store().Articles().StoreArticle(v, section, false));
        StoredRows& rows = addStoredTab({QStringLiteral("51")}, section);
        grid().SetCurrentRow(0);
        const int readBefore = rows.reloads;
        trigger(actions().AuctionWatchCmd);
        // One save reads the list once more; the stored article then holds the list's title, end
        // time and price and keeps its section.
        QCOMPARE(rows.reloads, readBefore + 1);
        const std::optional<StoredArticle> row = stored(51);
        QVERIFY(row);
        QVERIFY(row->watched);
        QCOMPARE(row->sektion, std::optional<int>(section));
        QCOMPARE(row->title, QStringLiteral("Gespeichert 51"));
        QCOMPARE(row->endtime, QStringLiteral("2005-03-20 18:00:00"));
        QCOMPARE(row->curprice, std::optional<qint64>(99000));
    }

    // The disk fills up half-way through a save: one box "Fehler" says why; the rows saved before
    // it stay in the list, shown as saved, and stored; the rest stay unsaved.
    void fullDiskEndsTheSaveWithOneErrorBoxAndKeepsTheRowsSavedBefore()
    {
        const int section = addSection(QStringLiteral("Ziel"));
        QStringList ids;
        // Numbers 700000 to 700299, enough rows that the file must grow past the limit set below.
        for (int i = 0; i < 300; ++i)
            ids << QString::number(700000 + i);
        ResultTable& table = addSearchTab(ids);
        grid().MarkAll();

        // Room for a few more pages of the file, then the disk is full.
        StoreDatabase& db = store().Database();
        QSqlQuery* pages = db.Run(QStringLiteral("PRAGMA page_count"));
        QVERIFY(pages && pages->next());
        const qint64 pageCount = pages->value(0).toLongLong();
        pages->finish();
        // SQLite refuses to grow the file beyond this many pages and reports the disk as full, so
        // the save fails after three more pages.
        QVERIFY(db.Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount + 3)));

        m_answer = [section](QDialog& dialog) {
            auto& save = static_cast<TSavefrm&>(dialog);
            save.SaveSections->Select(save.SaveSections->UserEntry(section));
            return int(QDialog::Accepted);
        };
        trigger(actions().AuctionSaveCmd);

        const std::vector<MessageRequest>& shown = m_f->services.messages.Shown();
        // Exactly one box for the whole save, not one per failed row.
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown.front().icon, MessageIcon::Error);
        QCOMPARE(shown.front().caption, QStringLiteral("Fehler"));
        const QString full = QStringLiteral("Die Datenbank \"%1\" konnte nicht geschrieben werden: der Datenträger ist "
                                            "voll.")
                                 .arg(m_f->dir->File(QStringLiteral("db.sqlite")));
        // Only the start is compared; further text may follow the reason.
        QVERIFY2(shown.front().text.startsWith(full), qPrintable(shown.front().text));

        // The first rows were saved, then none: each saved one is shown as saved and stored.
        QCOMPARE(grid().RowCount(), ids.size());
        int saved = 0;
        // Counts the leading rows shown as saved; the failure must fall between the first and the
        // last row.
        while (saved < table.RowCount() && table.At(saved).watched == ResultTable::Stored)
            ++saved;
        QVERIFY2(saved > 0 && saved < ids.size(), qPrintable(QString::number(saved)));
        // Every row before the failure is shown as stored and is in the database, every row after
        // it is neither.
        for (int i = 0; i < table.RowCount(); ++i) {
            QCOMPARE(table.At(i).watched, int(i < saved ? ResultTable::Stored : ResultTable::NotStored));
            QCOMPARE(stored(ids[i].toLongLong()).has_value(), i < saved);
        }
        QCOMPARE(stored(ids[0].toLongLong())->sektion, std::optional<int>(section));
    }

    // Saving many rows counts them in the status bar once it takes long (a short save shows
    // nothing); the stop panel ends it between two rows, and the rows saved before keep their marks.
    void longSaveShowsItsProgressAndStopsBetweenRows_data()
    {
        // quietMs is the pacing handed to the run panels: with 0 the count shows at once, with
        // 60000 the five rows are done before any text would show.
        QTest::addColumn<int>("quietMs");
        QTest::addColumn<int>("stopAt"); // the article whose text the stop comes with; 0 none
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("closing");
        // The stop comes while "3 von 5" is shown; the run ends before article 3, so rows 1 and 2
        // are saved and the closing text names 2.
        QTest::newRow("stopped") << 0 << 3 << 2 << QStringLiteral("Speichern nach 2 Artikeln vom Benutzer abgebrochen");
        QTest::newRow("completed") << 0 << 0 << 5 << QStringLiteral("Speichern abgeschlossen");
        QTest::newRow("short") << 60000 << 0 << 5 << QString();
    }

    void longSaveShowsItsProgressAndStopsBetweenRows()
    {
        QFETCH(int, quietMs);
        QFETCH(int, stopAt);
        QFETCH(int, saved);
        QFETCH(QString, closing);
        const QStringList ids{QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("34"),
                              QStringLiteral("35")};
        ResultTable& table = addSearchTab(ids);
        grid().MarkRange(0, 4);
        window().RunPanels().SetPacing(quietMs, 0);
        QToolButton* stop = window().RunPanels().StopPanel();
        QStringList texts;
        QTimer watch;
        // Gathers each new "Speichere" text once and clicks the stop panel when the chosen
        // article's text is up and the panel visible.
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString text = window().StatusText().trimmed();
            if (text.startsWith(QStringLiteral("Speichere")) && (texts.isEmpty() || texts.last() != text))
                texts << text;
            if (stopAt > 0 && text == QStringLiteral("Speichere Artikel %1 von 5").arg(stopAt) && stop->isVisible())
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        // A zero timer fires on every pass of the event loop, so texts are gathered only while the
        // save lets events through.
        watch.start(0);
        trigger(actions().AuctionWatchCmd);
        watch.stop();

        // Texts expected: none for the short save, one per article up to the stop (3), or all
        // five.
        const int shown = quietMs > 0 ? 0 : (stopAt > 0 ? stopAt : 5);
        QCOMPARE(texts.size(), shown);
        if (shown > 0)
            QCOMPARE(texts.last(), QStringLiteral("Speichere Artikel %1 von 5").arg(shown));
        if (closing.isEmpty())
            QVERIFY(!window().StatusText().contains(QStringLiteral("Speicher")));
        else
            QCOMPARE(window().StatusText().trimmed(), closing);
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(stored(ids[i].toLongLong()).has_value(), i < saved);
            // Saved through the watch command, so each saved row is stored and watched.
            QCOMPARE(table.At(i).watched, int(i < saved ? ResultTable::StoredWatched : ResultTable::NotStored));
        }
        // After the run the stop panel is hidden again and no box was shown.
        QVERIFY(!stop->isVisible());
        QVERIFY(m_f->services.messages.Empty());
    }

    void droppedRowsAreSavedWhereTheyFall()
    {
        const int folder = addSection(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = addSection(QStringLiteral("Sektion"), folder);
        const int other = addSection(QStringLiteral("Andere"));
        panel().LoadTree(section);
        ResultTable& table = addSearchTab({QStringLiteral("61"), QStringLiteral("62")});
        // Article 62 is stored in another section first, to see which drops move it.
        QVERIFY(store().Articles().StoreArticle(table.RowValues(1), other, false));
        table.SetWatched(1, ResultTable::Stored);
        grid().MarkRange(0, 1);
        TSectionTree& tree = panel().MainTree();

        // A folder takes nothing.
        QVERIFY(!dropOn(tree.UserEntry(folder)));
        QVERIFY(!stored(61));

        // "Beobachtete Artikel": watched; the stored one keeps its section.
        QVERIFY(dropOn(tree.FixedNode(ReservedSection::Watched)));
        QCOMPARE(stored(61)->sektion, std::optional<int>(ReservedSection::Watched));
        QVERIFY(stored(61)->watched);
        QCOMPARE(stored(62)->sektion, std::optional<int>(other));
        QVERIFY(stored(62)->watched);
        QCOMPARE(table.At(0).watched, int(ResultTable::StoredWatched));

        // A section or "Meine Verkäufe": saved there, not watched.
        QVERIFY(dropOn(tree.UserEntry(section)));
        QCOMPARE(stored(61)->sektion, std::optional<int>(section));
        QVERIFY(!stored(61)->watched);
        QCOMPARE(table.At(0).watched, int(ResultTable::Stored));
        QVERIFY(dropOn(tree.FixedNode(ReservedSection::MySales)));
        QCOMPARE(stored(62)->sektion, std::optional<int>(ReservedSection::MySales));
        QVERIFY(!stored(62)->watched);
    }

    void closeButtonAndF6HideAndShowThePanel()
    {
        QVERIFY(!panel().isHidden());
        // The close button unchecks the view command and hides the panel's container; triggering
        // the command shows it again.
        panel().SecCloseBtn->click();
        QVERIFY(!actions().ViewSectionsCmd->isChecked());
        QVERIFY(panel().parentWidget()->isHidden());
        actions().ViewSectionsCmd->trigger();
        QVERIFY(actions().ViewSectionsCmd->isChecked());
        QVERIFY(!panel().parentWidget()->isHidden());
    }

    void lastSelectedSectionIsSelectedAgainAtStart()
    {
        const int folder = addSection(QStringLiteral("Ordner"), 0, SectionTable::FolderImage);
        const int section = addSection(QStringLiteral("Zuletzt"), folder);
        panel().LoadTree(section);
        // Closing writes the selected section to the settings under SecLastSel.
        window().close();
        QCOMPARE(window().Settings().Get(KorKeys::SecLastSel), section);

        // The old window goes first: one main window at a time, as in the program.
        m_f->window.reset();
        // The new window uses the same program folder, secrets and page factory, so StartUp reads
        // the settings the old one wrote.
        m_f->window =
            std::make_unique<Tmainfrm>(Tmainfrm::Services{m_f->dir->Path(), &m_f->secrets, &FakePage::Create});
        QVERIFY(window().StartUp());
        // At start the last section is selected again and its folder opened.
        QCOMPARE(panel().MainTree().SelectedNumber(), std::optional<int>(section));
        QVERIFY(panel().MainTree().isExpanded(panel().MainTree().UserEntry(folder)->index()));
    }
};

// Runs the test class's slots in order through the project's test main.
VINDARO_QTEST_MAIN(SaveCommandsTest)
#include "savecommands_test.moc"
