// Klaxira's desktop notifications on a private session bus: a notification service that is
// installed but not running is started by the bus and shows the alarm; where there is none, the
// caller hears so (and shows its window instead).

#include "notifier.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// A session bus of the test's own; `services` is the folder of its activatable services (empty for
// none).
class PrivateBus final
{
public:
    // Writes a bus config into temp, starts dbus-daemon on it and connects under `name`. Any
    // failure returns early with no connection, so Connected() is false and callers assert on it.
    PrivateBus(const QTemporaryDir& temp, const QString& name, const QString& services)
    {
        const QString config = temp.filePath(name + QStringLiteral(".conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The bus listens on a socket in the temp folder and allows every send, eavesdrop and name
        // ownership. The servicedir element appears only when services is non-empty, and it is
        // what lets the bus start a service on demand.
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>%2"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(temp.path(), services.isEmpty() ? QString()
                                                            : QStringLiteral("<servicedir>%1</servicedir>").arg(services))
                       .toUtf8());
        file.close();
        // --print-address=1 writes the bus address to stdout, and --nofork keeps the daemon as the
        // QProcess child so that terminate reaches it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                        QStringLiteral("--nofork")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        // The first output line is the address.
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, name));
    }
    ~PrivateBus()
    {
        if (m_bus)
            QDBusConnection::disconnectFromBus(m_bus->name());
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    // A copy would share one daemon process and one named connection, and both copies would tear
    // them down.
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Connected() const { return m_bus && m_bus->isConnected(); }
    // Only valid after Connected() has returned true, since m_bus is otherwise null.
    QDBusConnection& Bus() { return *m_bus; }

private:
    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_bus;
};

std::optional<bool> notifyAndWait(QDBusConnection& bus, const QString& summary, const QString& body)
{
    std::optional<bool> shown;
    DesktopNotifier::Notify(bus, summary, body, [&shown](bool ok) { shown = ok; });
    // qWaitFor runs the event loop so the reply callback can fire. After 20 s without a callback
    // the result is nullopt, which stays distinct from a false answer.
    if (!QTest::qWaitFor([&shown] { return shown.has_value(); }, 20000))
        return std::nullopt;
    return shown;
}

} // namespace

TEST(DesktopNotifier, AnInstalledServiceThatIsNotRunningIsStartedAndShowsTheAlarm)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString log = temp.filePath(QStringLiteral("shown.txt"));
    QDir(temp.path()).mkpath(QStringLiteral("services"));
    QFile service(temp.filePath(QStringLiteral("services/org.freedesktop.Notifications.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // Bus activation: the service file tells the private bus to run the fake daemon, with the log
    // path, when the notification name is first asked for.
    service.write(QStringLiteral("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=%1 %2\n")
                      .arg(QStringLiteral(FAKE_NOTIFYD), log)
                      .toUtf8());
    service.close();
    PrivateBus bus(temp, QStringLiteral("with-service"), temp.filePath(QStringLiteral("services")));
    ASSERT_TRUE(bus.Connected());

    EXPECT_EQ(notifyAndWait(bus.Bus(), QStringLiteral("Klaxira - Alarm für 2 Artikel"),
                            QStringLiteral("Taschenuhr Silber\nWanduhr Eiche")),
              std::optional<bool>(true));
    QFile shown(log);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    // The log line joins summary and body with '|' and shows the body's newline as '/'.
    EXPECT_EQ(QString::fromUtf8(shown.readAll()),
              QStringLiteral("Klaxira - Alarm für 2 Artikel|Taschenuhr Silber/Wanduhr Eiche\n"));
}

TEST(DesktopNotifier, WithoutAServiceTheCallerHearsItWasNotShown)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // With no service folder nothing can own the notification name, so Notify must report false
    // rather than time out.
    PrivateBus bus(temp, QStringLiteral("without-service"), QString());
    ASSERT_TRUE(bus.Connected());
    EXPECT_EQ(notifyAndWait(bus.Bus(), QStringLiteral("Klaxira"), QStringLiteral("Artikel")), std::optional<bool>(false));
}
