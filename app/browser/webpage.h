#pragma once

#include "browserpage.h"

class QWebEngineView;
class QWebEngineProfile;

// A browser page on Qt WebEngine. The engine starts with the first page, not with the program.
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

    static BrowserPage* Create(QWidget* parent, bool newWindows) { return new WebPage(parent, newWindows); }

private:
    class View;
    View* m_view = nullptr;
    bool m_busy = false;
};
