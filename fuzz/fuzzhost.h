#pragma once

// What every fuzz target shares: the host services replaced by quiet ones (no message reaches a
// terminal or waits for an answer, the clock stands still, the computer's clock is never set), the
// input as a byte view, and a per-process scratch file for readers that only take a file.

#include "services.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzhost {

class QuietSink final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override
    {
        // Read every part, so a broken text shows up under the sanitizers.
        volatile qsizetype length = request.caption.size() + request.text.size();
        (void)length;
        switch (request.buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::No;
        }
        return MessageAnswer::Ok;
    }
};

class StillClock final : public IClock
{
public:
    QDateTime Now() const override { return QDateTime(QDate(2005, 3, 12), QTime(18, 30)); }
};

class RefusingClockSetter final : public IClockSetter
{
public:
    bool SetLocalTime(const QDateTime&, QString* error) override
    {
        if (error)
            *error = QStringLiteral("abgeschaltet");
        return false;
    }
};

// Installs the quiet services once per process.
inline void InstallQuietServices()
{
    static QuietSink sink;
    static StillClock clock;
    static RefusingClockSetter setter;
    static const bool installed = [] {
        HostServices::Install(&sink, &clock, &setter);
        return true;
    }();
    (void)installed;
}

inline std::string_view Bytes(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline QByteArray ByteArray(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A file of the given name in this process's own temporary folder (removed at exit), holding the
// input. Returns its path.
inline QString ScratchFile(const QString& name, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vindaro-fuzz-XXXXXX"));
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        __builtin_trap();
    return path;
}

} // namespace fuzzhost
