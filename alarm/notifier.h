#pragma once

#include <QString>

// Desktop notifications (org.freedesktop.Notifications on the session bus), for the alarms that
// would otherwise only blink a tray icon on a desktop that has none.
namespace DesktopNotifier {

// Sends the notification without waiting for the answer; false when no notification service is
// reachable on the session bus.
bool Notify(const QString& summary, const QString& body);

} // namespace DesktopNotifier
