#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

class ArticleStore;
class ReferenceData;
class QLabel;

// What an article tab needs of the program around it: the store, the reference data, the site
// module's addresses, the browser and the countdown. The main window provides it (MainWindowHost);
// tests may provide their own.
class IArticleHost
{
public:
    virtual ~IArticleHost() = default;

    virtual ArticleStore& Store() = 0;
    virtual const ReferenceData& Reference() = 0;
    // The article address template with one "%s" (GetArticleURL).
    virtual QString ArticleUrlTemplate() = 0;
    // GetTheURL(index) of the module; empty when the module failed (the failure was shown).
    virtual QString TheURL(unsigned index) = 0;
    virtual void OpenInBrowser(const QString& address, bool switchView) = 0;
    virtual void StartRemainingTime(const QDateTime& end) = 0;
    virtual void StopRemainingTime() = 0;
    virtual QColor BitTimeColor() = 0;
    virtual QColor NoTimeColor() = 0;
    // UpdateExpiredCount of the main window.
    virtual void UpdateExpiredCount() = 0;

    // The local archive of article pages, where the program keeps one: when the article's newest
    // whole copy was made (invalid when it has none), and opening that copy.
    virtual QDateTime ArchivedAt(qint64 id)
    {
        (void)id;
        return {};
    }
    virtual void ShowArchive(qint64 id) { (void)id; }
    // Stored articles were deleted from a list; what was kept of them besides the row is the host's.
    virtual void StoredArticlesDeleted(const QList<qint64>& ids) { (void)ids; }
};

// An address from a module format text: "%s" becomes `value`, "%%" a single "%".
QString FormatAddress(const QString& format, const QString& value);
