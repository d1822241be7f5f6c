#include "alarmtray.h"

#include "icons.h"
#include "notifier.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr int BlinkIntervalMs = 500;

// The icon's two images: the program's own alarm clock, and the same clock lit for the blinking.
QIcon trayIcon(bool lit)
{
    const QIcon clock = ProgramIcons::Own(QStringLiteral("klaxira"));
    if (!lit)
        return clock;
    // A tray at 2x takes the sharp one.
    return ProgramIcons::Drawn(32, [&clock](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0xC8, 0x00));
        painter.drawEllipse(QRectF(0, 0, 32, 32));
        clock.paint(&painter, QRect(3, 3, 26, 26));
    });
}

} // namespace

TAlarmTray::TAlarmTray(bool useTray, Notifier notify, QMenu* menu, QObject* parent, TrayCheck trayAvailable)
    : QObject(parent), m_notify(std::move(notify)), m_menu(menu), m_trayAvailable(std::move(trayAvailable))
{
    m_pictures[0] = trayIcon(false);
    m_pictures[1] = trayIcon(true);
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { showPicture(!m_lit); });
    if (useTray) {
        makeIcon();
        return;
    }
    // The desktop's panel may come after Klaxira (started early at log-in, or the panel restarted).
    if (!m_trayAvailable)
        m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_trayCheck = new QTimer(this);
    m_trayCheck->setInterval(TrayCheckMs);
    connect(m_trayCheck, &QTimer::timeout, this, [this] {
        if (!m_trayAvailable())
            return;
        m_trayCheck->stop();
        makeIcon();
    });
    m_trayCheck->start();
}

void TAlarmTray::makeIcon()
{
    m_icon = new QSystemTrayIcon(m_pictures[m_lit ? 1 : 0], this);
    m_icon->setObjectName(QStringLiteral("Tray"));
    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(m_hint);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Current desktops report a single click only; older trays report a click and then a double
        // click, which must not run the command a second time.
        const bool soonAfterClick =
            m_lastClick.isValid() && m_lastClick.elapsed() <= QApplication::doubleClickInterval();
        if (reason == QSystemTrayIcon::Trigger) {
            m_lastClick.start();
            emit IconActivated();
        } else if (reason == QSystemTrayIcon::DoubleClick && !soonAfterClick) {
            emit IconActivated();
        }
    });
    m_icon->show();
}

TAlarmTray::~TAlarmTray()
{
    if (m_icon)
        m_icon->hide();
}

void TAlarmTray::SetHint(const QString& hint)
{
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(hint);
}

void TAlarmTray::Alert(const QString& caption, const QStringList& titles)
{
    if (m_icon) {
        showPicture(false);
        m_blinkTimer->start();
        return;
    }
    // No icon to blink: the alarm must not go unseen.
    const QString body = titles.join(u'\n');
    const QPointer<TAlarmTray> self(this);
    const auto shown = [self](bool notified) {
        if (self && !notified)
            emit self->AlertUnseen();
    };
    if (m_notify)
        shown(m_notify(caption, body));
    else
        DesktopNotifier::Notify(caption, body, shown);
}

void TAlarmTray::Tell(const QString& summary, const QString& body)
{
    if (m_notify)
        m_notify(summary, body);
    else
        DesktopNotifier::Notify(summary, body, {}, DesktopNotifier::Urgency::Normal);
}

void TAlarmTray::StopBlinking()
{
    m_blinkTimer->stop();
    showPicture(false);
}

bool TAlarmTray::Blinking() const
{
    return m_blinkTimer->isActive();
}

void TAlarmTray::showPicture(bool lit)
{
    m_lit = lit;
    if (m_icon)
        m_icon->setIcon(m_pictures[lit ? 1 : 0]);
}
