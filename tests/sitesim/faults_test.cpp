// Faults on request (command line and control path) and hostile requests.

#include "simclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Number of the first article in the catalogue listing; `at(0)` throws on an empty listing, which
// gtest reports as a failed test rather than reading past the end.
std::string firstArticle(const SimLauncher& sim)
{
    return catalogue(sim).at(0).number;
}

// An answer as it came over the wire, up to the moment the server closed the connection.
struct RawReply
{
    // Stays 0 when nothing arrived or the answer does not begin with an HTTP/1.1 status line.
    int status = 0;
    long long contentLength = -1; // -1: no Content-Length header
    std::string body;             // the bytes after the header, as many as arrived
};

// A GET over a plain socket: no client library that might retry, wait for the rest or drop a
// short body. Reads until the server closes the connection (at most 30 s).
RawReply rawGet(int port, const std::string& target)
{
    // Returned unchanged (status 0, no length, empty body) when the socket cannot be made, the
    // connection fails or the request is not sent whole.
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    // The timeout holds for each `recv` call, so 30 s is the longest silence the loop waits
    // through before giving up.
    const timeval wait{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // `Connection: close` asks the server to end the connection after the answer, and that
        // close is what ends the read loop below.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // `MSG_NOSIGNAL` turns a write to a connection the server already closed into an error
        // return instead of a SIGPIPE that would end the test process.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // `recv` returns 0 when the server closes and a negative value on error or timeout;
            // either ends the loop with whatever was appended so far.
            for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                received.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);

    // Without the blank line that ends the header, or without the status line, status stays 0 and
    // the body empty.
    const size_t headerEnd = received.find("\r\n\r\n");
    if (headerEnd == std::string::npos || received.compare(0, 9, "HTTP/1.1 ") != 0)
        return reply;
    // `atoi` reads the digits after "HTTP/1.1 " and stops at the space, so "HTTP/1.1 200 OK" gives
    // 200.
    reply.status = std::atoi(received.c_str() + 9);
    // Keeping the CRLF of the last header line means every header field, including the last, sits
    // between a "\r\n" before it and one after it; the status line in front gives the first field
    // its leading "\r\n".
    const std::string header = folded(received.substr(0, headerEnd + 2));
    if (const size_t at = header.find("\r\ncontent-length:"); at != std::string::npos)
        reply.contentLength = std::atoll(header.c_str() + at + 17);
    // The 4 skips the blank line; the body is what arrived, which after a cut connection may be
    // shorter than Content-Length.
    reply.body = received.substr(headerEnd + 4);
    return reply;
}

// One parameter row: the same status fault asked for once by command line and once through the
// control path.
struct StatusFault
{
    const char* name;
    std::string option;     // command-line option
    std::string controlKey; // key of /_sim/fault
    int status;
};

// gtest calls this to print a parameter in failure messages, so only the row's name is shown.
void PrintTo(const StatusFault& f, std::ostream* os)
{
    *os << f.name;
}

class SitesimStatusFaults : public ::testing::TestWithParam<StatusFault>
{
};

} // namespace

// The "2" after the option is the number of requests to fault: the next two answers carry the
// status and the third is normal again.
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
    // The third request shows the fault was used up after two.
    EXPECT_EQ(get(*sim, "/")->status, 200);

    // The same through the control path; control requests themselves are never faulted.
    EXPECT_EQ(get(*sim, "/_sim/fault?" + f.controlKey + "=1")->status, 200);
    // The control request in between does not use up the one faulted request, so the next page
    // request still gets the status.
    EXPECT_EQ(get(*sim, "/_sim/state")->status, 200);
    EXPECT_EQ(get(*sim, "/")->status, f.status);
    EXPECT_EQ(get(*sim, "/")->status, 200);
}

// The name lambda gives each case its row's name, e.g.
// Statuses/SitesimStatusFaults.AnswerTheNextRequestsThenRecover/NotFound.
INSTANTIATE_TEST_SUITE_P(Statuses, SitesimStatusFaults,
                         ::testing::Values(StatusFault{"Unauthorized", "--fault-401", "401", 401},
                                           StatusFault{"NotFound", "--fault-404", "404", 404},
                                           StatusFault{"ServerError", "--fault-500", "500", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain simulator serves only for its listing; the test relies on a second start with the same
// article count listing the same numbers.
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
    // A number set through the control path takes the place of the command-line one rather than
    // joining it, so the formerly missing article is found again.
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + missing)->status, 200);
    EXPECT_EQ(get(*sim, "/ws/eBayISAPI.dll?ViewItem&item=" + present)->status, 404);
}

TEST(SitesimFaults, CutConnectionEndsThePageMidBody)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    const std::string whole = get(*sim, target)->body;

    ASSERT_FALSE(whole.empty());

    // The answer starts as every answer does, promises the whole page, and ends early.
    get(*sim, "/_sim/fault?cut=1");
    // The raw socket sees the short body as it arrived; the first byte comparison below shows it
    // is a prefix of the whole page.
    const RawReply cut = rawGet(sim->port(), target);
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.contentLength, static_cast<long long>(whole.size()));
    EXPECT_LT(static_cast<long long>(cut.body.size()), cut.contentLength);
    EXPECT_FALSE(cut.body.empty());
    EXPECT_EQ(whole.compare(0, cut.body.size(), cut.body), 0) << "what arrived is not the start of the page";
    // The cut applies to one answer; the next request gets the whole page again.
    EXPECT_EQ(get(*sim, target)->body, whole);
}

TEST(SitesimFaults, HugePageIsTenMegabytesAndStillAPage)
{
    // The "1" makes only the next article page huge; the second request comes back under 100000
    // bytes.
    auto sim = startSim({"--fault-huge", "1"});
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    auto huge = get(*sim, target);
    ASSERT_TRUE(huge);
    EXPECT_GE(huge->body.size(), 10u * 1024 * 1024);
    EXPECT_NE(huge->body.find("Artikelnummer: "), std::string::npos);
    // A complete closing tag at the very end shows the padding sits inside the document, not after
    // it.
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
    // The test expects at least 20 ms for each full 512 bytes of the page: a 51200-byte page has
    // 100 such pieces, so at least 2000 ms; a last partial piece is not counted.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20 * (whole.size() / 512)));

    get(*sim, "/_sim/reset");
    // After a reset the state lists trickle as 0 again.
    EXPECT_NE(get(*sim, "/_sim/state")->body.find("trickle=0\n"), std::string::npos);
}

TEST(SitesimFaults, ScopeLimitsFaultsToItsPaths)
{
    // With the scope "/ws/", requests outside it neither get the fault nor use it up, so the root
    // answers 200 and the first article request still gets 500.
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
    // Each of these requests pairs a valid key with a bad value or key; the whole request is
    // refused.
    EXPECT_EQ(get(*sim, "/_sim/fault?500=3&latency=abc")->status, 400);
    EXPECT_EQ(get(*sim, "/_sim/fault?missing=12,x")->status, 400);
    EXPECT_EQ(get(*sim, "/_sim/fault?encoding=latin9&redirectloop=5")->status, 400);
    // The state shows redirectloop, notime and encoding unchanged, even though `redirectloop=5`
    // alone was a valid value: a refused request sets none of its keys.
    EXPECT_NE(get(*sim, "/_sim/state")->body.find("redirectloop=0\nnotime=0\nencoding=\n"), std::string::npos);
    EXPECT_EQ(get(*sim, "/_sim/clock?advance=soon")->status, 400);
    EXPECT_EQ(get(*sim, "/")->status, 200);
}

TEST(SitesimFaults, RedirectLoopSendsTheRequestBackToItself)
{
    auto sim = startSim({"--fault-redirect-loop", "2"});
    ASSERT_TRUE(sim);
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + firstArticle(*sim);
    for (int k = 0; k < 2; ++k) {
        auto reply = get(*sim, target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 302);
        // The Location is the absolute address of the very same target, so a client that follows
        // it asks again for the same page.
        EXPECT_EQ(reply->get_header_value("Location"), sim->baseUrl() + target);
    }
    EXPECT_EQ(get(*sim, target)->status, 200);

    get(*sim, "/_sim/fault?redirectloop=1&scope=/ws/");
    EXPECT_EQ(get(*sim, "/")->status, 200);
    EXPECT_EQ(get(*sim, target)->status, 302);
    EXPECT_EQ(get(*sim, target)->status, 200);
}

TEST(SitesimFaults, TimePageWithoutItsTimeLineKeepsTheZoneCaption)
{
    auto sim = startSim({"--fault-no-time", "1"});
    ASSERT_TRUE(sim);
    const std::string target = "/aw-cgi/eBayISAPI.dll?TimeShow";
    // The first request is the one faulted by `--fault-no-time 1`, so it is read first as the bare
    // page and the second as the whole one.
    const std::string bare = get(*sim, target)->body;
    const std::string whole = get(*sim, target)->body;
    // Both pages keep "Berlin, Wien, Bern"; only the bold time, with its "MEZ", is emptied in the
    // bare one.
    EXPECT_NE(whole.find(" MEZ</b><br>\nBerlin, Wien, Bern"), std::string::npos);
    EXPECT_NE(bare.find("<b></b><br>\nBerlin, Wien, Bern"), std::string::npos);
    EXPECT_EQ(bare.find("MEZ"), std::string::npos);

    get(*sim, "/_sim/fault?notime=1");
    // `notime=1` through the control path again strips only the next answer.
    EXPECT_EQ(get(*sim, target)->body, bare);
    EXPECT_EQ(get(*sim, target)->body, whole);
}

struct EncodingFault
{
    const char* name;
    std::string contentType;
    std::string metaCharset; // what the page's META says after "text/html"
    std::string gueltige;    // "gültige" in the page's bytes
};

void PrintTo(const EncodingFault& f, std::ostream* os)
{
    *os << f.name;
}

class SitesimEncodingFaults : public ::testing::TestWithParam<EncodingFault>
{
};

TEST_P(SitesimEncodingFaults, PagesComeInTheOtherEncodingUntilReset)
{
    const EncodingFault& f = GetParam();
    auto sim = startSim({"--fault-encoding", f.name});
    ASSERT_TRUE(sim);
    // The refused search's page says "Deine Eingabe ist keine gültige eBay-Suche.".
    const std::string target = resultListTarget({.query = "ebay"});
    auto reply = get(*sim, target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), f.contentType);
    EXPECT_NE(reply->body.find(f.gueltige), std::string::npos);
    // Prefix test: true for "utf16" and "utf16-unlabelled" only.
    const bool wide = std::string(f.name).rfind("utf16", 0) == 0;
    std::string meta = "content=\"text/html" + f.metaCharset + "\">";
    if (wide) {
        // UTF-16 pages start with the little-endian byte order mark FF FE.
        EXPECT_EQ(reply->body.substr(0, 2), "\xFF\xFE");
        std::string spread;
        // The ASCII META text becomes UTF-16LE by putting a zero byte after each character, e.g.
        // "te" becomes 't','\0','e','\0'.
        for (char c : meta)
            spread += std::string{c, '\0'};
        meta = spread;
    }
    EXPECT_NE(reply->body.find(meta), std::string::npos);
    // Control answers stay plain text.
    EXPECT_EQ(get(*sim, "/_sim/state")->body.find('\0'), std::string::npos);

    get(*sim, "/_sim/fault?encoding=");
    reply = get(*sim, target);
    // With an empty encoding value the pages are labelled Windows-1252 again.
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=windows-1252");
    EXPECT_NE(reply->body.find(cp("gültige")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SitesimEncodingFaults,
    ::testing::Values(EncodingFault{"utf8", "text/html; charset=utf-8", "; charset=utf-8", "g\xC3\xBCltige"},
                      EncodingFault{"utf8-unlabelled", "text/html", "", "g\xC3\xBCltige"},
                      EncodingFault{"utf16", "text/html; charset=utf-16", "; charset=utf-16",
                                    std::string("g\0\xFC\0l\0t\0i\0g\0e\0", 14)},
                      EncodingFault{"utf16-unlabelled", "text/html", "", std::string("g\0\xFC\0l\0t\0i\0g\0e\0", 14)}),
    [](const auto& info) {
        std::string name = info.param.name;
        // gtest case names may hold only letters, digits and underscores, so "utf8-unlabelled"
        // becomes "utf8unlabelled".
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(SitesimFaults, HostileRequestsNeverStopTheSimulator)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    // A 60000-character word, well past what any field of the pages holds.
    const std::string longWord(60000, 'x');
    // Broken percent escapes, numbers past 64 bits, negative sizes and counts, CR LF meant to
    // start a header, markup in a user name, redirect targets off the host, and unknown control
    // paths.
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
        // An empty value means the answer has no Set-Cookie at all, so no CR LF in a query was
        // turned into a header.
        EXPECT_EQ(reply->get_header_value("Set-Cookie"), "") << target;
        // A hostile name never comes back as markup.
        EXPECT_EQ(reply->body.find("<script>"), std::string::npos) << target;
    }
    EXPECT_EQ(get(*sim, "/")->status, 200);
    // Stopping succeeds only if the simulator outlived every request above.
    EXPECT_TRUE(sim->stop());
}
