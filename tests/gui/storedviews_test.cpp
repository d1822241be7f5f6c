// The tabs over the stored articles in the main window: sections and the watched articles opened
// into tabs, their captions, re-reading, sorting, removing, the note, and the database search.

#include "articlegrid.h"
#include "articletab.h"
#include "detailpanel.h"
#include "findinfo.h"
#include "inputbox.h"
#include "mainactions.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "sectiontree.h"
#include "storedcommands.h"
#include "storedrows.h"
#include "storedtabs.h"
#include "windowfixture.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QStandardItem>
#include <QTabWidget>

namespace {

// Converts a UTF-8 literal, so the umlauts in the German test strings such as "ü" arrive intact in
// a QString.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test gets a fresh window fixture and the same four stored articles from init, and cleanup
// destroys the fixture again, so no state is carried from one test to the next.
class StoredViewsTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> m_fixture;
    // Section number returned by AddShownSection in init. Articles 1, 2 and 4 are stored in it,
    // and article 3 in section 99.
    int m_section = 0;

    Tmainfrm& window() { return *m_fixture->window; }
    ArticleTable& articles() { return window().Store().Articles(); }
    TSearchTabs& tabs() { return window().SearchTabs(); }
    TStoredCommands& commands() { return window().StoredCommands(); }
    MessageRecorder& messages() { return m_fixture->services.messages; }

    // The currency is always "4". If StoreArticle returns no value, QVERIFY marks the test failed
    // but returns only from this helper, so the calling test goes on.
    void store(int id, const char* title, int section, bool watched, const char* price, const char* end,
               bool image = true, const char* buyNow = "")
    {
        ArticleValues v;
        v.id = QString::number(id);
        v.title = qs(title);
        v.currency = qs("4");
        v.curprice = qs(price);
        v.buynowprice = qs(buyNow);
        v.endtime = qs(end);
        v.image = image;
        QVERIFY(articles().StoreArticle(v, section, watched).has_value());
    }

    // The article numbers of a tab's rows, in list order.
    static QList<qint64> ids(TArticleTab* tab)
    {
        QList<qint64> out;
        // A null tab yields an empty list instead of a crash.
        for (int row = 0; tab && row < tab->Source().RowCount(); ++row)
            out << tab->Source().ArticleId(row).toLongLong();
        return out;
    }

    QString caption(int index) { return window().ArticleTabs().tabText(index); }

private slots:
    void init()
    {
        // The fixture runs at a fixed moment. Every end time stored below lies after it, so
        // sorting by end time is predictable.
        m_fixture = std::make_unique<WindowFixture>(QDateTime(QDate(2005, 3, 12), QTime(18, 30, 0)));
        QVERIFY(m_fixture->ok);
        const std::optional<int> id = m_fixture->AddShownSection(qs("Sammlerstücke"));
        QVERIFY(id.has_value());
        m_section = *id;
        // Articles 2 and 3 are watched. Article 4 has no current price, no image and a buy-now
        // price of 15,00, which the price sort below relies on.
        store(1, "Lampe rot", m_section, false, "12,50", "20.03.2005 18:00:00");
        store(2, "Lampe blau", m_section, true, "8,00", "15.03.2005 18:00:00");
        store(3, "Vase", 99, true, "30,00", "14.03.2005 10:00:00");
        store(4, "Tisch", m_section, false, "", "16.03.2005 10:00:00", false, "15,00");
    }

    void cleanup() { m_fixture.reset(); }

    void sectionOpensOnceAndShowsRowsAddedSince()
    {
        commands().SecOpenCmdExecute(m_section);
        QCOMPARE(tabs().TabCount(), 1);
        // The section name is longer than ten characters, so it is cut; the captions test covers
        // this rule.
        QCOMPARE(caption(0), qs("Sektion (Sammlerstü...)"));
        QCOMPARE(tabs().SearchInfos().at(0).Kind, m_section);
        // End-time order with the earliest first: 2, then 4, then 1.
        QCOMPARE(ids(tabs().Tab(0)), (QList<qint64>{2, 4, 1})); // by end time

        // Article 5 ends before all the others. Opening the same section again keeps one tab and
        // still shows it first, so the rows are read again.
        store(5, "Lampe grün", m_section, false, "1,00", "13.03.2005 09:00:00");
        commands().SecOpenCmdExecute(m_section);
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(ids(tabs().Tab(0)), (QList<qint64>{5, 2, 4, 1}));

        // Shown again after another tab: read again.
        m_fixture->AddHitsTab({77});
        // Another tab is current now. Opening the section switches back to tab 0 and reads it
        // again, so article 6, which ends earliest, leads.
        store(6, "Lampe gelb", m_section, false, "1,00", "13.03.2005 08:00:00");
        commands().SecOpenCmdExecute(m_section);
        QCOMPARE(tabs().ActiveIndex(), 0);
        QCOMPARE(ids(tabs().Tab(0)).first(), 6);
    }

    void watchedArticlesOfEverySectionByEndTime()
    {
        // Only articles 2 and 3 are watched, and they sit in different sections. Article 3 ends
        // first. The tab's Kind is -2, and the tree selects the matching fixed node.
        window().Actions().ViewWatchLstCmd->trigger();
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(caption(0), qs("Sektion (Beobachtet...)"));
        QCOMPARE(tabs().SearchInfos().at(0).Kind, -2);
        QCOMPARE(ids(tabs().Tab(0)), (QList<qint64>{3, 2}));
        QCOMPARE(window().SectionPanel().MainTree().SelectedNumber(), std::optional<int>(-2));
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // "Sammlerstücke" has 13 characters, so it becomes its first ten, "Sammlerstü", plus
        // "...". "Zehn Zeich" has exactly ten and stays whole.
        QTest::newRow("long") << qs("Sammlerstücke") << qs("Sektion (Sammlerstü...)");
        QTest::newRow("ten") << qs("Zehn Zeich") << qs("Sektion (Zehn Zeich)");
        QTest::newRow("short") << qs("Uhren") << qs("Sektion (Uhren)");
    }

    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(TStoredTabs::SectionCaption(name), caption);
        // Search captions follow the same cutting rule, with "DB-Suche" in place of "Sektion".
        QCOMPARE(TStoredTabs::SearchCaption(name), QString(caption).replace(qs("Sektion"), qs("DB-Suche")));
    }

    void orderOfKnownColumnsOnly_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<qint64>>("rows");
        // Article 4 has an empty current price and sorts before 2 (8,00) and 1 (12,50). DESC
        // reverses this. Any text that is not a known column, with or without a direction, leaves
        // the default end-time order 2, 4, 1.
        QTest::newRow("curprice") << qs("curprice") << QList<qint64>{4, 2, 1};
        QTest::newRow("curprice DESC") << qs("curprice DESC") << QList<qint64>{1, 2, 4};
        QTest::newRow("hostile") << qs("title; DROP TABLE Articles") << QList<qint64>{2, 4, 1};
        QTest::newRow("unknown column") << qs("passwort") << QList<qint64>{2, 4, 1};
    }

    void orderOfKnownColumnsOnly()
    {
        QFETCH(QString, order);
        QFETCH(QList<qint64>, rows);
        commands().SecOpenCmdExecute(m_section);
        TArticleTab* tab = tabs().Tab(0);
        tab->Source().Sort(order);
        QCOMPARE(ids(tab), rows);
        // Article 1 can still be read after any of these sort strings, so the table is intact.
        QCOMPARE(articles().Article(1).has_value(), true);
    }

    void removingDeletesInASectionTabAndOnlyDropsInASearchTab()
    {
        commands().SecOpenCmdExecute(m_section);
        TArticleTab* section = tabs().Tab(0);
        // In a section tab, removing deletes the article from the store at once and shows no
        // message.
        section->Grid().SetCurrentRow(0); // article 2
        section->RemoveMarkedRows();
        QCOMPARE(ids(section), (QList<qint64>{4, 1}));
        QVERIFY(!articles().Article(2).has_value());
        QVERIFY(messages().Empty()); // without asking

        // In a tab of hits, removing only drops the row: article 1 leaves the grid but stays
        // stored.
        TArticleTab* search = m_fixture->AddHitsTab({1, 4});
        search->Grid().SetCurrentRow(0);
        search->RemoveMarkedRows();
        QCOMPARE(ids(search), (QList<qint64>{4}));
        QVERIFY(articles().Article(1).has_value());
    }

    void noteOfAnUnstoredRowOffersToSaveIt()
    {
        // Article 555 is not stored. With the answer preset to No, exactly one Yes/No question is
        // shown and nothing else happens.
        TArticleTab* search = m_fixture->AddHitsTab({555});
        search->Grid().SetCurrentRow(0);
        messages().Answer(MessageAnswer::No);
        commands().EditNoteCmdExecute();
        QCOMPARE(messages().Shown().size(), std::size_t(1));
        QCOMPARE(messages().Shown().front().caption, qs("Notiz bearbeiten"));
        QVERIFY(messages().LastText().endsWith(qs("Willst Du den aktuellen Artikel jetzt speichern?")));
        QCOMPARE(messages().Shown().front().buttons, MessageButtons::YesNo);
    }

    void noteOfAStoredArticleIsWrittenWhenChanged()
    {
        commands().SecOpenCmdExecute(m_section);
        // Row 2 holds article 1 in end-time order.
        tabs().Tab(0)->Grid().SetCurrentRow(2); // article 1
        QList<InputRequest> asked;
        // Replaces the input prompt with a lambda that records the request and answers a fixed
        // note.
        InstallInputAsker([&](const InputRequest& r) {
            asked << r;
            return std::optional<QString>(qs("Geschenk für Oma"));
        });
        commands().EditNoteCmdExecute();
        // Removed right after the command, so the lambda, which captures the local list, is not
        // called after this test returns.
        InstallInputAsker({});
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().caption, qs("Notiz bearbeiten"));
        QCOMPARE(asked.front().prompt, qs("\nGebe hier bei Bedarf eine Notiz ein:"));
        // The 255 matches the note limit that the next test checks on the box itself.
        QCOMPARE(asked.front().maxLength, 255);
        QCOMPARE(articles().Note(1), std::optional<QString>(qs("Geschenk für Oma")));
        // The panel's note memo shows it right-aligned.
        auto* memo = tabs().Tab(0)->Panel().findChild<QPlainTextEdit*>(qs("NoteMemo"));
        QVERIFY(memo);
        QCOMPARE(memo->toPlainText(), qs("Geschenk für Oma"));
        QVERIFY(memo->document()->defaultTextOption().alignment() & Qt::AlignRight);
    }

    // The note box stops taking characters at the column's 255 instead of cutting what was typed.
    void noteBoxTakesNoMoreThanTheColumnHolds()
    {
        QPlainTextEdit edit;
        // The 250 existing characters leave room for 5 more, so of the nine typed keys only
        // "bcdef" is taken.
        LimitTextLength(edit, 255);
        edit.setPlainText(QString(250, u'a'));
        edit.moveCursor(QTextCursor::End);
        QTest::keyClicks(&edit, qs("bcdefghij"));
        QCOMPARE(edit.toPlainText(), QString(250, u'a') + qs("bcdef"));
        // A paste in the middle keeps the text around it and takes what fits (here nothing).
        edit.moveCursor(QTextCursor::Start);
        // With the box full, nothing of "XYZ" fits. The text stays unchanged and the cursor stays
        // at 0.
        edit.insertPlainText(qs("XYZ"));
        QCOMPARE(edit.toPlainText(), QString(250, u'a') + qs("bcdef"));
        QCOMPARE(edit.textCursor().position(), 0);
        edit.clear();
        // On an empty box, a 300-character insert keeps the first 255.
        edit.insertPlainText(QString(300, u'x'));
        QCOMPARE(edit.toPlainText().size(), 255);
    }

    void databaseSearchOfTheExample()
    {
        ArticleSearch search;
        search.text = qs("Lampe");
        search.minPrice = qs("10");
        // Prices use a comma as the decimal mark. Of the "Lampe" articles, only 1 (12,50) lies
        // between 10 and 20,5, while 2 (8,00) is below it.
        search.maxPrice = qs("20,5");
        search.kinds = {true, false, true, false};
        search.withImage = true;
        // The lambda captures the search by reference and returns a copy each time it is called.
        // The later change to minPrice is therefore seen on the next trigger.
        commands().SetSearchDialog([&] { return std::optional<ArticleSearch>(search); });
        window().Actions().FindNewDBSearch->trigger();
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(caption(0), qs("DB-Suche (Lampe)"));
        QCOMPARE(tabs().SearchInfos().at(0).Kind, TFindInfo::DatabaseSearch);
        QCOMPARE(ids(tabs().Tab(0)), (QList<qint64>{1}));

        // Shown again later: the stored articles that match now.
        store(7, "Stehlampe", 99, false, "20,50", "12.04.2005 12:00:00");
        m_fixture->AddHitsTab({77});
        window().ArticleTabs().setCurrentIndex(0);
        QCOMPARE(ids(tabs().Tab(0)), (QList<qint64>{1, 7}));

        // A criterion that cannot be read: the message, no tab.
        search.minPrice = qs("zehn");
        window().Actions().FindNewDBSearch->trigger();
        QCOMPARE(tabs().TabCount(), 2);
        QVERIFY(!messages().Empty());
    }

    void refreshCommandsFollowTheSelectedNode()
    {
        SecPanel& panel = window().SectionPanel();
        TSectionTree& tree = panel.MainTree();
        // Each case pairs a tree node with whether both refresh actions on the panel should be
        // enabled for it.
        struct Case
        {
            QStandardItem* node;
            bool enabled;
        };
        const Case cases[] = {
            {tree.UserEntry(m_section), true},
            {tree.FixedNode(-2), true},
            {tree.FixedNode(-1), false},
            {tree.FixedNode(-4), false},
        };
        for (const Case& c : cases) {
            tree.Select(c.node);
            // Enabled states are recomputed here, not on selection, so this call follows each
            // Select.
            window().UpdateActions();
            QCOMPARE(panel.SecUpdateCmd->isEnabled(), c.enabled);
            QCOMPARE(panel.SecUpdateNonCurrent->isEnabled(), c.enabled);
        }
        // The main window's refresh action stays enabled even with node -4, the last case,
        // selected.
        QVERIFY(window().Actions().UpdateNonCurrentCmd->isEnabled());
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end.
VINDARO_QTEST_MAIN(StoredViewsTest)
#include "storedviews_test.moc"
