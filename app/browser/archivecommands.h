#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class ArchiveFolder;
class ArchiveRun;
class BrowserPage;
class QAction;
class TBrowserView;

// The main window's commands that archive an article page and show an archived copy.
struct ArchiveActions
{
    QAction* ArchivePageCmd = nullptr;
    QAction* ShowArchiveCmd = nullptr;
};

// Archiving as the browser offers it: "Seite archivieren" keeps the page of the article shown in the
// browser (or the active list's marked stored articles while the articles are shown) with its pictures,
// in the background; "Archiv anzeigen" opens the newest whole copy of that article in a browser tab
// that reaches nothing but the copy's own files.
class TArchiveCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArchiveCommands)

public:
    struct Services
    {
        TBrowserView& view;
        ArchiveFolder& folder;
        ArchiveRun& run;
        // The article address template with one "%s" (GetArticleURL), for the number of a shown page.
        std::function<QString()> articleUrlTemplate;
        // Whether the articles view is shown, and the article number of the active list's current row
        // when that list shows stored articles (empty otherwise).
        std::function<bool()> articlesShown;
        std::function<QString()> currentStoredArticle;
        // Shows the browser view (after an archived copy was opened in it).
        std::function<void()> showBrowser;
        // The article numbers of the active list's marked rows (else its current row) when that list
        // shows stored articles: "Seite archivieren" from the list takes them all into the one run.
        std::function<QList<qint64>()> markedStoredArticles;
    };

    TArchiveCommands(const ArchiveActions& actions, Services services, QObject* parent = nullptr);

    void ArchivePageCmdExecute();
    void ShowArchiveCmdExecute();
    // Opens the newest whole copy of an article; null when it has none.
    BrowserPage* ShowArchive(qint64 id);
    // Archiving is offered for an article not being archived, showing for one with a whole copy.
    void UpdateActions();

    // The caption of an archived copy's tab.
    static QString ArchiveCaption(const QDateTime& archived);

private:
    // The article the commands work on: the active list's stored one, else the browser's page.
    qint64 currentArticle() const;

    ArchiveActions m_actions;
    Services m_services;
};
