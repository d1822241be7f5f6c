/*
 * Keeps the site password in the desktop keychain through QtKeychain. Each job runs synchronously
 * in a nested event loop. Once a keychain write or delete fails, the store switches to
 * session-only mode: the password is then held in m_session, and every later read and write stays
 * in memory.
 */
#include "secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("Vindaro");
const QString Key = QStringLiteral("site-password");

// Runs a keychain job to its end; the event loop keeps the windows alive meanwhile.
bool runJob(QKeychain::Job& job, QString* error)
{
    // The job is a stack object, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

} // namespace

bool KeychainSecretStore::WritePassword(const QString& password, QString* error)
{
    if (!m_sessionOnly) {
        if (password.isEmpty()) {
            QKeychain::DeletePasswordJob job(Service);
            job.setKey(Key);
            QString reason;
            // Deleting an entry that does not exist still counts as a successful removal.
            if (runJob(job, &reason) || job.error() == QKeychain::EntryNotFound) {
                m_session.clear();
                return true;
            }
            if (error)
                *error = reason;
        } else {
            QKeychain::WritePasswordJob job(Service);
            job.setKey(Key);
            job.setTextData(password);
            if (runJob(job, error)) {
                m_session.clear();
                return true;
            }
        }
    }
    // A failed write still keeps the password for this session but reports false, and from then on
    // the keychain is never contacted again.
    m_sessionOnly = true;
    m_session = password;
    return false;
}

std::optional<QString> KeychainSecretStore::ReadPassword(QString* error)
{
    if (m_sessionOnly)
        return m_session;
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(Key);
    if (runJob(job, error))
        return job.textData();
    // A missing entry means no password is stored, which is returned as an empty string rather
    // than as a failure.
    if (job.error() == QKeychain::EntryNotFound)
        return QString();
    return std::nullopt;
}
