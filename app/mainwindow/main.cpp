// kor: the main program Vindaro.

#include "datetimetext.h"
#include "desktopclocksetter.h"
#include "mainwindow.h"
#include "icons.h"
#include "benchmarkhooks.h"
#include "categoryupdate.h"
#include "messagebox.h"
#include "programdirectory.h"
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


int main(int argc, char* argv[])
{
    // An installed program keeps the user's files in the per-user program directory.
    QString reason;
    const std::optional<ProgramDirectory> dirs = ProgramDirectory::Prepare(ProgramDirectory::ExecutableFolder(), &reason);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser view needs it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vindaro"));
    QApplication::setOrganizationName(QStringLiteral("Norvik Soft"));
    QApplication::setDesktopFileName(QStringLiteral("de.norviksoft.Vindaro"));
    QApplication::setWindowIcon(ProgramIcons::Own(QStringLiteral("vindaro")));

    // The program is German: its date and number texts follow the German locale whatever the
    // environment says.
    QLocale::setDefault(ProgramLocale());

    // Qt's own dialogs and buttons speak German.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    // The demo's catalogue without a window: kor --update-categories (messages on standard error).
    if (QCoreApplication::arguments().contains(QStringLiteral("--update-categories"))) {
        StderrMessageSink errors;
        SystemClock clock;
        HostServices::Install(&errors, &clock, nullptr);
        const int result = dirs ? RunCategoryUpdateWithoutWindow(dirs->user) : 1;
        if (!dirs)
            ShowError(reason);
        HostServices::Uninstall();
        return result;
    }

    MessageBoxSink messages;
    SystemClock clock;
    // The demo and the tests set VINDARO_DRY_CLOCK: the clock is then never touched.
    SystemClockSetter directSetter;
    TimedateService timeService;
    DesktopClockSetter desktopSetter(timeService, directSetter, clock);
    IClockSetter& clockSetter = qEnvironmentVariableIsSet("VINDARO_DRY_CLOCK") ? static_cast<IClockSetter&>(directSetter)
                                                                                : desktopSetter;
    HostServices::Install(&messages, &clock, &clockSetter);

    if (!dirs) {
        ShowError(reason);
        HostServices::Uninstall();
        return 1;
    }

    KeychainSecretStore secrets;
    int result = 1;
    {
        Tmainfrm window({dirs->user, &secrets, &WebPage::Create, dirs->installed});
        if (window.StartUp()) {
            window.ShowRestored();
            InstallBenchmarkHooks();
            result = QApplication::exec();
        }
    }
    HostServices::Uninstall();
    return result;
}
