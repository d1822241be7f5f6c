#pragma once

#include "statistics.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ArticleTable;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QLabel;
class QStackedBarSeries;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QValueAxis;
class ReferenceData;

// The statistics view (page "Statistiken"): its tool bar with the four choices (currency, time view,
// basis, kind), the overview with its explanation, and the two bar charts. It counts what its input
// hands it: the marked rows of the active article list, or the stored articles of the section
// selected in the section tree, which it reads itself.
class TStatisticsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStatisticsView)

public:
    // Where the rows to count come from; the main window knows the article view and the tree.
    struct Input
    {
        // The rows of the active article list for "Markierte Artikel": its marked rows in the order
        // they were marked, or its current row alone when none is marked (an empty list when it has
        // no row). nullopt when there is no list.
        std::function<std::optional<QList<StatisticsRow>>()> markedRows;
        // The number of the node selected in the section tree; nullopt when none is selected.
        std::function<std::optional<int>()> selectedSection;
    };

    explicit TStatisticsView(QWidget* parent = nullptr);
    ~TStatisticsView() override;

    // The currency box lists the non-empty currency shortcuts in table order.
    void SetCurrencies(const QStringList& shortcuts);
    // The currency table and the articles of the database; both outlive the view.
    void SetStore(const ReferenceData* reference, ArticleTable* articles);
    void SetInput(Input input) { m_input = std::move(input); }

    // Counts by the four choices and shows the result (also run by every change of a choice).
    void ComputeStatistics();
    // The bottom axis label of both charts for the bar at `index`.
    QString SalesChartGetAxisLabel(int index, const QString& label = QString()) const;

    // The counters of the last computation; null before the first one.
    const TStatisticsdata* Data() const;
    // The labels of the average bars, in slot order ("" for a slot without sales).
    QStringList AvgLabels() const { return m_avgLabels; }

    QComboBox* CurrCombo = nullptr;
    QComboBox* ViewCombo = nullptr;
    QComboBox* DataCombo = nullptr;
    QComboBox* TypeCombo = nullptr;
    QToolBar* StatisticsBar = nullptr;
    QTabWidget* StatPages = nullptr;
    QLabel* lblStatHelp = nullptr;
    QTableWidget* VariousGrid = nullptr;
    QChartView* PriceChartView = nullptr;
    QChart* PriceChart = nullptr;
    QBarSeries* AvgSeriesHolder = nullptr;
    QBarSet* AvgSeries = nullptr;
    QChartView* SalesChartView = nullptr;
    QChart* SalesChart = nullptr;
    QStackedBarSeries* SalesSeries = nullptr;
    QBarSet* SoldSeries = nullptr;
    QBarSet* NotSoldSeries = nullptr;

signals:
    void ChoiceChanged();

private:
    void CurrComboChange();
    void writeTitles();
    void writeValues();
    void drawCharts();
    void placeAvgLabels();
    StatisticsView view() const;

    const ReferenceData* m_reference = nullptr;
    ArticleTable* m_articles = nullptr;
    Input m_input;
    std::unique_ptr<::ComputeStatistics> m_statistics; // from the first computation to the end
    QBarCategoryAxis* m_priceAxis = nullptr;
    QBarCategoryAxis* m_salesAxis = nullptr;
    QValueAxis* m_priceValues = nullptr;
    QValueAxis* m_salesValues = nullptr;
    QStringList m_avgLabels;
    QList<qint64> m_avgValues;
    QList<QGraphicsSimpleTextItem*> m_avgLabelItems;
};
