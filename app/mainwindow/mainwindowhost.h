/*
 * Adapts the main window to IStoredHost, the interface that the article tabs, search tabs and
 * stored-article views are written against, so they take a host instead of Tmainfrm itself.
 */
#pragma once

#include "storedhost.h"

class Tmainfrm;

// The main window's services as the article tabs, the search tabs and the stored-article views see
// them.
class MainWindowHost final : public IStoredHost
{
public:
    // Stores only a reference, so the window must outlive the host; Tmainfrm keeps its host in one
    // of its own members, which meets this while the window lives.
    explicit MainWindowHost(Tmainfrm& window) : m_window(window) {}

    ArticleStore& Store() override;
    const ReferenceData& Reference() override;
    QString ArticleUrlTemplate() override;
    QString TheURL(unsigned index) override;
    void OpenInBrowser(const QString& address, bool switchView) override;
    void StartRemainingTime(const QDateTime& end) override;
    void StopRemainingTime() override;
    QColor BitTimeColor() override;
    QColor NoTimeColor() override;
    void UpdateExpiredCount() override;
    QDateTime ArchivedAt(qint64 id) override;
    void ShowArchive(qint64 id) override;
    void StoredArticlesDeleted(const QList<qint64>& ids) override;

    TTestPlugIn& Module() override;
    void SetSearchCommandsEnabled(bool enabled) override;
    bool SiteRequestRunning() override;
    void ShowArticlesView() override;
    bool ArticlesViewShown() override;
    void ShowStatus(const QString& text) override;
    void RefreshStatusLine() override;
    const ColumnLayout& ColumnTemplate() override;
    ICurrencyTable& Currencies() override;

    // The same ReferenceData as Reference, but writable.
    ReferenceData& ReferenceTables() override;
    IRunProgress& RunProgress() override;
    QWidget* Window() override;

private:
    Tmainfrm& m_window;
};
