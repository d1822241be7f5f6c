/*
 * Drives one article at a time through a chain of network callbacks. next takes an id and opens a
 * copy folder, and startPage fetches the page. pageFinished keeps the page as sent and picks the
 * allowed pictures, and startPicture, pictureData and pictureFinished stream each picture into its
 * own file. finishCopy then writes the rewritten page and seals the copy. Every path of an article
 * ends in finishCopy or failArticle, both of which call endArticle to schedule the next one. The
 * per-article fields are reset in next and hold only while m_current is set, and m_reply tracks
 * the one request in flight.
 */
#include "archiverun.h"

#include "pagerewriter.h"
#include "refreshrun.h"
#include "services.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {

// The file extension of a picture by the type the server named; names never come from the page.
QString extensionFor(const QByteArray& contentType)
{
    // Parameters and case are dropped: "image/PNG; charset=x" gives "png", while a type not listed
    // or a missing header gives "bin".
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type == "image/jpeg" || type == "image/jpg" || type == "image/pjpeg")
        return QStringLiteral("jpg");
    if (type == "image/png")
        return QStringLiteral("png");
    if (type == "image/gif")
        return QStringLiteral("gif");
    if (type == "image/bmp" || type == "image/x-ms-bmp")
        return QStringLiteral("bmp");
    if (type == "image/webp")
        return QStringLiteral("webp");
    return QStringLiteral("bin");
}

// Whole mebibytes, rounded, for the notes: 8388608 bytes gives "8".
QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0);
}

} // namespace

ArchiveRun::ArchiveRun(ArchiveFolder& folder, Site site, IRunProgress* progress, QObject* parent)
    : QObject(parent), m_folder(folder), m_site(std::move(site)), m_progress(progress),
      m_network(new QNetworkAccessManager(this)), m_pause(new QTimer(this))
{
    // The network layer follows redirects except ones that lower safety, such as https to http;
    // pageFinished then takes the final address from the reply.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_pause->setSingleShot(true);
    // The single-shot timer is the pause between two articles, and its timeout starts the next
    // one.
    connect(m_pause, &QTimer::timeout, this, &ArchiveRun::next);
}

ArchiveRun::~ArchiveRun()
{
    // Disconnecting first keeps the abort's finished signal from reaching the slots of an object
    // being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    // A copy folder still set belongs to an unfinished article; its picture file is closed before
    // the folder is discarded.
    if (!m_copyFolder.isEmpty()) {
        m_pictureFile.reset();
        m_folder.DiscardCopy(m_copyFolder);
    }
}

void ArchiveRun::status(const QString& text)
{
    // Status text goes out only while this run holds the panels; otherwise the run works unseen.
    if (m_panels)
        m_progress->ShowStatus(text);
}

void ArchiveRun::hidePanels()
{
    // Only the run that got the panels hides them, so another run's panels stay up.
    if (m_panels)
        m_progress->HidePanels();
    m_panels = false;
}

void ArchiveRun::Enqueue(const QList<qint64>& ids)
{
    for (qint64 id : ids) {
        // Ids of zero or below, and ids already queued or in progress, are skipped. While a run is
        // going, m_total grows with each new id so the gauge and the "von N" count stay right.
        if (id > 0 && !Queued(id)) {
            m_queue.append(id);
            ++m_total;
        }
    }
    // A run already going picks the new ids up from the queue by itself.
    if (m_running || m_queue.isEmpty())
        return;
    m_running = true;
    m_done = 0;
    m_failed = 0;
    // A fresh run counts only what is queued now, replacing the increments made above.
    m_total = static_cast<int>(m_queue.size());
    // While another run shows its progress, the archive works on unseen and that run keeps its stop.
    m_panels = m_progress && m_progress->ShowPanels(QStringLiteral("Archivierung abbrechen"));
    next();
}

void ArchiveRun::Cancel()
{
    if (!m_running)
        return;
    // The pause is stopped so that no timeout starts another article after the stop.
    m_pause->stop();
    if (m_reply) {
        // Disconnected before the abort, so pageFinished or pictureFinished never run for the
        // aborted reply and count the article as failed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_pictureFile.reset();
    // Only the unfinished copy is removed; finished copies of earlier articles stay.
    if (!m_copyFolder.isEmpty())
        m_folder.DiscardCopy(m_copyFolder);
    m_copyFolder.clear();
    m_current = 0;
    m_queue.clear();
    m_running = false;
    // m_done counts the articles handled so far, failed ones included.
    status(QStringLiteral("Archivierung nach %1 Artikeln vom Benutzer abgebrochen").arg(m_done));
    hidePanels();
    emit Finished();
}

void ArchiveRun::next()
{
    // A zero-delay call scheduled by endArticle can still arrive after Cancel; it then does
    // nothing.
    if (!m_running)
        return;
    // With the queue empty the run ends and reports how many articles failed.
    if (m_queue.isEmpty()) {
        m_running = false;
        m_total = 0;
        status(m_failed == 0
                   ? QStringLiteral("Archivierung abgeschlossen")
                   : QStringLiteral("Archivierung abgeschlossen; %1 Artikel nicht archiviert").arg(m_failed));
        hidePanels();
        emit Finished();
        return;
    }
    // The per-article state is reset before anything can fail, so failArticle and the next article
    // always start clean.
    m_current = m_queue.takeFirst();
    m_page.clear();
    m_pictures.clear();
    m_local.clear();
    m_linked.clear();
    m_notes.clear();
    m_pictureIndex = 0;
    m_copyBytes = 0;
    // Shows the percentage done before this article: with 3 of 8 handled the gauge shows 37.
    if (m_panels)
        m_progress->SetGaugePosition(m_total > 0 ? m_done * 100 / m_total : 0);
    status(QStringLiteral("Archiviere Artikel %1 von %2").arg(m_done + 1).arg(m_total));

    // A missing module callback and an empty or invalid address both fail the article before any
    // folder is made.
    const QString address = m_site.articleAddress ? m_site.articleAddress(m_current) : QString();
    m_address = QUrl(address);
    if (address.isEmpty() || !m_address.isValid()) {
        failArticle(QStringLiteral("Die Adresse der Artikelseite ist nicht bekannt."));
        return;
    }
    QString error;
    // BeginCopy gives the folder the copy is written into; an empty result means it failed, and
    // error says why.
    m_copyFolder = m_folder.BeginCopy(m_current, &error);
    if (m_copyFolder.isEmpty()) {
        failArticle(error);
        return;
    }
    startPage();
}

QNetworkReply* ArchiveRun::get(const QUrl& url)
{
    QNetworkRequest request(url);
    // Each request bypasses the cache and handles no cookies automatically, so the copy is what
    // the server sends to a fresh visitor.
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The transfer timeout restarts with every byte that arrives, so a slow but steady transfer is
    // not cut off.
    request.setTransferTimeout(m_limits.timeoutMs);
    return m_network->get(request);
}

void ArchiveRun::startPage()
{
    m_reply = get(m_address);
    // The page is gathered as it arrives, so its size cap can stop it early instead of after the
    // whole page is held.
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_page += m_reply->readAll();
        if (m_page.size() > m_limits.pageBytes) {
            // Disconnected before the abort so pageFinished does not also run for this reply;
            // failArticle ends the article instead.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            failArticle(QStringLiteral("Die Artikelseite ist größer als %1 MB.").arg(megabytes(m_limits.pageBytes)));
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &ArchiveRun::pageFinished);
}

void ArchiveRun::pageFinished()
{
    QNetworkReply* reply = m_reply;
    // deleteLater keeps the reply readable for the rest of this call.
    reply->deleteLater();
    m_page += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error with no HTTP status means the server was never reached or the transfer broke. With
    // a status, anything but 200 fails, so an unfollowed redirect or an error page is never
    // archived.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        failArticle(QStringLiteral("Die Artikelseite konnte nicht geladen werden: %1").arg(reply->errorString()));
        return;
    }
    if (status != 200) {
        failArticle(QStringLiteral("Die Artikelseite konnte nicht geladen werden (HTTP %1).").arg(status));
        return;
    }
    // The address the page came from after redirects: its relative addresses resolve against it.
    m_address = reply->url();

    // QSaveFile writes under a temporary name, and commit makes the file appear whole or not at
    // all.
    QSaveFile original(QDir(m_copyFolder).filePath(QString::fromLatin1(ArchiveFolder::OriginalName)));
    if (!original.open(QIODevice::WriteOnly) || original.write(m_page) != m_page.size() || !original.commit()) {
        failArticle(QStringLiteral("Die Seite konnte nicht geschrieben werden: %1").arg(original.errorString()));
        return;
    }
    // The kept page is counted at the size of the one sent: a 3 MB page leaves 58 of a copy's 64
    // MB for pictures.
    m_copyBytes = m_page.size() * 2; // the page as sent and the page as kept

    if (m_site.pictureLinks) {
        // Links the module names as pictures are resolved against the final address; PageRewriter
        // then treats an a href to one of them as a picture.
        for (const QByteArray& link : m_site.pictureLinks(m_page)) {
            const QUrl url = PageRewriter::Resolve(link, m_address);
            if (url.isValid())
                m_linked.insert(url);
        }
    }
    // Pictures come from the site only: a page cannot make the run ask any other server.
    m_hosts = {m_address.host().toLower()};
    if (m_site.pictureHosts) {
        for (const QString& host : m_site.pictureHosts())
            m_hosts.insert(host.toLower());
    }
    // Only the first three pictures from other hosts are noted by address, and the rest share one
    // note: five foreign pictures give three notes plus "2 weitere Bilder".
    int foreign = 0;
    for (const QUrl& url : PageRewriter(m_page, m_address, m_linked).Pictures()) {
        if (m_hosts.contains(url.host().toLower()))
            m_pictures.append(url);
        else if (++foreign <= 3)
            m_notes.append(QStringLiteral("Bild nicht archiviert (nicht von der Seite): %1").arg(url.toString()));
    }
    if (foreign > 3)
        m_notes.append(QStringLiteral("%1 weitere Bilder nicht archiviert (nicht von der Seite)").arg(foreign - 3));
    // Past the count cap, the later pictures in page order are dropped with one note.
    if (m_pictures.size() > m_limits.pictures) {
        m_notes.append(QStringLiteral("%1 weitere Bilder nicht archiviert (mehr als %2)")
                           .arg(m_pictures.size() - m_limits.pictures)
                           .arg(m_limits.pictures));
        m_pictures = m_pictures.mid(0, m_limits.pictures);
    }
    m_pictureIndex = 0;
    startPicture();
}

void ArchiveRun::startPicture()
{
    // Past the last picture the copy is finished.
    if (m_pictureIndex >= m_pictures.size()) {
        finishCopy();
        return;
    }
    // The copy cap is checked before each picture, and the pictures left over are noted as not
    // archived.
    if (m_copyBytes >= m_limits.copyBytes) {
        m_notes.append(QStringLiteral("%1 Bilder nicht archiviert: das Archiv des Artikels hat %2 MB erreicht")
                           .arg(m_pictures.size() - m_pictureIndex)
                           .arg(megabytes(m_limits.copyBytes)));
        finishCopy();
        return;
    }
    status(QStringLiteral("Archiviere Artikel %1 von %2 (Bild %3 von %4)")
               .arg(m_done + 1)
               .arg(m_total)
               .arg(m_pictureIndex + 1)
               .arg(m_pictures.size()));
    m_pictureBytes = 0;
    m_pictureError.clear();
    m_pictureFile.reset();
    m_reply = get(m_pictures[m_pictureIndex]);
    connect(m_reply, &QNetworkReply::readyRead, this, &ArchiveRun::pictureData);
    connect(m_reply, &QNetworkReply::finished, this, &ArchiveRun::pictureFinished);
}

void ArchiveRun::pictureData()
{
    QNetworkReply* reply = m_reply;
    // After an error the rest of the reply is read and dropped, so it is not buffered until
    // finished.
    if (!m_pictureError.isEmpty()) {
        reply->readAll();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        reply->readAll(); // an error page, not the picture
        return;
    }
    const QUrl url = m_pictures[m_pictureIndex];
    // The Content-Length reads as 0 when missing, which passes the check; the running total then
    // guards the size.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    auto tooLarge = [&](qint64 size) {
        return size > m_limits.pictureBytes || m_copyBytes + size > m_limits.copyBytes;
    };
    // Either the announced size or what arrived so far plus what is waiting may break the picture
    // cap or the copy cap. With 60 MB of a 64 MB copy used, a 5 MB picture is refused.
    if (tooLarge(announced) || tooLarge(m_pictureBytes + reply->bytesAvailable())) {
        m_pictureError = QStringLiteral("Bild zu groß, nicht archiviert: %1").arg(url.toString());
        reply->abort(); // finished follows with the error kept
        return;
    }
    // The file is made on the first data, so a picture that sends nothing leaves no file. Its
    // number comes from its place in the list and its extension from the server's type: the third
    // picture sent as image/png becomes bild-3.png.
    if (!m_pictureFile) {
        const QString name = QStringLiteral("bild-%1.%2")
                                 .arg(m_pictureIndex + 1)
                                 .arg(extensionFor(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
        m_pictureFile = std::make_unique<QFile>(QDir(m_copyFolder).filePath(name));
        if (!m_pictureFile->open(QIODevice::WriteOnly)) {
            m_pictureError = QStringLiteral("Bild nicht geschrieben: %1").arg(m_pictureFile->errorString());
            reply->abort();
            return;
        }
    }
    const QByteArray bytes = reply->readAll();
    m_pictureBytes += bytes.size();
    // A short write aborts the picture, and pictureFinished then removes the partial file.
    if (m_pictureFile->write(bytes) != bytes.size()) {
        m_pictureError = QStringLiteral("Bild nicht geschrieben: %1").arg(m_pictureFile->errorString());
        reply->abort();
    }
}

void ArchiveRun::pictureFinished()
{
    QNetworkReply* reply = m_reply;
    reply->deleteLater();
    const QUrl url = m_pictures[m_pictureIndex];
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Bytes that came with the end but without a readyRead go through the same checks and into the
    // file.
    if (m_pictureError.isEmpty() && status == 200 && reply->error() == QNetworkReply::NoError)
        pictureData(); // what arrived with the end
    // The first reason wins: an error set while streaming, then an HTTP status other than 200,
    // then a transport error, then no data at all.
    QString note = m_pictureError;
    if (note.isEmpty() && status != 200 && status != 0)
        note = QStringLiteral("Bild fehlt (HTTP %1): %2").arg(status).arg(url.toString());
    else if (note.isEmpty() && reply->error() != QNetworkReply::NoError)
        note = QStringLiteral("Bild fehlt (%1): %2").arg(reply->errorString(), url.toString());
    else if (note.isEmpty() && !m_pictureFile)
        note = QStringLiteral("Bild leer: %1").arg(url.toString());

    // Only a picture with no note is kept; it is mapped from its address to its file name for
    // Rewrite, and its bytes count toward the copy cap.
    if (m_pictureFile) {
        m_pictureFile->close();
        if (note.isEmpty()) {
            m_local.insert(url, QFileInfo(m_pictureFile->fileName()).fileName());
            m_copyBytes += m_pictureBytes;
        } else {
            m_pictureFile->remove();
        }
        m_pictureFile.reset();
    }
    if (!note.isEmpty())
        m_notes.append(note);
    // Each picture, kept or not, moves the run on to the next.
    ++m_pictureIndex;
    startPicture();
}

void ArchiveRun::finishCopy()
{
    // The kept page points its pictures at their local files and its other addresses at absolute
    // ones.
    const QByteArray page = PageRewriter(m_page, m_address, m_linked).Rewrite(m_local);
    QSaveFile kept(QDir(m_copyFolder).filePath(QString::fromLatin1(ArchiveFolder::PageName)));
    if (!kept.open(QIODevice::WriteOnly) || kept.write(page) != page.size() || !kept.commit()) {
        failArticle(QStringLiteral("Die Seite konnte nicht geschrieben werden: %1").arg(kept.errorString()));
        return;
    }
    ArchiveFolder::Copy copy;
    copy.id = m_current;
    copy.address = m_address.toString();
    copy.archived = HostServices::Clock().Now();
    copy.pictures = static_cast<int>(m_local.size());
    copy.notes = m_notes;
    QString error;
    // On failure, failArticle still discards the folder because m_copyFolder is still set.
    if (!m_folder.FinishCopy(m_copyFolder, copy, &error)) {
        failArticle(QStringLiteral("Das Archiv konnte nicht abgeschlossen werden: %1").arg(error));
        return;
    }
    const qint64 id = m_current;
    // Cleared before endArticle so that Cancel or the destructor can no longer discard the
    // finished copy.
    m_copyFolder.clear();
    endArticle();
    emit Archived(id, true, QString());
}

void ArchiveRun::failArticle(const QString& error)
{
    // The picture file is closed before its folder is discarded.
    m_pictureFile.reset();
    if (!m_copyFolder.isEmpty())
        m_folder.DiscardCopy(m_copyFolder);
    m_copyFolder.clear();
    const qint64 id = m_current;
    ++m_failed;
    status(QStringLiteral("Artikel %1 wurde nicht archiviert: %2").arg(id).arg(error));
    endArticle();
    emit Archived(id, false, error);
}

void ArchiveRun::endArticle()
{
    // The reply is left to its deleteLater; clearing the pointer stops Cancel and the destructor
    // from aborting a reply that has already ended.
    m_current = 0;
    m_reply = nullptr;
    m_page.clear();
    ++m_done;
    // After the last article no pause is needed: next runs once control returns to the event loop
    // and reports the end.
    if (m_queue.isEmpty())
        QTimer::singleShot(0, this, &ArchiveRun::next);
    else
        m_pause->start(m_limits.pauseMs);
}
