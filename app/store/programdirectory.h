#pragma once

#include <QString>
#include <optional>

// Where a program finds its files. A program started from a folder it may write into (a build or
// an unpacked copy) keeps everything there. An installed program cannot write into its folder:
// the user's files (database, settings, column layout, categories, the module and its settings, so
// that a module update can replace it) then live in one per-user program directory,
// $XDG_DATA_HOME/Vindaro, which both programs agree on; pages, help, sound and the programs
// themselves are read from the installed folder. The install rules put a marker file
// "vindaro.installed" into the installed folder, which also counts as "installed".
struct ProgramDirectory
{
    QString installed; // the folder of the program file
    QString user;      // the folder of the user's files; equal to `installed` for a writable folder

    bool PerUser() const { return installed != user; }
    QString UserFile(const QString& name) const;
    QString InstalledFile(const QString& name) const;

    // The folder of the running program file, known before the application object exists.
    static QString ExecutableFolder();
    // The per-user program directory: $XDG_DATA_HOME/Vindaro (~/.local/share/Vindaro).
    static QString PerUserPath();

    // Decides which folder holds the user's files and, for an installed program, makes the per-user
    // directory on first start: db.sqlite from the installed schema (mode 0600), rules.ini, and a
    // copy of rules.so. A per-user module older than the installed one (a newer package came) is
    // replaced by it, never the other way round. nullopt with a German text when the per-user
    // directory cannot be made. Called before the application object exists.
    static std::optional<ProgramDirectory> Prepare(const QString& installedDir, QString* error = nullptr);
};

// Compares module versions as numbers, part by part ("105" < "106", "2.6" < "2.10"); -1, 0 or 1.
int CompareModuleVersions(const QString& a, const QString& b);

// The version a module file reports (GetVersion), or an empty text when it cannot be asked.
QString ModuleFileVersion(const QString& path);
