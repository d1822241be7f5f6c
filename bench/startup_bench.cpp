// kor from process start to its first shown window, next to a minimal Qt Widgets program that shows
// an empty window, in the same run; and the memory of both at idle (no browser page opened).
// Both run on the offscreen platform in a temporary program directory prepared like a returning
// user's (no start-up question).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times whole runs of two programs and reads their memory at idle. The programs run in one
// temporary directory that programDir() prepares on first use and removes at exit. That directory
// holds copies of the distribution files and a kor.ini. run() starts a program with posix_spawn
// under a small fixed environment plus extra entries, collects its standard output, and waits for
// it to exit. As a result, one timed iteration lasts from the spawn until the child has exited.
// The memory benchmark reads a VmRSS figure from that output.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramDir
{
    fs::path path;

    ProgramDir()
    {
        char pattern[] = "/tmp/vindaro-startup-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        path = mkdtemp(pattern);
        const fs::path dist = VINDARO_DIST_DIR;
        // Overwrites existing copies, so the file list can be copied again into an existing
        // directory.
        for (const char* name : {"kor", "rules.so", "rules.ini", "db.sqlite", "webengine.so"})
            fs::copy_file(dist / name, path / name, fs::copy_options::overwrite_existing);
        fs::copy(dist / "Html", path / "Html", fs::copy_options::recursive);
        // A returning user: no update question, placement known.
        std::ofstream(path / "kor.ini") << "[Main]\nLastUpdateCheck=99999\nCheckUpdateDays=0\n"
                                           "[Dimensions]\nLeft=0\nTop=0\nWidth=1000\nHeight=700\nMyWindowState=False\n";
    }
    // Deletes the directory with all its copies and the written kor.ini.
    ~ProgramDir() { fs::remove_all(path); }
};

ProgramDir& programDir()
{
    // Function-local static: made on first use and destroyed when the process exits.
    static ProgramDir dir;
    return dir;
}

// Runs a program to its end with the extra environment; returns its standard output.
std::string run(const std::string& program, const std::vector<std::string>& extraEnv)
{
    // The child gets its home and runtime directory inside the prepared directory; PATH and LANG
    // are the only entries taken from the parent environment.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "VINDARO_DRY_CLOCK=1",
                                    "HOME=" + programDir().path.string(), "XDG_RUNTIME_DIR=" + programDir().path.string()};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("PATH=", 0) == 0 || entry.rfind("LANG=", 0) == 0)
            env.push_back(entry);
    }
    // Extra entries come after the fixed ones.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // envp points into the strings held by env, so env must stay alive and unchanged until
    // posix_spawn has returned; the array ends with a null pointer.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    // If the pipe cannot be made, the output is empty, which makes idleRssMb return -1.
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the pipe, its standard error to /dev/null, and it does
    // not keep the read end open.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end so that read reports end of file once the child exits;
    // otherwise the loop below would never end.
    close(pipeFds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(pipeFds[0]);
    return out;
}

void startToShown(benchmark::State& state, const std::string& program)
{
    // Each iteration is one complete child run, including reading its output and waiting for its
    // exit.
    for (auto _ : state)
        run(program, {"VINDARO_EXIT_AFTER_SHOW=1"});
}

double idleRssMb(const std::string& program)
{
    const std::string out = run(program, {"VINDARO_IDLE_RSS_MS=1500"});
    const std::size_t at = out.find("VmRSS:");
    // Reads the number after "VmRSS:" and divides it by 1024; for example, "VmRSS:  51200 kB"
    // gives 50.0. Returns -1 when the marker is absent.
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 6) / 1024.0;
}

void BM_KorStartToShownWindow(benchmark::State& state)
{
    startToShown(state, (programDir().path / "kor").string());
}
BENCHMARK(BM_KorStartToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_EmptyWindowStartToShown(benchmark::State& state)
{
    startToShown(state, EMPTY_WINDOW);
}
BENCHMARK(BM_EmptyWindowStartToShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_IdleMemory(benchmark::State& state)
{
    double kor = 0;
    double empty = 0;
    // With Iterations(1) each program is measured once.
    for (auto _ : state) {
        kor = idleRssMb((programDir().path / "kor").string());
        empty = idleRssMb(EMPTY_WINDOW);
    }
    // The counters hold values from the last iteration.
    state.counters["kor_MB"] = kor;
    state.counters["empty_window_MB"] = empty;
}
BENCHMARK(BM_IdleMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
