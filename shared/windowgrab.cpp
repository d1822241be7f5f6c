/*
 * Saves the window's picture to the file named by VINDARO_GRAB_WINDOW when the application is
 * about to quit; an unset or empty variable installs nothing.
 */
#include "windowgrab.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

void InstallWindowGrab(QWidget& window)
{
    const QString path = qEnvironmentVariable("VINDARO_GRAB_WINDOW");
    if (path.isEmpty())
        return;
    // The window is the connection's context, so Qt drops the connection if the window is
    // destroyed first, and the captured reference is never used after that.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&window, path] { window.grab().save(path); });
}
