#include "webpage.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The engine view; it hands new-window requests to the page's owner.
class WebPage::View final : public QWebEngineView
{
public:
    View(WebPage* owner, bool newWindows) : QWebEngineView(owner), m_owner(owner), m_newWindows(newWindows) {}

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override
    {
        if (!m_newWindows)
            return QWebEngineView::createWindow(type);
        BrowserPage* target = nullptr;
        emit m_owner->NewWindowRequested(&target);
        auto* page = qobject_cast<WebPage*>(target);
        return page ? page->m_view : nullptr;
    }

private:
    WebPage* m_owner;
    bool m_newWindows;
};

WebPage::WebPage(QWidget* parent, bool newWindows)
    : BrowserPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new View(this, newWindows);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    QWebEnginePage* page = m_view->page();
    page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_busy = true;
        emit BeforeNavigate(m_view->url());
        emit CommandStateChanged();
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        emit BeforeNavigate(url);
        emit CommandStateChanged();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChanged(progress, 100); });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_busy = false;
        emit ProgressChanged(100, 100);
        emit DocumentComplete();
        emit CommandStateChanged();
    });
    connect(page, &QWebEnginePage::titleChanged, this, &BrowserPage::TitleChanged);
    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { emit StatusTextChanged(url); });
}

WebPage::~WebPage() = default;

void WebPage::Navigate(const QUrl& url)
{
    m_view->setUrl(url);
}

void WebPage::Refresh()
{
    m_view->reload();
}

void WebPage::Back()
{
    m_view->back();
}

void WebPage::Forward()
{
    m_view->forward();
}

void WebPage::Stop()
{
    m_view->stop();
}

QUrl WebPage::Url() const
{
    return m_view->url();
}

QString WebPage::Title() const
{
    const QString title = m_view->title();
    // Before a page has a title the engine reports its address.
    return title == m_view->url().toString() ? QString() : title;
}

bool WebPage::CanGoBack() const
{
    return m_view->history()->canGoBack();
}

bool WebPage::CanGoForward() const
{
    return m_view->history()->canGoForward();
}

void WebPage::FocusPage()
{
    m_view->setFocus();
}

void WebPage::RunScript(const QString& script, const std::function<void(const QVariant&)>& done)
{
    m_view->page()->runJavaScript(script, [done](const QVariant& result) {
        if (done)
            done(result);
    });
}
