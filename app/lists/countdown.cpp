/*
 * Drives a panel label with the time left until an end moment, using injected callbacks for the
 * label, visibility and colours. The constructor wires a 500 ms timer to Tick. Start records the
 * end and paints at once. Tick recolours and rewrites the label and stops the timer once the end
 * has passed. Resume restarts the timer only when an end is set and a label exists.
 */
#include "countdown.h"

#include "remainingtime.h"
#include "services.h"
#include "themecolors.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

TCountdown::TCountdown(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TCountdown::Tick);
}

void TCountdown::Start(const QDateTime& end)
{
    m_end = end;
    m_timer->start();
    Tick();
}

void TCountdown::Stop()
{
    m_timer->stop();
}

bool TCountdown::Running() const
{
    return m_timer->isActive();
}

void TCountdown::Resume()
{
    if (m_end.isValid() && m_services.label && m_services.label())
        m_timer->start();
}

void TCountdown::Tick()
{
    // Nothing is painted while the articles view is hidden or no label provider is set, but the
    // timer keeps running, so painting resumes on a later tick once the view is shown again.
    if (!m_services.shown() || !m_services.label)
        return;
    QLabel* label = m_services.label();
    if (!label || !m_end.isValid())
        return;
    const RemainingTime remaining = RemainingTimeAt(m_end, HostServices::Clock().Now());
    // Black as designed; under a dark desktop theme the theme's text colour.
    const QPalette theme = QApplication::palette();
    QColor color = ThemeColors::IsDark(theme) ? theme.color(QPalette::WindowText) : QColor(Qt::black);
    if (remaining.tone == RemainingTime::Tone::Soon)
        color = m_services.soonColor();
    else if (remaining.tone == RemainingTime::Tone::Ended)
        color = m_services.endedColor();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setText(remaining.text);
    // Stopping only after painting leaves "Artikel beendet" in the ended colour on the label.
    if (remaining.tone == RemainingTime::Tone::Ended)
        m_timer->stop();
}
