// sitesim: the site simulator. Serves the whole site on one loopback port from a generated
// catalogue; prints "listening on http://127.0.0.1:PORT" as its first line and stops on SIGTERM or SIGINT.

#include "options.h"
#include "server.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv)
{
    sitesim::SimOptions options;
    bool wantsHelp = false;
    std::string error;
    if (!sitesim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, wantsHelp, error)) {
        std::fprintf(stderr, "sitesim: %s\n%s", error.c_str(), sitesim::usageText());
        return 2;
    }
    if (wantsHelp) {
        std::fputs(sitesim::usageText(), stdout);
        return 0;
    }

    // The stop signals are taken by one thread with sigwait; every other thread (the server's
    // workers included) inherits the blocked mask, so nothing is done inside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sitesim::SiteServer server(options);
    const int port = server.bind();
    if (port <= 0) {
        std::fprintf(stderr, "sitesim: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    if (!options.rulesIniDir.empty() && !server.writeRulesIni(options.rulesIniDir, error)) {
        std::fprintf(stderr, "sitesim: %s\n", error.c_str());
        return 1;
    }

    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });

    std::printf("listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);

    const bool served = server.run();
    if (!served) {
        // The server ended on its own: wake the waiter so that it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    return served ? 0 : 1;
}
