#pragma once

#include "archivefolder.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class IRunProgress;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Archives article pages in the background: for each article number of its queue it fetches the
// article page and every picture the page shows or links to as the article's own, and writes them
// as a new copy into the archive folder.
//
// The run is its own HTTP client, not the module's fetcher: it keeps the bytes exactly as the site
// sent them (the module's fetcher turns pages into Windows-1252 for its readers and would do the
// same to a picture), it streams each picture into its file and stops it at the size cap instead of
// holding it whole, and it runs beside the user's work, while a module operation is synchronous
// with its progress window and must never overlap another. What only the module knows it still
// asks the module: the article's address and the pictures a page links to.
//
// Politeness: one request at a time over one kept-alive connection per host, and a pause between
// two articles; the stop panel ends the run after aborting the request in progress, and the copy
// that was being written is removed.
class ArchiveRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArchiveRun)

public:
    struct Limits
    {
        qint64 pageBytes = 8LL * 1024 * 1024;      // the article page
        qint64 pictureBytes = 16LL * 1024 * 1024;  // one picture
        qint64 copyBytes = 64LL * 1024 * 1024;     // everything of one copy
        int pictures = 200;                        // pictures of one copy
        int pauseMs = 1000;                        // between two articles
        int timeoutMs = 30000;                     // without a byte arriving
    };

    // What the run asks the site module.
    struct Site
    {
        // The address of an article's page; empty when the module failed (it said why).
        std::function<QString(qint64 id)> articleAddress;
        // The addresses of the pictures a page links to, as written in the page.
        std::function<QList<QByteArray>(const QByteArray& page)> pictureLinks;
        // The hosts besides the article page's own that pictures may come from (the site's picture
        // hosts); a picture anywhere else is left out with a note.
        std::function<QStringList()> pictureHosts;
    };

    // `progress` may be null (no status line).
    ArchiveRun(ArchiveFolder& folder, Site site, IRunProgress* progress, QObject* parent = nullptr);
    ~ArchiveRun() override;

    void SetLimits(const Limits& limits) { m_limits = limits; }
    const Limits& GetLimits() const { return m_limits; }

    // Adds articles to the queue (each once) and starts the run if it is not running.
    void Enqueue(const QList<qint64>& ids);
    // The stop panel: aborts the article in progress, removes its unfinished copy, drops the queue.
    void Cancel();
    // Whether this run holds the progress panels, so their stop panel is its stop.
    bool HoldsPanels() const { return m_panels; }
    bool Running() const { return m_running; }
    bool Queued(qint64 id) const { return m_current == id || m_queue.contains(id); }

signals:
    // One article is done: a whole copy was written (`whole`), or none (`error` says why).
    void Archived(qint64 id, bool whole, const QString& error);
    // The queue has run empty or the run was stopped.
    void Finished();

private:
    void hidePanels();
    void next();
    void startPage();
    void pageFinished();
    void startPicture();
    void pictureData();
    void pictureFinished();
    void finishCopy();
    void failArticle(const QString& error);
    void endArticle();
    QNetworkReply* get(const QUrl& url);
    void status(const QString& text);

    ArchiveFolder& m_folder;
    Site m_site;
    IRunProgress* m_progress;
    bool m_panels = false; // the run shows its text, gauge and stop panel (no other run held them)
    Limits m_limits;
    QNetworkAccessManager* m_network;
    QTimer* m_pause;

    QList<qint64> m_queue;
    bool m_running = false;
    int m_done = 0;  // articles handled in this run
    int m_total = 0; // articles of this run
    int m_failed = 0;

    // The article in progress.
    qint64 m_current = 0;
    QString m_copyFolder;
    QUrl m_address;
    QByteArray m_page;
    QList<QUrl> m_pictures;
    QHash<QUrl, QString> m_local;
    QSet<QUrl> m_linked;
    QSet<QString> m_hosts; // where the pictures of the article in progress may come from
    QStringList m_notes;
    int m_pictureIndex = 0;
    qint64 m_copyBytes = 0;
    qint64 m_pictureBytes = 0;
    QString m_pictureError;
    std::unique_ptr<QFile> m_pictureFile;
    QPointer<QNetworkReply> m_reply;
};
