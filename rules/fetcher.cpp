/*
 * Fetches one web page over HTTP or HTTPS through a single module-wide QNetworkAccessManager and
 * returns its body as Windows-1252 bytes. TAdvHttp::begin sends a GET, onReadyRead collects body
 * blocks into m_text up to a size limit, and onFinished records the status and headers, maps
 * transport errors, follows redirects by calling begin again, and converts the body with
 * PageBytesAsWin1252. Every request ends in fail or complete; both set m_done and quit m_loop.
 * Execute waits in a local event loop until one of them runs, while StartAsync returns at once and
 * leaves the outcome to OnRequestComplete or OnError.
 */
#include "fetcher.h"

#include "cp1252.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <dlfcn.h>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A QPointer becomes null once the manager is destroyed, for instance by the application object,
// its parent. This lets ModuleNetwork create a new one and keeps the reaper from deleting it
// twice.
QPointer<QNetworkAccessManager> g_network;

// Deletes the module's network manager when the module is unloaded before the application ends.
struct NetworkReaper
{
    ~NetworkReaper()
    {
        if (g_network)
            delete g_network.data();
    }
};
NetworkReaper g_reaper;

bool isRedirect(int status)
{
    // Only these codes count as redirects, so 300 and 304 responses are kept as pages.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttpLevelError(QNetworkReply::NetworkError error)
{
    // These are the errors Qt reports for HTTP status codes such as 404, 500 or 401. When a status
    // code has arrived, onFinished treats them as answers, not transport failures, and its status
    // checks decide the outcome.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::AuthenticationRequiredError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

struct MappedError
{
    int code;
    QString text;
};

MappedError mapNetworkError(QNetworkReply::NetworkError error, const QString& host)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return {InetError::CannotConnect,
                QStringLiteral("Es konnte keine Verbindung mit dem Server \"%1\" hergestellt werden.").arg(host)};
    case QNetworkReply::HostNotFoundError:
        return {InetError::NameNotResolved,
                QStringLiteral("Der Servername \"%1\" konnte nicht aufgelöst werden.").arg(host)};
    case QNetworkReply::TimeoutError:
    // User aborts and size-limit aborts are caught earlier in onFinished, so a cancellation that
    // reaches this point is reported as a timeout.
    case QNetworkReply::OperationCanceledError:
        return {InetError::Timeout, QStringLiteral("Das Zeitlimit für die Anfrage an \"%1\" wurde überschritten.").arg(host)};
    case QNetworkReply::RemoteHostClosedError:
        return {InetError::ConnectionAborted,
                QStringLiteral("Die Verbindung mit dem Server \"%1\" wurde abgebrochen.").arg(host)};
    case QNetworkReply::SslHandshakeFailedError:
        return {InetError::SecurityChannel,
                QStringLiteral("Die sichere Verbindung mit \"%1\" konnte nicht hergestellt werden "
                               "(das Zertifikat ist ungültig).")
                    .arg(host)};
    // Any other error maps to ConnectionReset.
    default:
        return {InetError::ConnectionReset,
                QStringLiteral("Die Verbindung mit dem Server \"%1\" wurde zurückgesetzt.").arg(host)};
    }
}

// The charset parameter of a Content-Type value, lower-cased and without quotes; empty without one.
QByteArray charsetOf(const QByteArray& contentType)
{
    const QByteArray lower = contentType.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    // Example: "text/html; Charset=\"UTF-8\"; x" is lower-cased, the text after "charset=" is cut
    // at ";" to "\"utf-8\"", then trimmed and unquoted to "utf-8".
    QByteArray name = lower.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0)
        name.truncate(end);
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isSingleByteLatin(const QByteArray& charset)
{
    // Browsers read a page labelled Latin-1 as Windows-1252 too.
    return charset == "windows-1252" || charset == "cp1252" || charset == "iso-8859-1" || charset == "latin1" ||
           charset == "us-ascii" || charset == "ascii";
}

// Without a label: UTF-16 shows as a zero in every second byte of its ASCII markup (a page in a
// single-byte code page has no zero bytes at all).
std::optional<QStringConverter::Encoding> guessUtf16(std::string_view body)
{
    // The sample is the body rounded down to an even length and capped at 512 bytes. A 513-byte
    // body gives 512; a 7-byte body gives 6, which is too short to judge.
    const std::size_t n = std::min<std::size_t>(body.size() & ~std::size_t(1), 512);
    if (n < 8)
        return std::nullopt;
    int evenZeros = 0;
    int oddZeros = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        evenZeros += body[i] == '\0';
        oddZeros += body[i + 1] == '\0';
    }
    const int pairs = static_cast<int>(n / 2);
    // With 256 pairs, little-endian needs at least 180 zero odd bytes and at most 25 zero even
    // bytes. ASCII stored as UTF-16LE puts its zero high byte second.
    if (oddZeros * 10 >= pairs * 7 && evenZeros * 10 < pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 >= pairs * 7 && oddZeros * 10 < pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

bool hasHighBytes(std::string_view body)
{
    return std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The caller picks the encoding and flags through the decoder it passes in; valid, when given,
// reports whether decoding hit an error.
std::string decodedAsWin1252(std::string_view body, QStringDecoder& decoder, bool* valid = nullptr)
{
    const QString text = decoder.decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    if (valid)
        *valid = !decoder.hasError();
    return ToWin1252(text);
}

} // namespace

std::string PageBytesAsWin1252(std::string body, const QByteArray& contentType)
{
    // The order of checks decides the result: byte order mark, then charset label, then a labelled
    // non-text type, then the UTF-16 guess, and last a UTF-8 validity test. The first check that
    // applies wins.
    const std::string_view bytes(body);
    // A byte order mark says more than the header (browsers read it the same way).
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        QStringDecoder decoder(QStringConverter::Utf8);
        return decodedAsWin1252(bytes.substr(3), decoder);
    }
    // FF FE selects little-endian and FE FF big-endian; the mark itself is not decoded.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        QStringDecoder decoder(bytes[0] == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decodedAsWin1252(bytes.substr(2), decoder);
    }

    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        // These charsets are already read as Windows-1252, so the bytes need no conversion.
        if (isSingleByteLatin(charset))
            return body;
        QStringDecoder decoder(charset.constData());
        if (!decoder.isValid())
            return body; // a name Qt does not know: read as it came
        return decodedAsWin1252(bytes, decoder);
    }

    // A labelled non-text type such as "application/json" without a charset is returned unchanged.
    // An empty Content-Type still goes through the guesses.
    if (!contentType.isEmpty() && !contentType.trimmed().toLower().startsWith("text/"))
        return body;
    if (const auto wide = guessUtf16(bytes)) {
        QStringDecoder decoder(*wide);
        return decodedAsWin1252(bytes, decoder);
    }
    // Windows-1252 text with letters above ASCII is almost never valid UTF-8; UTF-8 text is.
    if (hasHighBytes(bytes)) {
        // One decode call covers the whole body, and any invalid sequence leaves hasError set,
        // which makes valid false.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        bool valid = false;
        std::string converted = decodedAsWin1252(bytes, decoder, &valid);
        if (valid)
            return converted;
    }
    // Pure ASCII, or high bytes that are not valid UTF-8, come back exactly as received.
    return body;
}

QByteArray PercentEncodeHighBytes(std::string_view url)
{
    // The addresses are Windows-1252 bytes ("m\xFCller"); read as UTF-8 they would turn into
    // replacement characters. Every other byte goes out as the caller built it.
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(static_cast<qsizetype>(url.size()));
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += '%';
            // Example: byte 0xFC gives Hex[15] and Hex[12], so "m\xFCller" becomes "m%FCller".
            out += Hex[byte >> 4];
            out += Hex[byte & 0x0F];
        }
    }
    return out;
}

// Qt's network library registers clean-up with the application object; it must stay loaded when
// the module is unloaded before the application ends, or that clean-up would run into nothing.
void pinNetworkLibrary()
{
    // The static flag limits the attempt to one per process, even when dladdr finds nothing.
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    Dl_info info{};
    // dladdr names the shared object holding QNetworkAccessManager's meta-object. RTLD_NOLOAD only
    // takes a new reference to the library already loaded, and RTLD_NODELETE keeps it mapped.
    if (dladdr(static_cast<const void*>(&QNetworkAccessManager::staticMetaObject), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
}

QNetworkAccessManager& ModuleNetwork()
{
    // The manager is created lazily and recreated if it was destroyed.
    if (!g_network) {
        pinNetworkLibrary();
        g_network = new QNetworkAccessManager(QCoreApplication::instance());
        // Manual redirects let onFinished count hops and refuse downgrades from https to http.
        g_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        g_network->setCookieJar(nullptr);
    }
    return *g_network;
}

TAdvHttp::TAdvHttp(QObject* parent)
    : QObject(parent)
{
}

TAdvHttp::~TAdvHttp()
{
    // Disconnecting first keeps the finished signal from abort away from onFinished while this
    // object is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // If the object dies while Execute is waiting, this quit lets that loop return.
    if (m_loop)
        m_loop->quit();
}

void TAdvHttp::status(const QString& text)
{
    if (OnStatus)
        OnStatus(text);
}

bool TAdvHttp::Execute()
{
    m_async = false;
    begin(m_url, false);
    // begin may fail at once, for instance on an invalid address; fail has then set m_done, so no
    // loop is entered.
    if (!m_done) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    if (m_errorCode == 0)
        return true;
    // OperationCancelled without a user abort comes only from the 401/407 branch in onFinished.
    if (m_errorCode == InetError::OperationCancelled && !m_aborted)
        return false; // authentication failure: reported through OnError only
    throw EInetError(m_errorCode, m_errorText);
}

void TAdvHttp::StartAsync()
{
    m_async = true;
    begin(m_url, false);
}

void TAdvHttp::Abort()
{
    // The flag is set before abort so that onFinished reports a cancellation, not a mapped network
    // error. Without a reply only the flag is set, and the next fresh begin clears it.
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}

void TAdvHttp::begin(const std::string& url, bool redirect)
{
    // A fresh request resets the result state. A redirect hop keeps m_redirects so the limit
    // counts the whole chain.
    if (!redirect) {
        m_status = 0;
        m_headers.clear();
        m_errorCode = 0;
        m_errorText.clear();
        m_aborted = false;
        m_redirects = 0;
    }
    m_done = false;

    // High bytes are percent-encoded first so that Windows-1252 letters in the address survive
    // parsing.
    const QUrl target = QUrl::fromEncoded(PercentEncodeHighBytes(url), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    // An address that fails here never reaches the network, and fail runs synchronously inside
    // begin.
    if (!target.isValid() || target.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(InetError::InvalidServerResponse,
             QStringLiteral("Die Adresse \"%1\" ist ungültig.").arg(QString::fromStdString(url)));
        return;
    }

    status(QStringLiteral("Mit Server verbinden..."));
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla"));
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/2 is disabled, which matches the "HTTP/1.1" status line built in onFinished.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(30000);

    QNetworkReply* reply = ModuleNetwork().get(request);
    m_reply = reply;
    // An estimate used only for the status text: the encoded path and query plus 96 bytes. For
    // "/index.html" that is 11 + 96 = 107.
    const qsizetype requestBytes = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority).size() + 96;
    connect(reply, &QNetworkReply::requestSent, this, [this, requestBytes] {
        status(QStringLiteral("Mit Server verbunden."));
        status(QStringLiteral("%1 Byte gesendet.").arg(requestBytes));
    });
    connect(reply, &QNetworkReply::readyRead, this, &TAdvHttp::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &TAdvHttp::onFinished);
}

void TAdvHttp::onReadyRead()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray block = reply->readAll();
    // readAll still drains the block, but a redirect's body is thrown away.
    if (isRedirect(code) && reply->hasRawHeader("Location"))
        return; // the body of a redirect is not the page
    // The limit is checked before appending. If m_text holds 10 bytes less than MaxBodyBytes and a
    // 20-byte block arrives, the request is aborted and onFinished reports the stored error.
    // MaxBodyBytes >> 20 shows the limit as 64.
    if (static_cast<qint64>(m_text.size()) + block.size() > MaxBodyBytes) {
        m_errorCode = InetError::InvalidServerResponse;
        m_errorText = QStringLiteral("Die Seite ist größer als %1 MB und wird nicht gelesen.").arg(MaxBodyBytes >> 20);
        reply->abort();
        return;
    }
    m_text.append(block.constData(), static_cast<std::size_t>(block.size()));
    status(QStringLiteral("Noch herunterzuladen: %1 Byte.").arg(block.size()));
}

void TAdvHttp::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // m_reply is cleared first so a redirect's begin can store the new reply and stray signals
    // from the old one are ignored. deleteLater is needed because this runs inside the reply's own
    // signal.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    // Outcomes are checked in a fixed order: size error, user abort, transport error, redirect,
    // authentication, HTTP error, success.
    if (m_errorCode != 0) { // set while reading (page too large)
        fail(m_errorCode, m_errorText);
        return;
    }
    if (m_aborted) {
        fail(InetError::OperationCancelled, QStringLiteral("Der Vorgang wurde abgebrochen."));
        return;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = statusAttr.isValid() ? statusAttr.toInt() : 0;
    const QString host = reply->url().host();

    // Headers are rebuilt on every hop, so after redirects they describe the last response.
    if (code > 0) {
        m_status = code;
        m_headers.clear();
        const QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        m_headers.push_back("HTTP/1.1 " + std::to_string(code) + (reason.isEmpty() ? "" : " " + reason.toStdString()));
        for (const auto& pair : reply->rawHeaderPairs())
            m_headers.push_back(pair.first.toStdString() + ": " + pair.second.toStdString());
    }

    // Transport errors end the request here. HTTP-level errors that came with a status fall
    // through, so their body is still read and converted.
    if (error != QNetworkReply::NoError && !(code > 0 && isHttpLevelError(error))) {
        const MappedError mapped = mapNetworkError(error, host);
        fail(mapped.code, mapped.text);
        return;
    }

    if (isRedirect(code) && reply->hasRawHeader("Location")) {
        const QByteArray location = reply->rawHeader("Location");
        // The 21st redirect of one chain fails.
        if (++m_redirects > 20) {
            fail(InetError::RedirectFailed, QStringLiteral("Der Server \"%1\" leitet endlos weiter.").arg(host));
            return;
        }
        const QUrl next = reply->url().resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
        if (reply->url().scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
            fail(InetError::RedirectFailed,
                 QStringLiteral("Der Server \"%1\" leitet von einer sicheren auf eine unsichere Adresse weiter.").arg(host));
            return;
        }
        if (OnRedirect)
            OnRedirect(location.toStdString());
        m_text.clear();
        // m_done is cleared again and the loop is not quit, so Execute keeps waiting for the next
        // hop.
        begin(next.toEncoded().toStdString(), true);
        return;
    }

    // The body is converted even for error statuses, so Text holds the server's error page.
    m_text = PageBytesAsWin1252(std::move(m_text), reply->rawHeader("Content-Type"));

    // Authentication uses OperationCancelled, which Execute turns into a false return instead of
    // an exception.
    if (code == 401 || code == 407) {
        fail(InetError::OperationCancelled,
             QStringLiteral("Der Server \"%1\" verlangt eine Anmeldung (Status %2).").arg(host).arg(code));
        return;
    }
    // 404 counts as success, so Execute returns true with StatusCode 404. The status line exists
    // because code is positive here, and substr(9) drops "HTTP/1.1 ", leaving for instance "500
    // Internal Server Error".
    if (code >= 400 && code != 404) {
        fail(InetError::InvalidServerResponse,
             QStringLiteral("Der Server \"%1\" meldet einen Fehler: %2").arg(host, QString::fromStdString(m_headers.front().substr(9))));
        return;
    }
    complete();
}

void TAdvHttp::fail(int code, const QString& text)
{
    m_errorCode = code;
    m_errorText = text;
    m_done = true;
    // OnError runs before the loop is told to quit, and it may run synchronously from begin.
    if (OnError)
        OnError(code, text);
    if (m_loop)
        m_loop->quit();
}

void TAdvHttp::complete()
{
    m_errorCode = 0;
    m_done = true;
    if (m_loop)
        m_loop->quit();
    // In synchronous mode the caller reads the result after Execute returns, so only StartAsync
    // requests get the callback.
    if (m_async && OnRequestComplete)
        OnRequestComplete();
}
