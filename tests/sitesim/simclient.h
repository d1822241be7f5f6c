#pragma once

// Helpers of the simulator tests: a simulator with a fixed catalogue and a frozen clock, plain GETs
// against it, and readers for the few things the tests look at in its pages.

#include "simlauncher.h"

#include <httplib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace simtest {

// Tuesday, 14 November 2023, 23:13:20 in Berlin: the catalogue's reference time and the frozen clock.
constexpr int64_t kEpoch = 1700000000;

// Starts a simulator with seed 3, the epoch above and the clock frozen at it, plus the extra arguments.
// The time zone of the simulator is Europe/Berlin.
std::unique_ptr<SimLauncher> startSim(std::vector<std::string> extraArgs = {}, std::string rulesIniDir = {});

// GET of a path with query, sent exactly as given (no encoding), redirects not followed.
httplib::Result get(const SimLauncher& sim, const std::string& target);

// Windows-1252 bytes of a UTF-8 text from the test source (Latin-1 letters and the en dash).
std::string cp(const std::string& utf8);

// One line of the simulator's catalogue listing (/_sim/catalogue).
struct Listed
{
    std::string number;
    std::string kind; // auction, fixedprice, both, power
    std::string flags;
    std::string seller;
    std::string category;
    std::string currency;
    int64_t start = 0;
    int64_t end = 0;
    int eventsNow = 0;
    int eventsFinal = 0;
    std::string title;

    bool has(const std::string& flag) const;
};
std::vector<Listed> catalogue(const SimLauncher& sim);

// The article numbers of the rows of a result page, in page order.
std::vector<std::string> rowArticles(const std::string& page);
// The rows of a result page as their markup, one string per row (from "<tr bgcolor" to "</tr>").
std::vector<std::string> rowMarkup(const std::string& page);
// The hit count printed before "Artikel gefunden", or "" when there is none.
std::string hitCount(const std::string& page);
// The parameters of a result-list request, written into the address in the module's order.
struct ListQuery
{
    std::string query; // as on the wire (already encoded)
    int pageSize = 100;
    std::string itf = "0";
    int skip = 0;
    std::string category;
    std::string srchdesc = "n";
    std::string minprice;
    std::string maxprice;
    std::string region; // appended only when not empty
    std::string si;     // appended only when not empty
};
std::string resultListTarget(const ListQuery& q);
// Lower-cased Windows-1252 text (ASCII and Latin-1 capitals).
std::string folded(const std::string& text);

} // namespace simtest
