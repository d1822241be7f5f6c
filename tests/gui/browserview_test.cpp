/*
 * Exercises the browser tab view through fake pages. Pure helpers derive tab captions and article
 * numbers from titles and addresses. A TBrowserView built with FakePage::Create has its tabs
 * opened, closed, highlighted and captioned as the fake pages report loads. The address-field test
 * drives the combo box with key clicks and processes events between entries. The last test wires
 * TArchiveCommands to the view, an ArchiveFolder in a temporary directory and an ArchiveRun, and
 * checks that both actions follow the shown page and that a finished copy opens offline in a tab
 * of its own.
 */
#include "archivecommands.h"
#include "archivefolder.h"
#include "archiverun.h"
#include "browserview.h"
#include "fakepage.h"
#include "qtestmain.h"
#include "tabcaption.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The module's patterns for an article page and the home page.
const QString ArticlePattern = QStringLiteral("^eBay-Artikel [0-9]* [endtmsz0-9\\.:() ]* - ");
// Both patterns start with ^, so they can match only at a title's start; the last caption row
// checks that article words later in a title are not stripped.
const QString SitePattern = QStringLiteral("^eBay Deutschland ");

FakePage* fake(BrowserPage* page)
{
    // The cast holds only for pages made by FakePage::Create, which is the factory of every view
    // in these tests.
    return static_cast<FakePage*>(page);
}

} // namespace

class BrowserViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a page title with the tab caption expected from it: after a matched prefix is
    // removed, text longer than 18 characters is cut to 15 plus "...". The article title leaves
    // "Messinglampe Jugendstil 1920", which becomes "Messinglampe Ju...". The home title leaves "-
    // Der weltweite Online-Marktplatz", which becomes "- Der weltweite...".
    void tabCaptionOfATitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("article page") << QStringLiteral("eBay-Artikel 4100123456 (Endet 12.03.05 18:30:00 MEZ) - "
                                                        "Messinglampe Jugendstil 1920")
                                      << QStringLiteral("Messinglampe Ju...");
        QTest::newRow("home page") << QStringLiteral("eBay Deutschland - Der weltweite Online-Marktplatz")
                                   << QStringLiteral("- Der weltweite...");
        // The boundary pair: 18 characters stay whole, and one more character switches to 15 plus
        // dots.
        QTest::newRow("exactly 18 characters") << QStringLiteral("Mein eBay Übersich") << QStringLiteral("Mein eBay Übersich");
        QTest::newRow("19 characters, no pattern") << QStringLiteral("Mein eBay Übersicht")
                                                   << QStringLiteral("Mein eBay Übers...");
        // An empty title yields an empty caption rather than dots.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("article words inside, not at the start")
            << QStringLiteral("Suche: eBay-Artikel 1 (endet) - x") << QStringLiteral("Suche: eBay-Art...");
    }

    void tabCaptionOfATitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        // Both module patterns are passed to BrowserTabCaption, so the article and home rows
        // exercise prefix removal and the others only the length cut.
        QCOMPARE(BrowserTabCaption(title, ArticlePattern, SitePattern), caption);
    }

    // Before any title arrives, the caption is the address cut to 15 characters without dots; the
    // http scheme is dropped, but the file scheme of the second address is kept.
    void firstCaptionIsTheAddressWithoutHttp()
    {
        QCOMPARE(InitialTabCaption(QStringLiteral("http://cgi.ebay.de/aw-cgi/x")), QStringLiteral("cgi.ebay.de/aw-"));
        QCOMPARE(InitialTabCaption(QStringLiteral("file:///opt/vindaro/Html/index.html")), QStringLiteral("file:///opt/vin"));
    }

    // The template marks the number's place with %s. The redirect row expects the number to be
    // read from a direct page address with a trailing parameter, even though the template wraps
    // the page address in a percent-encoded redirect. An address without a number gives an empty
    // string.
    void articleNumberOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("number");
        const QString tmpl = QStringLiteral("http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=%s");
        // This column is added after the data rows' first two values are planned, so each row
        // supplies address, number, template in that order.
        QTest::addColumn<QString>("templ");
        QTest::newRow("template prefix") << QStringLiteral("http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=4100123456")
                                         << QStringLiteral("4100123456") << tmpl;
        QTest::newRow("redirect template, page address")
            << QStringLiteral("http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=2200000001&category=12")
            << QStringLiteral("2200000001")
            << QStringLiteral("http://rover.ebay.com/rover/1/707-37276-13436-0/1?pid=1&loc=http://cgi.ebay.de/ws/"
                              "eBayISAPI.dll%3fViewItem%26item=%s");
        QTest::newRow("no number") << QStringLiteral("http://www.ebay.de/") << QString() << tmpl;
    }

    void articleNumberOfAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, number);
        QFETCH(QString, templ);
        QCOMPARE(ArticleNumberFromAddress(address, templ), number);
    }

    // Three tabs with the middle one current: CloseExtra leaves a single tab, the middle page,
    // which moves to index 0 because the tab before it closed.
    void closeAllButThisKeepsTheActiveTab()
    {
        TBrowserView view(&FakePage::Create);
        view.OpenInBrowser(QStringLiteral("http://a.example/"));
        BrowserPage* middle = view.OpenInBrowser(QStringLiteral("http://b.example/"));
        view.OpenInBrowser(QStringLiteral("http://c.example/"));
        view.SetCurrentIndex(1);
        view.CloseExtra();
        QCOMPARE(view.TabCount(), 1);
        QCOMPARE(view.CurrentBrowser(), middle);
        QCOMPARE(view.CurrentIndex(), 0);
    }

    // Closing the current last tab makes the one before it current. Closing tab 0 afterwards
    // leaves only the second page, which becomes current, and CloseAll empties the view.
    void closingTheLastTabActivatesTheOneBefore()
    {
        TBrowserView view(&FakePage::Create);
        BrowserPage* first = view.OpenInBrowser(QStringLiteral("http://a.example/"));
        BrowserPage* second = view.OpenInBrowser(QStringLiteral("http://b.example/"));
        view.OpenInBrowser(QStringLiteral("http://c.example/"));
        view.CloseCurrent();
        QCOMPARE(view.CurrentBrowser(), second);
        view.SetCurrentIndex(0);
        view.CloseCurrent();
        QCOMPARE(view.CurrentBrowser(), second);
        view.CloseAll();
        QCOMPARE(view.TabCount(), 0);
        // first only names the tab that the second close removes.
        Q_UNUSED(first);
    }

    // The view is marked shown before loading. The first page finishes while the second tab is
    // current, so only tab 0 is highlighted, and making it current clears the mark.
    void pageFinishedInTheBackgroundIsHighlightedUntilShown()
    {
        TBrowserView view(&FakePage::Create);
        view.SetShown(true);
        BrowserPage* background = view.OpenInBrowser(QStringLiteral("http://a.example/"));
        view.OpenInBrowser(QStringLiteral("http://b.example/"));
        fake(background)->Load(QStringLiteral("Hintergrund"));
        QVERIFY(view.IsHighlighted(0));
        QVERIFY(!view.IsHighlighted(1));
        view.SetCurrentIndex(0);
        QVERIFY(!view.IsHighlighted(0));
    }

    void titleChangeSetsTabAndWindowCaption()
    {
        TBrowserView view(&FakePage::Create);
        // The view asks for its patterns by index: index 8 gets the article pattern and every
        // other index the site pattern.
        view.SetSiteAddresses([](unsigned index) { return index == 8 ? ArticlePattern : SitePattern; });
        view.SetShown(true);
        QString caption;
        connect(&view, &TBrowserView::CaptionChanged, this, [&caption](const QString& c) { caption = c; });
        BrowserPage* page = view.OpenInBrowser(QStringLiteral("http://cgi.example/item"));
        // Before the load, the tab shows the address without its scheme, cut to 15 characters.
        QCOMPARE(view.TabCaption(0), QStringLiteral("cgi.example/ite"));
        fake(page)->Load(QStringLiteral("eBay-Artikel 1 (endet 12.03.05) - Kaffeemühle aus Holz"));
        QCOMPARE(view.TabCaption(0), QStringLiteral("Kaffeemühle aus..."));
        // The window caption carries the whole title behind the program's prefix, while the tab
        // caption is the shortened article name.
        QCOMPARE(caption, QStringLiteral("Vindaro - eBay-Artikel 1 (endet 12.03.05) - Kaffeemühle aus Holz"));
    }

    // Return with no tab opens one and navigates it once. An address that differs only in letter
    // case refreshes instead of navigating. A different address navigates the same tab again.
    void addressFieldReloadsTheSameAddressAndOpensATabWithoutOne()
    {
        TBrowserView view(&FakePage::Create);
        QComboBox* address = view.AddressField();
        address->setEditText(QStringLiteral("http://a.example/x"));
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(view.TabCount(), 1);
        auto* page = fake(view.CurrentBrowser());
        QCOMPARE(page->navigations, 1);

        // Pending events are processed before each new entry, so the previous Return has been
        // handled before the field is edited again.
        QCoreApplication::processEvents();
        address->setEditText(QStringLiteral("HTTP://A.EXAMPLE/X"));
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(page->refreshes, 1);
        QCOMPARE(page->navigations, 1);

        QCoreApplication::processEvents();
        address->setEditText(QStringLiteral("http://b.example/"));
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(page->navigations, 2);
        QCOMPARE(view.TabCount(), 1);
    }

    void newWindowRequestsOpenFurtherTabs()
    {
        TBrowserView view(&FakePage::Create);
        BrowserPage* page = view.OpenInBrowser(QStringLiteral("http://a.example/"));
        BrowserPage* target = nullptr;
        // The signal carries an out-pointer: the view opens a new tab and writes its page there.
        emit page->NewWindowRequested(&target);
        QVERIFY(target != nullptr);
        QCOMPARE(view.TabCount(), 2);
        QCOMPARE(view.TabCaption(1), QStringLiteral("about:blank"));
        QVERIFY(fake(target)->newWindows);
        // A page from NewWindow called directly is not flagged as a new-window page, unlike one
        // made for the request.
        QVERIFY(!fake(view.NewWindow())->newWindows);
    }

    // The browser's article page is archived and its newest whole copy opens offline, under a caption
    // that says so whatever the page's title; an address typed there opens a tab of its own.
    void archiveCommandsWorkOnTheShownArticle()
    {
        QTemporaryDir root;
        ArchiveFolder folder(QDir(root.path()).filePath(QStringLiteral("Archiv")));
        QList<qint64> asked;
        ArchiveRun::Site site;
        // asked records every id the run requests, which shows that the number came from the shown
        // page's address.
        site.articleAddress = [&asked](qint64 id) {
            asked << id;
            return QString(); // the run ends the article at once
        };
        ArchiveRun run(folder, site, nullptr);
        TBrowserView view(&FakePage::Create);
        view.SetShown(true);
        QAction archive;
        QAction show;
        bool browserShown = false;
        // The actions go in as archive then show. Of the callbacks, the template and the one that
        // records browserShown matter here; the others answer false, an empty string or nothing.
        TArchiveCommands commands({&archive, &show},
                                  {view, folder, run,
                                   [] { return QStringLiteral("http://cgi.example/ws/eBayISAPI.dll%%3fViewItem%%26item=%s"); },
                                   [] { return false; }, [] { return QString(); }, [&browserShown] { browserShown = true; }, {}},
                                  nullptr);

        view.OpenInBrowser(QStringLiteral("http://cgi.example/ws/eBayISAPI.dll?ViewItem&item=4100123456"));
        // The actions are not re-evaluated by themselves in this test: UpdateActions follows every
        // change of page or folder.
        commands.UpdateActions();
        QVERIFY(archive.isEnabled());
        QVERIFY(!show.isEnabled()); // nothing archived yet
        QSignalSpy archived(&run, &ArchiveRun::Archived);
        archive.trigger();
        // Archiving finishes asynchronously, so QTRY_COMPARE keeps processing events until the
        // signal arrives or the timeout ends.
        QTRY_COMPARE(archived.count(), 1);
        QCOMPARE(asked, QList<qint64>{4100123456});

        // A copy cut short does not count; a whole one does.
        const QString cut = folder.BeginCopy(4100123456);
        commands.UpdateActions();
        QVERIFY(!show.isEnabled());
        // The copy's page file is what the show command later opens; the test compares the offline
        // tab's URL with this file.
        QFile page(QDir(cut).filePath(QStringLiteral("seite.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><title>eBay-Artikel 4100123456</title></html>");
        page.close();
        ArchiveFolder::Copy copy;
        copy.id = 4100123456;
        // The archive time later forms the caption; the seconds are dropped there.
        copy.archived = QDateTime(QDate(2023, 11, 14), QTime(23, 13, 20));
        QVERIFY(folder.FinishCopy(cut, copy));
        commands.UpdateActions();
        QVERIFY(show.isEnabled());

        QString caption;
        connect(&view, &TBrowserView::CaptionChanged, this, [&caption](const QString& c) { caption = c; });
        show.trigger();
        QVERIFY(browserShown);
        // The copy opens in a second tab, leaving the article tab in place.
        QCOMPARE(view.TabCount(), 2);
        auto* shown = fake(view.CurrentBrowser());
        QCOMPARE(shown->offlineFolder, cut);
        QCOMPARE(shown->Url(), QUrl::fromLocalFile(QDir(cut).filePath(QStringLiteral("seite.html"))));
        QVERIFY(!shown->newWindows);
        // Even a title that matches the article pattern does not replace the archive caption of an
        // offline tab.
        shown->Load(QStringLiteral("eBay-Artikel 4100123456 (endet 12.03.05) - Kaffeemühle"));
        QCOMPARE(view.TabCaption(1), QStringLiteral("Archiv vom 14.11.2023 23:13"));
        QCOMPARE(caption, QStringLiteral("Vindaro - Archiv vom 14.11.2023 23:13"));
        // The archived copy names no article of the site: neither command applies to it.
        commands.UpdateActions();
        QVERIFY(!archive.isEnabled());
        QVERIFY(!show.isEnabled());

        // An address typed while the offline tab is current opens a third tab. The offline page
        // keeps its single navigation from being opened.
        QCoreApplication::processEvents();
        view.AddressField()->setEditText(QStringLiteral("http://b.example/"));
        QTest::keyClick(view.AddressField(), Qt::Key_Return);
        QCOMPARE(view.TabCount(), 3);
        QCOMPARE(shown->navigations, 1);
    }
};

VINDARO_QTEST_MAIN(BrowserViewTest)
#include "browserview_test.moc"
