/*
 * Gives the simulator tests a running simulator and small readers of its answers. startSim spawns
 * one through SimLauncher with a fixed seed, epoch and frozen clock, and turns a bad end into a
 * failure of the running test. get sends raw GETs to its loopback port, and catalogue,
 * rowArticles, rowMarkup and hitCount pick facts out of the bodies. cp and folded turn UTF-8 test
 * text into comparable Windows-1252 bytes.
 */
#include "simclient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace simtest {

std::unique_ptr<SimLauncher> startSim(std::vector<std::string> extraArgs, std::string rulesIniDir)
{
    // Set in this process before the spawn, so the child inherits it through the environment
    // SimLauncher passes on.
    setenv("TZ", "Europe/Berlin", 1);
    // A simulator that ends badly (a sanitizer's report, a crash) fails the test or suite that
    // started it.
    SimLauncher::SetFailedEndHandler([](const std::string& reason) {
        // With no test suite running there is no test to mark failed, so the reason ends the
        // process instead.
        if (::testing::UnitTest::GetInstance()->current_test_suite())
            ADD_FAILURE() << reason;
        else
            SimLauncher::AbortOnFailedEnd(reason);
    });
    std::vector<std::string> args{
        "--seed", "3", "--epoch", std::to_string(kEpoch), "--freeze-clock", std::to_string(kEpoch)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    auto sim = std::make_unique<SimLauncher>(SITESIM_BINARY, args, std::move(rulesIniDir));
    if (!sim->start()) {
        std::fprintf(stderr, "sitesim did not start: %s\n", sim->error().c_str());
        return nullptr;
    }
    return sim;
}

httplib::Result get(const SimLauncher& sim, const std::string& target)
{
    httplib::Client client("127.0.0.1", sim.port());
    // A query written already encoded, as ListQuery::query is, reaches the simulator unchanged,
    // and a redirect comes back as its own response instead of being followed.
    client.set_url_encode(false);
    client.set_follow_location(false);
    client.set_read_timeout(30, 0);
    return client.Get(target.c_str());
}

std::string cp(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A two-byte sequence led by 0xC2 or 0xC3 becomes one byte: 0xC3 0xBC gives 0xC0 | (0xBC &
        // 0x3F) = 0xFC, and a 0xC2 lead supplies 0x80 instead. The en dash's three bytes become
        // 0x96, and any other byte passes unchanged.
        if (c == 0xC2 || c == 0xC3) {
            out += static_cast<char>((c == 0xC3 ? 0xC0 : 0x80) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else if (c == 0xE2 && utf8.compare(i, 3, "\xE2\x80\x93") == 0) {
            out += '\x96';
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Listed::has(const std::string& flag) const
{
    // Commas round both sides make only whole entries match: with flags "bold,top", ",top," is
    // found in ",bold,top,", while has("to") fails.
    return ("," + flags + ",").find("," + flag + ",") != std::string::npos;
}

std::vector<Listed> catalogue(const SimLauncher& sim)
{
    std::vector<Listed> out;
    auto result = get(sim, "/_sim/catalogue");
    if (!result || result->status != 200)
        return out;
    std::istringstream lines(result->body);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        size_t pos = 0;
        // The first ten tab-separated fields are cut off one by one, and everything after the
        // tenth tab is kept whole as the title, so a tab inside a title stays in it.
        for (int k = 0; k < 10; ++k) {
            const size_t tab = line.find('\t', pos);
            f.push_back(line.substr(pos, tab - pos));
            pos = tab + 1;
        }
        f.push_back(line.substr(pos));
        Listed l;
        l.number = f[0];
        l.kind = f[1];
        l.flags = f[2];
        l.seller = f[3];
        l.category = f[4];
        l.currency = f[5];
        l.start = std::stoll(f[6]);
        l.end = std::stoll(f[7]);
        l.eventsNow = std::stoi(f[8]);
        l.eventsFinal = std::stoi(f[9]);
        l.title = f[10];
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> rowArticles(const std::string& page)
{
    // The closing quote after the category number makes only complete link values match, and group
    // 1 is the article number. The static pattern is compiled once.
    static const std::regex link("ViewItem&item=([0-9]+)&category=[0-9]+\"");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

std::vector<std::string> rowMarkup(const std::string& page)
{
    std::vector<std::string> rows;
    size_t pos = 0;
    while ((pos = page.find("<tr bgcolor=\"#efefef\">", pos)) != std::string::npos) {
        const size_t end = page.find("</tr>", pos);
        rows.push_back(page.substr(pos, end - pos));
        pos = end;
    }
    return rows;
}

std::string hitCount(const std::string& page)
{
    // Digits and dots are captured, so a count with separators such as "1.234" comes back as
    // written, not as a number.
    static const std::regex count("<b>([0-9.]+)</b> Artikel gefunden");
    std::smatch m;
    return std::regex_search(page, m, count) ? std::string(m[1]) : std::string();
}

std::string resultListTarget(const ListQuery& q)
{
    std::string target = "/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty=MetaEndSort&itemtimedisp=1"
                         "&shortcut=4&maxRecordsPerPage=" +
                         std::to_string(q.pageSize) + "&itf=" + q.itf + "&skip=" + std::to_string(q.skip) +
                         "&category0=" + q.category + "&srchdesc=" + q.srchdesc + "&query=" + q.query +
                         "&minprice=" + q.minprice + "&maxprice=" + q.maxprice;
    if (!q.region.empty())
        target += "&region=" + q.region;
    if (!q.si.empty())
        target += "&si=" + q.si;
    return target;
}

std::string folded(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII capitals and the byte capitals 0xC0 to 0xDE move up by 32, so 0xC4 becomes 0xE4.
        // 0xD7 in that range stays as it is, as do all other bytes.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            c = static_cast<char>(b + 32);
    }
    return out;
}

} // namespace simtest
