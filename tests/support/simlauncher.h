#pragma once

// Starts the site simulator for a test, on a free loopback port, and stops it again.
//
//     SimLauncher sim(SITESIM_BINARY, {"--seed", "7"}, programDir);
//     if (!sim.start()) FAIL() << sim.error();
//     fetch(sim.baseUrl() + "/");          // http://127.0.0.1:PORT
//
// The simulator is started with "--port 0" (unless the arguments name a port) and, when a directory is
// given, with "--write-rules-ini DIR", so that DIR/rules.ini points every host of the module at it.
// The destructor stops a running simulator with SIGTERM (and SIGKILL if it does not end in time). A
// simulator that then ends with anything but exit code 0 is reported to the failed-end handler: a
// report of a sanitizer inside the simulator (exit code 86) or a crash fails the test that started
// it, even where the test never looks at how the simulator ended.
// Plain C++ and POSIX, so that every test suite can use it.

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

class SimLauncher final
{
public:
    SimLauncher(std::string binary, std::vector<std::string> args = {}, std::string rulesIniDir = {});
    ~SimLauncher();
    SimLauncher(const SimLauncher&) = delete;
    SimLauncher& operator=(const SimLauncher&) = delete;

    // Starts the simulator and waits (at most timeoutMs) for its "listening on" line. False on failure,
    // with the reason in error().
    bool start(int timeoutMs = 15000);
    // Sends the signal (SIGTERM unless given) and waits at most timeoutMs. True when the simulator ended
    // with exit code 0; otherwise error() says how it ended.
    bool stop(int timeoutMs = 10000, int signal = SIGTERM);

    // Who hears of a simulator that ended badly when its launcher stopped it in the destructor. By
    // default the reason goes to standard error and the process aborts, so whatever started the
    // simulator fails; the test mains install a handler that fails the running test instead.
    using FailedEndHandler = void (*)(const std::string& reason);
    static void SetFailedEndHandler(FailedEndHandler handler);
    static void AbortOnFailedEnd(const std::string& reason);

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string baseUrl() const;
    // The whole first line the simulator printed.
    const std::string& firstLine() const { return m_firstLine; }
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string reason);

    std::string m_binary;
    std::vector<std::string> m_args;
    std::string m_rulesIniDir;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_firstLine;
    std::string m_error;
};

// The simulator's catalogue listing (/_sim/catalogue): each article's tab-separated fields, the
// comment lines left out.
std::vector<std::vector<std::string>> SimCatalogueFields(const std::string& listing);
