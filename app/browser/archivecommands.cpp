/*
 * Turns the two archive commands into work: archiving queues article numbers on the background
 * run, and showing opens the newest copy through the browser view. Both commands and UpdateActions
 * find their article through currentArticle. While the articles view is shown, currentArticle
 * takes the active list's stored article; otherwise it reads the number from the browser's current
 * address. An empty or non-numeric number becomes 0, so each caller tests id > 0.
 */
#include "archivecommands.h"

#include "archivefolder.h"
#include "archiverun.h"
#include "browserview.h"
#include "tabcaption.h"

#include <QAction>

TArchiveCommands::TArchiveCommands(const ArchiveActions& actions, Services services, QObject* parent)
    : QObject(parent), m_actions(actions), m_services(std::move(services))
{
    connect(m_actions.ArchivePageCmd, &QAction::triggered, this, &TArchiveCommands::ArchivePageCmdExecute);
    connect(m_actions.ShowArchiveCmd, &QAction::triggered, this, &TArchiveCommands::ShowArchiveCmdExecute);
}

QString TArchiveCommands::ArchiveCaption(const QDateTime& archived)
{
    // Written with two-digit day, month, hour and minute and a four-digit year.
    return QStringLiteral("Archiv vom %1").arg(archived.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

qint64 TArchiveCommands::currentArticle() const
{
    QString number;
    if (m_services.articlesShown()) {
        number = m_services.currentStoredArticle();
    } else if (m_services.view.IsShown()) {
        BrowserPage* page = m_services.view.CurrentBrowser();
        // An archived copy's own file address names no article.
        if (page && !TBrowserView::IsArchived(page))
            number = ArticleNumberFromAddress(
                page->Url().toString(),
                QString(m_services.articleUrlTemplate()).replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return number.toLongLong();
}

void TArchiveCommands::ArchivePageCmdExecute()
{
    // The marked rows are queued only while the articles view is shown and the callback is set. An
    // empty marking then queues nothing, with no fallback; in every other case only the single
    // current article is queued.
    if (m_services.articlesShown() && m_services.markedStoredArticles) {
        if (const QList<qint64> ids = m_services.markedStoredArticles(); !ids.isEmpty())
            m_services.run.Enqueue(ids);
    } else if (const qint64 id = currentArticle(); id > 0) {
        m_services.run.Enqueue({id});
    }
    // Recomputed at once so the archive command turns off for an article that is now queued.
    UpdateActions();
}

void TArchiveCommands::ShowArchiveCmdExecute()
{
    // The browser is shown first: its first showing opens the start page, which must not take the
    // place of the archived copy.
    if (const qint64 id = currentArticle(); id > 0 && m_services.folder.HasArchive(id)) {
        m_services.showBrowser();
        ShowArchive(id);
    }
}

BrowserPage* TArchiveCommands::ShowArchive(qint64 id)
{
    const auto copy = m_services.folder.Latest(id);
    if (!copy)
        return nullptr;
    // The tab's caption comes from the copy's archive time, not from the page's title.
    return m_services.view.OpenArchived(copy->folder, copy->PageFile(), ArchiveCaption(copy->archived));
}

void TArchiveCommands::UpdateActions()
{
    const qint64 id = currentArticle();
    m_actions.ArchivePageCmd->setEnabled(id > 0 && !m_services.run.Queued(id));
    // Showing needs a whole copy on disk, but archiving is offered again once the article has left
    // the queue.
    m_actions.ShowArchiveCmd->setEnabled(id > 0 && m_services.folder.HasArchive(id));
}
