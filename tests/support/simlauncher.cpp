/*
 * Runs the simulator as a child process for the tests. start spawns the binary with its standard
 * output on a pipe, waits for the single start line and reads the port from it. stop signals the
 * child, waits, and falls back to SIGKILL, counting anything but exit code 0 as unclean. The
 * destructor stops a child that is still running and passes an unclean end to the handler, which
 * all launchers share and which aborts by default.
 */
#include "simlauncher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char kPrefix[] = "listening on http://127.0.0.1:";

// Waits for the child to end, at most timeoutMs. Returns true with its wait status when it ended.
bool waitFor(pid_t pid, int timeoutMs, int& status)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The child is polled with WNOHANG every 10 ms so the wait can time out. An error other
        // than EINTR, such as a child already reaped, ends the wait with false.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return done == pid;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// How a child ended, for the message of a failed end.
std::string endText(int status)
{
    if (WIFEXITED(status))
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("was ended by signal ") + strsignal(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

SimLauncher::FailedEndHandler failedEndHandler = &SimLauncher::AbortOnFailedEnd;

} // namespace

void SimLauncher::SetFailedEndHandler(FailedEndHandler handler)
{
    failedEndHandler = handler ? handler : &SimLauncher::AbortOnFailedEnd;
}

void SimLauncher::AbortOnFailedEnd(const std::string& reason)
{
    std::fprintf(stderr, "%s\n", reason.c_str());
    // stderr is flushed before abort so the reason reaches the log.
    std::fflush(stderr);
    std::abort();
}

SimLauncher::SimLauncher(std::string binary, std::vector<std::string> args, std::string rulesIniDir)
    : m_binary(std::move(binary)), m_args(std::move(args)), m_rulesIniDir(std::move(rulesIniDir))
{}

SimLauncher::~SimLauncher()
{
    if (m_pid <= 0)
        return;
    // The pid is kept because stop resets m_pid before the message is built.
    const pid_t pid = m_pid;
    // Time enough for a sanitizer build's leak check at the end, on a loaded machine.
    if (!stop(30000))
        failedEndHandler("the simulator " + m_binary + " (pid " + std::to_string(pid) + ") " + m_error);
}

std::string SimLauncher::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

bool SimLauncher::fail(std::string reason)
{
    m_error = std::move(reason);
    // The child is killed and reaped so no process outlives a failed start. fail always returns
    // false, so callers can return it directly.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitFor(m_pid, 5000, status);
        m_pid = -1;
    }
    return false;
}

bool SimLauncher::start(int timeoutMs)
{
    if (m_pid > 0)
        return fail("already started");

    std::vector<std::string> args{m_binary};
    bool hasPort = false;
    // Both "--port N" and "--port=N" count as a given port. Only when neither is present is
    // "--port 0" inserted.
    for (const auto& arg : m_args)
        hasPort = hasPort || arg == "--port" || arg.rfind("--port=", 0) == 0;
    if (!hasPort)
        args.insert(args.end(), {"--port", "0"});
    if (!m_rulesIniDir.empty())
        args.insert(args.end(), {"--write-rules-ini", m_rulesIniDir});
    args.insert(args.end(), m_args.begin(), m_args.end());
    // argv points into the strings of args, which must stay alive until posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both ends out of the child except through the dup2, whose copy on standard
    // output is not close-on-exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&m_pid, m_binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that a read returns end of file once the child ends or
    // closes its output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_pid = -1;
        return fail("cannot start " + m_binary + ": " + std::strerror(spawned));
    }

    // Read the first line; the simulator prints nothing else on its standard output.
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool complete = false;
    while (!complete) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd pfd{fds[0], POLLIN, 0};
        // Each poll waits at most for the time left. A timeout or an interrupted poll loops back
        // to the deadline check.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0)
            continue;
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got <= 0)
            break;
        if (c == '\n')
            complete = true;
        else
            line += c;
    }
    close(fds[0]);
    m_firstLine = line;
    if (!complete)
        return fail("the simulator printed no start line (got \"" + line + "\")");
    if (line.rfind(kPrefix, 0) != 0)
        return fail("unexpected start line: " + line);
    // sizeof counts the prefix's terminator, hence the -1. Past the prefix, atoi reads the digits,
    // so "...127.0.0.1:40123" gives 40123.
    m_port = std::atoi(line.c_str() + sizeof kPrefix - 1);
    if (m_port <= 0 || m_port > 65535)
        return fail("bad port in start line: " + line);
    m_error.clear();
    return true;
}

bool SimLauncher::stop(int timeoutMs, int signal)
{
    if (m_pid <= 0)
        return false;
    kill(m_pid, signal);
    int status = 0;
    const bool ended = waitFor(m_pid, timeoutMs, status);
    if (!ended) {
        kill(m_pid, SIGKILL);
        waitFor(m_pid, 5000, status);
    }
    m_pid = -1;
    // Only an exit code of 0 after the first signal is clean. An end by signal, a nonzero code or
    // a needed SIGKILL each returns false with m_error set.
    const bool clean = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended)
        m_error = "did not end within " + std::to_string(timeoutMs) + " ms of the signal";
    else if (!clean)
        m_error = endText(status);
    return clean;
}

std::vector<std::vector<std::string>> SimCatalogueFields(const std::string& listing)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // getline on tab yields no trailing empty field, so "a\tb\t" gives two fields. Unlike in
        // catalogue, tabs inside the last field split it too.
        for (std::string field; std::getline(cells, field, '\t');)
            fields.push_back(field);
        rows.push_back(std::move(fields));
    }
    return rows;
}
