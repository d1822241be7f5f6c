#include "statisticsview.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QComboBox* addChoice(QToolBar* bar, const QString& label, const char* name, const QStringList& items)
{
    bar->addWidget(new QLabel(label, bar));
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    bar->addWidget(combo);
    bar->addSeparator();
    return combo;
}

} // namespace

TStatisticsView::TStatisticsView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StatisticsBar = new QToolBar(this);
    StatisticsBar->setObjectName(QStringLiteral("StatisticsBar"));
    CurrCombo = addChoice(StatisticsBar, QStringLiteral(" Währung:"), "CurrCombo", {});
    ViewCombo = addChoice(StatisticsBar, QStringLiteral("Zeitansicht:"), "ViewCombo",
                          {QStringLiteral("Tagesstatistik"), QStringLiteral("Wochenstatistik")});
    DataCombo = addChoice(StatisticsBar, QStringLiteral("Grundlage:"), "DataCombo",
                          {QStringLiteral("Markierte Artikel"), QStringLiteral("Markierte Sektion")});
    TypeCombo = addChoice(StatisticsBar, QStringLiteral("Rubrik:"), "TypeCombo",
                          {QStringLiteral("Alle Artikel - Preis"), QStringLiteral("Alle Artikel - SFKaufen"),
                           QStringLiteral("Nur Auktionen"), QStringLiteral("Nur Sofort-Kaufen")});
    ViewCombo->setCurrentIndex(0);
    DataCombo->setCurrentIndex(0);
    TypeCombo->setCurrentIndex(1);
    layout->addWidget(StatisticsBar);

    StatPages = new QTabWidget(this);
    StatPages->setObjectName(QStringLiteral("StatPages"));
    auto* various = new QWidget(StatPages);
    various->setObjectName(QStringLiteral("StatVariousPage"));
    StatPages->addTab(various, QStringLiteral("Allgemein"));
    auto* charts = new QWidget(StatPages);
    charts->setObjectName(QStringLiteral("StatPage"));
    StatPages->addTab(charts, QStringLiteral("Statistiken"));
    layout->addWidget(StatPages, 1);

    for (QComboBox* combo : {CurrCombo, ViewCombo, DataCombo, TypeCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &TStatisticsView::ChoiceChanged);
}

void TStatisticsView::SetCurrencies(const QStringList& shortcuts)
{
    const QSignalBlocker blocker(CurrCombo);
    CurrCombo->clear();
    for (const QString& s : shortcuts)
        if (!s.isEmpty())
            CurrCombo->addItem(s);
}
