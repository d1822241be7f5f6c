/*
 * Sets the clock through the freedesktop time-date service on the system bus. SetLocalTime checks
 * automatic sync, sends a relative SetTime through MoveClock, and waits in a local event loop for
 * the asynchronous answer, bounded by m_answerTimeoutMs. A shared Pending record lets an answer
 * that arrives after the wait tell the late-set listener instead of touching the finished call.
 */
#include "desktopclocksetter.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");

// The bus gives up on the call only long after the setter has stopped waiting, so that a late
// permission is still heard of.
constexpr int BusTimeoutMs = 30 * 60 * 1000;

} // namespace

std::optional<bool> TimedateService::AutomaticSync()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusInterface properties(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    // The NTP property holds whether automatic synchronisation is on.
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), Service, QStringLiteral("NTP"));
    // Any failed property read counts as no time service.
    if (!reply.isValid())
        return std::nullopt;
    return reply.value().variant().toBool();
}

void TimedateService::MoveClock(qint64 usec, Answer answer)
{
    QDBusInterface timedate(Service, Path, Service, QDBusConnection::systemBus());
    timedate.setTimeout(BusTimeoutMs);
    // Relative, so that the time the user takes to grant permission does not count; interactive, so
    // that the desktop asks for it.
    const QDBusPendingCall call = timedate.asyncCall(QStringLiteral("SetTime"), QVariant::fromValue(usec), true, true);
    // The watcher has no parent; it deletes itself after delivering the answer.
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         answer(!reply.isError(), reply.isError() ? reply.error().message() : QString());
                         finished->deleteLater();
                     });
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

    // What the answer finds: this call waiting for it, or nobody any more (then a yes is late).
    struct Pending
    {
        bool waiting = true;
        QEventLoop* loop = nullptr;
        bool answered = false;
        bool set = false;
        QString reason;
    };
    auto pending = std::make_shared<Pending>();
    // The move is the distance from the local clock's now to `moment`, in microseconds: five
    // seconds ahead gives 5000000.
    m_service.MoveClock(m_local.Now().msecsTo(moment) * 1000, [this, pending](bool set, const QString& reason) {
        // The wait has already ended, by timeout or by an earlier answer; only a successful late
        // set is reported.
        if (!pending->waiting) {
            if (set && m_lateSet)
                m_lateSet();
            return;
        }
        pending->answered = true;
        pending->set = set;
        pending->reason = reason;
        if (pending->loop)
            pending->loop->quit();
    });
    // An answer delivered before this point needs no wait; otherwise the loop runs until the
    // answer quits it or the timer fires.
    if (!pending->answered) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(m_answerTimeoutMs);
        pending->loop = &loop;
        loop.exec();
        // Cleared before the loop goes out of scope, so a late answer never quits a destroyed
        // loop.
        pending->loop = nullptr;
    }
    // From here on any further answer counts as late.
    pending->waiting = false;
    if (!pending->answered) {
        if (error)
            *error = QStringLiteral("Die Änderung der Uhrzeit wurde nicht rechtzeitig bestätigt.");
        return false;
    }
    if (!pending->set && error)
        *error = pending->reason;
    return pending->set;
}
