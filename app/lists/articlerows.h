#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>

// The fields an article list can show, named as the database columns (and the search tabs' result
// table), so one column layout serves every kind of list.
namespace ArticleField {
enum Field
{
    Image,         // bool
    Id,            // QString: the article number
    Title,         // QString
    CurrencyId,    // int: 1-based row of the currency list
    CurPrice,      // qint64: ten-thousandths
    BuyNowPrice,   // qint64
    CurBids,       // int or qint64
    EndTime,       // QString: list form ("12.03.2005 18:30:00") or database form ("2005-03-12 18:30:00")
    StartTime,     // QString: the same
    Watched,       // int: the status picture, 0 not stored, 1 stored, 2 stored and watched
    Subtitle,      // QString
    Seller,        // QString
    HighestBidder, // QString
    Amount,        // int or qint64
    StartPrice,    // qint64
    Region,        // qint64: 1-based row of the region list
    Category1,     // qint64: site category number
    Category2,     // qint64
    Count
};

// The column name of a field ("endtime"), and the field of a name in any case (-1 when unknown).
QString Name(int field);
int FromName(QStringView name);
} // namespace ArticleField

// The rows an article grid shows: the in-memory result table of a search tab, or a query over the
// stored articles (a section tab, a database search). The grid, the detail panel and the tab's
// commands reach the rows only through this interface, so every kind of tab shares them.
//
// Row changes are announced by the signals below; a source announces every change it makes,
// including those of Remove and Sort.
class ArticleRowSource : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleRowSource)

public:
    explicit ArticleRowSource(QObject* parent = nullptr) : QObject(parent) {}
    ~ArticleRowSource() override = default;

    virtual int RowCount() const = 0;
    // A field's value (types as listed at ArticleField); null when the row has no value.
    virtual QVariant Value(int row, int field) const = 0;
    // The row's article number; empty when it has none.
    virtual QString ArticleId(int row) const { return Value(row, ArticleField::Id).toString(); }

    // True when the rows are stored articles (a section or a database search): the detail panel then
    // reads the stored row for every article, never compares, and removing deletes stored articles.
    virtual bool OverDatabase() const = 0;

    // Removes rows (0-based, any order) from the list; a list over the database deletes the stored
    // articles. False with a German reason when nothing or only part could be removed.
    virtual bool Remove(const QList<int>& rows, QString* error) = 0;

    // Puts the rows in a new order. `orderText` is the grid's order: field names separated by commas,
    // each optionally followed by " DESC". False when the order cannot be applied (order unchanged).
    virtual bool Sort(const QString& orderText) = 0;

    // Reads the rows again where they come from (a query over the database); a result table has
    // nothing to reread.
    virtual void Reload() {}

signals:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsChanged(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void aboutToReset();
    void reset();
};
