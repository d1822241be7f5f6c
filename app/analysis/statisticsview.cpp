/*
 * Builds the statistics tab: a tool bar with four choices, an overview grid, and two bar charts,
 * one of average prices and one of sold and unsold counts. Every change of a choice runs
 * ComputeStatistics. It builds a fresh ::ComputeStatistics from the choices and the current clock,
 * and feeds it either the marked rows from m_input or the stored articles of the selected section.
 * It then fills the grid and redraws the charts. SetCurrencies and SetStore supply the currency
 * list and the data sources. The average-price labels are separate text items, placed again
 * whenever the price chart's plot area changes.
 */
#include "statisticsview.h"

#include "articletable.h"
#include "referencedata.h"
#include "services.h"
#include "themecolors.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

constexpr int GridColumnWidth = 200;
constexpr int GridRowHeight = 20;
// Matches the nine rows of OverviewTitles and OverviewValues.
constexpr int GridRows = 9;
// Orange (colour value 33023).
const QColor AverageColor(255, 128, 0);

// Adds a caption and a combo box to the bar, then a separator; the caption is set as the combo's
// buddy.
QComboBox* addChoice(QToolBar* bar, const QString& label, const char* name, const QStringList& items)
{
    auto* caption = new QLabel(label, bar);
    bar->addWidget(caption);
    auto* combo = new QComboBox(bar);
    caption->setBuddy(combo);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    bar->addWidget(combo);
    bar->addSeparator();
    return combo;
}

QChart* makeChart(const QString& title, const QPalette& palette)
{
    auto* chart = new QChart();
    // Under a dark desktop theme the charts are dark too; the theme comes first, it resets colours.
    if (ThemeColors::IsDark(palette))
        chart->setTheme(QChart::ChartThemeDark);
    chart->setTitle(title);
    // The title colour is chosen against the background that the theme has just set.
    chart->setTitleBrush(QBrush(ThemeColors::ChartTitle(palette, chart->backgroundBrush().color())));
    chart->legend()->hide();
    return chart;
}

} // namespace

TStatisticsView::TStatisticsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StatisticsBar = new QToolBar(this);
    StatisticsBar->setObjectName(QStringLiteral("StatisticsBar"));
    // Empty here; SetCurrencies fills it.
    CurrCombo = addChoice(StatisticsBar, QStringLiteral(" Währung:"), "CurrCombo", {});
    ViewCombo = addChoice(StatisticsBar, QStringLiteral("Zeitansicht:"), "ViewCombo",
                          {QStringLiteral("Tagesstatistik"), QStringLiteral("Wochenstatistik")});
    DataCombo = addChoice(StatisticsBar, QStringLiteral("Grundlage:"), "DataCombo",
                          {QStringLiteral("Markierte Artikel"), QStringLiteral("Markierte Sektion")});
    TypeCombo = addChoice(StatisticsBar, QStringLiteral("Rubrik:"), "TypeCombo",
                          {QStringLiteral("Alle Artikel - Preis"), QStringLiteral("Alle Artikel - SFKaufen"),
                           QStringLiteral("Nur Auktionen"), QStringLiteral("Nur Sofort-Kaufen")});
    // These start indexes match the defaults of Choices: the day view and all articles by buy-now
    // price. They are set before the signals are connected below, so they start no computation.
    ViewCombo->setCurrentIndex(0);
    DataCombo->setCurrentIndex(0);
    TypeCombo->setCurrentIndex(1);
    layout->addWidget(StatisticsBar);

    StatPages = new QTabWidget(this);
    StatPages->setObjectName(QStringLiteral("StatPages"));

    // "Allgemein": the explanation and the overview.
    auto* various = new QWidget(StatPages);
    various->setObjectName(QStringLiteral("StatVariousPage"));
    auto* variousLayout = new QVBoxLayout(various);
    lblStatHelp = new QLabel(various);
    lblStatHelp->setObjectName(QStringLiteral("lblStatHelp"));
    lblStatHelp->setWordWrap(true);
    variousLayout->addWidget(lblStatHelp);
    VariousGrid = new QTableWidget(GridRows, 2, various);
    VariousGrid->setObjectName(QStringLiteral("VariousGrid"));
    VariousGrid->horizontalHeader()->hide();
    VariousGrid->verticalHeader()->hide();
    VariousGrid->setShowGrid(true);
    VariousGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VariousGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VariousGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VariousGrid->setAccessibleName(QStringLiteral("Übersicht"));
    // The design's 200 by 20 pixels, or more where the font needs it.
    const int columnWidth = std::max(GridColumnWidth, VariousGrid->fontMetrics().averageCharWidth() * 30);
    const int rowHeight = std::max(GridRowHeight, VariousGrid->fontMetrics().height() + 6);
    for (int c = 0; c < 2; ++c)
        VariousGrid->setColumnWidth(c, columnWidth);
    for (int r = 0; r < GridRows; ++r)
        VariousGrid->setRowHeight(r, rowHeight);
    // The fixed size fits both columns and all nine rows, since the scroll bars are switched off.
    VariousGrid->setFixedSize(2 * columnWidth + 7, GridRows * rowHeight + 15);
    variousLayout->addWidget(VariousGrid);
    variousLayout->addStretch(1);
    StatPages->addTab(various, QStringLiteral("Allgemein"));

    // "Statistiken": average prices on top, sold and unsold counts below.
    auto* charts = new QWidget(StatPages);
    charts->setObjectName(QStringLiteral("StatPage"));
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, charts);
    splitter->setObjectName(QStringLiteral("StatSplitter"));

    PriceChart = makeChart(QStringLiteral("Durchschnittspreise der Verkäufe"), palette());
    PriceChart->setObjectName(QStringLiteral("PriceChart"));
    AvgSeriesHolder = new QBarSeries(PriceChart);
    AvgSeries = new QBarSet(QStringLiteral("Durchschnittspreis"));
    AvgSeries->setObjectName(QStringLiteral("AvgSeries"));
    AvgSeries->setColor(AverageColor);
    // Appending hands the set to the series, which the chart owns once it is added.
    AvgSeriesHolder->append(AvgSeries);
    PriceChart->addSeries(AvgSeriesHolder);
    m_priceAxis = new QBarCategoryAxis(PriceChart);
    m_priceValues = new QValueAxis(PriceChart);
    PriceChart->addAxis(m_priceAxis, Qt::AlignBottom);
    PriceChart->addAxis(m_priceValues, Qt::AlignLeft);
    AvgSeriesHolder->attachAxis(m_priceAxis);
    AvgSeriesHolder->attachAxis(m_priceValues);
    PriceChartView = new QChartView(PriceChart, splitter);
    PriceChartView->setObjectName(QStringLiteral("PriceChartView"));
    PriceChartView->setAccessibleName(PriceChart->title());
    splitter->addWidget(PriceChartView);

    SalesChart = makeChart(QStringLiteral("Anzahl der Verkäufe (grün) und Nichtverkäufe (rot)"), palette());
    SalesChart->setObjectName(QStringLiteral("SalesChart"));
    SalesSeries = new QStackedBarSeries(SalesChart);
    SoldSeries = new QBarSet(QStringLiteral("Verkäufe"));
    SoldSeries->setObjectName(QStringLiteral("SoldSeries"));
    SoldSeries->setColor(Qt::green);
    NotSoldSeries = new QBarSet(QStringLiteral("Nichtverkäufe"));
    NotSoldSeries->setObjectName(QStringLiteral("NotSoldSeries"));
    NotSoldSeries->setColor(Qt::red);
    SalesSeries->append(SoldSeries);
    SalesSeries->append(NotSoldSeries);
    SalesSeries->setLabelsVisible(true);
    SalesChart->addSeries(SalesSeries);
    m_salesAxis = new QBarCategoryAxis(SalesChart);
    m_salesValues = new QValueAxis(SalesChart);
    // "%d" keeps the count ticks whole; drawCharts sets the range and tick count so that ticks
    // land on integers.
    m_salesValues->setLabelFormat(QStringLiteral("%d"));
    SalesChart->addAxis(m_salesAxis, Qt::AlignBottom);
    SalesChart->addAxis(m_salesValues, Qt::AlignLeft);
    SalesSeries->attachAxis(m_salesAxis);
    SalesSeries->attachAxis(m_salesValues);
    SalesChartView = new QChartView(SalesChart, splitter);
    SalesChartView->setObjectName(QStringLiteral("SalesChartView"));
    SalesChartView->setAccessibleName(SalesChart->title());
    splitter->addWidget(SalesChartView);

    chartsLayout->addWidget(splitter);
    StatPages->addTab(charts, QStringLiteral("Statistiken"));
    layout->addWidget(StatPages, 1);

    // The plot area moves on a resize and on new axis ranges, so the average labels are placed
    // again each time.
    connect(PriceChart, &QChart::plotAreaChanged, this, &TStatisticsView::placeAvgLabels);
    for (QComboBox* combo : {CurrCombo, ViewCombo, DataCombo, TypeCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &TStatisticsView::CurrComboChange);
}

TStatisticsView::~TStatisticsView() = default;

void TStatisticsView::SetCurrencies(const QStringList& shortcuts)
{
    // Signals are blocked so that clearing and refilling do not start a computation for each item;
    // empty shortcuts are left out.
    const QSignalBlocker blocker(CurrCombo);
    CurrCombo->clear();
    for (const QString& s : shortcuts)
        if (!s.isEmpty())
            CurrCombo->addItem(s);
}

void TStatisticsView::SetStore(const ReferenceData* reference, ArticleTable* articles)
{
    // Only keeps the pointers; nothing is computed until a choice changes.
    m_reference = reference;
    m_articles = articles;
}

void TStatisticsView::CurrComboChange()
{
    // Recomputes first, so whatever listens to ChoiceChanged sees the new figures.
    ComputeStatistics();
    emit ChoiceChanged();
}

StatisticsView TStatisticsView::view() const
{
    // Any index other than 1, including -1 when nothing is selected, gives the day view.
    return ViewCombo->currentIndex() == 1 ? StatisticsView::Week : StatisticsView::Day;
}

const TStatisticsdata* TStatisticsView::Data() const
{
    // Null until the first computation.
    return m_statistics ? &m_statistics->Data() : nullptr;
}

QString TStatisticsView::SalesChartGetAxisLabel(int index, const QString& label) const
{
    return ::ComputeStatistics::AxisLabel(view(), index, label);
}

void TStatisticsView::ComputeStatistics()
{
    const auto basis =
        DataCombo->currentIndex() == 1 ? StatisticsBasis::MarkedSection : StatisticsBasis::MarkedArticles;
    // Bounded so that an empty combo (index -1) reads as the first kind and the cast stays within
    // the four enum values.
    const auto kind = static_cast<StatisticsKind>(qBound(0, TypeCombo->currentIndex(), 3));
    lblStatHelp->setText(
        ::ComputeStatistics::HelpText(basis, CurrCombo->currentText(), kind, ViewCombo->currentText()));

    ::ComputeStatistics::Choices choices;
    choices.shortcut = CurrCombo->currentText();
    // The currency row number for the shortcut; 4 when no reference data is set.
    choices.currency = m_reference ? m_reference->CurrencyRowForShortcut(choices.shortcut).toInt() : 4;
    choices.view = view();
    choices.kind = kind;
    // A new object for each run starts all counters at zero and fixes the "now" of the ended test
    // at this moment.
    m_statistics = std::make_unique<::ComputeStatistics>(choices, HostServices::Clock().Now());

    std::optional<QList<StatisticsRow>> marked;
    std::optional<int> section;
    // Each basis reads only its own source; a callback that is unset or returns nothing leaves
    // nothing to count.
    if (basis == StatisticsBasis::MarkedArticles && m_input.markedRows)
        marked = m_input.markedRows();
    if (basis == StatisticsBasis::MarkedSection && m_input.selectedSection)
        section = m_input.selectedSection();
    if ((basis == StatisticsBasis::MarkedArticles && !marked) ||
        (basis == StatisticsBasis::MarkedSection && !section)) {
        // Nothing to count: the figures show zero, the charts keep their bars.
        writeTitles();
        writeValues();
        return;
    }

    if (marked) {
        for (const StatisticsRow& row : *marked)
            m_statistics->Count(row);
    } else if (m_articles) {
        // Stored rows come through a callback that returns true to go on; false from ForEachRow
        // means the store failed.
        const bool ok =
            m_articles->ForEachRow(ArticleQuery::SectionStatistics(*section), [this](const StoredArticle& a) {
                m_statistics->Count(StatisticsRow::FromStored(a));
                return true;
            });
        if (!ok) {
            // On a failure the error is shown and the grid and charts keep what they showed
            // before.
            ShowError(m_articles->LastError());
            return;
        }
    }
    writeTitles();
    writeValues();
    drawCharts();
}

void TStatisticsView::writeTitles()
{
    const QStringList titles = ::ComputeStatistics::OverviewTitles();
    for (int r = 0; r < GridRows; ++r)
        VariousGrid->setItem(r, 0, new QTableWidgetItem(titles.value(r)));
}

void TStatisticsView::writeValues()
{
    const QStringList values = m_statistics->OverviewValues();
    for (int r = 0; r < GridRows; ++r)
        VariousGrid->setItem(r, 1, new QTableWidgetItem(values.value(r)));
}

void TStatisticsView::drawCharts()
{
    const QList<::ComputeStatistics::ChartSlot> bars = m_statistics->ChartSlots();
    // Every set is emptied before it is rebuilt, so the number of bars follows the view: 24 in the
    // day view, 7 in the week view.
    AvgSeries->remove(0, AvgSeries->count());
    SoldSeries->remove(0, SoldSeries->count());
    NotSoldSeries->remove(0, NotSoldSeries->count());
    QStringList categories;
    m_avgLabels.clear();
    m_avgValues.clear();
    double highestAverage = 0;
    int highestCount = 0;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const auto& slot = bars[i];
        // The label comes from the bar index, which AxisLabel maps to an hour or a weekday name.
        categories << SalesChartGetAxisLabel(static_cast<int>(i));
        SoldSeries->append(slot.sold);
        NotSoldSeries->append(slot.notSold);
        // Averages are kept in ten-thousandths, while the chart plots currency units, so 12345
        // becomes 1.2345.
        const double average = static_cast<double>(slot.average) / 10000.0;
        AvgSeries->append(average);
        m_avgLabels << slot.averageLabel;
        m_avgValues << slot.average;
        highestAverage = qMax(highestAverage, average);
        highestCount = qMax(highestCount, slot.sold + slot.notSold);
    }
    m_priceAxis->setCategories(categories);
    m_salesAxis->setCategories(categories);
    // A headroom of 15 % above the tallest average leaves space for the labels that placeAvgLabels
    // draws above the bars; with no sales the axis runs from 0 to 1.
    m_priceValues->setRange(0, highestAverage > 0 ? highestAverage * 1.15 : 1);
    // With a highest count of 4 the axis runs from 0 to 5 with 6 ticks, one for each whole number.
    // From a count of 9 up the ticks stay at 11, so a count of 19 gives 0 to 20 in steps of 2.
    m_salesValues->setRange(0, highestCount > 0 ? highestCount + 1 : 1);
    m_salesValues->setTickCount(qMin(highestCount + 2, 11));
    // Called directly, because new values move the bar tops even when the plot area stays the
    // same.
    placeAvgLabels();
}

void TStatisticsView::placeAvgLabels()
{
    // The bars of the average prices carry their value in the money form ("1.234,50"), which the
    // chart's own labels cannot write; bars without sales stay unlabelled.
    qDeleteAll(m_avgLabelItems);
    // Each call deletes the old items and draws the full set again.
    m_avgLabelItems.clear();
    for (qsizetype i = 0; i < m_avgLabels.size(); ++i) {
        // Bars without a sale have an empty label and get no text.
        if (m_avgLabels[i].isEmpty())
            continue;
        auto* item = new QGraphicsSimpleTextItem(m_avgLabels[i], PriceChart);
        // The top of bar i in chart coordinates, from its index and its value in currency units.
        const QPointF top = PriceChart->mapToPosition(
            QPointF(static_cast<double>(i), static_cast<double>(m_avgValues[i]) / 10000.0), AvgSeriesHolder);
        const QRectF box = item->boundingRect();
        // Centred over the bar, 2 pixels above its top.
        item->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
        m_avgLabelItems.append(item);
    }
}
