/*
 * Builds test program directories in a QTemporaryDir: a loopback rules.ini first, then the
 * requested copies from the dist directory, and then whatever the test writes or reads as
 * fixtures.
 */
#include "programdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramDir::TempProgramDir(const QStringList& distFiles)
{
    // Nothing a test runs may reach the real site: every host points at a closed loopback port
    // until the test points them at its own server.
    WriteRulesIni(QStringLiteral("http://127.0.0.1:1"));
    // CopyFromDist skips rules.ini in any letter case, so copying after the write never replaces
    // the loopback file with the built one.
    for (const QString& name : distFiles)
        CopyFromDist(name);
}

QString TempProgramDir::DistDir()
{
    return QStringLiteral(VINDARO_DIST_DIR);
}

QString TempProgramDir::FixturesDir()
{
    return QStringLiteral(VINDARO_FIXTURES_DIR);
}

QByteArray TempProgramDir::Fixture(const QString& name)
{
    QFile file(QDir(FixturesDir()).filePath(name));
    // A missing or unreadable fixture gives an empty byte array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempProgramDir::CopyFromDist(const QString& name)
{
    // The built rules.ini names the real site's hosts.
    if (name.compare(QStringLiteral("rules.ini"), Qt::CaseInsensitive) == 0)
        return false;
    const QString source = QDir(DistDir()).filePath(name);
    const QString target = File(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    return QFile::copy(source, target);
}

bool TempProgramDir::Write(const QString& name, const QByteArray& content)
{
    QFile file(File(name));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The write succeeds only when every byte was written.
    return file.write(content) == content.size();
}

bool TempProgramDir::WriteRulesIni(const QString& baseUrl)
{
    const QString host = QString(baseUrl).remove(QStringLiteral("http://"));
    QString ini = QStringLiteral("[Hosts]\n");
    for (const char* key : {"Main", "Cgi", "Search", "Article", "Listings", "Pool", "Pictures", "Thumbnails", "Maker"})
        ini += QString::fromLatin1(key) + QLatin1Char('=') + baseUrl + QLatin1Char('\n');
    ini += QStringLiteral("ListingsDomain=") + host + QLatin1Char('\n');
    ini += QStringLiteral("AdRedirect=") + baseUrl + QStringLiteral("/rover/1/707-37276-13436-0/1\n");
    ini += QStringLiteral("AdPartner=5574637318\n");
    return Write(QStringLiteral("rules.ini"), ini.toUtf8());
}
