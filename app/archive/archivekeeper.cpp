/*
 * Decides when articles go to the archive queue and when archives are offered for deletion,
 * working through the Services bundle it holds: its archive folder, article table, switch for
 * automatic archiving, budget and queue. Saved watched articles, and ended watched articles the
 * archive already holds, are queued only while automatic archiving is on. Both offers ask with a
 * yes/no message and remove whole article folders on Yes; a declined budget offer is remembered so
 * the same budget is not asked about again.
 */
#include "archivekeeper.h"

#include "archivefolder.h"
#include "articlecells.h"
#include "articletable.h"
#include "services.h"

#include <QLocale>

namespace {

const QString Caption = QStringLiteral("Archiv");

} // namespace

ArchiveKeeper::ArchiveKeeper(Services services) : m_services(std::move(services)) {}

QString ArchiveKeeper::SizeText(qint64 bytes)
{
    // German number style with one decimal and 1024-based units, e.g. 1536 bytes become "1,5 KB".
    return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void ArchiveKeeper::ArticlesSaved(const QList<qint64>& ids, bool watched)
{
    // Nothing is queued for unwatched saves, empty lists, or while automatic archiving is off.
    if (watched && !ids.isEmpty() && m_services.automatic())
        m_services.enqueue(ids);
}

QList<qint64> ArchiveKeeper::FinalCopiesDue() const
{
    QList<qint64> due;
    // One clock reading serves every article, so all are judged against the same moment.
    const QDateTime now = HostServices::Clock().Now();
    // Only articles the archive already holds: the final copy completes what the saving began,
    // and articles watched before archiving was switched on are not fetched all at once.
    for (const qint64 id : m_services.folder.Articles()) {
        const std::optional<StoredArticle> stored = m_services.articles.Article(id);
        if (!stored || !stored->watched)
            continue;
        const QDateTime end = ArticleCells::EndMoment(stored->endtime);
        // An end that cannot be read or lies in the future is skipped.
        if (!end.isValid() || end > now)
            continue;
        const auto latest = m_services.folder.Latest(id);
        // Due without a whole copy or when the newest was made at or before the end: end 12:00 and
        // copy 11:58 is due, copy 12:05 is not.
        if (!latest || latest->archived <= end)
            due.append(id);
    }
    return due;
}

void ArchiveKeeper::ArchiveEnded()
{
    if (!m_services.automatic())
        return;
    if (const QList<qint64> due = FinalCopiesDue(); !due.isEmpty())
        m_services.enqueue(due);
}

// Unlike FinalCopiesDue this does not ask whether the article is watched; an article unknown to
// the table counts as running.
bool ArchiveKeeper::ended(qint64 id) const
{
    const std::optional<StoredArticle> stored = m_services.articles.Article(id);
    if (!stored)
        return false;
    const QDateTime end = ArticleCells::EndMoment(stored->endtime);
    return end.isValid() && end <= HostServices::Clock().Now();
}

QList<qint64> ArchiveKeeper::removeAll(const QList<qint64>& ids)
{
    QList<qint64> removed;
    // Only ids whose folder is gone afterwards are returned.
    for (const qint64 id : ids) {
        if (m_services.folder.Remove(id))
            removed.append(id);
    }
    return removed;
}

QList<qint64> ArchiveKeeper::OfferBudgetCleanup()
{
    const qint64 budget = m_services.budget();
    // After a No the offer stays silent until the budget setting changes.
    if (budget == m_declinedBudget)
        return {};
    const QList<qint64> oldest = m_services.folder.BeyondBudget(budget, [this](qint64 id) { return ended(id); });
    if (oldest.isEmpty())
        return {};
    qint64 size = 0;
    for (const qint64 id : oldest)
        size += m_services.folder.ArticleSize(id);
    const QString text =
        QStringLiteral("Das Archiv belegt %1 und ist damit größer als die eingestellten %2.\n\n"
                       "Möchtest Du die Archive der %3 beendeten Artikel löschen, die am längsten archiviert sind "
                       "(zusammen %4)?")
            .arg(SizeText(m_services.folder.TotalSize()), SizeText(budget), QString::number(oldest.size()),
                 SizeText(size));
    // Any answer other than Yes records the budget as declined.
    if (ShowMessage(MessageIcon::Question, Caption, text, MessageButtons::YesNo) != MessageAnswer::Yes) {
        m_declinedBudget = budget;
        return {};
    }
    return removeAll(oldest);
}

QList<qint64> ArchiveKeeper::OfferRemoval(const QList<qint64>& deleted)
{
    QList<qint64> archived;
    qint64 size = 0;
    // A copy cut short counts too: it is part of what the user is asked to keep or let go.
    const QList<qint64> held = m_services.folder.Articles();
    for (const qint64 id : deleted) {
        if (held.contains(id) && !archived.contains(id)) {
            archived.append(id);
            size += m_services.folder.ArticleSize(id);
        }
    }
    if (archived.isEmpty())
        return {};
    const QString text = archived.size() == 1
                             ? QStringLiteral("Für den gelöschten Artikel %1 gibt es ein Archiv (%2).\n\n"
                                              "Möchtest Du das Archiv auch löschen?")
                                   .arg(archived.first())
                                   .arg(SizeText(size))
                             : QStringLiteral("Für %1 der gelöschten Artikel gibt es ein Archiv (zusammen %2).\n\n"
                                              "Möchtest Du diese Archive auch löschen?")
                                   .arg(archived.size())
                                   .arg(SizeText(size));
    // A No here is not remembered: the next deletion asks again.
    if (ShowMessage(MessageIcon::Question, Caption, text, MessageButtons::YesNo) != MessageAnswer::Yes)
        return {};
    return removeAll(archived);
}
