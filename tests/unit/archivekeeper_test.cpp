#include "archivefolder.h"
#include "archivekeeper.h"
#include "storefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

const QDateTime End(QDate(2005, 3, 20), QTime(18, 0, 0)); // SampleArticle's end
const QDateTime Before = End.addDays(-1);
const QDateTime After = End.addDays(1);

class ArchiveKeeperTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(root.isValid());
    }

    void storeArticle(qint64 id, bool watched, const QDateTime& end = End)
    {
        ArticleValues v = SampleArticle(QString::number(id));
        v.endtime = end.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        ASSERT_TRUE(articles().StoreArticle(v, watched ? ReservedSection::Watched : 7, watched).has_value())
            << articles().LastError().toStdString();
    }

    // A copy of `bytes` bytes made at `archived`; `whole` false leaves it cut short (no index file).
    void addCopy(qint64 id, const QDateTime& archived, qint64 bytes = 10, bool whole = true)
    {
        const QString copy = folder.BeginCopy(id);
        ASSERT_FALSE(copy.isEmpty());
        QFile page(QDir(copy).filePath(QString::fromLatin1(ArchiveFolder::PageName)));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QByteArray(bytes, 'x'));
        page.close();
        ArchiveFolder::Copy c;
        c.id = id;
        c.archived = archived;
        if (whole) {
            ASSERT_TRUE(folder.FinishCopy(copy, c));
        }
    }

    ArchiveKeeper keeper()
    {
        auto enqueue = [this](const QList<qint64>& ids) { enqueued += ids; };
        return ArchiveKeeper({folder, articles(), enqueue, [this] { return automatic; }, [this] { return budget; }});
    }

    QTemporaryDir root;
    ArchiveFolder folder{QDir(root.path()).filePath(QStringLiteral("Archiv"))};
    QList<qint64> enqueued;
    bool automatic = true;
    qint64 budget = ArchiveKeeper::DefaultBudget;
};

TEST_F(ArchiveKeeperTest, SavedWatchedArticlesAreArchivedOnlyWhenSwitchedOn)
{
    struct Case
    {
        bool automatic;
        bool watched;
        bool archived;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        enqueued.clear();
        automatic = c.automatic;
        keeper().ArticlesSaved({11, 12}, c.watched);
        // As plain vectors: Qt's comparison of two empty lists hands memcmp a null pointer.
        const std::vector<qint64> expected = c.archived ? std::vector<qint64>{11, 12} : std::vector<qint64>{};
        EXPECT_EQ(std::vector<qint64>(enqueued.begin(), enqueued.end()), expected) << c.automatic << c.watched;
    }
}

TEST_F(ArchiveKeeperTest, EndedWatchedArticleGetsOneFinalCopy)
{
    storeArticle(1, true); // copy before its end: the final one is due
    addCopy(1, Before);
    storeArticle(2, true); // already has a copy after its end
    addCopy(2, Before);
    addCopy(2, After);
    storeArticle(3, false); // not watched
    addCopy(3, Before);
    storeArticle(4, true, End.addDays(30)); // still running
    addCopy(4, Before);
    storeArticle(5, true); // its first copy was cut short
    addCopy(5, Before, 10, false);
    storeArticle(6, true); // never archived: not fetched on its own
    services.clock.Set(End.addSecs(60));

    EXPECT_EQ(keeper().FinalCopiesDue(), QList<qint64>({1, 5}));
    keeper().ArchiveEnded();
    EXPECT_EQ(enqueued, QList<qint64>({1, 5}));

    // Once the final copy is there, nothing is due any more: exactly one final copy.
    addCopy(1, End.addSecs(120));
    EXPECT_EQ(keeper().FinalCopiesDue(), QList<qint64>({5}));

    enqueued.clear();
    automatic = false;
    keeper().ArchiveEnded();
    EXPECT_TRUE(enqueued.isEmpty());
}

TEST_F(ArchiveKeeperTest, BeyondBudgetOffersOldestEndedArchivesAndNoKeepsThem)
{
    storeArticle(1, true);
    addCopy(1, Before.addDays(-2), 1000);
    storeArticle(2, true);
    addCopy(2, Before.addDays(-1), 1000);
    storeArticle(3, true);
    addCopy(3, Before, 1000);
    storeArticle(4, true, End.addDays(30)); // running: never offered, though archived first
    addCopy(4, Before.addDays(-5), 1000);
    services.clock.Set(After);

    // Within the budget nothing is asked.
    budget = folder.TotalSize();
    EXPECT_TRUE(keeper().OfferBudgetCleanup().isEmpty());
    EXPECT_TRUE(services.messages.Empty());

    budget = folder.TotalSize() - 1500; // two archives must go
    services.messages.Answer(MessageAnswer::No);
    EXPECT_TRUE(keeper().OfferBudgetCleanup().isEmpty());
    ASSERT_EQ(services.messages.Shown().size(), 1U);
    EXPECT_EQ(services.messages.Shown().back().buttons, MessageButtons::YesNo);
    EXPECT_TRUE(services.messages.LastText().contains(QStringLiteral("der 2 beendeten Artikel")));
    EXPECT_EQ(folder.Articles(), QList<qint64>({1, 2, 3, 4}));

    services.messages.Answer(MessageAnswer::Yes);
    EXPECT_EQ(keeper().OfferBudgetCleanup(), QList<qint64>({1, 2}));
    EXPECT_EQ(folder.Articles(), QList<qint64>({3, 4}));
}

TEST_F(ArchiveKeeperTest, ANoToTheBudgetIsNotAskedAgainAfterEveryRun)
{
    for (const qint64 id : {1, 2}) {
        storeArticle(id, true);
        addCopy(id, Before.addDays(-id), 1000);
    }
    services.clock.Set(After);
    ArchiveKeeper kept = keeper();
    budget = folder.TotalSize() - 500;
    services.messages.Answer(MessageAnswer::No);
    EXPECT_TRUE(kept.OfferBudgetCleanup().isEmpty());
    EXPECT_TRUE(kept.OfferBudgetCleanup().isEmpty()); // the next run is through: not asked again
    EXPECT_EQ(services.messages.Shown().size(), 1U);

    kept.BudgetLowered(); // the user sets the budget again, to the same figure: asked again
    services.messages.Answer(MessageAnswer::No);
    EXPECT_TRUE(kept.OfferBudgetCleanup().isEmpty());
    EXPECT_EQ(services.messages.Shown().size(), 2U);

    budget -= 500; // another budget: asked again
    services.messages.Answer(MessageAnswer::Yes);
    EXPECT_FALSE(kept.OfferBudgetCleanup().isEmpty());
    EXPECT_EQ(services.messages.Shown().size(), 3U);
}

TEST_F(ArchiveKeeperTest, DeletingArticlesAsksForTheirArchivesOnly)
{
    addCopy(1, Before);
    addCopy(2, Before, 10, false); // cut short: still the user's to decide on

    // Articles without an archive ask nothing.
    EXPECT_TRUE(keeper().OfferRemoval({7, 8}).isEmpty());
    EXPECT_TRUE(services.messages.Empty());

    services.messages.Answer(MessageAnswer::No);
    EXPECT_TRUE(keeper().OfferRemoval({1, 2, 7}).isEmpty());
    ASSERT_EQ(services.messages.Shown().size(), 1U);
    EXPECT_TRUE(services.messages.LastText().startsWith(QStringLiteral("Für 2 der gelöschten Artikel")));
    EXPECT_EQ(folder.Articles(), QList<qint64>({1, 2}));

    services.messages.Answer(MessageAnswer::Yes);
    EXPECT_EQ(keeper().OfferRemoval({2, 7}), QList<qint64>({2}));
    EXPECT_TRUE(services.messages.LastText().startsWith(QStringLiteral("Für den gelöschten Artikel 2")));
    EXPECT_EQ(folder.Articles(), QList<qint64>({1}));
}

} // namespace
