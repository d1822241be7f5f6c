#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class TTestPlugIn;

// What the maker's update information page says, from its META elements.
struct UpdateInfo
{
    QString product;        // mxProduct
    QString version;        // mxVersion
    QString clientSideName; // mxClientSideName: the file name the maker gives (shown, never used to save)
    QString download;       // mxDownload
    QString redirection;    // mxRedirection: another information page to read instead
    QString runParameters;  // mxRunParameters (never used: the download is never run)
    QString author;         // mxAuthor
    QString email;          // mxEmail
    QString signature;      // mxSignature: base64 Ed25519 signature of version + "\n" + module bytes
};

// The text of an information page: Windows-1252 unless it is valid UTF-8. The reader and the
// confirmation window both take the page this way.
QString DecodeUpdatePage(const QByteArray& page);

// Reads the META elements of an information page (names without regard to case; the first of a
// name wins).
UpdateInfo ParseUpdateInfo(const QByteArray& page);

// Compares two versions as numbers ("106" > "105", "1.10" > "1.9"). Nothing when either is no
// version number.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// The plain file name of a name the page gives: any directory part (either slash) is dropped;
// empty when nothing usable is left ("", ".", "..", control characters, C1 ones included).
QString PlainClientFileName(const QString& name);

// Whether `signatureBase64` is a valid Ed25519 signature of version + "\n" + bytes under the raw
// 32-byte public key `publicKeyBase64`.
bool VerifyModuleSignature(const QString& publicKeyBase64, const QString& version, const QByteArray& bytes,
                           const QString& signatureBase64);

// The module update without widgets: reads the information page, compares its version with the
// module's, asks through the confirmation callback, downloads the module with progress, accepts it
// only with a valid signature, and replaces the loaded module while the program runs (unload,
// replace, load), keeping the old one on any failure. Texts for the status line come as Status;
// error boxes go through the message service.
//
// The download always lands in the module's directory as "<module>.download", whatever name the
// page gives: the page is read over plain http and must not choose a file of the user's. The swap
// is atomic: the old module is kept as "<module>.old" by a hard link (or a copy) and the checked
// download is renamed over the module in one step, so the module file exists at every moment.
// While a module call runs (a search, a refresh, the category update) the module is not unloaded:
// a finished download waits until the call has returned.
class TModuleUpdater final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModuleUpdater)

public:
    // Asked before the download; the page text is shown to the user. True downloads.
    using Confirmation = std::function<bool(const UpdateInfo& info, const QByteArray& page)>;

    // `module` is the holder whose file is replaced; the download lands in its directory.
    TModuleUpdater(TTestPlugIn& module, QObject* parent = nullptr);
    ~TModuleUpdater() override;

    void SetProductVersion(const QString& version) { m_productVersion = version; }
    void SetInfoUrl(const QUrl& url) { m_infoUrl = url; }
    QUrl InfoUrl() const { return m_infoUrl; }
    // The key downloads must be signed with (base64 of the raw Ed25519 public key).
    void SetPublicKey(const QString& base64) { m_publicKey = base64; }
    void SetConfirmation(Confirmation confirm) { m_confirm = std::move(confirm); }
    // Downloads larger than this are refused (default 64 MB).
    void SetSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    // Starts reading the information page; the rest follows from the event loop. Ignored while running.
    void Check();
    // Aborts a running transfer.
    void Stop();
    bool IsRunning() const { return m_running; }

    // Replaces the module by the downloaded file (the step after the download); public for the
    // dialog's tests. True when the new module is in use. Refused (false, the module untouched)
    // while a module call runs.
    bool InstallDownloaded(const QString& downloaded);
    // Where a download is kept until it is checked and installed.
    QString DownloadPath() const;

signals:
    void Status(const QString& text);
    void OnlineVersion(const QString& version);
    void Progress(qint64 total, qint64 received);
    // The new module is loaded and in use.
    void ModuleReplaced();
    // The check ended (whatever the outcome).
    void Finished();

private:
    void readInfo(const QUrl& url, int redirections);
    void infoArrived(QNetworkReply* reply, int redirections);
    void download(const UpdateInfo& info);
    void downloadArrived(QNetworkReply* reply, const UpdateInfo& info, const QString& target);
    void downloadFailed();
    void installWhenFree(const QString& downloaded);
    void finish();
    bool sameOrigin(const QUrl& url) const;

    TTestPlugIn& m_module;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_productVersion;
    QUrl m_infoUrl;
    QString m_publicKey;
    Confirmation m_confirm;
    qint64 m_sizeLimit = 64LL * 1024 * 1024;
    bool m_running = false;
    bool m_stopped = false;
};
