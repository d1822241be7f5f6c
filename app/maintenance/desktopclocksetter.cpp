#include "desktopclocksetter.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");

} // namespace

std::optional<bool> TimedateService::AutomaticSync()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusInterface properties(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), Service, QStringLiteral("NTP"));
    if (!reply.isValid())
        return std::nullopt;
    return reply.value().variant().toBool();
}

bool TimedateService::MoveClock(qint64 usec, QString* error)
{
    QDBusInterface timedate(Service, Path, Service, QDBusConnection::systemBus());
    // Relative, so that the time the user takes to grant permission does not count.
    const QDBusReply<void> reply = timedate.call(QStringLiteral("SetTime"), QVariant::fromValue(usec), true, true);
    if (!reply.isValid()) {
        if (error)
            *error = reply.error().message();
        return false;
    }
    return true;
}

bool DesktopClockSetter::SetLocalTime(const QDateTime& moment, QString* error)
{
    const std::optional<bool> automatic = m_service.AutomaticSync();
    if (!automatic)
        return m_direct.SetLocalTime(moment, error);
    if (*automatic) {
        if (error)
            *error = QStringLiteral("Die Uhr wird automatisch abgeglichen.");
        return false;
    }
    return m_service.MoveClock(m_local.Now().msecsTo(moment) * 1000, error);
}
