#pragma once

#include <QObject>
#include <QPointer>
#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QEventLoop;

// Error codes of the fetcher, in the numbering the module's callers know.
namespace InetError {
inline constexpr int Timeout = 12002;
inline constexpr int NameNotResolved = 12007;
inline constexpr int OperationCancelled = 12017; // also: authentication required and not obtained
inline constexpr int CannotConnect = 12029;
inline constexpr int ConnectionAborted = 12030;
inline constexpr int ConnectionReset = 12031;
inline constexpr int RedirectFailed = 12156;
inline constexpr int SecurityChannel = 12157;
inline constexpr int InvalidServerResponse = 12152;
} // namespace InetError

// Raised by Execute when a request fails (except for the authentication failure, which is only
// reported through the error event).
class EInetError : public std::runtime_error
{
public:
    EInetError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
    {
    }
    int Code() const { return m_code; }
    QString Message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// The page fetcher of one progress window: GET with user agent "Mozilla", no cache, no cookies,
// redirects followed. Synchronous for the caller: Execute runs a local event loop, so windows keep
// repainting and a Cancel button keeps working while a page arrives. Certificate checks stay on.
class TAdvHttp final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAdvHttp)

public:
    explicit TAdvHttp(QObject* parent = nullptr);
    ~TAdvHttp() override;

    // Events; each may be left empty. OnError may be detached (set to nullptr) by Cancel.
    std::function<void(const QString&)> OnStatus;   // "Mit Server verbinden..." and the like
    std::function<void(const std::string&)> OnRedirect; // each followed redirect address
    std::function<void(int code, const QString& message)> OnError;
    std::function<void()> OnRequestComplete;        // after StartAsync only

    void SetURL(const std::string& url) { m_url = url; }
    std::string URL() const { return m_url; }
    void ClearText() { m_text.clear(); }

    // Performs the request. Returns true when no error code is left; false after an authentication
    // failure (code 12017, reported through OnError); throws EInetError on any other failure.
    bool Execute();
    // Starts the request; OnRequestComplete runs on this thread when it ends (errors go to OnError).
    void StartAsync();
    // Aborts the request in progress; Execute then throws with code 12017.
    void Abort();

    const std::string& Text() const { return m_text; }
    int StatusCode() const { return m_status; }
    // Line 0 is the status line ("HTTP/1.1 404 Not Found"), then "Name: value" lines.
    const std::vector<std::string>& HeaderLines() const { return m_headers; }
    std::string HeaderLine(std::size_t index) const { return index < m_headers.size() ? m_headers[index] : std::string(); }
    bool Done() const { return m_done; }
    int ErrorCode() const { return m_errorCode; }
    QString ErrorText() const { return m_errorText; }

    // The largest body accepted; a longer page fails with an error.
    static constexpr qint64 MaxBodyBytes = 64LL * 1024 * 1024;

private:
    void begin(const std::string& url, bool redirect);
    void onReadyRead();
    void onFinished();
    void fail(int code, const QString& text);
    void complete();
    void status(const QString& text);

    std::string m_url;
    std::string m_text;
    int m_status = 0;
    std::vector<std::string> m_headers;
    int m_errorCode = 0;
    QString m_errorText;
    bool m_aborted = false;
    bool m_async = false;
    bool m_done = true;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    QEventLoop* m_loop = nullptr;
};

// The page's bytes as the readers take them, in Windows-1252: a page the server sends in UTF-8 or
// UTF-16 (named in the Content-Type, marked by a byte order mark, or, without either, recognised as
// valid UTF-8 or as UTF-16 by its zero bytes) is converted; characters Windows-1252 lacks become "?".
// Anything else is left as it came.
std::string PageBytesAsWin1252(std::string body, const QByteArray& contentType);

// The address as sent: bytes of 0x80 and above percent-encoded ("%FC"), every other byte as it is.
QByteArray PercentEncodeHighBytes(std::string_view url);

// The module's one network access manager: it keeps connections to the site open between pages.
QNetworkAccessManager& ModuleNetwork();
