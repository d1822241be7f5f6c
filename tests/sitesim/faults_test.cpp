// Faults on request (command line and control path) and hostile requests.

#include "simclient.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace simtest;

namespace {

std::string firstArticle(const SimLauncher& sim)
{
    return catalogue(sim).at(0).number;
}

struct StatusFault
{
    const char* name;
    std::string option;     // command-line option
    std::string controlKey; // key of /_sim/fault
    int status;
};

void PrintTo(const StatusFault& f, std::ostream* os)
{
    *os << f.name;
}

class SitesimStatusFaults : public ::testing::TestWithParam<StatusFault>
{
};

} // namespace

TEST_P(SitesimStatusFaults, AnswerTheNextRequestsThenRecover)
{
    const StatusFault& f = GetParam();
    auto sim = startSim({f.option, "2"});
    ASSERT_TRUE(sim);
    for (int k = 0; k < 2; ++k) {
        auto reply = get(*sim, "/");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, f.status);
        if (f.status == 401) {
            EXPECT_EQ(reply->get_header_value("WWW-Authenticate"), "Basic realm=\"eBay\"");
        }
    }
    EXPECT_EQ(get(*sim, "/")->status, 200);

    // The same through the control path; control requests themselves are never faulted.
    EXPECT_EQ(get(*sim, "/_sim/fault?" + f.controlKey + "=1")->status, 200);
    EXPECT_EQ(get(*sim, "/_sim/state")->status, 200);
    EXPECT_EQ(get(*sim, "/")->status, f.status);
    EXPECT_EQ(get(*sim, "/")->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Statuses, SitesimStatusFaults,
                         ::testing::Values(StatusFault{"Unauthorized", "--fault-401", "401", 401},
                                           StatusFault{"ServerError", "--fault-500", "500", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SitesimFaults, MissingArticlesAreAnsweredWithNotFound)
{
    auto plain = startSim();
    ASSERT_TRUE(plain);
    const auto listing = catalogue(*plain);
    const std::string missing = listing.at(0).number;
    const std::string present = listing.at(1).number;

    auto sim = startSim({"--fault-missing", missing});
    ASSERT_TRUE(sim);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + missing)->status, 404);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + present)->status, 200);

    get(*sim, "/_sim/fault?missing=" + present);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + missing)->status, 200);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + present)->status, 404);
}

TEST(SitesimFaults, CutConnectionEndsThePageMidBody)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    const std::string whole = get(*sim, target)->body;

    get(*sim, "/_sim/fault?cut=1");
    auto cut = get(*sim, target);
    EXPECT_TRUE(!cut || cut->body.size() < whole.size());
    EXPECT_EQ(get(*sim, target)->body, whole);
}

TEST(SitesimFaults, HugePageIsTenMegabytesAndStillAPage)
{
    auto sim = startSim({"--fault-huge", "1"});
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    auto huge = get(*sim, target);
    ASSERT_TRUE(huge);
    EXPECT_GE(huge->body.size(), 10u * 1024 * 1024);
    EXPECT_NE(huge->body.find("Artikelnummer: "), std::string::npos);
    EXPECT_EQ(huge->body.substr(huge->body.size() - 8), "</html>\n");
    EXPECT_LT(get(*sim, target)->body.size(), 100000u);
}

TEST(SitesimFaults, LatencyAndTrickleDelayButKeepTheBody)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    const std::string whole = get(*sim, target)->body;

    // Lower bounds only: a delay that was asked for must have happened.
    get(*sim, "/_sim/fault?latency=300");
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(get(*sim, target)->body, whole);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    get(*sim, "/_sim/fault?latency=0&trickle=20");
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(get(*sim, target)->body, whole);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20 * (whole.size() / 512)));

    get(*sim, "/_sim/reset");
    EXPECT_NE(get(*sim, "/_sim/state")->body.find("trickle=0\n"), std::string::npos);
}

TEST(SitesimFaults, ScopeLimitsFaultsToItsPaths)
{
    auto sim = startSim({"--fault-500", "1", "--fault-scope", "/ws/"});
    ASSERT_TRUE(sim);
    EXPECT_EQ(get(*sim, "/")->status, 200);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim))->status, 500);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim))->status, 200);
}

TEST(SitesimFaults, ControlPathRefusesBadValuesAndChangesNothing)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    EXPECT_EQ(get(*sim, "/_sim/fault?500=3&latency=abc")->status, 400);
    EXPECT_EQ(get(*sim, "/_sim/fault?missing=12,x")->status, 400);
    EXPECT_EQ(get(*sim, "/_sim/clock?advance=soon")->status, 400);
    EXPECT_EQ(get(*sim, "/")->status, 200);
}

TEST(SitesimFaults, HostileRequestsNeverStopTheSimulator)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const std::string longWord(60000, 'x');
    const std::vector<std::string> targets = {
        resultListTarget({.query = "%"}),
        resultListTarget({.query = "%ZZ%0%"}),
        resultListTarget({.query = "%00%0D%0A%FF"}),
        resultListTarget({.query = "%28%28%28%2C%2C"}),
        resultListTarget({.query = "%22"}),
        resultListTarget({.query = "-"}),
        resultListTarget({.query = "--%28%29"}),
        resultListTarget({.query = longWord}),
        resultListTarget({.pageSize = 0, .skip = -1}),
        resultListTarget({.itf = "-7", .category = "abc", .minprice = "1,2,3", .maxprice = "99999999999999999999"}),
        resultListTarget({.category = "99999999999999999999999", .region = "-5", .si = "nonsense"}),
        "/search/search.dll?skip=18446744073709551616&maxRecordsPerPage=18446744073709551615",
        "/search/search.dll?&&&==&=&query",
        "/ws/eBayISAPI.dll?ViewItem&item=99999999999999999999999",
        "/ws/eBayISAPI.dll?ViewItem&item=-1",
        "/ws/eBayISAPI.dll?ViewItem",
        "/ws/eBayISAPI.dll",
        "/aw-cgi/eBayISAPI.dll",
        "/aw-cgi/eBayISAPI.dll?ViewFeedback&userid=%3Cscript%3E",
        "/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SearchBySellerReDirect&sellerList=%0D%0ASet-Cookie:x",
        "/rover/1/x?loc=http://127.0.0.1:1/%0D%0ASet-Cookie:x",
        "/rover/1/x?loc=//example.org/",
        "/rover/1/x",
        "/list/category99999999999999/index.html",
        "/pool1/category/index.html",
        "/pool1/category-5/index.html",
        "/_sim/clock?freeze=abc",
        "/_sim/nothing",
    };
    for (const auto& target : targets) {
        auto reply = get(*sim, target);
        ASSERT_TRUE(reply) << target;
        // Refused or answered, never a failure of the simulator itself.
        EXPECT_LT(reply->status, 500) << target;
        EXPECT_EQ(reply->get_header_value("Set-Cookie"), "") << target;
        // A hostile name never comes back as markup.
        EXPECT_EQ(reply->body.find("<script>"), std::string::npos) << target;
    }
    EXPECT_EQ(get(*sim, "/")->status, 200);
    EXPECT_TRUE(sim->stop());
}
