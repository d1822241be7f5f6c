// Start, configuration file, stop and determinism of the simulator process.

#include "simclient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace simtest;

namespace {

// Each line is split at its first '=' into key and value. A nonempty line without '=' is stored
// under "#section", so only the last such line remains there.
std::map<std::string, std::string> readIni(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        else if (!line.empty())
            values["#section"] = line;
    }
    return values;
}

// Pages carry the simulator's own address; two simulators differ only in their port.
std::string withoutBase(std::string body, const SimLauncher& sim)
{
    const std::string base = sim.baseUrl();
    for (size_t pos; (pos = body.find(base)) != std::string::npos;)
        body.replace(pos, base.size(), "BASE");
    const std::string domain = "127.0.0.1:" + std::to_string(sim.port());
    for (size_t pos; (pos = body.find(domain)) != std::string::npos;)
        body.replace(pos, domain.size(), "DOMAIN");
    return body;
}

class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/sitesim-test-XXXXXX";
        // mkdtemp replaces the six X's in place with a unique name and creates the directory. The
        // destructor removes it with all its contents.
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

TEST(SitesimStartup, PrintsItsLoopbackAddressAndWritesRulesIni)
{
    TempDir dir;
    auto sim = startSim({}, dir.path());
    ASSERT_TRUE(sim);
    EXPECT_TRUE(std::regex_match(sim->firstLine(), std::regex("listening on http://127\\.0\\.0\\.1:[0-9]+")));

    // The file is read right after the start, so the test expects the simulator to have written it
    // by the time it printed its start line.
    const auto ini = readIni(dir.path() + "/rules.ini");
    EXPECT_EQ(ini.at("#section"), "[Hosts]");
    for (const char* key : {"Main", "Cgi", "Search", "Article", "Listings", "Pool", "Pictures", "Thumbnails", "Maker"})
        EXPECT_EQ(ini.at(key), sim->baseUrl()) << key;
    EXPECT_EQ(ini.at("ListingsDomain"), "127.0.0.1:" + std::to_string(sim->port()));
    // rfind at position 0 checks only that the value begins with the base URL and a slash.
    EXPECT_EQ(ini.at("AdRedirect").rfind(sim->baseUrl() + "/", 0), 0u);
    EXPECT_EQ(ini.at("AdPartner"), "5574637318");

    auto home = get(*sim, "/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
}

class SitesimStopSignal : public ::testing::TestWithParam<int>
{
};

TEST_P(SitesimStopSignal, EndsCleanlyOnTheSignal)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    // A keep-alive connection that stays open must not hold the simulator up.
    httplib::Client client("127.0.0.1", sim->port());
    // Kept alive, the connection stays open after the GET, which is the case the stop must
    // survive. The signal comes from the test parameter.
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/"));
    EXPECT_TRUE(sim->stop(10000, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, SitesimStopSignal, ::testing::Values(SIGTERM, SIGINT));

// A stop right after the start line, before the server's accept loop may run, ends it too: the
// launchers of the tests stop a simulator that way when a test fails early.
TEST(SitesimStartup, StopRightAfterTheStartEndsIt)
{
    // Twenty rounds give the race between the start line and the accept loop several chances to
    // show.
    for (int k = 0; k < 20; ++k) {
        auto sim = startSim();
        ASSERT_TRUE(sim);
        EXPECT_TRUE(sim->stop(5000)) << "start " << k << ": " << sim->error();
    }
}

TEST(SitesimStartup, RefusesUnknownOptions)
{
    // Built directly rather than through startSim, so no seed, epoch or rules directory is added.
    // Only the port that start itself inserts is added, and start must return false.
    SimLauncher sim(SITESIM_BINARY, {"--no-such-option", "1"});
    EXPECT_FALSE(sim.start());
}

TEST(SitesimStartup, SameSeedGivesTheSameSiteAndAnotherSeedAnother)
{
    auto first = startSim();
    auto second = startSim();
    ASSERT_TRUE(first && second);
    const auto listing = catalogue(*first);
    // The count also guarantees that listing[1234] below exists.
    ASSERT_EQ(listing.size(), 2000u);

    const std::vector<std::string> targets = {
        "/_sim/catalogue",
        resultListTarget({}),
        "/ws/eBayISAPI.dll?ViewItem&item=" + listing[0].number,
        "/ws/eBayISAPI.dll?ViewItem&item=" + listing[1234].number,
        "/category-overview-number_W0QQfromZR0",
    };
    for (const auto& target : targets) {
        auto a = get(*first, target);
        auto b = get(*second, target);
        ASSERT_TRUE(a && b) << target;
        // The two simulators listen on different ports, so the bodies are compared with their own
        // addresses masked.
        EXPECT_EQ(withoutBase(a->body, *first), withoutBase(b->body, *second)) << target;
    }

    auto other = startSim({"--seed", "4"});
    ASSERT_TRUE(other);
    // Seed 4 comes after the fixed seed 3 in the arguments, and the test expects the catalogue to
    // change.
    EXPECT_NE(get(*other, "/_sim/catalogue")->body, get(*first, "/_sim/catalogue")->body);
}

TEST(SitesimStartup, ArticleCountFollowsTheOption)
{
    auto sim = startSim({"--articles", "150"});
    ASSERT_TRUE(sim);
    EXPECT_EQ(catalogue(*sim).size(), 150u);
}
