#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

const QByteArray WakeMessage = QByteArrayLiteral("RestoreRequest\n");
constexpr int TimeoutMs = 1000;

} // namespace

QString TSingleInstance::DefaultName()
{
    const QString name = QStringLiteral("Norvik Soft Klaxira-%1").arg(::getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return name;
}

TSingleInstance::TSingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::wakeRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    socket.write(WakeMessage);
    socket.waitForBytesWritten(TimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(TimeoutMs);
    return true;
}

bool TSingleInstance::Claim()
{
    if (wakeRunning())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket file left by a copy that crashed: nobody answered on it above.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            // Without the socket the program still runs; it just cannot be woken.
            return true;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == WakeMessage)
                        emit RestoreRequest();
                }
            });
        }
    });
    return true;
}
