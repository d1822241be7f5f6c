#pragma once

#include "browserpage.h"

#include <QStringList>

// A browser page without an engine: navigation sets the address and reports a finished load.
class FakePage final : public BrowserPage
{
    Q_OBJECT

public:
    FakePage(QWidget* parent, bool newWindows) : BrowserPage(parent), newWindows(newWindows) {}

    void Navigate(const QUrl& url) override
    {
        m_url = url;
        ++navigations;
        emit BeforeNavigate(url);
    }
    void Refresh() override { ++refreshes; }
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    QUrl Url() const override { return m_url; }
    QString Title() const override { return m_title; }
    bool IsBusy() const override { return false; }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void RunScript(const QString& source, const std::function<void(const QVariant&)>& done) override
    {
        scripts << source;
        if (done)
            done(script ? script(source) : QVariant());
    }

    void KeepOffline(const QString& folder) override { offlineFolder = folder; }

    // What a loaded page reports.
    void Load(const QString& title)
    {
        m_title = title;
        emit TitleChanged(title);
        emit ProgressChanged(100, 100);
        emit DocumentComplete();
    }

    static BrowserPage* Create(QWidget* parent, bool newWindows) { return new FakePage(parent, newWindows); }

    bool newWindows = true;
    // What the page's document answers to a script (nothing unless a test says).
    std::function<QVariant(const QString&)> script;
    QStringList scripts;
    int navigations = 0;
    int refreshes = 0;
    QString offlineFolder; // set when the page shows an archived copy

private:
    QUrl m_url;
    QString m_title;
};
