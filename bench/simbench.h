#pragma once

// What the benchmarks against the simulator share: a message sink that never waits on a user, the
// simulator started with its clock standing at the catalogue's epoch beside a program directory
// holding the built module. Build definitions VINDARO_SITESIM
// and VINDARO_DIST_DIR name the simulator and the program directory.

#include "services.h"
#include "simlauncher.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace simbench {

class SilentMessages final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override
    {
        qWarning("message: %s", qPrintable(request.text));
        return MessageAnswer::Ok;
    }
};

// The simulator (seed 5, the clock frozen at `epoch`) writing its rules.ini into `dir`, and the built
// rules.so copied there. A benchmark cannot go on without them: it ends the program.
inline std::unique_ptr<SimLauncher> StartBeside(const QString& dir, qint64 epoch)
{
    auto sim = std::make_unique<SimLauncher>(
        VINDARO_SITESIM,
        std::vector<std::string>{"--seed", "5", "--epoch", std::to_string(epoch), "--freeze-clock", std::to_string(epoch)},
        dir.toStdString());
    if (!sim->start())
        qFatal("sitesim: %s", sim->error().c_str());
    if (!QFile::copy(QStringLiteral(VINDARO_DIST_DIR "/rules.so"), QDir(dir).filePath(QStringLiteral("rules.so"))))
        qFatal("rules.so not built");
    return sim;
}

} // namespace simbench
