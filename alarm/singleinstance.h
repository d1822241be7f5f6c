#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// Keeps Klaxira to one running copy per user. The running copy holds a lock file beside its socket
// for as long as it runs; a later start that cannot take the lock asks the running copy, through
// the socket, to show its window and ends. Taking the lock decides, so starts at the same moment
// cannot both run, and a socket file is removed only by the copy holding the lock (a crashed copy's
// lock goes with its process).
class TSingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSingleInstance)

public:
    // "Norvik Soft Klaxira-<uid>", in the user's runtime folder when there is one (a folder only
    // the user can reach, so no other account can take the name first).
    static QString DefaultName();

    explicit TSingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock; needs no application object, so a start can ask it before it does anything
    // else. True when this is the only copy (it holds the lock from now on).
    bool TakeLock();
    // True when this is the only copy: it holds the lock (taken now if TakeLock was not asked) and
    // listens from now on. False when another copy runs: it has been asked to show its window.
    // Needs the application object.
    bool Claim();
    QString Name() const { return m_name; }

signals:
    // A second start asked this copy to show itself.
    void RestoreRequest();

private:
    bool wakeRunning();

    enum class Lock
    {
        NotAsked,
        Held,         // this copy holds it: the only one
        HeldElsewhere, // a running copy holds it
        Unavailable,  // no lock file can be made here: the socket alone decides
    };

    bool listen();

    Lock m_state = Lock::NotAsked;

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
