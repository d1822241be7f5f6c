#pragma once

#include "services.h"

#include <QString>
#include <optional>

// The system's time service, as far as setting the clock needs it. Tests put a fake in its place;
// nothing but a user's own command ever reaches the real one.
class ITimeService
{
public:
    virtual ~ITimeService() = default;
    // Whether automatic time synchronisation is on (the service then refuses to set the time);
    // nullopt when no time service answers.
    virtual std::optional<bool> AutomaticSync() = 0;
    // Moves the clock by `usec` microseconds; the desktop asks the user for permission the usual way.
    // False with the service's reason.
    virtual bool MoveClock(qint64 usec, QString* error) = 0;
};

// org.freedesktop.timedate1 on the system bus.
class TimedateService final : public ITimeService
{
public:
    std::optional<bool> AutomaticSync() override;
    bool MoveClock(qint64 usec, QString* error) override;
};

// Sets the computer's clock the desktop's way: through the time service, which asks for permission.
// Where no time service answers, the clock is set directly, which only a process with the right to
// do so may. With automatic synchronisation on, the clock is left alone and the call fails.
class DesktopClockSetter final : public IClockSetter
{
public:
    DesktopClockSetter(ITimeService& service, IClockSetter& direct, const IClock& local)
        : m_service(service), m_direct(direct), m_local(local)
    {
    }

    bool SetLocalTime(const QDateTime& moment, QString* error) override;

private:
    ITimeService& m_service;
    IClockSetter& m_direct;
    const IClock& m_local;
};
