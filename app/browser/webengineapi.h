#pragma once

// The boundary to the browser engine. Qt WebEngine is large: the program loads it from
// webengine.so in the program directory when the first browser page is made, so that start-up
// does not pay for it. The interface is pure virtual and Qt-typed; both sides are built together.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

class IWebView
{
public:
    virtual ~IWebView() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QUrl& url) = 0;
    virtual void Refresh() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void Focus() = 0;
    virtual void RunScript(const QString& script, const std::function<void(const QVariant&)>& done) = 0;
    // From now on the view loads nothing but files inside `folder` (an archived copy): every other
    // request, the page's remote scripts and trackers included, is blocked, and the page's own
    // scripts do not run (RunScript still does, apart from the page).
    virtual void KeepOffline(const QString& folder) = 0;
};

// What the engine reports to the page that owns it.
struct WebViewEvents
{
    std::function<void(const QUrl&)> beforeNavigate;
    std::function<void(bool busy)> busyChanged;
    std::function<void(const QString&)> titleChanged;
    std::function<void(const QString&)> statusText;
    std::function<void(int percent)> progress;
    std::function<void()> documentComplete;
    std::function<void()> commandState;
    // A page asks for a new window: the view that shows it, or null to leave it to the engine.
    std::function<IWebView*()> newWindow;
};

// Exported by webengine.so: a new view as a child of `parent` (which owns its widget).
using CreateWebViewFn = IWebView* (*)(QWidget* parent, const WebViewEvents& events);
inline constexpr const char* CreateWebViewName = "VindaroCreateWebView";
