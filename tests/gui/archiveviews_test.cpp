// The archive as the article lists show and use it: the picture in the number column of stored tabs,
// the detail panel's "Archiv" field, the list menu's commands, archiving on saving as watched, the
// question after the budget was lowered and the question when archived articles are deleted.

#include "archivefolder.h"
#include "archiverun.h"
#include "articlegrid.h"
#include "articletab.h"
#include "browserview.h"
#include "detailpanel.h"
#include "findinfo.h"
#include "korkeys.h"
#include "mainactions.h"
#include "optionsdialog.h"
#include "qtestmain.h"
#include "refreshrun.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "storedcommands.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString, so umlauts in section names and message texts compare
// correctly.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

const QDateTime Archived(QDate(2005, 3, 11), QTime(9, 15, 0));

} // namespace

class ArchiveViewsTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> m_fixture;
    int m_section = 0;

    Tmainfrm& window() { return *m_fixture->window; }
    TSearchTabs& tabs() { return window().SearchTabs(); }
    MessageRecorder& messages() { return m_fixture->services.messages; }
    ArchiveFolder& archive() { return window().Archive(); }

    // Stores an article in the test's section at "12,50" in currency 4. `watched` selects how the
    // article is saved, and `end` is in dd.MM.yyyy hh:mm:ss form.
    void store(int id, bool watched, const char* end)
    {
        ArticleValues v;
        v.id = QString::number(id);
        v.title = qs("Lampe");
        v.currency = qs("4");
        v.curprice = qs("12,50");
        v.endtime = qs(end);
        QVERIFY(window().Store().Articles().StoreArticle(v, m_section, watched).has_value());
    }

    // A copy of the article made at `archived`; `whole` false leaves it cut short (no index file).
    QString addCopy(qint64 id, const QDateTime& archived, bool whole = true, qint64 bytes = 10)
    {
        // BeginCopy returns the copy's folder, into which the page file is written with `bytes`
        // bytes. Only FinishCopy completes the copy. With `whole` false the folder is returned
        // unfinished, and an empty string means a write or finish failed.
        const QString copy = archive().BeginCopy(id);
        QFile page(QDir(copy).filePath(QString::fromLatin1(ArchiveFolder::PageName)));
        if (!page.open(QIODevice::WriteOnly))
            return QString();
        page.write(QByteArray(bytes, 'x'));
        page.close();
        ArchiveFolder::Copy c;
        c.id = id;
        c.archived = archived;
        return !whole || archive().FinishCopy(copy, c) ? copy : QString();
    }

    // Opens the test's section through the stored-section command and returns the tab that command
    // made active.
    TArticleTab* openSection()
    {
        window().StoredCommands().SecOpenCmdExecute(m_section);
        return tabs().ActiveTab();
    }

    // Returns -1 when the id is not listed.
    static int rowOf(TArticleTab* tab, qint64 id)
    {
        for (int row = 0; row < tab->Source().RowCount(); ++row) {
            if (tab->Source().ArticleId(row).toLongLong() == id)
                return row;
        }
        return -1;
    }

    // An article counts as pictured when the number column of its row has a decoration.
    static bool pictured(TArticleTab* tab, qint64 id)
    {
        TArticleGridModel& model = tab->Model();
        const QModelIndex cell = model.index(rowOf(tab, id), model.ColumnOfField(ArticleField::Id));
        return model.data(cell, Qt::DecorationRole).isValid();
    }

    // Clears the marks first so that only the current row is acted on, then refills the detail
    // panel from that row.
    void select(TArticleTab* tab, qint64 id)
    {
        tab->Grid().ClearMarks();
        tab->Grid().SetCurrentRow(rowOf(tab, id));
        tab->FillDetailPanel();
    }

private slots:
    // The clock stands at 12.03.2005 18:30. Article 1 is running and watched, article 4 is running
    // and not watched, and article 5 ended on 10.03 and is watched.
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>(QDateTime(QDate(2005, 3, 12), QTime(18, 30, 0)));
        QVERIFY(m_fixture->ok);
        const std::optional<int> id = m_fixture->AddShownSection(qs("Sammlerstücke"));
        QVERIFY(id.has_value());
        m_section = *id;
        store(1, true, "20.03.2005 18:00:00");
        store(4, false, "16.03.2005 10:00:00");
        store(5, true, "10.03.2005 10:00:00"); // ended
    }

    void cleanup() { m_fixture.reset(); }

    void numberColumnShowsWholeArchivesAndFollowsChanges()
    {
        QVERIFY(!addCopy(1, Archived).isEmpty());
        QVERIFY(!addCopy(5, Archived, false).isEmpty()); // cut short: not an archive
        TArticleTab* tab = openSection();
        QVERIFY(tab);
        QVERIFY(pictured(tab, 1));
        QVERIFY(!pictured(tab, 4));
        QVERIFY(!pictured(tab, 5));

        // A copy the run finished shows at once, in the list and in the panel.
        select(tab, 4);
        QVERIFY(!addCopy(4, Archived).isEmpty());
        // Emitting the run's Archived signal stands for a finished run. The list and the panel
        // must take up the new copy without reopening the tab.
        emit window().ArchiveRunner().Archived(4, true, QString());
        QVERIFY(pictured(tab, 4));
        QCOMPARE(tab->Panel().ArchiveText(), qs("11.03.2005 09:15:00"));

        // A site search's hit has no archive picture, stored or not.
        QVERIFY(!pictured(m_fixture->AddHitsTab({1}, qs("20.03.2005 18:00:00")), 1));
    }

    void detailPanelShowsWhenArchivedAndOpensTheCopy()
    {
        // Only article 1 gets a copy. Article 4 therefore shows an empty archive field and a
        // disabled button, and article 1 shows the archive time.
        const QString copy = addCopy(1, Archived);
        TArticleTab* tab = openSection();
        select(tab, 4);
        QCOMPARE(tab->Panel().ArchiveText(), QString());
        QVERIFY(!tab->Panel().ArchiveButton()->isEnabled());

        select(tab, 1);
        QCOMPARE(tab->Panel().ArchiveText(), qs("11.03.2005 09:15:00"));
        QVERIFY(tab->Panel().ArchiveButton()->isEnabled());
        tab->Panel().ArchiveButton()->click();
        // The button switches to the browser view and loads the copy's seite.html from its folder.
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Browser);
        auto* page = static_cast<FakePage*>(window().Browser().CurrentBrowser());
        QCOMPARE(page->offlineFolder, copy);
        QCOMPARE(page->Url(), QUrl::fromLocalFile(QDir(copy).filePath(qs("seite.html"))));
    }

    void listMenuArchivesEveryMarkedStoredArticleInOneRun()
    {
        TArticleTab* tab = openSection();
        auto* menu = window().findChild<QMenu*>(qs("ListPop"));
        QVERIFY(menu);
        QVERIFY(menu->actions().contains(window().Actions().ArchivePageCmd));
        QVERIFY(menu->actions().contains(window().Actions().ShowArchiveCmd));

        // Marks the range from article 4's row to article 1's row, which queues exactly those two.
        // Their ids sum to 5, so the signal check does not depend on the order they finish in.
        tab->Grid().SetCurrentRow(rowOf(tab, 4));
        tab->Grid().MarkRange(rowOf(tab, 4), rowOf(tab, 1)); // 4 and 1, not 5
        ArchiveRun& run = window().ArchiveRunner();
        QSignalSpy done(&run, &ArchiveRun::Archived);
        window().UpdateActions();
        window().Actions().ArchivePageCmd->trigger();
        QVERIFY(run.Queued(4));
        QVERIFY(run.Queued(1));
        QVERIFY(!run.Queued(5));
        // The simulated site is closed: each ends without a copy, one after the other in the one run.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 15000);
        QCOMPARE(done.at(0).at(0).toLongLong() + done.at(1).at(0).toLongLong(), 5LL);
        QVERIFY(!done.at(0).at(1).toBool());
    }

    void savingAsWatchedArchivesOnlyWhenSwitchedOn()
    {
        // Saves one search hit as watched with automatic archiving off, then another with it on.
        // Different ids keep the second pass from finding an article that is already stored. Only
        // the second is queued for archiving.
        for (const bool automatic : {false, true}) {
            window().Settings().Set(KorKeys::ArchiveAutomatic, automatic);
            const int id = automatic ? 701 : 700;
            TArticleTab* search = m_fixture->AddHitsTab({id}, qs("20.03.2005 18:00:00"));
            search->Grid().SetCurrentRow(0);
            window().UpdateActions();
            window().Actions().AuctionWatchCmd->trigger();
            QVERIFY(window().Store().Articles().Article(id).has_value());
            QCOMPARE(window().ArchiveRunner().Queued(id), automatic);
        }
    }

    void endedWatchedArticleIsArchivedOnceMoreAfterARefresh()
    {
        // Article 5's copy dates from 06.03, before the article ended, so it is stale. Article 1
        // is still running, so its copy is not renewed.
        QVERIFY(!addCopy(5, Archived.addDays(-5)).isEmpty()); // before its end on 10.03.
        QVERIFY(!addCopy(1, Archived).isEmpty());             // still running
        ArchiveRun& run = window().ArchiveRunner();
        // BusyChanged(false) stands for the end of a refresh run. With automatic archiving off,
        // that alone queues nothing.
        emit window().StoredCommands().Run().BusyChanged(false);
        QVERIFY(!run.Queued(5)); // switched off

        window().Settings().Set(KorKeys::ArchiveAutomatic, true);
        emit window().StoredCommands().Run().BusyChanged(false);
        QVERIFY(run.Queued(5));
        QVERIFY(!run.Queued(1));
    }

    void deletingArchivedArticlesAsksAndNoKeepsTheArchive()
    {
        QVERIFY(!addCopy(1, Archived).isEmpty());
        QVERIFY(!addCopy(4, Archived).isEmpty());
        TArticleTab* tab = openSection();

        // With No, article 1 is deleted but its archive stays. The question has Yes/No buttons and
        // is asked once.
        messages().Answer(MessageAnswer::No);
        select(tab, 1);
        tab->RemoveMarkedRows();
        QVERIFY(!window().Store().Articles().Article(1).has_value());
        QCOMPARE(messages().Shown().size(), size_t(1));
        QCOMPARE(messages().Shown().back().buttons, MessageButtons::YesNo);
        QVERIFY(archive().HasArchive(1));

        // With Yes, the question is asked a second time and article 4's archive goes with it,
        // while article 1's archive remains.
        messages().Answer(MessageAnswer::Yes);
        select(tab, 4);
        tab->RemoveMarkedRows();
        QCOMPARE(messages().Shown().size(), size_t(2));
        QVERIFY(!archive().HasArchive(4));
        QVERIFY(archive().HasArchive(1));

        // An article without an archive is deleted as before, without a question.
        select(tab, 5);
        tab->RemoveMarkedRows();
        QCOMPARE(messages().Shown().size(), size_t(2));
    }

    void loweringTheBudgetOffersTheArchivesOfEndedArticles()
    {
        // Two 3 MiB copies, 6 MiB in all. The budget goes from 2048 down to 4 MB. Only ended
        // article 5 is offered, so the message names 1 ended article.
        QVERIFY(!addCopy(5, Archived, true, 3 * 1024 * 1024).isEmpty());             // ended
        QVERIFY(!addCopy(1, Archived.addDays(-1), true, 3 * 1024 * 1024).isEmpty()); // running: never offered
        TArticleTab* tab = openSection();
        QVERIFY(pictured(tab, 5));
        // Each pass resets the budget to 2048 first, so the options dialog lowers it again. After
        // No the copy and the picture of article 5 stay. After Yes both are gone, and article 1's
        // archive survives either answer.
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            window().Settings().Set(KorKeys::ArchiveBudgetMB, 2048);
            messages().Answer(answer);
            // The zero-delay timer fires while ViewOptionsCmdExecute shows the options dialog. It
            // finds the visible dialog, sets the budget spin box to 4 and accepts.
            QTimer::singleShot(0, this, [] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* dialog = qobject_cast<TOptionsfrm*>(top); dialog && dialog->isVisible()) {
                        dialog->findChild<QSpinBox*>(qs("ArchiveBudget"))->setValue(4);
                        dialog->accept();
                    }
                }
            });
            window().ViewOptionsCmdExecute();
            QCOMPARE(window().Settings().Get(KorKeys::ArchiveBudgetMB), 4);
            QVERIFY(messages().LastText().contains(qs("der 1 beendeten Artikel")));
            QCOMPARE(archive().HasArchive(5), answer == MessageAnswer::No);
            QCOMPARE(pictured(tab, 5), answer == MessageAnswer::No);
            QVERIFY(archive().HasArchive(1));
        }
    }
};

VINDARO_QTEST_MAIN(ArchiveViewsTest)
#include "archiveviews_test.moc"
