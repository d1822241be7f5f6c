#include "alarmtray.h"

#include "icons.h"
#include "notifier.h"

#include <QPainter>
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
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xC8, 0x00));
    painter.drawEllipse(QRectF(0, 0, 32, 32));
    clock.paint(&painter, QRect(3, 3, 26, 26));
    return QIcon(pixmap);
}

} // namespace

TAlarmTray::TAlarmTray(bool useTray, Notifier notify, QMenu* menu, QObject* parent)
    : QObject(parent), m_notify(std::move(notify))
{
    m_pictures[0] = trayIcon(false);
    m_pictures[1] = trayIcon(true);
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { showPicture(!m_lit); });
    if (!useTray)
        return;
    m_icon = new QSystemTrayIcon(m_pictures[0], this);
    m_icon->setObjectName(QStringLiteral("Tray"));
    m_icon->setContextMenu(menu);
    m_icon->setToolTip(m_hint);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit IconDoubleClicked();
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
    if (m_notify)
        m_notify(caption, body);
    else
        DesktopNotifier::Notify(caption, body);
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
