// The yardstick of the start-up benchmark: a Qt Widgets program that shows one empty window and
// ends as soon as it is shown (or reports its memory), like kor does under the same switches.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    if (qEnvironmentVariableIsSet("VINDARO_EXIT_AFTER_SHOW"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    bool ok = false;
    const int idleMs = qEnvironmentVariableIntValue("VINDARO_IDLE_RSS_MS", &ok);
    if (ok) {
        QTimer::singleShot(idleMs, &app, [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        std::printf("%s\n", line.simplified().constData());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}
