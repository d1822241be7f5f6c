#include "watchrefresher.h"

#include "articletable.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "refreshschedule.h"
#include "services.h"
#include "storeformats.h"
#include "testplugin.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// The module's messages while it reads a page in the background: kept for the status line instead
// of shown, and no progress window (services.h). Puts back what was installed before.
class QuietModule final : public IMessageSink
{
public:
    QuietModule() : m_previous(HostServices::InstalledQuietSink()) { HostServices::InstallQuietSink(this); }
    ~QuietModule() override { HostServices::InstallQuietSink(m_previous); }
    QuietModule(const QuietModule&) = delete;
    QuietModule& operator=(const QuietModule&) = delete;

    MessageAnswer Show(const MessageRequest& request) override
    {
        m_last = request.text;
        switch (request.buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        default:
            return MessageAnswer::Ok;
        }
    }
    QString Last() const { return m_last; }

private:
    IMessageSink* m_previous = nullptr;
    QString m_last;
};

QString clockText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("HH:mm"));
}

} // namespace

TWatchRefresher::TWatchRefresher(TTestPlugIn& module, ArticleTable& articles, ReferenceData& reference, QObject* parent)
    : QObject(parent), m_module(module), m_articles(articles), m_reference(reference)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TWatchRefresher::Tick);
}

TWatchRefresher::~TWatchRefresher() = default;

void TWatchRefresher::Start()
{
    if (m_running)
        return;
    // The module turns a page's region into a row of this table.
    if (!m_reference.LoadRegions(m_module)) {
        emit ModuleFailed(m_module.LastError());
        return;
    }
    m_running = true;
    const QDateTime now = HostServices::Clock().Now();
    // The first request waits one pause too: a start at log-in does not hit the site at once.
    m_lastRequest = now;
    wakeAt(now.addSecs(m_pause), now);
}

void TWatchRefresher::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer->stop();
    m_nextWake = {};
    m_queue.clear();
    // A page being read finishes its round when its call returns.
    if (!m_inCall)
        endRound();
}

void TWatchRefresher::SetPause(int seconds)
{
    m_pause = std::max(0, seconds);
}

void TWatchRefresher::Tick()
{
    // The module lets events run while it reads: the timer must not start a second request then.
    if (!m_running || m_inCall)
        return;
    const QDateTime now = HostServices::Clock().Now();
    // A clock put back must not hold the work for the time it went back.
    if (m_lastRequest.isValid() && m_lastRequest > now)
        m_lastRequest = now.addSecs(-m_pause);
    if (m_retryAt.isValid() && m_retryAt > now.addSecs(RefreshSchedule::LongestBackoffSecs))
        m_retryAt = now.addSecs(RefreshSchedule::LongestBackoffSecs);

    if (m_retryAt.isValid() && now < m_retryAt) {
        wakeAt(m_retryAt, now);
        return;
    }
    const QDateTime paused = m_lastRequest.isValid() ? m_lastRequest.addSecs(m_pause) : now;
    if (now < paused) {
        wakeAt(paused, now);
        return;
    }
    if (m_queue.isEmpty() && !beginRound(now))
        return;
    // Articles that need no request any more (read by the main program meanwhile, no longer
    // watched) cost no pause.
    while (!m_queue.isEmpty() && !readNext(now)) {
    }
    if (!m_running)
        return;
    if (m_queue.isEmpty())
        endRound();
    const QDateTime after = HostServices::Clock().Now();
    wakeAt(m_retryAt.isValid() && m_retryAt > after ? m_retryAt : m_lastRequest.addSecs(m_pause), after);
}

bool TWatchRefresher::beginRound(const QDateTime& now)
{
    const std::optional<QList<StoredArticle>> rows = m_articles.Rows(ArticleQuery::WatchedToRefresh());
    if (!rows) {
        // The database is busy or damaged: try again at the next look.
        emit StatusChanged(QStringLiteral("Beobachtete Artikel nicht aktualisiert: %1").arg(m_articles.LastError()));
        wakeAt(now.addSecs(LongestSleepSecs), now);
        return false;
    }
    QDateTime next = now.addSecs(LongestSleepSecs);
    for (const StoredArticle& row : *rows) {
        QDateTime due =
            RefreshSchedule::DueAt(StorageTime::ToDateTime(row.endtime), StorageTime::ToDateTime(row.lastsave), now);
        if (const auto failures = m_articleFailures.constFind(row.id); failures != m_articleFailures.constEnd())
            due = std::max(due, failures->retryAt);
        if (due <= now) {
            if (m_queue.size() < RoundLimit)
                m_queue << row.id;
            else
                next = now; // more are due: the next round follows after the pause
        } else {
            next = std::min(next, due);
        }
    }
    if (m_queue.isEmpty()) {
        wakeAt(next, now);
        return false;
    }
    m_changes.clear();
    m_read = 0;
    return true;
}

bool TWatchRefresher::readNext(const QDateTime& now)
{
    const qint64 id = m_queue.takeFirst();
    // The row as it is now: the main program may have read the page since the round began, or the
    // user may have stopped watching the article.
    const std::optional<StoredArticle> before = m_articles.Article(id);
    if (!before || !before->watched || before->allcurrent)
        return false;
    if (!m_articleFailures.contains(id) && !RefreshSchedule::IsDue(StorageTime::ToDateTime(before->endtime),
                                                                   StorageTime::ToDateTime(before->lastsave), now))
        return false;

    StoredArticleRefresh step;
    QString moduleText;
    m_inCall = true;
    {
        const QuietModule quiet;
        step = RefreshStoredArticle(m_module, m_articles, m_reference.Currencies(), m_reference.Regions(), id);
        moduleText = quiet.Last();
    }
    m_inCall = false;
    const QDateTime after = HostServices::Clock().Now();
    m_lastRequest = after;

    using Outcome = StoredArticleRefresh::Outcome;
    switch (step.outcome) {
    case Outcome::Merged: {
        m_failures = 0;
        m_retryAt = {};
        m_articleFailures.remove(id);
        ++m_read;
        if (const std::optional<StoredArticle> written = m_articles.Article(id)) {
            if (std::optional<ArticleChange> change = ArticleChanges::Between(*before, *written, m_reference))
                m_changes << *change;
        }
        emit ArticleRefreshed(id);
        break;
    }
    case Outcome::ModuleFailed:
        Stop();
        emit ModuleFailed(step.error);
        return true;
    case Outcome::StoreFailed:
        failed(id, step.error, after);
        break;
    case Outcome::NotRead:
    case Outcome::Cancelled:
        failed(id,
               moduleText.isEmpty() ? QStringLiteral("Die Seite des Artikels %1 konnte nicht gelesen werden.").arg(id)
                                    : moduleText,
               after);
        break;
    }
    if (!m_running)
        endRound(); // stopped while the page was read
    return true;
}

void TWatchRefresher::failed(qint64 id, const QString& reason, const QDateTime& now)
{
    ++m_failures;
    m_retryAt = now.addSecs(RefreshSchedule::BackoffSecs(m_failures));
    Failures& article = m_articleFailures[id];
    ++article.count;
    article.retryAt = now.addSecs(RefreshSchedule::BackoffSecs(article.count));
    emit StatusChanged(QStringLiteral("Beobachtete Artikel nicht aktualisiert: %1 Nächster Versuch um %2 Uhr.")
                           .arg(reason, clockText(m_retryAt)));
    // The rest of the round waits: the site may be down for all of them.
    m_queue.clear();
}

void TWatchRefresher::endRound()
{
    if (m_read == 0)
        return;
    const QList<ArticleChange> changes = std::exchange(m_changes, {});
    m_read = 0;
    if (m_failures == 0)
        emit StatusChanged(
            QStringLiteral("Beobachtete Artikel um %1 Uhr aktualisiert").arg(clockText(HostServices::Clock().Now())));
    emit RoundEnded(changes);
}

void TWatchRefresher::wakeAt(const QDateTime& moment, const QDateTime& now)
{
    if (!m_running)
        return;
    const qint64 ms = std::clamp<qint64>(now.msecsTo(moment), 0, LongestSleepSecs * 1000);
    m_nextWake = now.addMSecs(ms);
    m_timer->start(static_cast<int>(ms));
}
