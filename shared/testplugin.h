#pragma once

#include <QString>

// The holder of the site module. It loads the module by absolute path from the program directory
// and looks an export up by name directly before each call; it never keeps an entry point, so the
// module file can be unloaded, replaced and loaded again. Failures become German texts the caller
// shows (LastError).
class TTestPlugIn final
{
public:
    explicit TTestPlugIn(const QString& programDir, const QString& fileName = QStringLiteral("rules.so"));
    ~TTestPlugIn();
    TTestPlugIn(const TTestPlugIn&) = delete;
    TTestPlugIn& operator=(const TTestPlugIn&) = delete;

    QString Path() const { return m_path; }
    bool Load();
    // True when the module has left the process's memory (false when something still holds it, so
    // a load of the same path would give the old code back).
    bool Unload();
    bool IsLoaded() const { return m_handle != nullptr; }

    // The export looked up last and its name (for diagnostics only; never called through).
    QString LastExportName() const { return m_lastExport; }
    QString LastError() const { return m_lastError; }

    // Looks the export up now; null with LastError set when the module or the export is missing.
    // Loads the module first when it is not loaded.
    template <typename Fn>
    Fn* Resolve(const char* name)
    {
        return reinterpret_cast<Fn*>(ResolveSymbol(name));
    }

    void* ResolveSymbol(const char* name);

private:
    QString m_path;
    void* m_handle = nullptr;
    QString m_lastExport;
    QString m_lastError;
};
