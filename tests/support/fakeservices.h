#pragma once

#include "services.h"

#include <QDateTime>
#include <deque>
#include <vector>

// A clock the test sets.
class FakeClock final : public IClock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2005, 3, 12), QTime(18, 30, 0))) : m_now(std::move(now)) {}
    QDateTime Now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};

// Records every clock change instead of making it.
class FakeClockSetter final : public IClockSetter
{
public:
    bool SetLocalTime(const QDateTime& moment, QString* error) override
    {
        calls.push_back(moment);
        if (!succeed && error)
            *error = QStringLiteral("Operation not permitted");
        return succeed;
    }
    std::vector<QDateTime> calls;
    bool succeed = true;
};

// Records every message and answers from a queue prepared in advance. A plain message is answered
// Ok; a question (two or more buttons) without a prepared answer fails the test.
class MessageRecorder final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override;

    void Answer(MessageAnswer answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& Shown() const { return m_shown; }
    bool Empty() const { return m_shown.empty(); }
    QString LastText() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void Clear() { m_shown.clear(); }

private:
    std::vector<MessageRequest> m_shown;
    std::deque<MessageAnswer> m_answers;
};

// Installs a recorder, a fake clock and a fake clock setter for the lifetime of the object.
class ScopedFakeServices final
{
public:
    ScopedFakeServices() { HostServices::Install(&messages, &clock, &clockSetter); }
    ~ScopedFakeServices() { HostServices::Uninstall(); }
    ScopedFakeServices(const ScopedFakeServices&) = delete;
    ScopedFakeServices& operator=(const ScopedFakeServices&) = delete;

    MessageRecorder messages;
    FakeClock clock;
    FakeClockSetter clockSetter;
};
