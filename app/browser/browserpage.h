#pragma once

#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

// One page of the browser view: the browser control that fills a tab. The real one wraps a
// QWebEngineView (webpage.h); tests use a light stand-in.
class BrowserPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserPage)

public:
    using QWidget::QWidget;
    ~BrowserPage() override = default;

    virtual void Navigate(const QUrl& url) = 0;
    virtual void Refresh() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    virtual bool IsBusy() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void FocusPage() { setFocus(); }
    // Runs a script in the page; the callback receives its result (document access for the login
    // fill and the page import).
    virtual void RunScript(const QString& script, const std::function<void(const QVariant&)>& done) = 0;
    // Shows only files inside `folder` from now on (an archived copy): nothing is fetched from the
    // network and the page's own scripts stay off.
    virtual void KeepOffline(const QString& folder) = 0;

signals:
    void BeforeNavigate(const QUrl& url);
    void TitleChanged(const QString& title);
    void StatusTextChanged(const QString& text);
    void ProgressChanged(int progress, int maximum);
    void DocumentComplete();
    void CommandStateChanged(); // back, forward or busy changed
    // A page asks for a new window; the receiver sets *target to the page that shows it.
    void NewWindowRequested(BrowserPage** target);
};

// Creates the page of a new tab. `newWindows` says whether the page passes new-window requests on
// (tabs opened by "Neues Fenster" leave them to the browser control itself).
using BrowserPageFactory = std::function<BrowserPage*(QWidget* parent, bool newWindows)>;
