// kor: the main program Vindaro.

#include "datetimetext.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "secretstore.h"
#include "services.h"
#include "webpage.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Measuring hooks for the start-up benchmark: end as soon as the window is shown, or report the
// resident memory after a while of idling.
void BenchmarkHooks()
{
    if (qEnvironmentVariableIsSet("VINDARO_EXIT_AFTER_SHOW"))
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    bool ok = false;
    const int idleMs = qEnvironmentVariableIntValue("VINDARO_IDLE_RSS_MS", &ok);
    if (ok) {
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
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser view needs it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vindaro"));
    QApplication::setOrganizationName(QStringLiteral("Norvik Soft"));

    // The program is German: its date and number texts follow the German locale whatever the
    // environment says.
    QLocale::setDefault(ProgramLocale());

    // Qt's own dialogs and buttons speak German.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    MessageBoxSink messages;
    SystemClock clock;
    SystemClockSetter clockSetter;
    HostServices::Install(&messages, &clock, &clockSetter);

    KeychainSecretStore secrets;
    int result = 1;
    {
        Tmainfrm window({QCoreApplication::applicationDirPath(), &secrets, &WebPage::Create});
        if (window.StartUp()) {
            window.ShowRestored();
            BenchmarkHooks();
            result = QApplication::exec();
        }
    }
    HostServices::Uninstall();
    return result;
}
