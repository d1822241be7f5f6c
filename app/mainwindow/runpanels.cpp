/*
 * Shows a long run in the status bar through a stop button and a 0 to 100 gauge, both created
 * hidden as children of the window and handed to the bar by ShowPanels until HidePanels.
 * ShowPanels refuses while the panels are already shown, which keeps them with one run.
 * LetEventsRun processes pending events behind an application-wide filter that drops input except
 * to the stop button and keeps the window from closing.
 */
#include "runpanels.h"

#include "mainstatusbar.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

TRunPanels::TRunPanels(TMainStatusBar& bar, QWidget* window) : QObject(window), m_bar(bar), m_window(window)
{
    m_stop = new QToolButton(window);
    m_stop->setObjectName(QStringLiteral("StopPanel"));
    m_stop->setIcon(window->style()->standardIcon(QStyle::SP_BrowserStop));
    m_stop->setAutoRaise(false);
    m_stop->hide();
    connect(m_stop, &QToolButton::clicked, this, [this] {
        m_stopRequested = true;
        emit StopClicked();
    });

    m_gauge = new QProgressBar(window);
    m_gauge->setObjectName(QStringLiteral("RunGauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setMaximumWidth(150);
    m_gauge->hide();
}

TRunPanels::~TRunPanels() = default;

void TRunPanels::ShowStatus(const QString& text)
{
    m_bar.ShowStatus(text);
}

// Each new holder starts with no stop request and an empty gauge. An empty hint shows the gauge
// alone, without the stop button.
bool TRunPanels::ShowPanels(const QString& stopHint)
{
    if (m_shown)
        return false;
    m_shown = true;
    m_stopRequested = false;
    m_gauge->setValue(0);
    m_stop->setToolTip(stopHint);
    m_stop->setStatusTip(stopHint);
    QList<QWidget*> panels;
    if (!stopHint.isEmpty())
        panels << m_stop;
    panels << m_gauge;
    m_bar.ShowRunPanels(panels);
    return true;
}

void TRunPanels::SetGaugePosition(int position)
{
    m_gauge->setValue(position);
}

void TRunPanels::HidePanels()
{
    m_bar.HideRunPanels();
    m_shown = false;
}

void TRunPanels::LetEventsRun()
{
    // The filter is installed only for this one processEvents call.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
}

bool TRunPanels::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return watched != m_stop;
    case QEvent::Close:
        // The window stays until the run is over; it can be closed then.
        return watched == m_window;
    default:
        return false;
    }
}
