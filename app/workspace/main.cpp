// kor: the main program Vindaro.

#include "mainwindow.h"
#include "messageboxes.h"
#include "secretstore.h"
#include "services.h"
#include "webpage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser view needs it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vindaro"));
    QApplication::setOrganizationName(QStringLiteral("Norvik Soft"));

    // Qt's own dialogs and buttons speak German.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    WidgetMessageSink messages;
    SystemClock clock;
    SystemClockSetter clockSetter;
    HostServices::Install(&messages, &clock, &clockSetter);

    KeychainSecretStore secrets;
    int result = 1;
    {
        Tmainfrm window({QCoreApplication::applicationDirPath(), &secrets, &WebPage::Create});
        if (window.StartUp()) {
            window.ShowRestored();
            result = QApplication::exec();
        }
    }
    HostServices::Uninstall();
    return result;
}
