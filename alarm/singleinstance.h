#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps Klaxira to one running copy per user: the first start listens on a local socket, a later
// start finds it, asks the running copy to show its window and ends.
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

    // True when this is the first copy (it listens from now on). False when another copy runs:
    // it has been asked to show its window.
    bool Claim();
    QString Name() const { return m_name; }

signals:
    // A second start asked this copy to show itself.
    void RestoreRequest();

private:
    bool wakeRunning();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
