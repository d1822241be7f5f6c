#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Services of the host process that the site module and the programs share: the message sink,
// the clock and the clock setter. The programs install their own (the tests install fakes); the
// module finds them through the application object, so one set serves the whole process.

enum class MessageIcon
{
    None,
    Information,
    Warning,
    Error,
    Question,
};

enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
};

enum class MessageAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
};

struct MessageRequest
{
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Shows a message and returns the user's answer. Implementations may be modal; fakes never are.
class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    virtual MessageAnswer Show(const MessageRequest& request) = 0;
};

class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
};

// Sets the computer's clock. Returns false with a reason when the system refuses.
class IClockSetter
{
public:
    virtual ~IClockSetter() = default;
    virtual bool SetLocalTime(const QDateTime& moment, QString* error) = 0;
    // A setter that waits a limited time for the user's permission reports a set without an answer
    // in time as failed; when the permission comes after all and the clock is set, `listener` hears
    // of it. Setters that answer at once never call it. An empty function removes the listener.
    virtual void SetLateSetListener(std::function<void()> listener) { (void)listener; }
};

class SystemClock final : public IClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// The real setter: clock_settime(CLOCK_REALTIME); needs CAP_SYS_TIME. Never used by tests.
class SystemClockSetter final : public IClockSetter
{
public:
    bool SetLocalTime(const QDateTime& moment, QString* error) override;
};

// Writes the message to standard error and answers with the first button; used when no sink is
// installed and no window system is there to ask.
class StderrMessageSink final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override;
};

namespace HostServices {

// Installs the process-wide services (null leaves the current one). The objects must outlive every
// later call; Uninstall removes them again.
void Install(IMessageSink* messages, IClock* clock, IClockSetter* clockSetter);
void Uninstall();
// Installs one service, null included (puts back what was there before a wrapper).
void InstallClock(IClock* clock);
void InstallClockSetter(IClockSetter* clockSetter);

// Work the user did not start (Klaxira's background refresh) must not open windows at the user.
// While a host has a sink installed here, the module's page operations show no progress window and
// hand their messages to this sink instead of the message sink; the host tells the user in its own
// quiet way. Null, the default, is the visible operation every command of the user gets.
void InstallQuietSink(IMessageSink* sink);
IMessageSink* InstalledQuietSink();

// The installed service, or null when none is installed.
IMessageSink* InstalledMessages();
IClock* InstalledClock();
IClockSetter* InstalledClockSetter();

// The installed service or the default (stderr messages, system clock, system clock setter).
IMessageSink& Messages();
IClock& Clock();
IClockSetter& ClockSetter();

} // namespace HostServices

// Shortcuts through the installed message sink.
MessageAnswer ShowMessage(MessageIcon icon, const QString& caption, const QString& text,
                          MessageButtons buttons = MessageButtons::Ok);
void ShowError(const QString& text);
