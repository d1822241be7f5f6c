#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <unistd.h>

namespace {

const QByteArray WakeMessage = QByteArrayLiteral("RestoreRequest\n");
constexpr int TimeoutMs = 1000;
// A copy that has just taken the lock may not listen yet: a later start asks it a few times.
constexpr int WakeTries = 20;
constexpr int WakePauseMs = 100;

// The lock file beside the socket; for a name without a folder (no runtime folder) in the
// temporary folder, where the socket is too.
QString lockPath(const QString& name)
{
    const QString file = name + QLatin1String(".lock");
    return QDir::isAbsolutePath(name) ? file : QDir::temp().filePath(file);
}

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

TSingleInstance::~TSingleInstance()
{
    // The socket goes before the lock: a start right after this finds neither.
    delete m_server;
    m_server = nullptr;
}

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

bool TSingleInstance::TakeLock()
{
    m_lock = std::make_unique<QLockFile>(lockPath(m_name));
    // Held for the whole run: only a lock whose process has gone counts as left over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(TimeoutMs)) {
        m_state = Lock::Held;
        return true;
    }
    m_state = m_lock->error() == QLockFile::LockFailedError ? Lock::HeldElsewhere : Lock::Unavailable;
    m_lock.reset();
    return m_state == Lock::Unavailable;
}

bool TSingleInstance::Claim()
{
    if (m_state == Lock::NotAsked)
        TakeLock();
    switch (m_state) {
    case Lock::Held:
        return listen();
    case Lock::HeldElsewhere:
        // The copy that holds the lock may have taken it a moment ago and not listen yet.
        for (int i = 0; i < WakeTries; ++i) {
            if (wakeRunning())
                return false;
            QThread::msleep(WakePauseMs);
        }
        // It does not answer (busy, or its socket could not be made): it runs all the same.
        return false;
    case Lock::Unavailable:
    case Lock::NotAsked:
        break;
    }
    if (wakeRunning())
        return false;
    return listen();
}

bool TSingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // With the lock held, a socket file is one left by a copy that ended without removing it;
        // without the lock nothing is removed (a live copy may answer on it).
        if (m_state != Lock::Held || !QLocalServer::removeServer(m_name) || !m_server->listen(m_name)) {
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
