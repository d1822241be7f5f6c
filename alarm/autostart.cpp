#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString EntryName = QStringLiteral("Klaxira.desktop");

// A program path as one argument of the Exec key: quoted, with the characters that are special
// inside the quotes escaped, then escaped again as a string value of the file.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

// A string value: backslashes and line breaks escaped, so a path cannot end the line.
QString plainValue(const QString& text)
{
    QString value = text;
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    value.replace(u'\t', QStringLiteral("\\t"));
    return value;
}

} // namespace

QString TAutostart::Folder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return QDir(config).filePath(QStringLiteral("autostart"));
}

QString TAutostart::EntryPath()
{
    const QString folder = Folder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(EntryName);
}

bool TAutostart::Exists()
{
    const QString path = EntryPath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QByteArray TAutostart::EntryText(const QString& program, const QString& description)
{
    const QFileInfo info(program);
    // The icon of the installed program's theme entry, so the desktop's list of programs started
    // at log-in shows Klaxira's picture.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Klaxira\n"
                                  "Icon=klaxira\n");
    text += QStringLiteral("Comment=") + plainValue(description) + u'\n';
    text += QStringLiteral("Exec=") + execArgument(info.absoluteFilePath()) + u'\n';
    text += QStringLiteral("Path=") + plainValue(info.absolutePath()) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool TAutostart::Create(const QString& program, const QString& description)
{
    const QString path = EntryPath();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(Folder()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EntryText(program, description));
    return file.commit();
}

bool TAutostart::Remove()
{
    const QString path = EntryPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}
