// Klaxira's background refresh without the site: when an article's page is due, how long it waits
// after failures, and the words it tells changes in.

#include "articlechange.h"
#include "articletable.h"
#include "referencedata.h"
#include "refreshschedule.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment, so that no case depends on the real clock.
const QDateTime Now = QDateTime::fromSecsSinceEpoch(1700000000);
constexpr qint64 Min = 60;
constexpr qint64 Hour = 60 * Min;

struct DueCase
{
    const char* name;
    // A negative value means the end is already past.
    qint64 endIn;   // seconds from now to the end
    qint64 readAgo; // seconds since the last reading; -1: never read
    bool due;
};

TEST(RefreshScheduleTest, ArticleIsDueByItsDistanceFromTheEnd)
{
    // The table shows the reading interval shrinking as the end nears: 6 h with two days left, 1 h
    // with 20 h left, 10 min with 30 min left and 2 min with 5 min left. After the end, one final
    // reading falls due a fixed delay after the end time, and the two ended cases put that delay
    // above 30 s and no more than 60 s.
    const DueCase cases[] = {
        {"never read", 3 * 24 * Hour, -1, true},
        {"two days left, read 5 h ago", 48 * Hour, 5 * Hour, false},
        {"two days left, read 6 h ago", 48 * Hour, 6 * Hour, true},
        {"20 h left, read 59 min ago", 20 * Hour, 59 * Min, false},
        {"20 h left, read 1 h ago", 20 * Hour, Hour, true},
        {"30 min left, read 9 min ago", 30 * Min, 9 * Min, false},
        {"30 min left, read 10 min ago", 30 * Min, 10 * Min, true},
        {"5 min left, read 1 min ago", 5 * Min, Min, false},
        {"5 min left, read 2 min ago", 5 * Min, 2 * Min, true},
        // Near the end the final reading comes first: 40 s left, read 10 s ago.
        {"ended 30 s ago, read before the end", -30, 40, false},
        {"ended 60 s ago, read before the end", -60, 70, true},
        // A reading in the future (the clock was put back) counts as now.
        {"read in the future", 20 * Hour, -2 * Hour, false},
    };
    for (const DueCase& c : cases) {
        // A default QDateTime, which is invalid, stands for an article that was never read.
        const QDateTime lastRead = c.readAgo == -1 ? QDateTime() : Now.addSecs(-c.readAgo);
        EXPECT_EQ(RefreshSchedule::IsDue(Now.addSecs(c.endIn), lastRead, Now), c.due) << c.name;
    }
}

TEST(RefreshScheduleTest, FinalReadingIsNeverLaterThanAMinuteAfterTheEnd)
{
    // 30 s left, read just now: two minutes would be 90 s after the end.
    const QDateTime end = Now.addSecs(30);
    // DueAt takes the earlier of the final-reading time and the normal interval: with 30 s left
    // the final reading comes first, and with 48 h left the article falls due 6 h after the last
    // reading.
    EXPECT_EQ(RefreshSchedule::DueAt(end, Now, Now), end.addSecs(RefreshSchedule::FinalReadDelaySecs));
    EXPECT_EQ(RefreshSchedule::DueAt(Now.addSecs(48 * Hour), Now, Now), Now.addSecs(6 * Hour));
}

TEST(RefreshScheduleTest, BackoffDoublesUpToHalfAnHour)
{
    // The wait is 60 s doubled per failure: 60, 120, 240, 480 and 960; the sixth failure would
    // give 1920 and is capped at 1800.
    const qint64 expected[] = {60, 120, 240, 480, 960, 1800, 1800, 1800};
    for (int failures = 1; failures <= 8; ++failures)
        EXPECT_EQ(RefreshSchedule::BackoffSecs(failures), expected[failures - 1]) << failures;
}

// Every row gets id 42 and type 1; the price is in ten-thousandths, so 140000 is shown as 14,00.
StoredArticle Row(qint64 bids, qint64 price, bool final = false, const QString& buyer = {})
{
    StoredArticle a;
    a.id = 42;
    a.title = QStringLiteral("Taschenuhr Silber");
    a.typeId = 1;
    a.curbids = bids;
    a.curprice = price; // in ten-thousandths, as stored
    a.allcurrent = final;
    a.highestbidder = buyer;
    return a;
}

struct ChangeCase
{
    const char* name;
    StoredArticle before;
    StoredArticle after;
    const char* text; // nullptr: nothing to tell
};

TEST(ArticleChangeTest, TellsNewBidsAndTheEnd)
{
    const ReferenceData noCurrencies;
    // Type 2 is the fixed-price kind here, where a rise in the bid count is reported as a
    // purchase.
    StoredArticle fixed = Row(3, 50000);
    fixed.typeId = 2;
    StoredArticle fixedMore = Row(5, 50000);
    fixedMore.typeId = 2;
    // From 3 bids at 120000 to 4 bids at 140000 the text gives the new price 14,00 and the count.
    // An equal or smaller count says nothing. The final flag turning true reports the end, as sold
    // when a buyer is set and without a sale otherwise, and only once: a row that was already
    // final stays silent.
    const ChangeCase cases[] = {
        {"new bid", Row(3, 120000), Row(4, 140000), "Neues Gebot: Taschenuhr Silber – jetzt 14,00 (4 Gebote)"},
        {"first bid", Row(0, 10000), Row(1, 10000), "Neues Gebot: Taschenuhr Silber – jetzt 1,00 (1 Gebot)"},
        {"no new bid", Row(4, 140000), Row(4, 140000), nullptr},
        {"fewer bids (a bid taken back)", Row(4, 140000), Row(3, 120000), nullptr},
        {"sold", Row(4, 140000), Row(6, 310000, true, QStringLiteral("k***r")),
         "Beendet: Taschenuhr Silber – verkauft für 31,00"},
        {"ended without a bid", Row(0, 10000), Row(0, 10000, true), "Beendet ohne Verkauf: Taschenuhr Silber"},
        {"already final before", Row(6, 310000, true), Row(6, 310000, true), nullptr},
        {"purchases of a fixed-price offer", fixed, fixedMore, "Neuer Kauf: Taschenuhr Silber – jetzt 5 verkauft"},
    };
    for (const ChangeCase& c : cases) {
        // Empty reference data, so the expected texts carry no currency sign.
        const std::optional<ArticleChange> change = ArticleChanges::Between(c.before, c.after, noCurrencies);
        if (!c.text) {
            EXPECT_FALSE(change.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(change.has_value()) << c.name;
        EXPECT_EQ(change->text.toStdString(), c.text) << c.name;
        EXPECT_EQ(change->id, 42) << c.name;
    }
}

TEST(ArticleChangeTest, SeveralChangesOfARoundBecomeOneNoticeWithTheirCount)
{
    QList<ArticleChange> changes;
    // An empty round gives an empty summary, and a single change makes its own text the summary
    // with no body.
    EXPECT_TRUE(ArticleChanges::NoticeOf(changes).summary.isEmpty());
    changes << ArticleChange{1, ArticleChange::Kind::NewBid, QStringLiteral("eins")};
    EXPECT_EQ(ArticleChanges::NoticeOf(changes).summary, QStringLiteral("eins"));
    EXPECT_TRUE(ArticleChanges::NoticeOf(changes).body.isEmpty());

    for (int i = 2; i <= 7; ++i)
        changes << ArticleChange{i, ArticleChange::Kind::NewBid, QString::number(i)};
    // With seven changes the summary gives their count, and the body lists the first five texts,
    // then "… und 2 weitere" for the other two.
    const ArticleChanges::Notice notice = ArticleChanges::NoticeOf(changes);
    EXPECT_EQ(notice.summary, QStringLiteral("7 Änderungen bei beobachteten Artikeln"));
    EXPECT_EQ(notice.body, QStringLiteral("eins\n2\n3\n4\n5\n… und 2 weitere"));
}

} // namespace
