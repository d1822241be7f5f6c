// Site searches into the tabs of the articles view through the real module, against the site
// simulator: new and reused tabs, captions, the hit count and the page list, paging with and
// without AddPage, the stored marks, closing, refused and unanswered searches, article numbers.

#include "articlegrid.h"
#include "articletab.h"
#include "browserview.h"
#include "detailpanel.h"
#include "mainactions.h"
#include "referencedata.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "simlauncher.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <httplib.h>
#include <map>
#include <sstream>

namespace {

// The simulator's reference time; its clock and the test's clock stand still there.
constexpr qint64 Epoch = 1700000000;
// With this seed and number of articles, 1000 of them are running at the epoch.
const char* const Articles = "1084";

QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(Epoch);
}

TFindInfo searchFor(const QString& text)
{
    TFindInfo info;
    info.SearchText = text;
    return info;
}

// A stored-article list for a section tab: a fixed set of article numbers.
class FixedStoredRows final : public ArticleRowSource
{
public:
    int RowCount() const override { return 1; }
    QVariant Value(int, int field) const override
    {
        return field == ArticleField::Id ? QVariant(QStringLiteral("1")) : QVariant();
    }
    bool OverDatabase() const override { return true; }
    bool Remove(const QList<int>&, QString*) override { return false; }
    bool Sort(const QString&) override { return true; }
};

} // namespace

class SearchTabsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_simDir;
    std::unique_ptr<SimLauncher> m_sim;
    std::unique_ptr<WindowFixture> m_f;

    Tmainfrm& window() { return *m_f->window; }
    TSearchTabs& tabs() { return m_f->window->SearchTabs(); }
    QComboBox& pageBox() { return *m_f->window->Actions().cbPage; }

    ResultTable& tableOf(int index) { return qobject_cast<ResultRowSource*>(&tabs().Tab(index)->Source())->Table(); }

    // A control request to the simulator (faults, resets).
    void control(const QString& target)
    {
        httplib::Client client("127.0.0.1", m_sim->port());
        client.set_url_encode(false);
        const auto result = client.Get(target.toStdString());
        QVERIFY(result && result->status == 200);
    }

    // The seller with the most running articles in the simulator's catalogue, and their number.
    std::pair<QString, int> busiestSeller()
    {
        httplib::Client client("127.0.0.1", m_sim->port());
        const auto result = client.Get("/_sim/catalogue");
        std::map<std::string, int> running;
        std::istringstream lines(result ? result->body : std::string());
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> f;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');)
                f.push_back(cell);
            if (f.size() > 7 && std::stoll(f[7]) > Epoch)
                ++running[f[3]];
        }
        std::pair<QString, int> best;
        for (const auto& [seller, count] : running) {
            if (count > best.second)
                best = {QString::fromStdString(seller), count};
        }
        return best;
    }

    QStringList idsOf(const ResultTable& table, int from, int to) const
    {
        QStringList ids;
        for (int i = from; i < to; ++i)
            ids << table.At(i).id;
        return ids;
    }

    void storeArticle(const QString& id, bool watched)
    {
        ArticleValues values;
        values.id = id;
        values.title = QStringLiteral("Gespeichert ") + id;
        values.currency = QStringLiteral("4");
        values.endtime = QStringLiteral("20.11.2023 10:00:00");
        QVERIFY(window().Store().Articles().StoreArticle(values, watched ? -2 : -5, watched).has_value());
    }

private slots:
    void initTestCase()
    {
        m_simDir = std::make_unique<TempProgramDir>();
        m_sim = std::make_unique<SimLauncher>(VINDARO_SITESIM,
                                              std::vector<std::string>{"--seed", "3", "--articles", Articles, "--epoch",
                                                                       std::to_string(Epoch), "--freeze-clock",
                                                                       std::to_string(Epoch)},
                                              m_simDir->Path().toStdString());
        QVERIFY2(m_sim->start(), m_sim->error().c_str());
    }

    // The simulator ends inside a test function, so that a bad end (a sanitizer's report) fails it.
    void cleanupTestCase() { m_sim.reset(); }

    void init()
    {
        control(QStringLiteral("/_sim/reset"));
        m_f = std::make_unique<WindowFixture>(now(), m_simDir->File(QStringLiteral("rules.ini")));
        QVERIFY(m_f->ok);
        m_f->services.messages.Clear();
        window().ShowRestored();
    }

    void cleanup() { m_f.reset(); }

    void countTextGivesPagesAndStatus()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        QCOMPARE(tabs().TabCount(), 1);
        const TFindInfo& info = *tabs().ActiveInfo();
        QCOMPARE(info.Total, 1000);
        QCOMPARE(info.Page, 1);
        QCOMPARE(info.PageSize, 100);
        QCOMPARE(info.Kind, TFindInfo::SiteSearch);
        QCOMPARE(tableOf(0).RowCount(), 100);
        QCOMPARE(pageBox().count(), 10);
        QCOMPARE(pageBox().itemText(0), QStringLiteral("1"));
        QCOMPARE(pageBox().itemText(9), QStringLiteral("10"));
        QCOMPARE(pageBox().currentIndex(), 0);
        QCOMPARE(
            window().StatusText(),
            QStringLiteral(" 1000 Artikel insgesamt, Seite 1 von 11 (zu je 100), 100 Artikel angezeigt, 1 markiert."));
        QVERIFY(!window().SiteRequestRunning());
        // The panel shows the first hit.
        QCOMPARE(tabs().ActiveTab()->Panel().ArticleId(), tableOf(0).At(0).id);
    }

    void captionsShowTheStartOfTheSearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("10 characters") << QStringLiteral("abcdefghij") << QStringLiteral("Suche (abcdefghij)");
        QTest::newRow("11 characters") << QStringLiteral("abcdefghijk") << QStringLiteral("Suche (abcdefghij...)");
        QTest::newRow("nine digits search") << QStringLiteral("123456789") << QStringLiteral("Suche (123456789)");
        QTest::newRow("ten digits and a word")
            << QStringLiteral("1234567890 xy") << QStringLiteral("Suche (1234567890...)");
    }

    void captionsShowTheStartOfTheSearchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QVERIFY(tabs().RunSearch(false, searchFor(text)));
        QCOMPARE(window().ArticleTabs().tabText(0), caption);
        QCOMPARE(tableOf(0).RowCount(), 0);
        QCOMPARE(pageBox().count(), 0);
    }

    void newAndReusedTabs()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QStringLiteral("abcdefghij"))));
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        QCOMPARE(tabs().TabCount(), 2);
        QCOMPARE(tabs().SearchInfos().size(), 2);

        // A cancelled dialog makes and changes nothing.
        tabs().SetSearchDialog([] { return std::optional<TFindInfo>(); });
        window().Actions().FindNewSearchCmd->trigger();
        QCOMPARE(tabs().TabCount(), 2);
        QVERIFY(!window().SiteRequestRunning());

        // F4 on a site search tab reuses it with a new info.
        tabs().SetSearchDialog([] { return std::optional<TFindInfo>(searchFor(QStringLiteral("klmnop"))); });
        window().UpdateActions();
        QVERIFY(window().Actions().FindCloseAndSearchCmd->isEnabled());
        window().Actions().FindCloseAndSearchCmd->trigger();
        QCOMPARE(tabs().TabCount(), 2);
        QCOMPARE(tabs().ActiveIndex(), 1);
        QCOMPARE(window().ArticleTabs().tabText(1), QStringLiteral("Suche (klmnop)"));
        QCOMPARE(tabs().SearchInfos().at(1).SearchText, QStringLiteral("klmnop"));
        QCOMPARE(tableOf(1).RowCount(), 0);

        // F4 on a section tab makes a new tab; the section tab stays.
        TFindInfo section;
        section.Kind = 7;
        tabs().AddTab(tabs().MakeTab(std::make_unique<FixedStoredRows>()), section, QStringLiteral("Sektion"));
        QCOMPARE(tabs().TabCount(), 3);
        window().Actions().FindCloseAndSearchCmd->trigger();
        QCOMPARE(tabs().TabCount(), 4);
        QCOMPARE(window().ArticleTabs().tabText(2), QStringLiteral("Sektion"));
        QCOMPARE(tabs().SearchInfos().at(2).Kind, 7);
        QCOMPARE(tabs().ActiveIndex(), 3);
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 0 Artikel angezeigt, 0 markiert."));
        window().Actions().FindCloseSearchCmd->trigger();
        QCOMPARE(window().StatusText(), QStringLiteral(" 1 Artikel insgesamt, 1 markiert."));
    }

    void firstTabKeepsTheSectionPanelWidth()
    {
        // The detail panel's fields are wider than the room left of a 1000 pixel window with a
        // 200 pixel section panel: the tab must not take that room from the section panel, whose
        // width is the user's and is written to the settings at close.
        window().resize(1000, 700);
        auto* splitter = window().findChild<QSplitter*>(QStringLiteral("SecSplitter"));
        QVERIFY(splitter);
        splitter->setSizes({200, 800});
        QCoreApplication::processEvents();
        const int width = splitter->sizes().first();
        QCOMPARE(width, 200);
        QVERIFY(tabs().RunSearch(false, searchFor(QStringLiteral("lampe"))));
        QCoreApplication::processEvents();
        QCOMPARE(splitter->sizes().first(), width);
        tabs().CloseAllTabs();
        QCoreApplication::processEvents();
        QCOMPARE(splitter->sizes().first(), width);
    }

    void addPageKeepsRowsAndMarksOnlyNewOnes()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        ResultTable& table = tableOf(0);
        const QStringList firstPage = idsOf(table, 0, 100);

        storeArticle(firstPage.at(5), true);

        // Page 2 replaces the list when AddPage is up.
        tabs().PageChosen(2);
        QCOMPARE(table.RowCount(), 100);
        QVERIFY(idsOf(table, 0, 100) != firstPage);
        const QString onPage2 = table.At(0).id;
        QCOMPARE(tabs().ActiveInfo()->Page, 2);
        QCOMPARE(tabs().ActiveInfo()->Total, 1000);
        tabs().PageChosen(1);
        QCOMPARE(idsOf(table, 0, 100), firstPage);
        QCOMPARE(table.At(5).watched, 2); // replaced: the new rows are marked afresh

        // Stored after page 1 came: a row of page 1 keeps its mark, page 2's rows get theirs.
        storeArticle(firstPage.at(6), false);
        storeArticle(onPage2, false);
        window().Actions().AddPageCmd->setChecked(true);
        tabs().PageChosen(2);
        QCOMPARE(table.RowCount(), 200);
        QCOMPARE(idsOf(table, 0, 100), firstPage);
        QCOMPARE(table.At(6).watched, 0); // page 1's rows are not marked again
        QCOMPARE(table.At(table.FindId(onPage2)).watched, 1);
        QCOMPARE(
            window().StatusText(),
            QStringLiteral(" 1000 Artikel insgesamt, Seite 2 von 11 (zu je 100), 200 Artikel angezeigt, 1 markiert."));

        // The same page again asks for nothing.
        tabs().PageChosen(2);
        QCOMPARE(table.RowCount(), 200);
        // Page 1 again: its hits are there already.
        tabs().PageChosen(1);
        QCOMPARE(table.RowCount(), 200);
        QVERIFY(!window().SiteRequestRunning());
    }

    void sellerSearchPagesByFifty()
    {
        const auto [seller, count] = busiestSeller();
        QVERIFY2(count > 50, qPrintable(seller));
        TFindInfo info;
        info.Seller = seller;
        QVERIFY(tabs().RunSearch(false, info));
        const TFindInfo& done = *tabs().ActiveInfo();
        QCOMPARE(done.PageSize, 50);
        QVERIFY(!done.SellerToken.isEmpty());
        QVERIFY(done.SellerToken != QStringLiteral("0"));
        QCOMPARE(done.Total, count);
        QCOMPARE(tableOf(0).RowCount(), 50);
        const QStringList first = idsOf(tableOf(0), 0, 50);

        tabs().PageChosen(2);
        QCOMPARE(tableOf(0).RowCount(), std::min(50, count - 50));
        QVERIFY(!first.contains(tableOf(0).At(0).id));
        QCOMPARE(tabs().ActiveInfo()->Page, 2);
    }

    void storedMarksFollowTheDatabase()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        const QString stored = tableOf(0).At(3).id;
        const QString watched = tableOf(0).At(4).id;
        storeArticle(stored, false);
        storeArticle(watched, true);
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        const ResultTable& table = tableOf(1);
        QCOMPARE(table.At(table.FindId(stored)).watched, 1);
        QCOMPARE(table.At(table.FindId(watched)).watched, 2);
        QCOMPARE(table.At(0).watched, 0);
        // The status column shows the pictures.
        TArticleGridModel& model = tabs().ActiveTab()->Model();
        const int column = model.ColumnOfField(ArticleField::Watched);
        QVERIFY(!model.data(model.index(table.FindId(watched), column), Qt::DecorationRole).isNull());
        QVERIFY(model.data(model.index(0, column), Qt::DecorationRole).isNull());
    }

    void closingFollowsTheNeighbourRules()
    {
        for (const QString& text : {QStringLiteral("erster"), QStringLiteral("zweiter"), QStringLiteral("dritter")})
            QVERIFY(tabs().RunSearch(false, searchFor(text)));
        QTabWidget& pages = window().ArticleTabs();
        pages.setCurrentIndex(1);
        tabs().CloseActiveTab();
        QCOMPARE(pages.count(), 2);
        QCOMPARE(pages.currentIndex(), 1);
        QCOMPARE(pages.tabText(1), QStringLiteral("Suche (dritter)"));
        QCOMPARE(tabs().SearchInfos().at(1).SearchText, QStringLiteral("dritter"));

        tabs().CloseActiveTab();
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.tabText(0), QStringLiteral("Suche (erster)"));
        QCOMPARE(tabs().SearchInfos().size(), 1);

        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        QCOMPARE(pageBox().count(), 10);
        window().Actions().FindCloseAllCmd->trigger();
        QCOMPARE(pages.count(), 0);
        QVERIFY(tabs().SearchInfos().isEmpty());
        QCOMPARE(pageBox().count(), 0);
        QVERIFY(window().StatusText().trimmed().isEmpty());
        window().UpdateActions();
        QVERIFY(!window().Actions().FindCloseSearchCmd->isEnabled());
    }

    // A refresh of marked hits waits for each article page in a nested event loop: the tab whose rows
    // it writes cannot be closed meanwhile, by command, by the tab menu's slots or by a double click.
    void tabsStayWhileARefreshWorksOnTheirRows()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        TArticleTab* tab = tabs().ActiveTab();
        QVERIFY(tab->Grid().RowCount() >= 4);
        tab->Grid().MarkRange(0, 3);
        control(QStringLiteral("/_sim/fault?latency=150"));
        int tried = 0;
        QTimer::singleShot(250, this, [&] {
            QVERIFY(window().SiteRequestRunning());
            window().UpdateActions();
            MainActions& a = window().Actions();
            QVERIFY(!a.FindCloseSearchCmd->isEnabled());
            QVERIFY(!a.FindCloseAllCmd->isEnabled());
            QVERIFY(!a.AuctionsRemoveCmd->isEnabled());
            emit window().ArticleTabs().tabBar()->tabBarDoubleClicked(1);
            tabs().CloseActiveTab();
            tabs().CloseAllTabs();
            ++tried;
        });
        window().UpdateActions();
        QVERIFY(window().Actions().AuctionUpdateCmd->isEnabled());
        window().Actions().AuctionUpdateCmd->trigger();
        control(QStringLiteral("/_sim/reset"));
        QCOMPARE(tried, 1);
        QCOMPARE(tabs().TabCount(), 2);
        QCOMPARE(tabs().ActiveTab(), tab);
        QVERIFY(!window().SiteRequestRunning());
        window().UpdateActions();
        QVERIFY(window().Actions().FindCloseSearchCmd->isEnabled());
        tabs().CloseActiveTab();
        QCOMPARE(tabs().TabCount(), 1);
    }

    // Marked hits refreshed against a slow site: the status bar counts the articles with its text and
    // gauge, the stop panel ends the run after the article in progress, the rows read so far keep
    // their new values, and the commands come back.
    void markedHitsShowTheirProgressAndStopAfterTheArticleInProgress()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        TArticleTab* tab = tabs().ActiveTab();
        QVERIFY(tab->Grid().RowCount() >= 4);
        const ResultTable& table = tableOf(0);
        const QStringList ids = idsOf(table, 0, 4);
        // A hit's row has no seller until its article page was read.
        for (int i = 0; i < 4; ++i)
            QVERIFY(table.At(i).seller.isEmpty());
        tab->Grid().MarkRange(0, 3);
        control(QStringLiteral("/_sim/fault?latency=100"));

        auto* stop = window().findChild<QToolButton*>(QStringLiteral("StopPanel"));
        auto* gauge = window().findChild<QProgressBar*>(QStringLiteral("RunGauge"));
        QVERIFY(stop && gauge);
        QStringList texts;
        QList<int> gauges;
        bool lockedWhileRunning = true;
        bool listHeld = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString text = window().StatusText().trimmed();
            if (!text.startsWith(QStringLiteral("Aktualisiere")))
                return;
            if (texts.isEmpty() || texts.last() != text)
                texts << text;
            if (gauges.isEmpty() || gauges.last() != gauge->value())
                gauges << gauge->value();
            window().UpdateActions();
            lockedWhileRunning = lockedWhileRunning && !window().Actions().AuctionUpdateCmd->isEnabled();
            listHeld = listHeld && !tab->Grid().updatesEnabled();
            if (text == QStringLiteral("Aktualisiere Artikel 2 von 4") && stop->isVisible())
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        watch.start(10);
        window().UpdateActions();
        window().Actions().AuctionUpdateCmd->trigger();
        watch.stop();
        control(QStringLiteral("/_sim/reset"));

        QCOMPARE(texts, (QStringList{QStringLiteral("Aktualisiere Artikel 1 von 4"),
                                     QStringLiteral("Aktualisiere Artikel 2 von 4")}));
        QVERIFY2(gauges.contains(0) && gauges.contains(25), qPrintable(QString::number(gauges.size())));
        QVERIFY(lockedWhileRunning);
        QVERIFY(listHeld);
        QCOMPARE(window().StatusText().trimmed(), QStringLiteral("Aktualisierung nach 2 Artikeln vom Benutzer abgebrochen"));
        QVERIFY(!stop->isVisible());
        QVERIFY(!gauge->isVisible());
        for (int i = 0; i < 4; ++i) {
            const int row = table.FindId(ids[i]);
            QVERIFY(row >= 0);
            QCOMPARE(!table.At(row).seller.isEmpty(), i < 2);
        }
        QVERIFY(tab->Grid().updatesEnabled());
        QVERIFY(!window().SiteRequestRunning());
        window().UpdateActions();
        QVERIFY(window().Actions().AuctionUpdateCmd->isEnabled());
        QVERIFY(window().Actions().FindCloseSearchCmd->isEnabled());
        QVERIFY(m_f->services.messages.Empty());
    }

    // A new installation has no category catalogue: the first search asks nothing (a box would take
    // the keys typed next); the path shows the number and the status line says once where to load
    // the categories. With a catalogue, a number without a path is told once per number and run.
    void categoryPathsOnANewInstallationAskNothing()
    {
        const auto categoryBoxes = [this] {
            int boxes = 0;
            for (const MessageRequest& shown : m_f->services.messages.Shown())
                boxes += shown.caption == QStringLiteral("Kategorienstruktur veraltet");
            return boxes;
        };
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        TArticleTab* tab = tabs().ActiveTab();
        QCOMPARE(categoryBoxes(), 0);
        QCOMPARE(window().NoticeText(), CategoriesNotLoadedText);
        const ResultTable::Row& first = tableOf(0).At(0);
        QVERIFY(first.category1.has_value());
        QCOMPARE(tab->Panel().FieldText(TDetailPanel::Caption::Category1), QString::number(*first.category1));
        window().statusBar()->clearMessage();
        tab->Grid().SetCurrentRow(1);
        tab->FillDetailPanel();
        QVERIFY(window().NoticeText().isEmpty());
        QCOMPARE(categoryBoxes(), 0);

        // A catalogue that lacks these numbers: each is told once in a box, not again.
        QVERIFY(window().Store().Categories().Insert(1, QStringLiteral("Andere"), 0, 1));
        tab->Grid().SetCurrentRow(0);
        tab->FillDetailPanel();
        const int told = categoryBoxes();
        QVERIFY(told >= 1);
        tab->Grid().SetCurrentRow(1);
        tab->FillDetailPanel();
        tab->Grid().SetCurrentRow(0);
        tab->FillDetailPanel();
        QVERIFY(categoryBoxes() <= told + 2); // row 1's numbers, at most two new ones
        const int afterBoth = categoryBoxes();
        tab->Grid().SetCurrentRow(1);
        tab->FillDetailPanel();
        QCOMPARE(categoryBoxes(), afterBoth);
    }

    void refusedSearchLeavesAnEmptyTab()
    {
        QVERIFY(tabs().RunSearch(false, searchFor(QStringLiteral("ebay lampe"))));
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(tableOf(0).RowCount(), 0);
        QCOMPARE(tabs().ActiveInfo()->Total, 0);
        QCOMPARE(pageBox().count(), 0);
        QCOMPARE(window().ArticleTabs().tabText(0), QStringLiteral("Suche (ebay lampe)"));
        QVERIFY(m_f->services.messages.LastText().startsWith(QStringLiteral("Ebay meldet:")));
        QVERIFY(!window().SiteRequestRunning());
    }

    void unansweredSiteLeavesACompleteTab()
    {
        control(QStringLiteral("/_sim/fault?500=20"));
        QVERIFY(tabs().RunSearch(false, searchFor(QString())));
        control(QStringLiteral("/_sim/reset"));
        QVERIFY(!m_f->services.messages.Empty());
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(tableOf(0).RowCount(), 0);
        QCOMPARE(window().ArticleTabs().tabText(0), QStringLiteral("Suche ()"));
        QCOMPARE(pageBox().count(), 0);
        QVERIFY(!window().SiteRequestRunning());
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 0 Artikel angezeigt, 0 markiert."));
        // The next search works again in the same tab.
        QVERIFY(tabs().RunSearch(true, searchFor(QString())));
        QCOMPARE(tabs().TabCount(), 1);
        QCOMPARE(tableOf(0).RowCount(), 100);
    }

    void tenDigitsOpenTheArticlePage()
    {
        QVERIFY(!tabs().RunSearch(false, searchFor(QStringLiteral("1234567890"))));
        QCOMPARE(tabs().TabCount(), 0);
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Browser);
        const QString address = window().Browser().CurrentBrowser()->Url().toString(QUrl::FullyEncoded);
        QVERIFY2(address.contains(QStringLiteral("item=1234567890")), qPrintable(address));
        QVERIFY(!address.contains(QStringLiteral("%%")));
    }
};

VINDARO_QTEST_MAIN(SearchTabsTest)
#include "searchtabs_test.moc"
