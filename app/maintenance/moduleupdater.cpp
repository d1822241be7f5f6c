/*
 * Checks for and installs a newer module. Check reads an information page of meta tags, follows
 * its redirections on the configured host, and compares the offered version with the running one.
 * After an optional confirmation it downloads the file within a size limit. The download is kept
 * only with a valid Ed25519 signature over version and bytes. It is written beside the module and
 * installed once the module is not inside a call, with the old file kept until the new one loads.
 * Every path ends in finish, which clears the reply and emits Finished, and m_stopped, set by
 * Stop, is checked at each step.
 */
#include "moduleupdater.h"

#include "cp1252.h"
#include "services.h"
#include "testplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>

#include <memory>

namespace {

// Redirections named by the information pages themselves; HTTP redirects are governed by the
// network manager's policy.
constexpr int MaxRedirections = 3;
const QString ErrorCaption = QStringLiteral("Fehler");

QString decodeEntities(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]{1,6});"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        bool ok = false;
        // Base 16 when the x is present, so "&#x41;" and "&#65;" both give code 65; a code of 0 or
        // above 0x10FFFF is dropped together with its reference text.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        if (ok && code > 0 && code < 0x110000)
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // &amp; goes last, so "&amp;lt;" becomes the text "&lt;" and not "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// The value of one attribute of a tag's text: quoted with " or ', or unquoted up to a blank.
QString attribute(const QString& tag, const QString& name)
{
    // The name must start the text or follow a blank, so name= is not found inside another
    // attribute such as data-name=.
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)") + QRegularExpression::escape(name) +
                                         QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i) {
        // The group that took part gives the value, so an empty quoted value yields an empty
        // string rather than falling through.
        if (m.capturedStart(i) >= 0)
            return decodeEntities(m.captured(i));
    }
    return {};
}

std::optional<QList<qint64>> versionParts(const QString& version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<qint64> parts;
    // Parts are split on dots or commas; an empty part as in "1..2", a sign or a non-number makes
    // the whole version unreadable.
    for (const QString& part : trimmed.split(QRegularExpression(QStringLiteral("[.,]")))) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        if (!ok || n < 0 || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        parts.append(n);
    }
    return parts;
}

constexpr int BusyRetryMs = 250;

// Puts `from` in the place of `to` in one step (a rename replaces the file atomically); where the
// rename fails, a copy beside `to` is renamed over it, which leaves `from` in place.
bool replaceFile(const QString& from, const QString& to)
{
    // A rename can fail, for example across file systems; the copy then lands on the target's file
    // system first.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const QString copy = to + QLatin1String(".new");
    QFile::remove(copy);
    if (!QFile::copy(from, copy))
        return false;
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile::remove(copy);
    return false;
}

// A second name for the file (a hard link), or a copy where no link can be made.
bool keepCopy(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           QFile::copy(from, to);
}

} // namespace

QString DecodeUpdatePage(const QByteArray& page)
{
    // Stateless, so hasError reflects only this page: any invalid UTF-8 sequence makes the page be
    // read as Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(page);
    if (!utf8.hasError())
        return text;
    return FromWin1252(std::string_view(page.constData(), static_cast<size_t>(page.size())));
}

UpdateInfo ParseUpdateInfo(const QByteArray& page)
{
    UpdateInfo info;
    const QString text = DecodeUpdatePage(page);
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    struct Field
    {
        const char* name;
        QString UpdateInfo::*member;
    };
    static const Field fields[] = {
        {"mxProduct", &UpdateInfo::product},
        {"mxVersion", &UpdateInfo::version},
        {"mxClientSideName", &UpdateInfo::clientSideName},
        {"mxDownload", &UpdateInfo::download},
        {"mxRedirection", &UpdateInfo::redirection},
        {"mxRunParameters", &UpdateInfo::runParameters},
        {"mxAuthor", &UpdateInfo::author},
        {"mxEmail", &UpdateInfo::email},
        {"mxSignature", &UpdateInfo::signature},
    };
    // The first meta tag of each name wins and later ones with the same name are ignored; names
    // compare without case.
    bool seen[std::size(fields)] = {};
    for (auto it = meta.globalMatch(text); it.hasNext();) {
        const QString tag = it.next().captured(1);
        const QString name = attribute(tag, QStringLiteral("name"));
        for (size_t i = 0; i < std::size(fields); ++i) {
            if (!seen[i] && name.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0) {
                // The content is trimmed; a tag without content sets the field to empty and still
                // counts as seen.
                info.*(fields[i].member) = attribute(tag, QStringLiteral("content")).trimmed();
                seen[i] = true;
            }
        }
    }
    return info;
}

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    std::optional<QList<qint64>> left = versionParts(a);
    std::optional<QList<qint64>> right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    // The shorter version is padded with zeros: "1.2" equals "1.2.0", and "1.10" is newer than
    // "1.9" because parts compare as numbers.
    while (left->size() < right->size())
        left->append(0);
    while (right->size() < left->size())
        right->append(0);
    for (qsizetype i = 0; i < left->size(); ++i) {
        if (left->at(i) != right->at(i))
            return left->at(i) < right->at(i) ? -1 : 1;
    }
    return 0;
}

QString PlainClientFileName(const QString& name)
{
    QString plain = name.trimmed();
    // Either separator counts, so "C:\dir\name" and "a/b/name" both end as "name"; a bare "C:name"
    // loses its drive prefix below.
    const qsizetype slash = std::max(plain.lastIndexOf(QLatin1Char('/')), plain.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        plain = plain.mid(slash + 1);
    // A drive prefix of the first version's Windows names.
    if (plain.size() >= 2 && plain.at(1) == QLatin1Char(':'))
        plain = plain.mid(2);
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return {};
    // C1 controls too: a Windows-1252 page's bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to them.
    for (const QChar c : std::as_const(plain)) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return plain;
}

bool VerifyModuleSignature(const QString& publicKeyBase64, const QString& version, const QByteArray& bytes,
                           const QString& signatureBase64)
{
    const auto key =
        QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto signature =
        QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Raw Ed25519 sizes are required: a 32-byte public key and a 64-byte signature; malformed
    // base64 fails here too.
    if (!key || key.decoded.size() != 32 || !signature || signature.decoded.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.decoded.constData()), 32),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named: Ed25519 verifies the whole message in one pass, which EVP_DigestVerify
    // takes.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // The signature covers the version text, a newline and the file bytes, so a signed file cannot
    // be offered under another version.
    const QByteArray message = version.toUtf8() + '\n' + bytes;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                            static_cast<size_t>(signature.decoded.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

TModuleUpdater::TModuleUpdater(TTestPlugIn& module, QObject* parent)
    : QObject(parent), m_module(module), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

TModuleUpdater::~TModuleUpdater()
{
    if (m_reply)
        m_reply->abort();
}

void TModuleUpdater::Check()
{
    // One check runs at a time; a new check clears an earlier stop.
    if (m_running)
        return;
    m_running = true;
    m_stopped = false;
    readInfo(m_infoUrl, 0);
}

void TModuleUpdater::Stop()
{
    m_stopped = true;
    if (m_reply)
        m_reply->abort();
}

QString TModuleUpdater::DownloadPath() const
{
    return m_module.Path() + QLatin1String(".download");
}

bool TModuleUpdater::sameOrigin(const QUrl& url) const
{
    // Scheme, host (in any case) and port must match the configured information address; an
    // address without a port differs from one naming the default port explicitly.
    return url.isValid() && url.scheme() == m_infoUrl.scheme() &&
           url.host().compare(m_infoUrl.host(), Qt::CaseInsensitive) == 0 && url.port() == m_infoUrl.port();
}

void TModuleUpdater::readInfo(const QUrl& url, int redirections)
{
    emit Status(QStringLiteral("Suche nach einer neuen Version..."));
    if (!url.isValid() || url.scheme().isEmpty()) {
        downloadFailed();
        return;
    }
    QNetworkRequest request(url);
    // The reply is remembered so that Stop can abort it.
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, redirections] { infoArrived(reply, redirections); });
}

void TModuleUpdater::infoArrived(QNetworkReply* reply, int redirections)
{
    reply->deleteLater();
    // A stop aborts the reply, which also ends in finished; checking the stop first ends the run
    // quietly instead of showing the download error.
    if (m_stopped) {
        finish();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        downloadFailed();
        return;
    }
    const QByteArray page = reply->readAll();
    const UpdateInfo info = ParseUpdateInfo(page);
    if (!info.redirection.isEmpty()) {
        // Another information page: only on the configured host, and not in circles.
        const QUrl next = reply->url().resolved(QUrl(info.redirection));
        if (redirections >= MaxRedirections || !sameOrigin(next)) {
            downloadFailed();
            return;
        }
        readInfo(next, redirections + 1);
        return;
    }
    emit OnlineVersion(info.version);
    const std::optional<int> order = CompareVersions(info.version, m_productVersion);
    // An unreadable version on either side counts as no update, as does an equal or older one.
    if (!order || *order <= 0) {
        emit Status(QStringLiteral("Es konnte keine Aktualisierung gefunden werden"));
        finish();
        return;
    }
    // The confirmation gets the parsed fields and the raw page; declining ends the run without a
    // message.
    if (m_confirm && !m_confirm(info, page)) {
        finish();
        return;
    }
    download(info);
}

void TModuleUpdater::download(const UpdateInfo& info)
{
    // The download address resolves against the configured information address, not against a
    // redirected page.
    const QUrl source = m_infoUrl.resolved(QUrl(info.download));
    // The page's name is only shown; the file written is always the same one.
    QString shown = PlainClientFileName(info.clientSideName);
    if (shown.isEmpty())
        shown = PlainClientFileName(source.fileName());
    if (shown.isEmpty())
        shown = QFileInfo(m_module.Path()).fileName();
    const QString target = DownloadPath();
    if (!sameOrigin(source)) {
        downloadFailed();
        return;
    }
    emit Status(QStringLiteral("Lade %1").arg(shown));
    emit Progress(100, 0);
    m_reply = m_network->get(QNetworkRequest(source));
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // An announced or received size over the limit aborts the transfer, which then ends as a
        // failed download; an unknown total arrives as -1 and passes.
        if (received > m_sizeLimit || total > m_sizeLimit)
            reply->abort();
        else
            emit Progress(total, received);
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, info, target] { downloadArrived(reply, info, target); });
}

void TModuleUpdater::downloadArrived(QNetworkReply* reply, const UpdateInfo& info, const QString& target)
{
    reply->deleteLater();
    if (m_stopped) {
        finish();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        downloadFailed();
        return;
    }
    const QByteArray bytes = reply->readAll();
    // Checked again on the bytes read, in case no progress report came beyond the limit.
    if (bytes.size() > m_sizeLimit) {
        downloadFailed();
        return;
    }
    // Downloaded code runs inside this program: it is kept only when the maker signed it.
    if (m_publicKey.trimmed().isEmpty() || !VerifyModuleSignature(m_publicKey, info.version, bytes, info.signature)) {
        // An empty key refuses every download with its own message; in both cases the old module
        // file stays in place.
        emit Status(QStringLiteral("Fehler: Signatur ungültig!"));
        ShowMessage(
            MessageIcon::Error, ErrorCaption,
            m_publicKey.trimmed().isEmpty()
                ? QStringLiteral("Es ist kein Schlüssel zum Prüfen von Aktualisierungen eingetragen. Die "
                                 "heruntergeladene Konfigurationsdatei wird nicht verwendet; die bisherige "
                                 "bleibt in Gebrauch.")
                : QStringLiteral("Die heruntergeladene Konfigurationsdatei trägt keine gültige Signatur und "
                                 "wird nicht verwendet. Die bisherige Konfigurationsdatei bleibt in Gebrauch."));
        finish();
        return;
    }
    QSaveFile file(target);
    // QSaveFile replaces the target only on commit, so a failed write leaves no half-written file
    // under that name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        downloadFailed();
        return;
    }
    installWhenFree(target);
}

void TModuleUpdater::installWhenFree(const QString& downloaded)
{
    if (m_stopped) {
        QFile::remove(downloaded);
        finish();
        return;
    }
    // While the module is in a call the install is retried every 250 ms; a stop in the meantime
    // removes the downloaded file.
    if (m_module.InCall()) {
        // A search, refresh or category update is inside the module: it is replaced after that.
        emit Status(QStringLiteral("Warte, bis der laufende Vorgang beendet ist..."));
        QTimer::singleShot(BusyRetryMs, this, [this, downloaded] { installWhenFree(downloaded); });
        return;
    }
    InstallDownloaded(downloaded);
    finish();
}

void TModuleUpdater::downloadFailed()
{
    ShowMessage(MessageIcon::Error, ErrorCaption,
                QStringLiteral("Beim Herunterladen der Aktualisierung ist ein Fehler aufgetreten!\nBitte versuche es "
                               "erneut und lese ggf. die Hinweise im Fenster, das erscheint, wenn Du \"Starten\" "
                               "wählst.\n\nDie Hinweise findest Du auch unter: ") +
                    m_infoUrl.toString());
    finish();
}

void TModuleUpdater::finish()
{
    // Clearing the reply first means a later Stop has nothing to abort.
    m_reply.clear();
    m_running = false;
    emit Finished();
}

bool TModuleUpdater::InstallDownloaded(const QString& downloaded)
{
    if (!QFileInfo::exists(downloaded)) {
        emit Status(QStringLiteral("Fehler: Datei nicht gefunden!"));
        return false;
    }
    // Also checked here, so a direct call during a module call refuses instead of unloading the
    // module.
    if (m_module.InCall()) {
        emit Status(QStringLiteral("Warte, bis der laufende Vorgang beendet ist..."));
        return false;
    }
    emit Status(QStringLiteral("Download abgeschlossen"));
    const QString target = m_module.Path();
    const QString moduleName = QFileInfo(target).fileName();
    const QString cannotRegister =
        QStringLiteral("Die Datei ") + target +
        QStringLiteral(" konnte nicht als Konfigurationsdatei registriert werden! Versuche Folgendes:\n* Starte das "
                       "Programm neu.\n* Oder, beende das Programm und lade Dir auf der Seite \"") +
        m_infoUrl.toString() + QStringLiteral("\" das Update erneut herunter und kopiere es auf \"") + moduleName +
        QStringLiteral("\" im Vindaro-Verzeichnis. Starte dann das Programm neu.");

    // On an unload failure the module is loaded again, so the old one stays usable.
    if (!m_module.Unload()) {
        ShowMessage(MessageIcon::Error, ErrorCaption,
                    QStringLiteral("Die Datei ") + target +
                        QStringLiteral(" konnte nicht aus dem Speicher entfernt werden!\n\nBitte beende das Programm "
                                       "und kopiere die Datei \"") +
                        downloaded + QStringLiteral("\" auf \"") + moduleName +
                        QStringLiteral("\" im selben Verzeichnis (antorte mit Ja, wenn Du gefragt wirst, ob die Datei "
                                       "überschrieben werden soll)."));
        m_module.Load();
        return false;
    }

    // The old file stays under a second name until the new one has loaded; the module file itself
    // is replaced in one step, so whoever looks for it (a crash, Klaxira starting) finds one.
    const QString backup = target + QLatin1String(".old");
    QFile::remove(backup);
    // Without an old file there is nothing to keep, and a failed load below removes the new file
    // instead of restoring one.
    const bool hadOld = QFileInfo::exists(target);
    // Every refusal reloads whatever module file is in place at that moment, then shows the
    // registration error.
    auto refuse = [&] {
        m_module.Load();
        ShowMessage(MessageIcon::Error, ErrorCaption, cannotRegister);
        return false;
    };
    if (hadOld && !keepCopy(target, backup))
        return refuse();
    if (!replaceFile(downloaded, target)) {
        QFile::remove(backup);
        return refuse();
    }
    // The new file must load and export GetVersion; otherwise it is unloaded and the backup is
    // renamed back over it before reloading.
    if (!m_module.Load() || !m_module.ResolveSymbol("GetVersion")) {
        m_module.Unload();
        if (hadOld)
            replaceFile(backup, target);
        else
            QFile::remove(target);
        return refuse();
    }
    // The downloaded file is gone after a rename; after the copy fallback it stays at the download
    // path.
    QFile::remove(backup);
    emit Status(QStringLiteral("Aktualisierung erfolgreich abgeschlossen"));
    emit ModuleReplaced();
    return true;
}
