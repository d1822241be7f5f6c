#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QTabWidget;
class QToolBar;

// The statistics view: its tool bar with the four choices (currency, time view, basis, kind) and the
// pages for the overview and the charts.
class TStatisticsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStatisticsView)

public:
    explicit TStatisticsView(QWidget* parent = nullptr);

    // The currency box lists the non-empty currency shortcuts in table order.
    void SetCurrencies(const QStringList& shortcuts);

    QComboBox* CurrCombo = nullptr;
    QComboBox* ViewCombo = nullptr;
    QComboBox* DataCombo = nullptr;
    QComboBox* TypeCombo = nullptr;
    QToolBar* StatisticsBar = nullptr;
    QTabWidget* StatPages = nullptr;

signals:
    void ChoiceChanged();
};
