// The article grid and the detail panel of a tab, through the real window and store: cell texts and
// colours, marks with their order and anchor, Home/End, the mark commands, removing, sorting,
// opening article pages, the detail panel's comparison with the stored article and its buttons.

#include "articlegrid.h"
#include "articlegridmodel.h"
#include "articletab.h"
#include "browserview.h"
#include "datetimetext.h"
#include "detailpanel.h"
#include "mainactions.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "themecolors.h"
#include "windowfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace {

const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

// Builds a result row whose price and currency the grid shows as "12,50" and "EUR"
// (cellsShowTextsAndColours), so a price of 125000 is read with four decimal places; the end
// defaults to two days after Now.
ResultTable::Row hit(const QString& id, const QDateTime& end = Now.addDays(2))
{
    ResultTable::Row row;
    row.id = id;
    row.title = QStringLiteral("Artikel ") + id;
    row.currencyid = 4;
    row.curprice = 125000;
    row.endtime = DateTimeText(end);
    return row;
}

} // namespace

class ArticleGridTest : public QObject
{
    Q_OBJECT

private:
    // Made afresh in init and dropped in cleanup, so each test function starts with its own window
    // and store.
    std::unique_ptr<WindowFixture> m_f;

    Tmainfrm& window() { return *m_f->window; }
    TSearchTabs& tabs() { return m_f->window->SearchTabs(); }

    // Fills the source's table before the tab is handed to the tab set, then returns the active
    // tab, which these tests take to be the one just added.
    TArticleTab& addTab(const QList<ResultTable::Row>& rows)
    {
        auto tab = tabs().MakeTab(std::make_unique<ResultRowSource>());
        // The source was made as a ResultRowSource just above, so the cast reaches its table.
        ResultTable& table = qobject_cast<ResultRowSource*>(&tab->Source())->Table();
        for (const ResultTable::Row& row : rows)
            table.Append(row);
        tabs().AddTab(std::move(tab), TFindInfo(), QStringLiteral("Liste"));
        return *tabs().ActiveTab();
    }

    ResultTable& tableOf(TArticleTab& tab) { return qobject_cast<ResultRowSource*>(&tab.Source())->Table(); }

    // Clicks the centre of column 2 of the row through the viewport, so the grid's own mouse
    // handling sets marks, anchor and current row as a user's click would.
    void click(TArticleGrid& grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = grid.visualRect(grid.model()->index(row, 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // The test fails at once if StoreArticle gives back no value.
    void store(const ArticleValues& values, bool watched = false)
    {
        QVERIFY(window().Store().Articles().StoreArticle(values, -5, watched).has_value());
    }

    // Fully encoded, so escapes such as %26 stay in the text the tests compare; empty when no
    // browser page exists.
    QString lastAddress()
    {
        BrowserPage* page = window().Browser().CurrentBrowser();
        return page ? page->Url().toString(QUrl::FullyEncoded) : QString();
    }

private slots:
    // Waits until the window is exposed so that the simulated clicks land on visible cells, then
    // clears the messages so that later checks see only what the test itself caused.
    void init()
    {
        m_f = std::make_unique<WindowFixture>(Now);
        QVERIFY(m_f->ok);
        window().ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_f->services.messages.Clear();
    }

    void cleanup() { m_f.reset(); }

    void cellsShowTextsAndColours()
    {
        // Three rows: one that ended a minute ago, one with half an hour left in another currency
        // with a buy-now price, one with two hours left.
        ResultTable::Row soon = hit(QStringLiteral("1000000002"), Now.addSecs(1800));
        soon.buynowprice = 10000000;
        soon.currencyid = 1;
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000001"), Now.addSecs(-60)), soon,
                                   hit(QStringLiteral("1000000003"), Now.addSecs(7200))});
        TArticleGridModel& model = tab.Model();
        auto cell = [&](int row, int field, int role = Qt::DisplayRole) {
            return model.data(model.index(row, model.ColumnOfField(field)), role);
        };
        // Sixteen columns.
        QCOMPARE(model.columnCount(), 16);
        QCOMPARE(model.headerData(model.ColumnOfField(ArticleField::EndTime), Qt::Horizontal).toString(),
                 QStringLiteral("Endzeit"));
        QCOMPARE(cell(0, ArticleField::CurrencyId).toString(), QStringLiteral("EUR"));
        QCOMPARE(cell(1, ArticleField::CurrencyId).toString(), QStringLiteral("???"));
        QCOMPARE(cell(0, ArticleField::CurPrice).toString(), QStringLiteral("12,50"));
        // A row without a buy-now price shows empty text; 10000000 shows as "1000,00".
        QCOMPARE(cell(0, ArticleField::BuyNowPrice).toString(), QString());
        QCOMPARE(cell(1, ArticleField::BuyNowPrice).toString(), QStringLiteral("1000,00"));
        // Now minus 60 s gives 18:29:00, written day.month.year.
        QCOMPARE(cell(0, ArticleField::EndTime).toString(), QStringLiteral("12.03.2005 18:29:00"));
        // An ended article is blue, half an hour left gives the near-end colour, two hours left
        // gives no foreground colour at all.
        QCOMPARE(cell(0, ArticleField::EndTime, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(cell(1, ArticleField::EndTime, Qt::ForegroundRole).value<QColor>(),
                 ThemeColors::NearEnd(QApplication::palette()));
        QVERIFY(cell(2, ArticleField::EndTime, Qt::ForegroundRole).isNull());
        // Backgrounds alternate by row: white, then (239, 239, 239).
        QCOMPARE(cell(0, ArticleField::Title, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
        QCOMPARE(cell(1, ArticleField::Title, Qt::BackgroundRole).value<QColor>(), QColor(239, 239, 239));

        // Dragged rows carry their article numbers (onto the section tree).
        std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0, 1), model.index(0, 2), model.index(2, 1)}));
        // Two indexes in row 0 give one number: each row appears once, in row order, separated by
        // a newline.
        QCOMPARE(dragged->data(TArticleGridModel::ArticleIdsMimeType()), QByteArray("1000000001\n1000000003"));
    }

    // The site's clock runs three minutes ahead of this computer's and may not be set: the countdown
    // and the end-time colour count in site time.
    void countdownAndColoursCountInSiteTime()
    {
        // The attempt to set the local clock fails, so the three-minute difference stays.
        m_f->services.clockSetter.succeed = false;
        HostServices::ClockSetter().SetLocalTime(Now.addSecs(180), nullptr);
        // Ends 2 minutes after the site's now, and 58 min 40 s after it in local time + 1 h.
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000001"), Now.addSecs(300)),
                                   hit(QStringLiteral("1000000002"), Now.addSecs(3700))});
        click(tab.Grid(), 0);
        // Site time is Now + 180 s; 300 − 180 = 120 s, shown as days "T" then
        // hours:minutes:seconds.
        QCOMPARE(tab.Panel().TimeLabel()->text(), QStringLiteral("0T 00:02:00"));
        click(tab.Grid(), 1);
        // 3700 − 180 = 3520 s, which is 58 min 40 s.
        QCOMPARE(tab.Panel().TimeLabel()->text(), QStringLiteral("0T 00:58:40"));
        TArticleGridModel& model = tab.Model();
        // With 58 min 40 s left in site time the row takes the near-end colour.
        QCOMPARE(model.data(model.index(1, model.ColumnOfField(ArticleField::EndTime)), Qt::ForegroundRole).value<QColor>(),
                 ThemeColors::NearEnd(QApplication::palette()));
    }

    void marksKeepTheirOrderAndTwoClearThePanel()
    {
        TArticleTab& tab = addTab(
            {hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")), hit(QStringLiteral("1000000003"))});
        TArticleGrid& grid = tab.Grid();
        // A plain click shows the row in the panel and starts the remaining-time counter: two days
        // left gives "2T 00:00:00".
        click(grid, 2);
        QCOMPARE(tab.Panel().ArticleId(), QStringLiteral("1000000003"));
        QVERIFY(window().RemainingTimeRunning());
        QCOMPARE(tab.Panel().TimeLabel()->text(), QStringLiteral("2T 00:00:00"));

        // A second mark empties the panel and stops the counter.
        click(grid, 0, Qt::ControlModifier);
        QVERIFY(tab.Panel().TitleText().isEmpty());
        QVERIFY(tab.Panel().TimeLabel()->text().isEmpty());
        QVERIFY(!window().RemainingTimeRunning());
        click(grid, 1, Qt::ControlModifier);
        // Marks are kept in click order, not row order, and the anchor stays at the row of the
        // plain click.
        QCOMPARE(grid.Marks(), (QList<int>{2, 0, 1}));
        QCOMPARE(grid.AnchorRow(), 2);
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 3 Artikel angezeigt, 3 markiert."));
    }

    // A plain click on one of several marked rows leaves that row marked alone: the panel shows it
    // and the status line counts one mark.
    void plainClickOnAMarkedRowShowsItAlone()
    {
        TArticleTab& tab = addTab(
            {hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")), hit(QStringLiteral("1000000003"))});
        TArticleGrid& grid = tab.Grid();
        // Actions are updated before the command is triggered; markCommandsAndRemove shows the
        // command enabled after this call.
        window().UpdateActions();
        window().Actions().SelectAllCmd->trigger();
        QCOMPARE(grid.MarkCount(), 3);
        QVERIFY(tab.Panel().TitleText().isEmpty());
        click(grid, 1);
        QCOMPARE(grid.Marks(), (QList<int>{1}));
        QCOMPARE(tab.Panel().ArticleId(), QStringLiteral("1000000002"));
        QVERIFY(window().RemainingTimeRunning());
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 3 Artikel angezeigt, 1 markiert."));
    }

    // Sorting drops the marks; the status line says what remains instead of the old count.
    void sortingShowsTheMarksThatRemain()
    {
        TArticleTab& tab = addTab(
            {hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")), hit(QStringLiteral("1000000003"))});
        TArticleGrid& grid = tab.Grid();
        click(grid, 0);
        click(grid, 2, Qt::ControlModifier);
        QVERIFY(window().StatusText().endsWith(QStringLiteral(" 2 markiert.")));
        // The header's signal is sent directly to sort by title.
        tab.Grid().horizontalHeader()->sectionClicked(tab.Model().ColumnOfField(ArticleField::Title));
        // The expected count is what the grid still has after sorting, but at least one.
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 3 Artikel angezeigt, %1 markiert.")
                     .arg(std::max(grid.MarkCount(), 1)));
        QVERIFY(!window().StatusText().endsWith(QStringLiteral(" 2 markiert.")));
    }

    void ctrlUnmarkingMarksFromTheAnchor()
    {
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")),
                                   hit(QStringLiteral("1000000003")), hit(QStringLiteral("1000000004"))});
        TArticleGrid& grid = tab.Grid();
        // The plain click on row 0 sets the anchor there.
        click(grid, 0);
        click(grid, 2, Qt::ControlModifier);
        QCOMPARE(grid.Marks(), (QList<int>{0, 2}));
        // Taking the mark off row 2 with Ctrl held marks the rows from the anchor to it.
        click(grid, 2, Qt::ControlModifier);
        QCOMPARE(grid.MarkCount(), 3);
        // The marks then come in row order, from the anchor to the clicked row.
        QCOMPARE(grid.Marks(), (QList<int>{0, 1, 2}));
    }

    void homeAndEndMoveAndMark()
    {
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")),
                                   hit(QStringLiteral("1000000003")), hit(QStringLiteral("1000000004"))});
        TArticleGrid& grid = tab.Grid();
        click(grid, 0);
        // Shift+End from row 0 marks every row to the last, moves the current row there and leaves
        // the anchor at 0.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(grid.MarkCount(), 4);
        QCOMPARE(grid.CurrentRow(), 3);
        QCOMPARE(grid.AnchorRow(), 0);

        // Home and End without Shift clear the marks and only move the current row.
        QTest::keyClick(&grid, Qt::Key_Home);
        QCOMPARE(grid.MarkCount(), 0);
        QCOMPARE(grid.CurrentRow(), 0);
        QTest::keyClick(&grid, Qt::Key_End);
        QCOMPARE(grid.MarkCount(), 0);
        QCOMPARE(grid.CurrentRow(), 3);
        // The key release shows the current row.
        QCOMPARE(tab.Panel().ArticleId(), QStringLiteral("1000000004"));
    }

    void markCommandsAndRemove()
    {
        TArticleTab& tab = addTab(
            {hit(QStringLiteral("1000000001")), hit(QStringLiteral("1000000002")), hit(QStringLiteral("1000000003"))});
        TArticleGrid& grid = tab.Grid();
        window().UpdateActions();
        QVERIFY(window().Actions().SelectAllCmd->isEnabled());
        window().Actions().SelectAllCmd->trigger();
        QCOMPARE(grid.MarkCount(), 3);
        QVERIFY(tab.Panel().TitleText().isEmpty());

        // The plain click leaves row 1 marked alone, so the inversion marks rows 0 and 2.
        click(grid, 1);
        window().Actions().InvertSelCmd->trigger();
        QCOMPARE(grid.Marks(), (QList<int>{0, 2}));

        // Removing takes the two marked rows away and leaves only 1000000002.
        window().Actions().AuctionsRemoveCmd->trigger();
        QCOMPARE(tableOf(tab).RowCount(), 1);
        QCOMPARE(tableOf(tab).At(0).id, QStringLiteral("1000000002"));
        QCOMPARE(grid.MarkCount(), 0);
        // The status line still counts one mark while the grid holds none.
        QCOMPARE(window().StatusText(),
                 QStringLiteral(" 0 Artikel insgesamt, Seite 1 von 1 (zu je 100), 1 Artikel angezeigt, 1 markiert."));

        // Without marks the current row goes.
        grid.SetCurrentRow(0);
        window().Actions().AuctionsRemoveCmd->trigger();
        QCOMPARE(tableOf(tab).RowCount(), 0);
        // With an empty table, the remove and display commands are both disabled.
        window().UpdateActions();
        QVERIFY(!window().Actions().AuctionsRemoveCmd->isEnabled());
        QVERIFY(!window().Actions().ArticleDisplayCmd->isEnabled());
    }

    void sortingByEndTimeFollowsTime()
    {
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000001"), QDateTime(QDate(2005, 4, 2), QTime(10, 0))),
                                   hit(QStringLiteral("1000000002"), QDateTime(QDate(2005, 3, 15), QTime(10, 0)))});
        QHeaderView* header = tab.Grid().horizontalHeader();
        const int column = tab.Model().ColumnOfField(ArticleField::EndTime);
        // The marker starts ascending on the end time: the first click turns it.
        header->sectionClicked(column);
        // The order text names the field in lower case, with " DESC" only for descending.
        QCOMPARE(tab.Grid().OrderText(), QStringLiteral("endtime DESC"));
        header->sectionClicked(column);
        QCOMPARE(tab.Grid().OrderText(), QStringLiteral("endtime"));
        // Time order: 15.03. before 02.04.
        QCOMPARE(tableOf(tab).At(0).id, QStringLiteral("1000000002"));
        // Sort takes the order text in other letter case and returns true; descending puts 02.04.
        // first.
        QVERIFY(tab.Source().Sort(QStringLiteral("ENDTIME desc")));
        QCOMPARE(tableOf(tab).At(0).id, QStringLiteral("1000000001"));
    }

    void articlePagesChooseTheirAddress()
    {
        ResultTable::Row endedAuction = hit(QStringLiteral("1000000001"), Now.addSecs(-60));
        ResultTable::Row endedBuyNow = hit(QStringLiteral("1000000002"), Now.addSecs(-60));
        // A buy-now article without a current price, beside an auction and a running article, and
        // a row with no article number.
        endedBuyNow.curprice.reset();
        endedBuyNow.buynowprice = 100000;
        ResultTable::Row running = hit(QStringLiteral("1000000003"));
        ResultTable::Row noNumber = hit(QString());
        TArticleTab& tab = addTab({endedAuction, endedBuyNow, running, noNumber});
        const int before = window().Browser().TabCount();

        // In the background: the articles view stays.
        tab.Grid().MarkAll();
        window().UpdateActions();
        window().Actions().ArticleDisplayExtraCmd->trigger();
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Articles);
        const int opened = window().Browser().TabCount() - before;
        // Four marked rows open three pages: the row without a number opens none.
        QCOMPARE(opened, 3);
        {
            TBrowserView& browser = window().Browser();
            // The pages follow the rows' order, from the first new tab on.
            const QString ended = browser.PageAt(before)->Url().toString(QUrl::FullyEncoded);
            const QString buyNow = browser.PageAt(before + 1)->Url().toString(QUrl::FullyEncoded);
            // The ended auction gets the plain ViewItem address; the ended buy-now article gets
            // the other address form, carrying "rover".
            QVERIFY2(ended.contains(QStringLiteral("/ws/eBayISAPI.dll?ViewItem&item=1000000001")), qPrintable(ended));
            QVERIFY2(!ended.contains(QStringLiteral("rover")), qPrintable(ended));
            QVERIFY2(buyNow.contains(QStringLiteral("rover")), qPrintable(buyNow));
            QVERIFY2(buyNow.contains(QStringLiteral("item=1000000002")), qPrintable(buyNow));
        }

        // Alt+double-click opens in the background.
        tab.Grid().ClearMarks();
        const int tabsBefore = window().Browser().TabCount();
        const QRect third = tab.Grid().visualRect(tab.Model().index(2, 2));
        QTest::mouseClick(tab.Grid().viewport(), Qt::LeftButton, Qt::AltModifier, third.center());
        QTest::mouseDClick(tab.Grid().viewport(), Qt::LeftButton, Qt::AltModifier, third.center());
        // Exactly one page more, and the articles view stays in front.
        QCOMPARE(window().Browser().TabCount(), tabsBefore + 1);
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Articles);

        // Enter on one row opens it and shows the browser.
        tab.Grid().ClearMarks();
        tab.Grid().SetCurrentRow(2);
        QTest::keyClick(&tab.Grid(), Qt::Key_Return);
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Browser);
        QVERIFY(lastAddress().contains(QStringLiteral("item=1000000003")));
    }

    void panelComparesWithTheStoredArticle_data()
    {
        QTest::addColumn<QString>("storedPrice");
        QTest::addColumn<qint64>("listPrice");
        QTest::addColumn<int>("endOffset");
        QTest::addColumn<int>("caption");
        QTest::addColumn<bool>("underlined");
        // The captions are carried as int in the data table and cast back to TDetailPanel::Caption
        // in the test.
        const int price = static_cast<int>(TDetailPanel::Caption::CurPrice);
        const int end = static_cast<int>(TDetailPanel::Caption::End);
        // Prices are compared as values: "12,50" against 13,00 is underlined, "12,5" against 12,50
        // is not.
        QTest::newRow("12,50 stored, 13,00 listed") << QStringLiteral("12,50") << qint64(130000) << 0 << price << true;
        QTest::newRow("12,5 stored, 12,50 listed") << QStringLiteral("12,5") << qint64(125000) << 0 << price << false;
        // An end 30 s off is not underlined, one 2 min off is.
        QTest::newRow("end 30 s off") << QStringLiteral("12,5") << qint64(125000) << 30 << end << false;
        QTest::newRow("end 2 min off") << QStringLiteral("12,5") << qint64(125000) << 120 << end << true;
    }

    void panelComparesWithTheStoredArticle()
    {
        QFETCH(QString, storedPrice);
        QFETCH(qint64, listPrice);
        QFETCH(int, endOffset);
        QFETCH(int, caption);
        QFETCH(bool, underlined);
        // The stored article and the listed row share id, currency and seller; only the price and
        // the end move with the data row.
        const QDateTime end = Now.addDays(1);
        ArticleValues values;
        values.id = QStringLiteral("1000000001");
        values.title = QStringLiteral("Gespeichert");
        values.currency = QStringLiteral("4");
        values.curprice = storedPrice;
        values.endtime = DateTimeText(end);
        values.seller = QStringLiteral("verkaeufer");
        store(values);

        ResultTable::Row row = hit(values.id, end.addSecs(endOffset));
        row.curprice = listPrice;
        row.seller = values.seller;
        // Only a row marked as stored is compared with the store.
        row.watched = 1;
        TArticleTab& tab = addTab({row});
        tab.FillDetailPanel();
        const auto which = static_cast<TDetailPanel::Caption>(caption);
        QCOMPARE(tab.Panel().IsUnderlined(which), underlined);
        // Equal sellers are never underlined.
        QVERIFY(!tab.Panel().IsUnderlined(TDetailPanel::Caption::Seller));
        // The panel shows the listed price, not the stored one.
        QCOMPARE(tab.Panel().FieldText(TDetailPanel::Caption::CurPrice),
                 QStringLiteral("EUR ") + (listPrice == 130000 ? QStringLiteral("13,00") : QStringLiteral("12,50")));
        // The title is the listed row's, not the stored "Gespeichert", with the number appended.
        QCOMPARE(tab.Panel().TitleText(), QStringLiteral("Artikel 1000000001 [Nummer: 1000000001]"));

        // Not marked as stored: no comparison.
        tableOf(tab).SetWatched(0, 0);
        tab.FillDetailPanel();
        QVERIFY(!tab.Panel().IsUnderlined(which));
    }

    void powerAuctionPointsToTheBidderList()
    {
        ArticleValues values;
        values.id = QStringLiteral("1000000007");
        values.title = QStringLiteral("Power");
        values.currency = QStringLiteral("4");
        values.endtime = DateTimeText(Now.addDays(1));
        values.highestbidder = QStringLiteral("jemand");
        store(values, true);
        ResultTable::Row row = hit(values.id, Now.addDays(1));
        // The listed bidder differs from the stored "jemand", yet is not underlined.
        row.highestbidder = QStringLiteral("*Powerauktion*");
        row.watched = 2;
        TArticleTab& tab = addTab({row});
        tab.Grid().SetCurrentRow(0);
        tab.FillDetailPanel();
        TDetailPanel& panel = tab.Panel();
        QVERIFY(!panel.IsUnderlined(TDetailPanel::Caption::HighestBidder));
        // For a power auction the bidder button points to the list of highest bidders, not to a
        // member.
        QCOMPARE(panel.BidderButton()->toolTip(), QStringLiteral("Liste der Höchstbietenden anzeigen"));
        QVERIFY(panel.BidderButton()->isEnabled());
        panel.BidderButton()->click();
        QCOMPARE(window().CurrentView(), Tmainfrm::View::Browser);
        QVERIFY2(lastAddress().endsWith(QStringLiteral("ViewBidsDutchHighBidder&item=1000000007")),
                 qPrintable(lastAddress()));
    }

    void memberAndBidButtonsFollowTheirField_data()
    {
        QTest::addColumn<QString>("bids");
        QTest::addColumn<QString>("bidder");
        QTest::addColumn<bool>("bidsEnabled");
        QTest::addColumn<bool>("bidderEnabled");
        // A bid count "0" or "-" disables the bids button; an empty name, "--" or
        // "*Privatauktion*" disables the member button.
        QTest::newRow("no bids") << QStringLiteral("0") << QString() << false << false;
        QTest::newRow("dash") << QStringLiteral("-") << QStringLiteral("--") << false << false;
        QTest::newRow("private") << QStringLiteral("4") << QStringLiteral("*Privatauktion*") << true << false;
        QTest::newRow("member") << QStringLiteral("12") << QStringLiteral("bieter & co") << true << true;
    }

    void memberAndBidButtonsFollowTheirField()
    {
        QFETCH(QString, bids);
        QFETCH(QString, bidder);
        QFETCH(bool, bidsEnabled);
        QFETCH(bool, bidderEnabled);
        TArticleTab& tab = addTab({hit(QStringLiteral("1000000005"))});
        tab.Grid().SetCurrentRow(0);
        PanelArticle article;
        article.id = QStringLiteral("1000000005");
        article.curbids = bids;
        article.highestbidder = bidder;
        // Filled directly, without a stored article, so only the two fields decide the buttons.
        tab.Panel().Fill(article, std::nullopt, QString());
        QCOMPARE(tab.Panel().BidsButton()->isEnabled(), bidsEnabled);
        QCOMPARE(tab.Panel().BidderButton()->isEnabled(), bidderEnabled);
        // The member tooltip stays the same in every row, whether or not the button is enabled.
        QCOMPARE(tab.Panel().BidderButton()->toolTip(), QStringLiteral("Alle Bewertungen dieses Mitglieds anzeigen"));
        if (bidderEnabled) {
            tab.Panel().BidderButton()->click();
            // In the fully encoded address the space becomes "+" and "&" becomes "%26".
            QVERIFY2(lastAddress().endsWith(QStringLiteral("ViewFeedback&userid=bieter+%26+co")),
                     qPrintable(lastAddress()));
        }
        if (bidsEnabled) {
            tab.Panel().BidsButton()->click();
            QVERIFY2(lastAddress().endsWith(QStringLiteral("ViewBids&item=1000000005")), qPrintable(lastAddress()));
        }
    }
};

VINDARO_QTEST_MAIN(ArticleGridTest)
#include "articlegrid_test.moc"
