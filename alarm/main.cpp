// alarm: Klaxira, the companion that alarms before watched articles end.

#include "alarmwindow.h"
#include "icons.h"
#include "benchmarkhooks.h"
#include "messagebox.h"
#include "programdirectory.h"
#include "services.h"
#include "singleinstance.h"
#include "windowgrab.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>
#include <cstdio>


int main(int argc, char* argv[])
{
    // A second start does nothing before it knows whether a copy runs: the lock decides at once.
    TSingleInstance instance;
    const bool only = instance.TakeLock();

    // An installed program finds the main program's files in the per-user program directory.
    QString reason;
    std::optional<ProgramDirectory> dirs;
    if (only)
        dirs = ProgramDirectory::Prepare(ProgramDirectory::ExecutableFolder(), &reason);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Klaxira"));
    QApplication::setOrganizationName(QStringLiteral("Norvik Soft"));
    QApplication::setDesktopFileName(QStringLiteral("de.norviksoft.Klaxira"));
    // The program lives on while its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start wakes the running copy and ends at once, before any window exists.
    if (!instance.Claim())
        return 0;

    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    MessageBoxSink messages;
    SystemClock clock;
    SystemClockSetter clockSetter;
    HostServices::Install(&messages, &clock, &clockSetter);
    if (!dirs) {
        ShowError(reason);
        HostServices::Uninstall();
        return 1;
    }

    int result = 1;
    {
        Klaxira::Tmainfrm::Services services;
        services.programDir = dirs->user;
        services.installedDir = dirs->installed;
        services.useTray = QSystemTrayIcon::isSystemTrayAvailable();
        Klaxira::Tmainfrm window(std::move(services));
        QObject::connect(&instance, &TSingleInstance::RestoreRequest, &window, &Klaxira::Tmainfrm::RestoreRequest);
        if (window.StartUp()) {
            InstallBenchmarkHooks();
            InstallWindowGrab(window);
            result = QApplication::exec();
            window.SavePlacement();
        }
    }
    HostServices::Uninstall();
    return result;
}
