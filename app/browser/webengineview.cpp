// webengine.so: the browser engine behind the program's browser pages (Qt WebEngine).

#include "webengineapi.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Lets a view load the files of one folder and nothing else.
class OfflineInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    OfflineInterceptor(const QString& folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_folder(QDir(QFileInfo(folder).canonicalFilePath()).path() + u'/')
    {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() && url.host().isEmpty()) {
            // The file as it lies on disk: "..", links and doubled slashes cannot lead out.
            const QFileInfo file(url.toLocalFile());
            const QString path = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
            if (path.startsWith(m_folder))
                return;
        }
        info.block(true);
    }

private:
    QString m_folder;
};

class EngineView final : public QWebEngineView, public IWebView
{
public:
    EngineView(QWidget* parent, WebViewEvents events) : QWebEngineView(parent), m_events(std::move(events))
    {
        QWebEnginePage* p = page();
        p->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
        connect(p, &QWebEnginePage::loadStarted, this, [this] {
            if (m_events.busyChanged)
                m_events.busyChanged(true);
            if (m_events.beforeNavigate)
                m_events.beforeNavigate(url());
        });
        connect(p, &QWebEnginePage::urlChanged, this, [this](const QUrl& u) {
            if (m_events.beforeNavigate)
                m_events.beforeNavigate(u);
            if (m_events.commandState)
                m_events.commandState();
        });
        connect(p, &QWebEnginePage::loadProgress, this, [this](int percent) {
            if (m_events.progress)
                m_events.progress(percent);
        });
        connect(p, &QWebEnginePage::loadFinished, this, [this](bool) {
            if (m_events.busyChanged)
                m_events.busyChanged(false);
            if (m_events.progress)
                m_events.progress(100);
            if (m_events.documentComplete)
                m_events.documentComplete();
        });
        connect(p, &QWebEnginePage::titleChanged, this, [this](const QString& t) {
            // Until a page has a title of its own the engine reports its address as the title.
            if (m_events.titleChanged && t != url().toString())
                m_events.titleChanged(t);
        });
        connect(p, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
            if (m_events.statusText)
                m_events.statusText(link);
        });
    }

    QWidget* Widget() override { return this; }
    void Navigate(const QUrl& u) override { setUrl(u); }
    void Refresh() override { reload(); }
    void Back() override { back(); }
    void Forward() override { forward(); }
    void Stop() override { stop(); }
    QUrl Url() const override { return url(); }
    QString Title() const override
    {
        // Before a page has a title the engine reports its address.
        const QString t = title();
        return t == url().toString() ? QString() : t;
    }
    bool CanGoBack() const override { return history()->canGoBack(); }
    bool CanGoForward() const override { return history()->canGoForward(); }
    void Focus() override { setFocus(); }
    void RunScript(const QString& script, const std::function<void(const QVariant&)>& done) override
    {
        // Beside an offline page's own world, whose scripts are off.
        page()->runJavaScript(script, m_offline ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld,
                              [done](const QVariant& result) {
                                  if (done)
                                      done(result);
                              });
    }
    void KeepOffline(const QString& folder) override
    {
        m_offline = true;
        QWebEngineSettings* settings = page()->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        page()->setUrlRequestInterceptor(new OfflineInterceptor(folder, page()));
    }

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override
    {
        if (!m_events.newWindow)
            return QWebEngineView::createWindow(type);
        // Every view of this program comes from this library.
        return static_cast<EngineView*>(m_events.newWindow());
    }

private:
    WebViewEvents m_events;
    bool m_offline = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) IWebView* VindaroCreateWebView(QWidget* parent,
                                                                                   const WebViewEvents& events)
{
    return new EngineView(parent, events);
}
