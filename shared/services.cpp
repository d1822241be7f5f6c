/*
 * Keeps the process-wide message sink, clock, clock setter and quiet sink as pointer-sized dynamic
 * properties of the application object, or in a four-slot array when there is none, and reads them
 * back through typed accessors. Messages, Clock and ClockSetter fall back to function-local static
 * defaults when nothing is installed. Install skips null arguments, while Uninstall and the single
 * install functions write null too, which reads back as null. The real clock setter and the stderr
 * sink are implemented here as well.
 */
#include "services.h"

#include <QCoreApplication>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The services live in dynamic properties of the application object: the module and the programs
// each link their own copy of this code, but share the one application object.
constexpr const char* MessagesKey = "vindaro.messageSink";
constexpr const char* ClockKey = "vindaro.clock";
constexpr const char* ClockSetterKey = "vindaro.clockSetter";
constexpr const char* QuietSinkKey = "vindaro.quietSink";

// Without an application object (plain unit tests) one process-local slot is used.
void* g_fallback[4] = {nullptr, nullptr, nullptr, nullptr};

// Keys are compared by address, so only the four constants above are meant; the clock setter gets
// the remaining slot 2.
int slotOf(const char* key)
{
    if (key == MessagesKey)
        return 0;
    if (key == ClockKey)
        return 1;
    if (key == QuietSinkKey)
        return 3;
    return 2;
}

void store(const char* key, void* service)
{
    // The pointer travels as a quintptr inside a QVariant; load casts it back.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(key, QVariant::fromValue(reinterpret_cast<quintptr>(service)));
    else
        g_fallback[slotOf(key)] = service;
}

void* load(const char* key)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(key);
        // A property never set reads as an invalid variant and so as null; a stored nullptr is a
        // valid variant holding 0, which also casts to null.
        return value.isValid() ? reinterpret_cast<void*>(value.value<quintptr>()) : nullptr;
    }
    // Values stored as properties while an application object existed are not seen in this array.
    return g_fallback[slotOf(key)];
}

} // namespace

bool SystemClockSetter::SetLocalTime(const QDateTime& moment, QString* error)
{
    // The demo and every test run set this, so that nothing but a user's own command ever
    // touches the computer's clock.
    if (qEnvironmentVariableIsSet("VINDARO_DRY_CLOCK")) {
        if (error)
            *error = QStringLiteral("Das Stellen der Uhr ist in dieser Umgebung abgeschaltet.");
        return false;
    }
    const qint64 msecs = moment.toMSecsSinceEpoch();
    timespec ts{};
    // Example: 1500 ms gives tv_sec 1 and tv_nsec 500000000.
    ts.tv_sec = static_cast<time_t>(msecs / 1000);
    ts.tv_nsec = static_cast<long>((msecs % 1000) * 1000000);
    // On failure errno holds the reason, turned into the error text below.
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

MessageAnswer StderrMessageSink::Show(const MessageRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    // Answers as if the user took the first button: Yes for both question kinds, Ok for Ok and
    // OkCancel.
    switch (request.buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
    default: return MessageAnswer::Ok;
    }
}

namespace HostServices {

void Install(IMessageSink* messages, IClock* clock, IClockSetter* clockSetter)
{
    // A null argument leaves the service installed for that role untouched.
    if (messages)
        store(MessagesKey, messages);
    if (clock)
        store(ClockKey, clock);
    if (clockSetter)
        store(ClockSetterKey, clockSetter);
}

void Uninstall()
{
    // Unlike Install, this also clears the quiet sink.
    store(MessagesKey, nullptr);
    store(ClockKey, nullptr);
    store(ClockSetterKey, nullptr);
    store(QuietSinkKey, nullptr);
}

void InstallClock(IClock* clock)
{
    // Null is stored as well, so Clock() falls back to the system clock.
    store(ClockKey, clock);
}

void InstallClockSetter(IClockSetter* clockSetter)
{
    store(ClockSetterKey, clockSetter);
}

void InstallQuietSink(IMessageSink* sink)
{
    store(QuietSinkKey, sink);
}

IMessageSink* InstalledQuietSink()
{
    return static_cast<IMessageSink*>(load(QuietSinkKey));
}

IMessageSink* InstalledMessages()
{
    return static_cast<IMessageSink*>(load(MessagesKey));
}

IClock* InstalledClock()
{
    return static_cast<IClock*>(load(ClockKey));
}

IClockSetter* InstalledClockSetter()
{
    return static_cast<IClockSetter*>(load(ClockSetterKey));
}

IMessageSink& Messages()
{
    // Built on first use and kept until exit; each linked copy of this code has its own default.
    static StderrMessageSink fallback;
    IMessageSink* sink = InstalledMessages();
    return sink ? *sink : fallback;
}

IClock& Clock()
{
    static SystemClock fallback;
    IClock* clock = InstalledClock();
    return clock ? *clock : fallback;
}

IClockSetter& ClockSetter()
{
    static SystemClockSetter fallback;
    IClockSetter* setter = InstalledClockSetter();
    return setter ? *setter : fallback;
}

} // namespace HostServices

MessageAnswer ShowMessage(MessageIcon icon, const QString& caption, const QString& text, MessageButtons buttons)
{
    // The brace list fills MessageRequest in field order: caption, text, icon, buttons.
    return HostServices::Messages().Show({caption, text, icon, buttons});
}

void ShowError(const QString& text)
{
    ShowMessage(MessageIcon::Error, QStringLiteral("Fehler"), text);
}
