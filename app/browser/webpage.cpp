/*
 * Wraps the browser engine for one browser page. The engine is loaded from webengine.so at most
 * once, on the first page built, and the creation function found there is kept for later pages.
 * Each page fills a WebViewEvents table whose callbacks turn the engine's reports into the page's
 * own signals. It then asks the engine for a view and lays it out filling the page. When the
 * engine is missing, a label takes the view's place and every command does nothing or returns an
 * empty default.
 */
#include "webpage.h"

#include "services.h"
#include "webengineapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

namespace {

// Loads the engine once; null (after telling the user) when it cannot be loaded.
CreateWebViewFn engine()
{
    // Both are static, so the library is looked up once per process and a failure is reported
    // once; after a failure later pages get null at once and never retry.
    static bool tried = false;
    static CreateWebViewFn create = nullptr;
    if (tried)
        return create;
    tried = true;
    // The QLibrary lives as long as the process, and the hint keeps its code mapped even when it
    // is destroyed at exit; resolve() below loads the library on its first call.
    static QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("webengine.so")));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    create = reinterpret_cast<CreateWebViewFn>(library.resolve(CreateWebViewName));
    if (!create)
        ShowError(QStringLiteral("Der Browser konnte nicht geladen werden: %1").arg(library.errorString()));
    return create;
}

} // namespace

WebPage::WebPage(QWidget* parent, bool newWindows)
    : BrowserPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    WebViewEvents events;
    // Each callback captures this page; the view is a child of the page, so it cannot outlive the
    // object the callbacks point to.
    events.beforeNavigate = [this](const QUrl& url) { emit BeforeNavigate(url); };
    // Busy is stored before the signal, so a listener that asks IsBusy() in its slot already sees
    // the new state.
    events.busyChanged = [this](bool busy) {
        m_busy = busy;
        emit CommandStateChanged();
    };
    events.titleChanged = [this](const QString& title) { emit TitleChanged(title); };
    events.statusText = [this](const QString& text) { emit StatusTextChanged(text); };
    events.progress = [this](int percent) { emit ProgressChanged(percent, 100); };
    events.documentComplete = [this] { emit DocumentComplete(); };
    events.commandState = [this] { emit CommandStateChanged(); };
    if (newWindows) {
        // Only set when the page may open windows. A listener of NewWindowRequested fills target
        // with a fresh page; the engine view of that page is returned, or null when no page came
        // back, it is not a WebPage or it has no engine.
        events.newWindow = [this]() -> IWebView* {
            BrowserPage* target = nullptr;
            emit NewWindowRequested(&target);
            auto* page = qobject_cast<WebPage*>(target);
            return page ? page->m_view : nullptr;
        };
    }

    // With an engine the view's widget fills the page and takes its focus; without one a centred
    // label explains the empty page.
    if (CreateWebViewFn create = engine()) {
        m_view = create(this, events);
        layout->addWidget(m_view->Widget());
        setFocusProxy(m_view->Widget());
    } else {
        auto* label = new QLabel(QStringLiteral("Der Browser ist nicht verfügbar."), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
}

WebPage::~WebPage() = default;

void WebPage::Navigate(const QUrl& url)
{
    // Kept even when a view exists; Url() only falls back to it when there is no engine.
    m_wanted = url;
    if (m_view)
        m_view->Navigate(url);
}

void WebPage::Refresh()
{
    if (m_view)
        m_view->Refresh();
}

void WebPage::Back()
{
    if (m_view)
        m_view->Back();
}

void WebPage::Forward()
{
    if (m_view)
        m_view->Forward();
}

void WebPage::Stop()
{
    if (m_view)
        m_view->Stop();
}

QUrl WebPage::Url() const
{
    // Without an engine the page still reports the address last asked for, so the address bar does
    // not go blank.
    return m_view ? m_view->Url() : m_wanted;
}

QString WebPage::Title() const
{
    return m_view ? m_view->Title() : QString();
}

bool WebPage::CanGoBack() const
{
    return m_view && m_view->CanGoBack();
}

bool WebPage::CanGoForward() const
{
    return m_view && m_view->CanGoForward();
}

void WebPage::FocusPage()
{
    if (m_view)
        m_view->Focus();
}

void WebPage::RunScript(const QString& script, const std::function<void(const QVariant&)>& done)
{
    // Without an engine the caller's callback still runs, with a null QVariant, so code waiting
    // for a script result is not left waiting.
    if (m_view)
        m_view->RunScript(script, done);
    else if (done)
        done(QVariant());
}

void WebPage::KeepOffline(const QString& folder)
{
    if (m_view)
        m_view->KeepOffline(folder);
}
