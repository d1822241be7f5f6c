#pragma once

#include <QString>
#include <optional>

// Where the site password lives: the desktop's secret service. Never in an INI file, never in a log.
class ISecretStore
{
public:
    virtual ~ISecretStore() = default;
    // False with a reason when the secret could not be stored.
    virtual bool WritePassword(const QString& password, QString* error) = 0;
    // The stored password; empty when there is none, nothing when the service did not answer.
    virtual std::optional<QString> ReadPassword(QString* error) = 0;
};

// The desktop's secret service through QtKeychain. When it does not answer, the password is kept for
// the running session only (SessionOnly() then says so).
class KeychainSecretStore final : public ISecretStore
{
public:
    bool WritePassword(const QString& password, QString* error) override;
    std::optional<QString> ReadPassword(QString* error) override;
    bool SessionOnly() const { return m_sessionOnly; }

private:
    bool m_sessionOnly = false;
    QString m_session;
};

// A password kept in memory only (tests, and sessions without a secret service).
class MemorySecretStore final : public ISecretStore
{
public:
    bool WritePassword(const QString& password, QString*) override
    {
        m_password = password;
        ++writes;
        return true;
    }
    std::optional<QString> ReadPassword(QString*) override { return m_password; }

    int writes = 0;

private:
    QString m_password;
};
