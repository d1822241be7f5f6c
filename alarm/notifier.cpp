/*
 * Sends desktop notifications over D-Bus to the freedesktop notification service and reports later
 * whether it took them. The first overload passes the session bus to the second. The second checks
 * that the service runs or can be activated, builds the Notify call with its urgency hint, and
 * hands the reply's outcome to the callback.
 */
#include "notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace DesktopNotifier {

void Notify(const QString& summary, const QString& body, std::function<void(bool shown)> shown, Urgency urgency)
{
    Notify(QDBusConnection::sessionBus(), summary, body, std::move(shown), urgency);
}

void Notify(QDBusConnection bus, const QString& summary, const QString& body, std::function<void(bool shown)> shown,
            Urgency urgency)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    // Running, or installed for the bus to start on this call.
    const bool reachable = daemon && (daemon->isServiceRegistered(service).value() ||
                                      daemon->activatableServiceNames().value().contains(service));
    if (!reachable) {
        // The failure also answers through the event loop, so `shown` is never called within
        // Notify itself, whichever way it ends.
        QTimer::singleShot(0, [shown = std::move(shown)] {
            if (shown)
                shown(false);
        });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    call.setAutoStartService(true);
    QVariantMap hints;
    // Critical stays until seen; normal goes after the desktop's time.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(urgency == Urgency::Critical ? 2 : 1)));
    // Arguments in the specification's order: application name, replaces id 0 for a new
    // notification, icon name, summary, body, no actions, the hints, and -1 for the server's
    // default expiry.
    call << QStringLiteral("Klaxira") << uint(0) << QStringLiteral("appointment-soon") << summary << body
         << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is its own connection context and deletes itself after reporting, so nothing
    // else has to own it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         if (shown)
                             shown(!reply.isError());
                         finished->deleteLater();
                     });
}

} // namespace DesktopNotifier
