// The sales statistics over stored articles and search hits: what is counted, sold and summed.

#include "resulttable.h"
#include "statistics.h"
#include "storefixture.h"
#include "storeformats.h"

namespace {

// The clock stands at 12.03.2005 18:30:00 (a Saturday); these auctions ended two days earlier.
ArticleValues Auction(const QString& id, const QString& end, const QString& price, const QString& bidder)
{
    ArticleValues v;
    v.id = id;
    v.title = QStringLiteral("Auktion ") + id;
    // Currency "4" matches the currency Choose counts; OtherCurrencyIsNotCounted changes it to "1"
    // so that the row drops out of the counts.
    v.currency = QStringLiteral("4");
    v.curprice = price;
    // A named bidder comes with two bids and an empty one with none, so the third auction in
    // ThreeAuctionsSplitByEndHour ends unsold.
    v.curbids = bidder.isEmpty() ? QStringLiteral("0") : QStringLiteral("2");
    v.endtime = end;
    v.amount = QStringLiteral("1");
    v.highestbidder = bidder;
    return v;
}

// A fixed-price offer of 10 items at 5,00 of which 3 sold.
ArticleValues FixedPriceOffer(const QString& id)
{
    // Ten items at a buy-now price of 5,00, which Amount::Parse reads as 50000; in FixedPriceTest
    // the three in curbids become soldCount 3 and the amount becomes offeredCount 10.
    ArticleValues v;
    v.id = id;
    v.title = QStringLiteral("Festpreis");
    v.currency = QStringLiteral("4");
    v.buynowprice = QStringLiteral("5,00");
    v.curbids = QStringLiteral("3");
    v.amount = QStringLiteral("10");
    // The end lies after the clock's 12.03.2005, yet FixedPriceTest still expects three items
    // sold.
    v.endtime = QStringLiteral("20.03.2005 12:00:00");
    return v;
}

// Choices for currency 4 with the shortcut "EUR" that OverviewValues appends to its prices; only
// kind and view vary between tests, and the view defaults to Day.
ComputeStatistics::Choices Choose(StatisticsKind kind, StatisticsView view = StatisticsView::Day)
{
    ComputeStatistics::Choices c;
    c.currency = 4;
    c.shortcut = QStringLiteral("EUR");
    c.kind = kind;
    c.view = view;
    return c;
}

class StatisticsTest : public StoreFixture
{
protected:
    // Stores into section 7 unless told otherwise; ASSERT_TRUE in a helper returns only from the
    // helper, so a failed store is reported with the store's last error while the test body goes
    // on.
    void Store(const ArticleValues& v, int section = 7)
    {
        ASSERT_TRUE(articles().StoreArticle(v, section, false).has_value()) << articles().LastError().toStdString();
    }

    // Counts against the fake clock's Now, which decides whether an end lies in the past; each row
    // of the section's statistics query is turned into a StatisticsRow and passed to Count.
    ComputeStatistics CountSection(const ComputeStatistics::Choices& choices, int section = 7)
    {
        ComputeStatistics statistics(choices, services.clock.Now());
        EXPECT_TRUE(articles().ForEachRow(ArticleQuery::SectionStatistics(section), [&](const StoredArticle& a) {
            statistics.Count(StatisticsRow::FromStored(a));
            return true;
        }));
        return statistics;
    }
};

// The ends 18:05 and 18:40 fall into slot 18 and both have a bidder, so they count as sold; 19:10
// has no bidder and counts as unsold in slot 19.
TEST_F(StatisticsTest, ThreeAuctionsSplitByEndHour)
{
    Store(Auction(QStringLiteral("1"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("10,00"),
                  QStringLiteral("anna")));
    Store(Auction(QStringLiteral("2"), QStringLiteral("10.03.2005 18:40:00"), QStringLiteral("20,00"),
                  QStringLiteral("bernd")));
    Store(Auction(QStringLiteral("3"), QStringLiteral("10.03.2005 19:10:00"), QStringLiteral("30,00"), QString()));

    const ComputeStatistics s = CountSection(Choose(StatisticsKind::AllByPrice));
    const QList<ComputeStatistics::ChartSlot> bars = s.ChartSlots();
    // The Day view gives one slot per hour, 0 to 23.
    ASSERT_EQ(bars.size(), 24);
    EXPECT_EQ(bars[18].sold, 2);
    EXPECT_EQ(bars[18].notSold, 0);
    // The average of the sold prices in the slot: (10,00 + 20,00) / 2 = 15,00, written with two
    // decimals.
    EXPECT_EQ(bars[18].averageLabel, QStringLiteral("15,00"));
    EXPECT_EQ(bars[19].sold, 0);
    EXPECT_EQ(bars[19].notSold, 1);
    // A slot without a sale has no average label, not "0,00".
    EXPECT_EQ(bars[19].averageLabel, QString());
    // After the caption come the counts 3, 2 and 1, the share 2 / 3 as 66,67 %, an empty field,
    // then the lowest, highest and average sold prices with the shortcut; the unsold 30,00 is not
    // among them.
    EXPECT_EQ(s.OverviewValues(),
              (QStringList{QStringLiteral("Wert"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("66,67 %"), QString(), QStringLiteral("10,00 EUR"),
                           QStringLiteral("20,00 EUR"), QStringLiteral("15,00 EUR")}));
}

// One kind to try on the fixed-price offer, with the sum and the overview average it must give.
struct FixedPriceCase
{
    const char* name;
    StatisticsKind kind;
    // In ten-thousandths of the currency unit, as Amount::Parse yields them: 150000 is 15,00.
    qint64 priceSum;
    const char* average;
};

// Lets gtest print a case by its name in failure messages instead of its bytes.
void PrintTo(const FixedPriceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the store fixture with a parameter so that TEST_P bodies get both the stored section and
// GetParam.
class FixedPriceTest : public StatisticsTest, public ::testing::WithParamInterface<FixedPriceCase>
{
};

// A fixed-price offer counts its items: sold are the items bought, the unit price is the buy-now price.
TEST_P(FixedPriceTest, CountsItemsAndUnitPrice)
{
    // With AllByBuyNow the three sold items count at the buy-now price, 3 × 5,00 = 15,00 = 150000,
    // average 5,00 EUR; with AllByPrice the empty current price adds 0 and the average is 0,00
    // EUR, while lowest and highest stay 50000 in both kinds.
    Store(FixedPriceOffer(QStringLiteral("10")));
    const ComputeStatistics s = CountSection(Choose(GetParam().kind));
    EXPECT_EQ(s.Data().offeredCount, 10);
    EXPECT_EQ(s.Data().soldCount, 3);
    EXPECT_EQ(s.Data().priceSum, GetParam().priceSum);
    EXPECT_EQ(s.Data().lowestPrice, 50000);
    EXPECT_EQ(s.Data().highestPrice, 50000);
    EXPECT_EQ(s.OverviewValues().value(8), QString::fromUtf8(GetParam().average));
}

// The name generator appends BuyNowPrice or CurrentPrice to each test name.
INSTANTIATE_TEST_SUITE_P(Kinds, FixedPriceTest,
                         ::testing::Values(FixedPriceCase{"BuyNowPrice", StatisticsKind::AllByBuyNow, 150000,
                                                          "5,00 EUR"},
                                           FixedPriceCase{"CurrentPrice", StatisticsKind::AllByPrice, 0, "0,00 EUR"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first auction is in currency 1 while Choose counts currency 4, so only the 20,00 auction
// remains: one offered and a sum of 200000.
TEST_F(StatisticsTest, OtherCurrencyIsNotCounted)
{
    ArticleValues dollars = Auction(QStringLiteral("1"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("10,00"),
                                    QStringLiteral("anna"));
    dollars.currency = QStringLiteral("1");
    Store(dollars);
    Store(Auction(QStringLiteral("2"), QStringLiteral("10.03.2005 18:40:00"), QStringLiteral("20,00"),
                  QStringLiteral("bernd")));
    const ComputeStatistics s = CountSection(Choose(StatisticsKind::AllByPrice));
    EXPECT_EQ(s.Data().offeredCount, 1);
    EXPECT_EQ(s.Data().priceSum, 200000);
}

// Stored rows carry their kind; search hits have it worked out from their prices.
TEST_F(StatisticsTest, KindFilterInSectionAndSearchLists)
{
    // The auction has only a current price, the fixed-price offer only a buy-now price, and both
    // carries a current price of 10,00 and a buy-now price of 15,00.
    ArticleValues auction = Auction(QStringLiteral("1"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("10,00"),
                                    QStringLiteral("anna"));
    ArticleValues buyNow = FixedPriceOffer(QStringLiteral("2"));
    ArticleValues both = auction;
    both.id = QStringLiteral("3");
    both.buynowprice = QStringLiteral("15,00");
    for (const ArticleValues& v : {auction, buyNow, both})
        Store(v);

    // The same three rows as search hits, so that FromResult, which must work out the kind from
    // the prices, is held to the same counts as FromStored.
    ResultTable hits;
    for (const ArticleValues& v : {auction, buyNow, both}) {
        ResultTable::Row row;
        row.id = v.id;
        row.currencyid = 4;
        row.curprice = Amount::Parse(v.curprice);
        // An empty buy-now text parses to no value, which leaves the auction's buy-now price
        // unset.
        row.buynowprice = Amount::Parse(v.buynowprice);
        row.curbids = v.curbids.toInt();
        row.amount = v.amount.toInt();
        row.endtime = v.endtime;
        row.highestbidder = v.highestbidder;
        hits.Append(row);
    }
    // Counts all hits under one kind and returns the offered count, in which the fixed-price offer
    // adds its ten items.
    auto countHits = [&](StatisticsKind kind) {
        ComputeStatistics s(Choose(kind), services.clock.Now());
        for (int r = 0; r < hits.RowCount(); ++r)
            s.Count(StatisticsRow::FromResult(hits, r));
        return s.Data().offeredCount;
    };

    // BuyNowOnly counts only the fixed-price offer's ten items, AuctionsOnly a single one-item
    // row, and AllByPrice all of them: 1 + 10 + 1 = 12.
    EXPECT_EQ(CountSection(Choose(StatisticsKind::AuctionsOnly)).Data().offeredCount, 1);
    EXPECT_EQ(countHits(StatisticsKind::AuctionsOnly), 1);
    EXPECT_EQ(CountSection(Choose(StatisticsKind::BuyNowOnly)).Data().offeredCount, 10);
    EXPECT_EQ(countHits(StatisticsKind::BuyNowOnly), 10);
    EXPECT_EQ(countHits(StatisticsKind::AllByPrice), 12);
}

// "bald" is no date, so the hit has no known end; in both views it lands in the first slot and
// counts as unsold although it has a bidder.
TEST_F(StatisticsTest, UnreadableEndTimeCountsAtMidnightAndMonday)
{
    ResultTable hits;
    ResultTable::Row row;
    row.id = QStringLiteral("1");
    row.currencyid = 4;
    row.curprice = 10000;
    row.endtime = QStringLiteral("bald");
    row.highestbidder = QStringLiteral("anna");
    hits.Append(row);

    for (StatisticsView view : {StatisticsView::Day, StatisticsView::Week}) {
        ComputeStatistics s(Choose(StatisticsKind::AllByPrice, view), services.clock.Now());
        s.Count(StatisticsRow::FromResult(hits, 0));
        const ComputeStatistics::ChartSlot first = s.ChartSlots().constFirst();
        // Day slots start at hour 0 and Week slots at 1, the Monday, so x differs although both
        // are the first slot.
        EXPECT_EQ(first.x, view == StatisticsView::Day ? 0 : 1);
        EXPECT_EQ(first.notSold, 1); // counted, but not known to have ended
    }
}

// Thursday is the fourth slot, index 3 with x 4; both auctions sold, and their average (1000,00 +
// 1469,00) / 2 = 1234,50 is written with a point between thousands.
TEST_F(StatisticsTest, WeekViewUsesWeekdayOfEnd)
{
    // 10.03.2005 was a Thursday.
    Store(Auction(QStringLiteral("1"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("1000,00"),
                  QStringLiteral("anna")));
    Store(Auction(QStringLiteral("2"), QStringLiteral("10.03.2005 21:00:00"), QStringLiteral("1469,00"),
                  QStringLiteral("bernd")));
    const QList<ComputeStatistics::ChartSlot> bars =
        CountSection(Choose(StatisticsKind::AllByPrice, StatisticsView::Week)).ChartSlots();
    ASSERT_EQ(bars.size(), 7);
    EXPECT_EQ(bars[0].x, 1);
    EXPECT_EQ(bars[3].x, 4);
    EXPECT_EQ(bars[3].sold, 2);
    EXPECT_EQ(bars[3].averageLabel, QStringLiteral("1.234,50"));
}

// A sale at 0 is a real lowest price, whichever row was marked first.
TEST_F(StatisticsTest, LowestPriceDoesNotDependOnOrder)
{
    // Both rows ended on 10.03.2005, before the clock's 12.03.2005, and have a bidder, so both
    // count as sold; only the price differs.
    StatisticsRow free;
    free.currencyId = 4;
    free.kind = 1;
    free.curprice = 0;
    free.SetEnd(QDateTime(QDate(2005, 3, 10), QTime(12, 0)));
    free.highestbidder = QStringLiteral("anna");
    StatisticsRow paid = free;
    paid.curprice = 50000;

    // Each order is counted by fresh statistics, and both orders must give lowest 0 and highest
    // 50000.
    for (const auto& order : {QList<StatisticsRow>{free, paid}, QList<StatisticsRow>{paid, free}}) {
        ComputeStatistics s(Choose(StatisticsKind::AllByPrice), services.clock.Now());
        for (const StatisticsRow& r : order)
            s.Count(r);
        EXPECT_EQ(s.Data().lowestPrice, 0);
        EXPECT_EQ(s.Data().highestPrice, 50000);
    }
}

// The private marker in place of a bidder sells only with bids, and a named bidder does not sell
// while the end is still ahead of the clock; of three counted rows only the second is sold.
TEST_F(StatisticsTest, PrivateAuctionSellsOnlyWithBids)
{
    StatisticsRow row;
    row.currencyId = 4;
    row.kind = 1;
    row.curprice = 10000;
    row.SetEnd(QDateTime(QDate(2005, 3, 10), QTime(12, 0)));
    row.highestbidder = QStringLiteral("*Privatauktion*");
    ComputeStatistics s(Choose(StatisticsKind::AllByPrice), services.clock.Now());
    // The one row is changed between Count calls, and each call is judged by the values it had at
    // that moment.
    row.curbids = 0;
    s.Count(row);
    row.curbids = 4;
    s.Count(row);
    row.highestbidder = QStringLiteral("anna");
    row.SetEnd(QDateTime(QDate(2005, 3, 13), QTime(12, 0))); // still running
    s.Count(row);
    EXPECT_EQ(s.Data().offeredCount, 3);
    EXPECT_EQ(s.Data().soldCount, 1);
}

// Week indices 0 to 6 give Mo. to So. and Day indices read as the hour with "h"; an index past the
// range in either view returns the third argument, as 7 and 24 show.
TEST(StatisticsTexts, AxisLabels)
{
    const QStringList days{QStringLiteral("Mo."), QStringLiteral("Di."), QStringLiteral("Mi."), QStringLiteral("Do."),
                           QStringLiteral("Fr."), QStringLiteral("Sa."), QStringLiteral("So.")};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ComputeStatistics::AxisLabel(StatisticsView::Week, i), days[i]);
    EXPECT_EQ(ComputeStatistics::AxisLabel(StatisticsView::Week, 7, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ComputeStatistics::AxisLabel(StatisticsView::Day, 0), QStringLiteral("0h"));
    EXPECT_EQ(ComputeStatistics::AxisLabel(StatisticsView::Day, 23), QStringLiteral("23h"));
    EXPECT_EQ(ComputeStatistics::AxisLabel(StatisticsView::Day, 24, QStringLiteral("24")), QStringLiteral("24"));
}

// The text names the basis, the shortcut in quotes, the price field the kind uses and the view
// name; BuyNowOnly names "Sofort-Kaufen Preis", AuctionsOnly plain "Preis".
TEST(StatisticsTexts, HelpTextNamesBasisCurrencyPriceFieldAndView)
{
    EXPECT_EQ(ComputeStatistics::HelpText(StatisticsBasis::MarkedSection, QStringLiteral("EUR"),
                                          StatisticsKind::BuyNowOnly, QStringLiteral("Wochenstatistik")),
              QStringLiteral("Diese Ansicht zeigt eine allgemeine Übersicht der Artikel der markierten Sektion in der "
                             "Währung \"EUR\". Dabei werden für die Preise die Daten aus dem Feld \"Sofort-Kaufen "
                             "Preis\" betrachtet.\nWenn Du die Registerkarte \"Statistiken\" wählst, wird eine "
                             "Wochenstatistik angezeigt."));
    EXPECT_TRUE(ComputeStatistics::HelpText(StatisticsBasis::MarkedArticles, QStringLiteral("USD"),
                                            StatisticsKind::AuctionsOnly, QStringLiteral("Tagesstatistik"))
                    .contains(QStringLiteral("der markierten Artikel in der Währung \"USD\". Dabei werden für die "
                                             "Preise die Daten aus dem Feld \"Preis\"")));
}

TEST(StatisticsTexts, EmptyOverview)
{
    // Nothing is counted, so the real current time has no effect here; a count of 0 gives a share
    // of "0 %" and zero prices with the shortcut.
    ComputeStatistics s(Choose(StatisticsKind::AllByBuyNow), QDateTime::currentDateTime());
    const QStringList values = s.OverviewValues();
    EXPECT_EQ(values.value(1), QStringLiteral("0"));
    EXPECT_EQ(values.value(4), QStringLiteral("0 %"));
    EXPECT_EQ(values.value(6), QStringLiteral("0,00 EUR"));
    EXPECT_EQ(values.value(8), QStringLiteral("0,00 EUR"));
}

} // namespace
