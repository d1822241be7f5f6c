#pragma once

#include <QString>
#include <functional>

class QDBusConnection;

// Desktop notifications (org.freedesktop.Notifications on the session bus), for the alarms that
// would otherwise only blink a tray icon on a desktop that has none.
namespace DesktopNotifier {

// How insistent a notification is: an alarm stays until the user has seen it; news of a change on
// a watched article goes away by itself, as the desktop's others do.
enum class Urgency
{
    Normal,
    Critical,
};

// Sends the notification. A notification service that is installed but not running yet is started
// by the bus (activation), as desktops start theirs on the first notification. `shown` hears later,
// through the event loop, whether the service took the notification; false when no service is
// running or can be started, or when it answered with an error.
void Notify(const QString& summary, const QString& body, std::function<void(bool shown)> shown,
            Urgency urgency = Urgency::Critical);
// The same on a given bus (tests use a private one).
void Notify(QDBusConnection bus, const QString& summary, const QString& body, std::function<void(bool shown)> shown,
            Urgency urgency = Urgency::Critical);

} // namespace DesktopNotifier
