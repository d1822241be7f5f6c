#pragma once

#include <QList>
#include <QString>
#include <functional>

class ArchiveFolder;
class ArticleTable;

// What the program does with the archive on its own, and the questions it asks before it deletes
// any of it: archiving watched articles when they are saved and once more after their end (when the
// user switched that on), offering the oldest archives of ended articles for deletion when the
// archive has grown beyond its budget, and offering to delete the archives of deleted articles.
// Nothing of the archive is ever deleted without the user's "Ja" (message-box service).
class ArchiveKeeper final
{
public:
    struct Services
    {
        ArchiveFolder& folder;
        ArticleTable& articles;
        // Hands articles to the background run (ArchiveRun::Enqueue).
        std::function<void(const QList<qint64>& ids)> enqueue;
        // Whether watched articles are archived on their own, and the archive's budget in bytes.
        std::function<bool()> automatic;
        std::function<qint64()> budget;
    };

    explicit ArchiveKeeper(Services services);

    // Articles were saved; watched ones are archived when archiving is automatic.
    void ArticlesSaved(const QList<qint64>& ids, bool watched);

    // The watched stored articles that were archived before (or were begun to be) whose end has passed
    // and that have no whole copy made after their end: the final state is still to be kept.
    QList<qint64> FinalCopiesDue() const;
    // Archives those when archiving is automatic (after a refresh run and after the program started).
    void ArchiveEnded();

    // When the archive is beyond its budget: asks whether the oldest archives of ended articles are
    // deleted, and deletes them on "Ja". The articles whose archives were deleted. After a "Nein" the
    // question comes again only for another budget, after the user lowered it, or at the next start;
    // not after every run.
    QList<qint64> OfferBudgetCleanup();
    // The user lowered the budget: the next check asks again, also after a "Nein" to the same budget.
    void BudgetLowered() { m_declinedBudget = -1; }

    // Stored articles were deleted: asks whether those of them that have an archive lose it too, and
    // deletes those archives on "Ja". Asks nothing when none has one. The articles whose archives
    // were deleted.
    QList<qint64> OfferRemoval(const QList<qint64>& deleted);

    // "1,5 MB": the size as the options dialog and the questions show it.
    static QString SizeText(qint64 bytes);

    static constexpr qint64 DefaultBudget = 2LL * 1024 * 1024 * 1024;

private:
    bool ended(qint64 id) const;
    QList<qint64> removeAll(const QList<qint64>& ids);

    Services m_services;
    qint64 m_declinedBudget = -1;
};
