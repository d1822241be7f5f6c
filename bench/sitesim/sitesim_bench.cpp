// Serving speed of the simulator: article pages and result lists fetched over one keep-alive
// connection, reported as pages per second (items_per_second).

#include "simlauncher.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Measures how fast the simulator serves pages. site() starts one shared simulator process on
// first use and reads its catalogue into a list of article addresses. fetchLoop requests a list of
// addresses in turn over one keep-alive client, counting each reply as one item and adding up body
// bytes. It skips the benchmark when the simulator is not running, when the list is empty, or when
// any reply is missing or not status 200. The two benchmarks differ only in the address list they
// pass.
struct Site
{
    std::unique_ptr<SimLauncher> sim;
    std::vector<std::string> articles; // article page addresses
};

Site& site()
{
    // Built once on the first call, so both benchmarks share one simulator process and one article
    // list.
    static Site s = [] {
        Site made;
        made.sim = std::make_unique<SimLauncher>(SITESIM_BINARY, std::vector<std::string>{"--seed", "11"});
        // After a failed start the article list stays empty, so fetchLoop skips the benchmark.
        if (!made.sim->start())
            return made;
        httplib::Client client("127.0.0.1", made.sim->port());
        if (auto listing = client.Get("/_sim/catalogue")) {
            std::istringstream lines(listing->body);
            std::string line;
            while (std::getline(lines, line)) {
                // Blank lines and lines starting with '#' are ignored; the article number is the
                // text before the first tab, or the whole line when it has no tab.
                if (!line.empty() && line[0] != '#')
                    made.articles.push_back("/ws/eBayISAPI.dll?ViewItem&item=" + line.substr(0, line.find('\t')));
            }
        }
        return made;
    }();
    return s;
}

void fetchLoop(benchmark::State& state, const std::vector<std::string>& targets)
{
    Site& s = site();
    if (!s.sim || !s.sim->running() || targets.empty()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    httplib::Client client("127.0.0.1", s.sim->port());
    // One connection is reused for every request, so the figure leaves out connection setup.
    client.set_keep_alive(true);
    size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto reply = client.Get(targets[next].c_str());
        if (!reply || reply->status != 200) {
            state.SkipWithError("a page failed");
            return;
        }
        bytes += static_cast<int64_t>(reply->body.size());
        // Wraps around the list: with 3 targets the order is 0, 1, 2, 0, 1, and so on.
        next = (next + 1) % targets.size();
    }
    // Each iteration fetched exactly one page, so items per second is pages per second.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}

void BM_ArticlePages(benchmark::State& state)
{
    fetchLoop(state, site().articles);
}
BENCHMARK(BM_ArticlePages)->UseRealTime()->MinTime(2.0);

void BM_ResultPages(benchmark::State& state)
{
    std::vector<std::string> targets;
    // Builds 18 result-page addresses, with skip values 0, 100, and so on up to 1700.
    for (int skip = 0; skip < 1800; skip += 100)
        targets.push_back("/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty=MetaEndSort&itemtimedisp=1"
                          "&shortcut=4&maxRecordsPerPage=100&itf=0&skip=" +
                          std::to_string(skip) + "&category0=&srchdesc=n&query=&minprice=&maxprice=");
    fetchLoop(state, targets);
}
BENCHMARK(BM_ResultPages)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
