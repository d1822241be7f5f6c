/*
 * Serves a tab the stored articles its query selects. read fills the row list between aboutToReset
 * and reset, and Value and ArticleId answer the grid from that list. Remove deletes articles from
 * the store before it takes their rows out. ReadBeforeShowing and Reload share m_justRead, so the
 * read done just before a tab is added is not repeated by the activation that follows.
 */
#include "storedrows.h"

#include "resulttable.h"
#include "storeformats.h"

#include <algorithm>

namespace {

// An absent value becomes a null QVariant rather than a default-constructed T.
template <typename T> QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Empty text is passed on as a null QVariant, the same as an absent optional.
QVariant text(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

StoredRowSource::StoredRowSource(ArticleTable& articles, ArticleQuery query, QObject* parent)
    : ArticleRowSource(parent), m_articles(articles), m_query(std::move(query))
{}

void StoredRowSource::ReadBeforeShowing()
{
    read();
    m_justRead = true;
}

StoredRowSource::~StoredRowSource() = default;

QVariant StoredRowSource::Value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const StoredArticle& a = m_rows.at(row);
    switch (field) {
    case ArticleField::Image:
        return a.image;
    case ArticleField::Id:
        return QString::number(a.id);
    case ArticleField::Title:
        return text(a.title);
    case ArticleField::CurrencyId:
        return optional(a.currencyId);
    case ArticleField::CurPrice:
        return optional(a.curprice);
    case ArticleField::BuyNowPrice:
        return optional(a.buynowprice);
    case ArticleField::CurBids:
        return optional(a.curbids);
    case ArticleField::EndTime:
        return text(a.endtime);
    case ArticleField::StartTime:
        return text(a.starttime);
    case ArticleField::Watched:
        // The watched flag is given as ResultTable's stored-row codes, not as a bool.
        return a.watched ? int(ResultTable::StoredWatched) : int(ResultTable::Stored);
    case ArticleField::Subtitle:
        return text(a.subtitle);
    case ArticleField::Seller:
        return text(a.seller);
    case ArticleField::HighestBidder:
        return text(a.highestbidder);
    case ArticleField::Amount:
        return optional(a.amount);
    case ArticleField::StartPrice:
        return optional(a.startprice);
    case ArticleField::Region:
        return optional(a.region);
    case ArticleField::Category1:
        return optional(a.category1);
    case ArticleField::Category2:
        return optional(a.category2);
    default:
        return {};
    }
}

QString StoredRowSource::ArticleId(int row) const
{
    return row >= 0 && row < m_rows.size() ? QString::number(m_rows.at(row).id) : QString();
}

bool StoredRowSource::Remove(const QList<int>& rows, QString* error)
{
    // Rows are taken highest first with duplicates dropped, so removing one row never shifts a row
    // still to come; for example, {2, 5, 2} is worked as 5, then 2.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : std::as_const(sorted)) {
        if (row < 0 || row >= m_rows.size())
            continue;
        // A failed delete stops the loop here; rows already deleted stay removed from both the
        // store and the list.
        if (!m_articles.DeleteArticle(m_rows.at(row).id)) {
            if (error)
                *error = m_articles.LastError();
            return false;
        }
        emit rowAboutToBeRemoved(row);
        m_rows.removeAt(row);
        emit rowRemoved(row);
    }
    return true;
}

bool StoredRowSource::Sort(const QString& orderText)
{
    // An order the query refuses leaves the rows and their order as they are.
    if (!m_query.SetOrder(orderText))
        return false;
    read();
    return true;
}

void StoredRowSource::Reload()
{
    // The first reload after ReadBeforeShowing is skipped once; later reloads read again.
    if (m_justRead) {
        m_justRead = false;
        return;
    }
    read();
}

void StoredRowSource::read()
{
    emit aboutToReset();
    std::optional<QList<StoredArticle>> rows = m_articles.Rows(m_query);
    // On failure the list is emptied and the store's error is kept for LastError; the reset
    // signals are sent either way.
    m_ok = rows.has_value();
    m_error = m_ok ? QString() : m_articles.LastError();
    m_rows = m_ok ? std::move(*rows) : QList<StoredArticle>();
    emit reset();
}
