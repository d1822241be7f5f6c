#pragma once

#include <QString>

#include <cstddef>
#include <utility>

template <typename Fn>
class ModuleCall;

// The holder of the site module. It loads the module by absolute path from the program directory
// and looks an export up by name directly before each call; it never keeps an entry point, so the
// module file can be unloaded, replaced and loaded again. Failures become German texts the caller
// shows (LastError).
//
// A module call may let the window's events run (the fetcher waits in a nested event loop), so a
// command reached from there could try to unload the module under the running call. The holder
// counts the calls that run (CallScope, taken by every call through Resolve) and refuses to unload
// while one does.
class TTestPlugIn final
{
public:
    // One running call into the module, from construction to destruction.
    class CallScope final
    {
    public:
        explicit CallScope(TTestPlugIn& holder) : m_holder(holder) { ++m_holder.m_activeCalls; }
        ~CallScope() { --m_holder.m_activeCalls; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        TTestPlugIn& m_holder;
    };

    explicit TTestPlugIn(const QString& programDir, const QString& fileName = QStringLiteral("rules.so"));
    ~TTestPlugIn();
    TTestPlugIn(const TTestPlugIn&) = delete;
    TTestPlugIn& operator=(const TTestPlugIn&) = delete;

    QString Path() const { return m_path; }
    bool Load();
    // True when the module has left the process's memory (false when something still holds it, so
    // a load of the same path would give the old code back, or while a call into it runs: then
    // nothing is unloaded and LastError says so).
    bool Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    // Whether a call into the module is running (further down the stack).
    bool InCall() const { return m_activeCalls > 0; }

    // The export looked up last and its name (for diagnostics only; never called through).
    QString LastExportName() const { return m_lastExport; }
    QString LastError() const { return m_lastError; }

    // Looks the export up now; empty with LastError set when the module or the export is missing.
    // Loads the module first when it is not loaded. The result counts each call it makes; it is
    // meant for the call right after, not to be kept.
    template <typename Fn>
    ModuleCall<Fn> Resolve(const char* name)
    {
        return ModuleCall<Fn>(*this, reinterpret_cast<Fn*>(ResolveSymbol(name)));
    }

    void* ResolveSymbol(const char* name);

private:
    QString m_path;
    void* m_handle = nullptr;
    QString m_lastExport;
    QString m_lastError;
    int m_activeCalls = 0;
};

// An export looked up by TTestPlugIn::Resolve: callable like the function, counted as a running
// call while it runs.
template <typename R, typename... Args>
class ModuleCall<R(Args...)> final
{
public:
    using Function = R(Args...);

    ModuleCall(TTestPlugIn& holder, Function* function) : m_holder(&holder), m_function(function) {}

    explicit operator bool() const { return m_function != nullptr; }
    friend bool operator==(const ModuleCall& call, std::nullptr_t) { return call.m_function == nullptr; }

    template <typename... Given>
    R operator()(Given&&... given) const
    {
        const TTestPlugIn::CallScope running(*m_holder);
        return m_function(std::forward<Given>(given)...);
    }

private:
    TTestPlugIn* m_holder;
    Function* m_function;
};
