#pragma once

#include "articlechange.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ArticleTable;
class QTimer;
class ReferenceData;
class TTestPlugIn;

// Klaxira keeps the watched articles current by itself: it reads the page of every watched article
// whose data is not final yet, the nearer its end the more often (RefreshSchedule), through the
// store's step of every refresh (RefreshStoredArticle: the module's UpdEbayArticlePnt and the
// store's merge, one transaction an article). The main program's refreshes count: an article read
// recently (lastsave) waits for its turn.
//
// A polite client: one page at a time, at least the pause between two requests, and after a page
// that could not be read (or a site that does not answer) a wait of one minute, doubling up to 30
// minutes, before the next. Nothing it does opens a window: the module works quietly (no progress
// window, its messages become the status line); only a missing or failing module, which ends the
// background work, is told once (ModuleFailed) for the window to show.
//
// Work goes in rounds: the articles due when a round begins (at most RoundLimit, soonest end first)
// are read one after another; at its end RoundEnded tells what changed, for one notification.
//
// Every moment is the clock service's; a timer wakes the refresher when the next thing is due (at
// least once a minute, so articles watched meanwhile are found). Tick does what is due now; tests
// and the benchmark call it after moving their clock.
class TWatchRefresher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWatchRefresher)

public:
    // The module, the article table and the reference data (its currency table filled) stay the
    // caller's and outlive the refresher.
    TWatchRefresher(TTestPlugIn& module, ArticleTable& articles, ReferenceData& reference, QObject* parent = nullptr);
    ~TWatchRefresher() override;

    // Starts the background work; the first page is read one pause after the start. The module
    // fills the region table first; when it cannot, ModuleFailed tells why and nothing starts.
    void Start();
    void Stop();
    bool Running() const { return m_running; }

    // The pause between two requests, in seconds (0 or more).
    void SetPause(int seconds);
    int Pause() const { return m_pause; }

    // Does what is due now: one page, or the start or end of a round. Never inside a module call.
    void Tick();

    // Articles left in the round going on (0 between rounds).
    int RoundLeft() const { return static_cast<int>(m_queue.size()); }
    // The moment the failures in a row let the next request go; invalid without failures.
    QDateTime RetryAt() const { return m_retryAt; }
    // When the wake-up timer calls Tick next; invalid while stopped.
    QDateTime NextWake() const { return m_nextWake; }

    static constexpr int RoundLimit = 10;
    // The longest sleep between two looks for due articles.
    static constexpr qint64 LongestSleepSecs = 60;

signals:
    // After every round that read at least one page: what changed on the watched articles, in the
    // order they were read (empty when nothing the user is told of).
    void RoundEnded(const QList<ArticleChange>& changes);
    // After every page written into its row, so the lists show the new figures at once.
    void ArticleRefreshed(qint64 id);
    // The one quiet line for the status bar: when the articles were last read, or what failed and
    // when the next try comes.
    void StatusChanged(const QString& text);
    // The module is missing or cannot be used: the background work has stopped.
    void ModuleFailed(const QString& text);

private:
    struct Failures
    {
        int count = 0;
        QDateTime retryAt;
    };

    bool beginRound(const QDateTime& now);
    // Reads the next article of the round; false when it needed no request.
    bool readNext(const QDateTime& now);
    void failed(qint64 id, const QString& reason, const QDateTime& now);
    void endRound();
    void wakeAt(const QDateTime& moment, const QDateTime& now);

    TTestPlugIn& m_module;
    ArticleTable& m_articles;
    ReferenceData& m_reference;
    QTimer* m_timer = nullptr;
    bool m_running = false;
    bool m_inCall = false;
    int m_pause = 5;
    QList<qint64> m_queue;
    QList<ArticleChange> m_changes;
    int m_read = 0;
    QDateTime m_lastRequest;
    QDateTime m_nextWake;
    int m_failures = 0;
    QDateTime m_retryAt;
    QHash<qint64, Failures> m_articleFailures;
};
