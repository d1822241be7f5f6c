#pragma once

#include "browserpage.h"

class IWebView;

// A browser page on the browser engine, which is loaded from webengine.so in the program directory
// when the first page is made. Without the engine the page says why it shows nothing.
class WebPage final : public BrowserPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPage)

public:
    WebPage(QWidget* parent, bool newWindows);
    ~WebPage() override;

    void Navigate(const QUrl& url) override;
    void Refresh() override;
    void Back() override;
    void Forward() override;
    void Stop() override;
    QUrl Url() const override;
    QString Title() const override;
    bool IsBusy() const override { return m_busy; }
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void FocusPage() override;
    void RunScript(const QString& script, const std::function<void(const QVariant&)>& done) override;
    void KeepOffline(const QString& folder) override;

    static BrowserPage* Create(QWidget* parent, bool newWindows) { return new WebPage(parent, newWindows); }

private:
    IWebView* m_view = nullptr; // owned through its widget, a child of this page
    QUrl m_wanted;              // the address asked for when no engine is there
    bool m_busy = false;
};
