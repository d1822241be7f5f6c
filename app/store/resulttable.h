#pragma once

#include "articlevalues.h"
#include "tables.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

// The in-memory result table of a search tab: one row per hit, written by the site module through
// IResultTable and shown by the article grid. Field names are those of the database columns, so
// one column layout serves both kinds of list.
//
// Texts are Qt strings (the module's Windows-1252 bytes are converted when a row arrives), prices
// exact amounts in ten-thousandths. Texts are kept whole: the field sizes are the grid's display
// widths, not limits. Every change is announced by a signal, so a Qt model over the table can
// follow it.
class ResultTable final : public QObject, public IResultTable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultTable)

public:
    // The fields in their order.
    enum Field
    {
        Image,
        Id,
        Title,
        CurrencyId,
        CurPrice,
        BuyNowPrice,
        CurBids,
        EndTime,
        StartTime,
        Watched,
        Subtitle,
        Seller,
        HighestBidder,
        Amount,
        StartPrice,
        Region,
        Category1,
        Category2,
        FieldCount
    };

    enum class FieldType
    {
        Boolean,
        Text,         // QString
        Integer,      // int
        Price,        // qint64, ten-thousandths
        SmallInteger, // int
        LargeInteger, // qint64
    };

    struct FieldInfo
    {
        const char* name;
        FieldType type;
        int size; // display width of a text field in characters; 0 for other fields
    };

    // The row state of a hit: not stored, stored, stored and watched.
    enum WatchState
    {
        NotStored = 0,
        Stored = 1,
        StoredWatched = 2
    };

    struct Row
    {
        bool image = false;
        QString id;
        QString title;
        std::optional<int> currencyid;
        std::optional<qint64> curprice;
        std::optional<qint64> buynowprice;
        std::optional<int> curbids;
        QString endtime;   // the list form of a date-time, as the site module wrote it
        QString starttime; // the same
        int watched = NotStored;
        QString subtitle;
        QString seller;
        QString highestbidder;
        std::optional<int> amount;
        std::optional<qint64> startprice;
        std::optional<qint64> region;
        std::optional<qint64> category1;
        std::optional<qint64> category2;
    };

    explicit ResultTable(QObject* parent = nullptr);
    ~ResultTable() override;

    static const FieldInfo& Info(int field);
    // The field of a column name (any case), or -1.
    static int FieldIndex(QStringView name);

    // IResultTable: the site module's side. Prices "1234,56" become amounts, the bid text a number
    // ("Frühere Käufer..." no value), numbers that cannot be read no value.
    bool ContainsId(std::string_view id) const override;
    void AppendRow(const TResultRow& row) override;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& At(int row) const { return m_rows.at(row); }
    // A field's value: null for no value; amounts as qint64 ten-thousandths.
    QVariant Value(int row, int field) const;
    // The row of an article number, or -1.
    int FindId(const QString& id) const;

    void Append(const Row& row);
    void SetWatched(int row, int state);
    void RemoveRow(int row);
    void Clear();

    // Sets the watched state of the rows from `firstRow` on by the stored articles (article number
    // -> watched): 2 stored and watched, 1 stored, 0 not stored.
    void ApplyStoredMarks(const QHash<qint64, bool>& stored, int firstRow = 0);

    // Sorts by the grid's order text: field names separated by commas; "DESC" anywhere sorts every
    // field descending. Texts compare without regard to case; end and start times in time order.
    // Unknown fields leave the order and give false.
    bool Sort(QStringView orderText);

    // The row's values in the list form, for saving it (prices "12,5", numbers in decimal).
    ArticleValues RowValues(int row) const;

    // Writes a refreshed record into a row: currency, prices, bids, end and start time, second
    // category, seller, amount (by the quantity rule, see PrepareRefreshedRecord), highest bidder,
    // start price and region. Title, subtitle, picture, first category and watched state stay.
    // `record` receives the bid text the rules gave it. False with LastError() when a value cannot
    // be read; the row is then unchanged.
    bool MergeRefreshedArticle(int row, ArticleValues& record);
    QString LastError() const { return m_lastError; }

signals:
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void rowsChanged(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void aboutToReset();
    void reset();

private:
    QList<Row> m_rows;
    QSet<QString> m_ids;
    QString m_lastError;
};
