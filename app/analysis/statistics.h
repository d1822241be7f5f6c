#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ResultTable;
struct StoredArticle;

// What the statistics read of one article, from either kind of list: a search tab's result table
// or a list over the database. Amounts in ten-thousandths; empty optionals are values the row
// does not have.
struct StatisticsRow
{
    std::optional<int> currencyId;
    int kind = 0; // typeid: 1 auction, 2 buy-now only, 3 both, 4 power auction; 0 unknown
    std::optional<qint64> curprice;
    std::optional<qint64> buynowprice;
    std::optional<qint64> curbids;
    std::optional<qint64> amount;
    // The end in local time; both invalid when the end time cannot be read. Kept apart rather than as
    // a QDateTime: the hour, the weekday and the comparison with now need no time-zone work, which
    // would cost more than the rest of the counting.
    QDate endDate;
    QTime endTime;

    void SetEnd(const QDateTime& end);
    QString highestbidder;

    static StatisticsRow FromStored(const StoredArticle& article);
    // A result table has no typeid: the kind is worked out from the prices and the highest bidder
    // by the rule of the save routine.
    static StatisticsRow FromResult(const ResultTable& table, int row);
};

// The counters of one computation.
struct TStatisticsdata
{
    struct Slot
    {
        int offered = 0;
        int sold = 0;
    };

    int offeredCount = 0;
    int soldCount = 0;
    // The lowest and highest unit price of the sold articles; hasLowest tells whether any was seen,
    // so that a real price of 0 is not taken for "none yet".
    qint64 lowestPrice = 0;
    bool hasLowest = false;
    qint64 highestPrice = 0;
    qint64 priceSum = 0;
    std::array<Slot, 24> hourSlots{}; // hours 0 to 23
    std::array<qint64, 24> hourSums{};
    std::array<Slot, 8> daySlots{}; // days 1 = Monday to 7 = Sunday; entry 0 unused
    std::array<qint64, 8> daySums{};

    void Zero() { *this = TStatisticsdata(); }
};

// The four choices of the statistics tool bar, by their list positions.
enum class StatisticsView
{
    Day = 0,  // "Tagesstatistik"
    Week = 1, // "Wochenstatistik"
};
enum class StatisticsBasis
{
    MarkedArticles = 0, // "Markierte Artikel"
    MarkedSection = 1,  // "Markierte Sektion"
};
enum class StatisticsKind
{
    AllByPrice = 0,   // "Alle Artikel - Preis"
    AllByBuyNow = 1,  // "Alle Artikel - SFKaufen"
    AuctionsOnly = 2, // "Nur Auktionen"
    BuyNowOnly = 3,   // "Nur Sofort-Kaufen"
};

// The sales statistics of a set of articles in one currency: how many were offered and sold, at what
// prices, split by the hour or the weekday of their end. No widget: the statistics view shows what
// it computes.
class ComputeStatistics final
{
public:
    struct Choices
    {
        int currency = 4; // the currency number counted; rows in any other currency are skipped
        QString shortcut; // its shortcut, for the price texts
        StatisticsView view = StatisticsView::Day;
        StatisticsKind kind = StatisticsKind::AllByBuyNow;
    };

    // One bar position of the charts.
    struct ChartSlot
    {
        int x = 0; // the slot: the hour 0 to 23, or the day 1 to 7
        int sold = 0;
        int notSold = 0;
        qint64 average = 0;   // the average sale amount, ten-thousandths; 0 when nothing sold
        QString averageLabel; // "1.234,50"; empty when nothing sold
    };

    ComputeStatistics(Choices choices, QDateTime now);

    // Starts a new computation.
    void Zero() { m_data.Zero(); }
    // Counts one row (skipped when the currency or the kind filter does not let it pass).
    void Count(const StatisticsRow& row);

    const TStatisticsdata& Data() const { return m_data; }
    const Choices& Options() const { return m_choices; }

    // The overview: 9 rows of title and value.
    static QStringList OverviewTitles();
    QStringList OverviewValues() const;
    // The bars of the charts, in slot order.
    QList<ChartSlot> ChartSlots() const;

    // The explanation above the overview.
    static QString HelpText(StatisticsBasis basis, const QString& currencyText, StatisticsKind kind,
                            const QString& viewText);
    // The bottom axis label of the bar at `index`: weekday short names from Monday in the week view,
    // "0h" to "23h" in the day view; other indexes keep `label`.
    static QString AxisLabel(StatisticsView view, int index, const QString& label = QString());

private:
    bool passes(const StatisticsRow& row) const;
    QString priceText(qint64 amount) const;

    Choices m_choices;
    QDate m_nowDate;
    QTime m_nowTime;
    TStatisticsdata m_data;
};
