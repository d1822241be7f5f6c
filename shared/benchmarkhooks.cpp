/*
 * Reads two environment variables and puts single-shot timers on the application's event loop.
 * Neither timer fires before that loop runs, so the quit or the memory report comes only after the
 * window is shown.
 */
#include "benchmarkhooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

void InstallBenchmarkHooks()
{
    if (qEnvironmentVariableIsSet("VINDARO_EXIT_AFTER_SHOW"))
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    bool ok = false;
    // When the variable is unset or not a number, `ok` stays false and no memory timer is set.
    const int idleMs = qEnvironmentVariableIntValue("VINDARO_IDLE_RSS_MS", &ok);
    if (!ok)
        return;
    // When /proc/self/status cannot be opened, nothing is printed, but the program still quits. A
    // printed line has its spaces collapsed, for example "VmRSS: 12345 kB".
    QTimer::singleShot(idleMs, qApp, [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    std::printf("%s\n", line.simplified().constData());
        }
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
