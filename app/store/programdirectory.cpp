#include "programdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QString Module = QStringLiteral("rules.so");
const QString ModuleSettings = QStringLiteral("rules.ini");
const QString Database = QStringLiteral("db.sqlite");
const QString Schema = QStringLiteral("schema.sql");
const QString InstalledMarker = QStringLiteral("vindaro.installed");

bool Writable(const QString& dir)
{
    // access() asks the kernel, so read-only mounts and foreign owners count too.
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// Makes the database from the schema: the file is created with mode 0600 before anything goes in,
// and renamed into place only when the whole schema went through.
bool CreateDatabase(const QString& schemaPath, const QString& dbPath, QString* error)
{
    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(schemaPath);
        return false;
    }
    const QByteArray schema = schemaFile.readAll();
    const QString partial = dbPath + QStringLiteral(".partial");
    QFile::remove(partial);
    const int fd = ::open(QFile::encodeName(partial).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden.").arg(dbPath);
        return false;
    }
    ::close(fd);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(partial).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, schema.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    const QString reason = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    sqlite3_close(db);
    if (!ok || !QFile::rename(partial, dbPath)) {
        QFile::remove(partial);
        *error = QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden. %2").arg(dbPath, reason).trimmed();
        return false;
    }
    return true;
}

// Copies a file next to its final name first, so that a half-copied module is never loaded.
bool CopyInto(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    QFile::setPermissions(partial, QFile::permissions(from) | QFile::WriteOwner);
    if (QFile::exists(to) && !QFile::remove(to)) {
        QFile::remove(partial);
        return false;
    }
    return QFile::rename(partial, to);
}

} // namespace

QString ProgramDirectory::UserFile(const QString& name) const
{
    return QDir(user).filePath(name);
}

QString ProgramDirectory::InstalledFile(const QString& name) const
{
    return QDir(installed).filePath(name);
}

QString ProgramDirectory::ExecutableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString ProgramDirectory::PerUserPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Vindaro"));
}

std::optional<ProgramDirectory> ProgramDirectory::Prepare(const QString& installedDir, QString* error)
{
    QString reason;
    ProgramDirectory dirs;
    dirs.installed = QDir(installedDir).absolutePath();
    // The install rules leave a marker: an installed program keeps the user's files apart even when
    // it could write into its folder (root, or a copy unpacked by hand with the marker).
    if (Writable(dirs.installed) && !QFile::exists(dirs.InstalledFile(InstalledMarker))) {
        dirs.user = dirs.installed;
        return dirs;
    }
    dirs.user = PerUserPath();
    if (!QDir().mkpath(dirs.user)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(dirs.user);
        return std::nullopt;
    }
    QFile::setPermissions(dirs.user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // An existing database holds the user's articles: it is never replaced.
    if (!QFile::exists(dirs.UserFile(Database)) &&
        !CreateDatabase(dirs.InstalledFile(Schema), dirs.UserFile(Database), &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // The module settings are the user's once copied (hosts may be changed there).
    if (!QFile::exists(dirs.UserFile(ModuleSettings)) && QFile::exists(dirs.InstalledFile(ModuleSettings)))
        CopyInto(dirs.InstalledFile(ModuleSettings), dirs.UserFile(ModuleSettings));

    const QString installedModule = dirs.InstalledFile(Module);
    const QString userModule = dirs.UserFile(Module);
    if (QFile::exists(installedModule)) {
        bool copy = !QFile::exists(userModule);
        if (!copy) {
            const QString mine = ModuleFileVersion(userModule);
            const QString shipped = ModuleFileVersion(installedModule);
            // A module that cannot tell its version is broken: the installed one takes its place.
            copy = !shipped.isEmpty() && (mine.isEmpty() || CompareModuleVersions(mine, shipped) < 0);
        }
        if (copy)
            CopyInto(installedModule, userModule);
    }
    return dirs;
}

int CompareModuleVersions(const QString& a, const QString& b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qulonglong x = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong y = i < right.size() ? right[i].toULongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString ModuleFileVersion(const QString& path)
{
    // Only asked for its version and let go at once (the programs ask before their application
    // object exists, so nothing of the module's libraries is registered there); RTLD_LOCAL keeps
    // its symbols to itself.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {};
    QString version;
    using GetVersionFn = const char* ();
    if (auto* fn = reinterpret_cast<GetVersionFn*>(::dlsym(handle, "GetVersion"))) {
        if (const char* text = fn())
            version = QString::fromLatin1(text);
    }
    ::dlclose(handle);
    return version;
}
