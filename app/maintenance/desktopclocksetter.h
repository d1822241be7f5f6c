#pragma once

#include "services.h"

#include <QString>
#include <functional>
#include <optional>

// The system's time service, as far as setting the clock needs it. Tests put a fake in its place;
// nothing but a user's own command ever reaches the real one.
class ITimeService
{
public:
    // Called once when the service answers a move: whether the clock was set, else the reason.
    using Answer = std::function<void(bool set, const QString& error)>;

    virtual ~ITimeService() = default;
    // Whether automatic time synchronisation is on (the service then refuses to set the time);
    // nullopt when no time service answers.
    virtual std::optional<bool> AutomaticSync() = 0;
    // Asks the service to move the clock by `usec` microseconds; the desktop asks the user for
    // permission the usual way, which may take the user a while. The answer comes later through
    // the event loop (or never, when the service does not answer).
    virtual void MoveClock(qint64 usec, Answer answer) = 0;
};

// org.freedesktop.timedate1 on the system bus.
class TimedateService final : public ITimeService
{
public:
    std::optional<bool> AutomaticSync() override;
    void MoveClock(qint64 usec, Answer answer) override;
};

// Sets the computer's clock the desktop's way: through the time service, which asks for permission.
// Where no time service answers, the clock is set directly, which only a process with the right to
// do so may. With automatic synchronisation on, the clock is left alone and the call fails.
//
// The permission prompt is the user's: the setter waits for the answer with the window's events
// running (it keeps painting), for minutes rather than the bus's usual 25 seconds. Without an
// answer in that time the set counts as failed; a permission that still comes later and sets the
// clock is told to the late-set listener.
class DesktopClockSetter final : public IClockSetter
{
public:
    static constexpr int DefaultAnswerTimeoutMs = 5 * 60 * 1000;

    DesktopClockSetter(ITimeService& service, IClockSetter& direct, const IClock& local)
        : m_service(service), m_direct(direct), m_local(local)
    {
    }

    bool SetLocalTime(const QDateTime& moment, QString* error) override;
    void SetLateSetListener(std::function<void()> listener) override { m_lateSet = std::move(listener); }
    // How long the user may take to allow the change.
    void SetAnswerTimeout(int msecs) { m_answerTimeoutMs = msecs; }

private:
    ITimeService& m_service;
    IClockSetter& m_direct;
    const IClock& m_local;
    std::function<void()> m_lateSet;
    int m_answerTimeoutMs = DefaultAnswerTimeoutMs;
};
