#pragma once

// What the benchmarks against the simulator share: a message sink that never waits on a user, a
// clock standing where the simulator's stands, the simulator started with its clock at the
// catalogue's epoch beside a program directory holding the built module, and its catalogue. Build
// definitions VINDARO_SITESIM and VINDARO_DIST_DIR name the simulator and the program directory.

#include "services.h"
#include "simlauncher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <httplib.h>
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

// The program's clock, frozen at `epoch` as the simulator's is.
class EpochClock final : public IClock
{
public:
    explicit EpochClock(qint64 epoch) : m_epoch(epoch) {}
    QDateTime Now() const override { return QDateTime::fromSecsSinceEpoch(m_epoch); }

private:
    qint64 m_epoch;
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

// The simulator's catalogue: each article's fields. A benchmark cannot go on without it.
inline std::vector<std::vector<std::string>> Catalogue(const SimLauncher& sim)
{
    httplib::Client client("127.0.0.1", sim.port());
    const auto listing = client.Get("/_sim/catalogue");
    if (!listing)
        qFatal("no catalogue");
    return SimCatalogueFields(listing->body);
}

} // namespace simbench
