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
#include <cmath>
#include <memory>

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
    if (!selected || saveDialogOpen || running || selected->folder)
        return false;
    return selected->number != ReservedSection::MyArticles && selected->number != ReservedSection::Root;
}

bool AuctionUpdateCmdEnabled(bool articleViewShown, int rowCount, bool running)
{
    return articleViewShown && rowCount > 0 && !running;
}

QList<int> RowsToRefresh(const QList<int>& marked, int current)
{
    QList<int> rows = marked;
    std::sort(rows.begin(), rows.end());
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

QString progressText(int row, int total)
{
    return QStringLiteral("Aktualisiere Artikel %1 von %2").arg(row).arg(total);
}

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
    if (!update)
        return PageRead::Failed;
    auto record = std::make_unique<TNewUpdAuction>();
    record->id = ToWin1252(id);
    if (update(record.get(), &currencies, &regions) == 0)
        return PageRead::Cancelled;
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
    if (!articles.MergeRefreshedArticle(id, step.values)) {
        step.outcome = Outcome::StoreFailed;
        step.error = articles.LastError();
        return step;
    }
    step.outcome = Outcome::Merged;
    return step;
}

RefreshRun::RefreshRun(TTestPlugIn& module, ArticleTable& articles, CurrMemData& currencies, RegionMemData& regions,
                       IRefreshProgress& progress, QObject* parent)
    : QObject(parent), m_module(module), m_articles(articles), m_currencies(currencies), m_regions(regions),
      m_progress(progress)
{}

RefreshRun::~RefreshRun() = default;

void RefreshRun::begin()
{
    m_running = true;
    m_cancel = false;
    emit BusyChanged(true);
}

void RefreshRun::end()
{
    m_running = false;
    emit BusyChanged(false);
    emit ArticlesChanged();
}

void RefreshRun::failed(const QString& text)
{
    ShowError(text);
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
    failed(m_module.LastError());
    return Call::Failed;
}

bool RefreshRun::refreshStored(qint64 id, Result& result)
{
    using Outcome = StoredArticleRefresh::Outcome;
    const StoredArticleRefresh step = RefreshStoredArticle(m_module, m_articles, m_currencies, m_regions, id);
    switch (step.outcome) {
    case Outcome::ModuleFailed:
    case Outcome::StoreFailed:
        failed(step.error);
        result.outcome = RefreshRun::Outcome::Failed;
        return false;
    case Outcome::Cancelled:
        return false;
    case Outcome::Merged:
        ++result.refreshed;
        break;
    case Outcome::NotRead:
        break;
    }
    ++result.handled;
    return true;
}

RefreshRun::Result RefreshRun::RefreshArticlesByQuery(const ArticleQuery& statement)
{
    Result result;
    if (m_running)
        return result;
    begin();
    const auto finish = qScopeGuard([this] { end(); });

    const std::optional<QList<qint64>> ids = m_articles.Ids(statement);
    if (!ids) {
        failed(m_articles.LastError());
        result.outcome = Outcome::Failed;
        return result;
    }
    if (ids->isEmpty()) {
        m_progress.ShowStatus(QStringLiteral("Keine Artikel zum Aktualisieren vorhanden!"));
        result.outcome = Outcome::NothingToDo;
        return result;
    }

    const int total = static_cast<int>(ids->size());
    const double step = 100.0 / total;
    m_progress.ShowStatus(progressText(1, total));
    m_progress.ShowStopAndGauge();
    m_progress.SetGaugePosition(0);
    const auto panels = qScopeGuard([this] { m_progress.HideStopAndGauge(); });

    for (qint64 id : *ids) {
        if (m_cancel)
            break;
        if (!refreshStored(id, result)) {
            if (result.outcome == Outcome::Failed)
                return result;
            break;
        }
        m_progress.SetGaugePosition(static_cast<int>(std::lround(result.handled * step)));
        if (result.handled < total)
            m_progress.ShowStatus(progressText(result.handled + 1, total));
    }

    if (m_cancel) {
        result.outcome = Outcome::Cancelled;
        m_progress.ShowStatus(
            QStringLiteral("Aktualisierung nach %1 Artikeln vom Benutzer abgebrochen").arg(result.handled));
    } else {
        m_progress.ShowStatus(QStringLiteral("Aktualisierung abgeschlossen"));
    }
    return result;
}

RefreshRun::Result RefreshRun::RefreshMarkedRows(ResultTable& table, const QList<int>& rows)
{
    Result result;
    if (m_running)
        return result;
    begin();
    const auto finish = qScopeGuard([this] { end(); });

    // Rows are addressed by article number: the list may change while the module lets events run.
    QStringList ids;
    for (int row : rows) {
        if (row >= 0 && row < table.RowCount())
            ids << table.At(row).id;
    }
    for (const QString& id : std::as_const(ids)) {
        ArticleValues values;
        const Call call = readArticle(id, values);
        if (call == Call::Failed) {
            result.outcome = Outcome::Failed;
            return result;
        }
        if (call == Call::Cancelled)
            break;
        ++result.handled;
        const int row = table.FindId(id);
        if (call != Call::Read || row < 0)
            continue;
        if (!table.MergeRefreshedArticle(row, values)) {
            failed(table.LastError());
            result.outcome = Outcome::Failed;
            return result;
        }
        ++result.refreshed;
        const int state = table.At(row).watched;
        if (state == ResultTable::Stored || state == ResultTable::StoredWatched) {
            // The stored row gets the refreshed values too and stays in its section. The list row
            // has them with the quantity rule already applied, and the title, subtitle, picture and
            // first category the list shows.
            if (!m_articles.StoreArticle(table.RowValues(row), ReservedSection::Keep,
                                         state == ResultTable::StoredWatched)) {
                failed(m_articles.LastError());
                result.outcome = Outcome::Failed;
                return result;
            }
        }
    }
    return result;
}

RefreshRun::Result RefreshRun::RefreshMarkedRows(const QList<qint64>& ids)
{
    Result result;
    if (m_running)
        return result;
    begin();
    const auto finish = qScopeGuard([this] { end(); });

    for (qint64 id : ids) {
        if (!refreshStored(id, result))
            break;
    }
    return result;
}
