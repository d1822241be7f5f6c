/*
 * Builds and runs the main window's status bar: three fixed panels (date, expired count, message)
 * come first, and any other panels are added after them. The message panel's text comes from one
 * of three sources, checked in order: the mouse hint, the latest text of a running job, then the
 * tab line supplied by the owner. The panels added later are kept in two lists. m_extraPanels is
 * for loose panels such as the gauge, and m_runPanels is for a job's panels. PanelCount and the
 * gauge methods both work from these two lists.
 */
#include "mainstatusbar.h"

#include "datetimetext.h"
#include "services.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

TMainStatusBar::TMainStatusBar(QStatusBar* bar, std::function<QString()> tabLine)
    : QObject(bar), m_bar(bar), m_tabLine(std::move(tabLine))
{
    // The date, expired and message labels are added in that order, so they are always the first
    // three panels. The message label gets stretch 1 and takes the spare width.
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_date = new QLabel(bar);
    m_date->setObjectName(QStringLiteral("DatePanel"));
    m_date->setMinimumWidth(126);
    m_expired = new QLabel(QStringLiteral(" 0 "), bar);
    m_expired->setObjectName(QStringLiteral("ExpiredPanel"));
    m_expired->setStatusTip(
        QStringLiteral("Zeigt die Anzahl der unvollständig gespeicherten Artikel, die ABGELAUFEN sind, an"));
    m_expired->setToolTip(m_expired->statusTip());
    m_message = new QLabel(bar);
    m_message->setObjectName(QStringLiteral("MessagePanel"));
    bar->addWidget(m_date);
    bar->addWidget(m_expired);
    bar->addWidget(m_message, 1);
    // The gauge is created here but stays hidden and unattached until ShowGauge adds it as an
    // extra panel.
    m_gauge = new QProgressBar(bar);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setMaximumWidth(150);
    m_gauge->hide();
    // Filled once right away so the label is not empty during the first minute before the timer
    // fires.
    updateDate();
    m_dateTimer = new QTimer(this);
    m_dateTimer->setInterval(60000);
    connect(m_dateTimer, &QTimer::timeout, this, &TMainStatusBar::updateDate);
    m_dateTimer->start();
}

void TMainStatusBar::updateDate()
{
    m_date->setText(WeekdayDateText(HostServices::Clock().Now().date()));
}

void TMainStatusBar::ShowStatus(const QString& text)
{
    // The text is remembered only while a job's panels are shown, so that Refresh can bring it
    // back once a hint goes away.
    if (RunPanelsShown())
        m_runText = text;
    m_message->setText(QStringLiteral(" ") + text);
}

void TMainStatusBar::ShowNotice(const QString& text)
{
    // QStatusBar::showMessage covers the normally added widgets and clears itself after NoticeMs
    // milliseconds.
    m_bar->showMessage(QStringLiteral(" ") + text, NoticeMs);
}

QString TMainStatusBar::NoticeText() const
{
    // trimmed() removes the leading space that ShowNotice adds.
    return m_bar->currentMessage().trimmed();
}

QString TMainStatusBar::StatusText() const
{
    return m_message->text();
}

void TMainStatusBar::SetHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    Refresh();
}

void TMainStatusBar::Refresh()
{
    const QString tabLine = m_tabLine ? m_tabLine() : QString();
    if (!m_hint.isEmpty())
        m_message->setText(QStringLiteral(" ") + m_hint);
    else if (RunPanelsShown() && !m_runText.isEmpty())
        m_message->setText(QStringLiteral(" ") + m_runText);
    else if (!tabLine.isEmpty())
        m_message->setText(QStringLiteral(" ") + tabLine);
    else
        m_message->clear(); // a hint that went away leaves nothing behind, in every view
}

void TMainStatusBar::SetExpiredCount(qint64 count)
{
    m_expired->setText(QStringLiteral(" %1 ").arg(count));
}

QString TMainStatusBar::ExpiredCountText() const
{
    return m_expired->text();
}

void TMainStatusBar::AddPanel(QWidget* panel)
{
    // A panel that is already listed is not added a second time.
    if (m_extraPanels.contains(panel))
        return;
    m_bar->addWidget(panel);
    panel->show();
    m_extraPanels.push_back(panel);
}

// Only m_extraPanels is cleared; the panels of a running job stay in m_runPanels.
void TMainStatusBar::RemovePanelsAfterThird()
{
    for (QWidget* panel : std::as_const(m_extraPanels)) {
        m_bar->removeWidget(panel);
        panel->hide();
    }
    m_extraPanels.clear();
}

void TMainStatusBar::ShowRunPanels(const QList<QWidget*>& panels)
{
    // Any earlier job's panels and loose panels are taken off first, so the new job's panels
    // follow straight after the fixed three.
    HideRunPanels();
    RemovePanelsAfterThird();
    for (QWidget* panel : panels) {
        m_bar->addWidget(panel);
        panel->show();
    }
    m_runPanels = panels;
}

void TMainStatusBar::HideRunPanels()
{
    for (QWidget* panel : std::as_const(m_runPanels)) {
        m_bar->removeWidget(panel);
        panel->hide();
    }
    m_runPanels.clear();
    m_runText.clear();
}

int TMainStatusBar::PanelCount() const
{
    // For example, with the gauge shown and no job running, this gives 3 + 1 + 0 = 4.
    return 3 + static_cast<int>(m_extraPanels.size() + m_runPanels.size());
}

void TMainStatusBar::ShowGauge()
{
    // A count of 3 means no extra or job panel is present, so the gauge becomes the fourth panel.
    if (PanelCount() == 3)
        AddPanel(m_gauge);
}

void TMainStatusBar::SetGauge(int percent)
{
    // The value is set whenever any panel beyond the fixed three is present.
    if (PanelCount() >= 4)
        m_gauge->setValue(percent);
}
