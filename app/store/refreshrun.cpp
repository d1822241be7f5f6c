/*
 * Refreshes articles by asking the site module for each article's page and merging the values into
 * the stored Articles table or into the result list. RefreshCommands builds the queries and enable
 * rules for the menu commands and picks the rows to refresh. readPage resolves the module export
 * and converts its record. RefreshStoredArticle does one article with no progress or signals,
 * while RefreshRun drives a run over decimal id texts, with each entry point passing a writer
 * callback that decides where the values go. m_running refuses a new run until the scope guard in
 * refresh clears it, and BusyChanged brackets each run.
 */
#include "refreshrun.h"

#include "articletable.h"
#include "cp1252.h"
#include "moduleexports.h"
#include "referencedata.h"
#include "resulttable.h"
#include "services.h"
#include "testplugin.h"

#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <optional>

namespace RefreshCommands {

ArticleQuery SecUpdateCmd(int node)
{
    return ArticleQuery::SectionArticles(node);
}

ArticleQuery SecUpdateNonCurrent(int node)
{
    return ArticleQuery::IncompleteArticles(node);
}

ArticleQuery UpdateNonCurrentCmd()
{
    return ArticleQuery::IncompleteArticles();
}

bool SecUpdateCmdEnabled(const std::optional<RefreshNode>& selected, bool saveDialogOpen, bool running)
{
    // Also off for folders and for the reserved MyArticles and Root sections.
    if (!selected || saveDialogOpen || running || selected->folder)
        return false;
    return selected->number != ReservedSection::MyArticles && selected->number != ReservedSection::Root;
}

bool AuctionUpdateCmdEnabled(bool articleViewShown, int rowCount, bool running)
{
    return articleViewShown && rowCount > 0 && !running;
}

// Two or more distinct marked rows are refreshed as they are; otherwise the current row joins and
// only the lowest is kept: marked {5} with current 2 gives {2}, none with current -1 gives an
// empty list.
QList<int> RowsToRefresh(const QList<int>& marked, int current)
{
    QList<int> rows = marked;
    std::sort(rows.begin(), rows.end());
    // unique needs the sort above; marking a row twice ({4, 4}) counts as one row.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() > 1)
        return rows;
    if (current >= 0 && !rows.contains(current)) {
        rows.append(current);
        std::sort(rows.begin(), rows.end());
    }
    return rows.isEmpty() ? rows : QList<int>{rows.first()};
}

} // namespace RefreshCommands

namespace {

const RunSteps::Texts RefreshTexts{QStringLiteral("Aktualisiere Artikel %1 von %2"),
                                   QStringLiteral("Aktualisierung nach diesem Artikel abbrechen")};

enum class PageRead
{
    Read,
    NotRead,
    Cancelled,
    Failed, // no module or no export: module.LastError()
};

PageRead readPage(TTestPlugIn& module, CurrMemData& currencies, RegionMemData& regions, const QString& id,
                  ArticleValues& values)
{
    // Looked up before every call: the update centre may replace the module between two articles.
    const auto update = VINDARO_RESOLVE(module, UpdEbayArticlePnt);
    // Failed leaves the reason in module.LastError() for the caller to show.
    if (!update)
        return PageRead::Failed;
    auto record = std::make_unique<TNewUpdAuction>();
    // The module receives the number as Windows-1252 bytes.
    record->id = ToWin1252(id);
    // A zero return from the export is taken as a cancel and stops the caller's run.
    if (update(record.get(), &currencies, &regions) == 0)
        return PageRead::Cancelled;
    // A record without id or currency gives no values; the caller's values stay untouched.
    if (record->id.empty() || record->currency.empty())
        return PageRead::NotRead;
    values = ArticleValues::FromRecord(*record);
    return PageRead::Read;
}

} // namespace

StoredArticleRefresh RefreshStoredArticle(TTestPlugIn& module, ArticleTable& articles, CurrMemData& currencies,
                                          RegionMemData& regions, qint64 id)
{
    using Outcome = StoredArticleRefresh::Outcome;
    StoredArticleRefresh step;
    // The caller shows step.error itself; nothing here shows an error, changes the busy state or
    // emits a signal.
    switch (readPage(module, currencies, regions, QString::number(id), step.values)) {
    case PageRead::Failed:
        step.outcome = Outcome::ModuleFailed;
        step.error = module.LastError();
        return step;
    case PageRead::Cancelled:
        step.outcome = Outcome::Cancelled;
        return step;
    case PageRead::NotRead:
        step.outcome = Outcome::NotRead;
        return step;
    case PageRead::Read:
        break;
    }
    // The values are merged into the stored row with this number.
    if (!articles.MergeRefreshedArticle(id, step.values)) {
        step.outcome = Outcome::StoreFailed;
        step.error = articles.LastError();
        return step;
    }
    step.outcome = Outcome::Merged;
    return step;
}

RefreshRun::RefreshRun(TTestPlugIn& module, ArticleTable& articles, CurrMemData& currencies, RegionMemData& regions,
                       IRunProgress& progress, QObject* parent)
    : QObject(parent), m_module(module), m_articles(articles), m_currencies(currencies), m_regions(regions),
      m_progress(progress)
{}

RefreshRun::~RefreshRun() = default;

// Returns Failed so that a writer can end with return failed(...).
RefreshRun::Write RefreshRun::failed(const QString& text)
{
    ShowError(text);
    return Write::Failed;
}

RefreshRun::Call RefreshRun::readArticle(const QString& id, ArticleValues& values)
{
    switch (readPage(m_module, m_currencies, m_regions, id, values)) {
    case PageRead::Read:
        return Call::Read;
    case PageRead::NotRead:
        return Call::NotRead;
    case PageRead::Cancelled:
        return Call::Cancelled;
    case PageRead::Failed:
        break;
    }
    // The error is shown here, so refresh only has to stop the loop.
    failed(m_module.LastError());
    return Call::Failed;
}

RefreshRun::Result RefreshRun::refresh(const QStringList& ids, bool showProgress, const Writer& write)
{
    m_running = true;
    emit BusyChanged(true);
    // The guard runs on every return and every break, so the busy state always ends with
    // BusyChanged(false).
    const auto finish = qScopeGuard([this] {
        m_running = false;
        emit BusyChanged(false);
    });

    Result result;
    QString closing;
    std::optional<RunSteps> steps;
    // Without a progress display the loop cannot be cancelled through Begin.
    if (showProgress)
        steps.emplace(m_progress, RefreshTexts, static_cast<int>(ids.size()), RunSteps::Pace::EveryItem);

    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // A false Begin is the user's cancel from the progress display, the only path that sets
        // Cancelled.
        if (steps && !steps->Begin(n)) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        ArticleValues values;
        const Call call = readArticle(ids[i], values);
        if (call == Call::Failed) {
            result.outcome = Outcome::Failed;
            break;
        }
        // A cancel from the module stops the run but leaves result.outcome as it was, unlike the
        // progress cancel above.
        if (call == Call::Cancelled)
            break;
        // handled counts every article the module answered, refreshed only those written: three
        // ids, one NotRead and one Skipped give handled 3 and refreshed 1.
        ++result.handled;
        if (call == Call::Read) {
            const Write written = write(ids[i], values);
            if (written == Write::Failed) {
                result.outcome = Outcome::Failed;
                break;
            }
            if (written == Write::Written)
                ++result.refreshed;
        }
        // A break skips Done, so the article that ended the run is not reported as done.
        if (steps)
            steps->Done(n);
    }

    // A closing text is only made when the progress was actually shown.
    if (steps && steps->Shown() && result.outcome == Outcome::Cancelled)
        closing = QStringLiteral("Aktualisierung nach %1 Artikeln vom Benutzer abgebrochen").arg(result.handled);
    else if (steps && steps->Shown() && result.outcome == Outcome::Completed)
        closing = QStringLiteral("Aktualisierung abgeschlossen");
    // The progress closes before the lists reload and before the closing text appears.
    steps.reset();
    // The lists read their rows again and show their own line first; the run's closing text comes
    // after it, so the user sees how the run ended.
    emit ArticlesChanged();
    if (!closing.isEmpty())
        m_progress.ShowStatus(closing);
    return result;
}

RefreshRun::Result RefreshRun::RefreshArticlesByQuery(const ArticleQuery& statement)
{
    // A refused call returns a default Result with no signal or message.
    if (m_running)
        return {};
    const std::optional<QList<qint64>> numbers = m_articles.Ids(statement);
    if (!numbers) {
        ShowError(m_articles.LastError());
        emit ArticlesChanged();
        return {Outcome::Failed, 0, 0};
    }
    // With no ids the busy state is never entered, but the lists are still told to reload.
    if (numbers->isEmpty()) {
        emit ArticlesChanged();
        m_progress.ShowStatus(QStringLiteral("Keine Artikel zum Aktualisieren vorhanden!"));
        return {Outcome::NothingToDo, 0, 0};
    }
    QStringList ids;
    ids.reserve(numbers->size());
    for (qint64 id : *numbers)
        ids << QString::number(id);
    return refresh(ids, true, [this](const QString& id, ArticleValues& values) {
        // The id text is parsed back from the decimal text built above.
        if (!m_articles.MergeRefreshedArticle(id.toLongLong(), values))
            return failed(m_articles.LastError());
        return Write::Written;
    });
}

RefreshRun::Result RefreshRun::RefreshMarkedRows(ResultTable& table, const QList<int>& rows)
{
    if (m_running)
        return {};
    // Rows are addressed by article number: the list may change while the module lets events run.
    QStringList ids;
    for (int row : rows) {
        // Rows outside the list are skipped silently.
        if (row >= 0 && row < table.RowCount())
            ids << table.At(row).id;
    }
    // Progress and its cancel appear only for more than one article.
    return refresh(ids, ids.size() > 1, [this, &table](const QString& id, ArticleValues& values) {
        // The row is looked up again at write time; a vanished article is Skipped, counted as
        // handled but not refreshed.
        const int row = table.FindId(id);
        if (row < 0)
            return Write::Skipped;
        if (!table.MergeRefreshedArticle(row, values))
            return failed(table.LastError());
        // Only rows already stored are written back, keeping their watched flag.
        const int state = table.At(row).watched;
        if (state == ResultTable::Stored || state == ResultTable::StoredWatched) {
            // The stored row gets the refreshed values too and stays in its section. The list row
            // has them with the quantity rule already applied, and the title, subtitle, picture and
            // first category the list shows.
            if (!m_articles.StoreArticle(table.RowValues(row), ReservedSection::Keep,
                                         state == ResultTable::StoredWatched))
                return failed(m_articles.LastError());
        }
        return Write::Written;
    });
}

RefreshRun::Result RefreshRun::RefreshMarkedRows(const QList<qint64>& numbers)
{
    if (m_running)
        return {};
    QStringList ids;
    ids.reserve(numbers.size());
    for (qint64 id : numbers)
        ids << QString::number(id);
    // Same writer as the query path; progress only for more than one article.
    return refresh(ids, ids.size() > 1, [this](const QString& id, ArticleValues& values) {
        if (!m_articles.MergeRefreshedArticle(id.toLongLong(), values))
            return failed(m_articles.LastError());
        return Write::Written;
    });
}
