// A notification service for tests: owns org.freedesktop.Notifications on the session bus it is
// started on (by the bus's activation, as a desktop's daemon is), writes each notification as one
// line "summary|body" to the file named by its first argument, and ends after a few quiet seconds.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class FakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    FakeNotifications(QString log, QTimer& idle) : m_log(std::move(log)), m_idle(idle) {}

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        QFile file(m_log);
        if (file.open(QIODevice::Append))
            file.write((summary + QLatin1Char('|') + QString(body).replace(QLatin1Char('\n'), QLatin1Char('/')) +
                        QLatin1Char('\n'))
                           .toUtf8());
        m_idle.start();
        return ++m_id;
    }

private:
    QString m_log;
    QTimer& m_idle;
    uint m_id = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(5000);
    QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
    FakeNotifications service(QString::fromLocal8Bit(argv[1]), idle);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    idle.start();
    return QCoreApplication::exec();
}

#include "fake_notifyd.moc"
