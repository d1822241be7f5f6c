#pragma once

// The simulator's HTTP side: one loopback port that answers for every host of the site, plus the
// control path /_sim/ for tests.

#include "catalogue.h"
#include "faults.h"
#include "pages.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sitesim {

struct SimOptions
{
    int port = 0;
    uint64_t seed = 1;
    int articles = 2000;
    std::optional<int64_t> epoch; // reference time of the catalogue; default: the start of the process
    int64_t timeOffset = 0;       // added to the time the official time page shows
    int64_t clockShift = 0;       // added to the simulator's clock
    // Live mode: articles ending within this many hours after the epoch get the last third of their
    // bids between the epoch and their end, so a demo session sees prices move; 0: off.
    int liveHours = 0;
    std::optional<int64_t> freezeAt;
    std::string rulesIniDir;
    std::string moduleFile;
    std::string moduleVersion = "105";
    // The client file name the update page gives (mxClientSideName); a program must not save under it.
    std::string moduleName = "rules.so";
    // How the update page signs the download: "valid", "missing" (no signature) or "tampered" (the
    // download differs from the signed bytes by one byte).
    std::string moduleSigning = "valid";
    int threads = 32;
    FaultSettings faults;
};

// The simulator's clock: the real clock (or a frozen moment) plus a shift, in Unix seconds.
class SimClock final
{
public:
    int64_t now() const;
    void setShift(int64_t seconds) { m_shift = seconds; }
    void advance(int64_t seconds) { m_shift += seconds; }
    void freeze(int64_t unixTime) { m_frozen = unixTime; }
    void run() { m_frozen = kRunning; }
    int64_t shift() const { return m_shift; }
    bool frozen() const { return m_frozen != kRunning; }

    // Seconds added to the time the official time page shows (and only there).
    int64_t timeOffset() const { return m_timeOffset; }
    void setTimeOffset(int64_t seconds) { m_timeOffset = seconds; }

private:
    static constexpr int64_t kRunning = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> m_shift{0};
    std::atomic<int64_t> m_frozen{kRunning};
    std::atomic<int64_t> m_timeOffset{0};
};

class SiteServer final
{
public:
    explicit SiteServer(const SimOptions& options);
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Binds 127.0.0.1 (never another address). Returns the port, or -1.
    int bind();
    // Writes rules.ini for a program directory that points every host of the module at this server.
    bool writeRulesIni(const std::string& directory, std::string& error) const;
    // Serves until stop(); returns false when the server could not run.
    bool run();
    void stop();

private:
    struct Reply;
    struct SellerSearch;

    void handle(const httplib::Request& request, httplib::Response& response);
    static void dropAcceptEncoding(const httplib::Request& request);
    Reply route(const httplib::Request& request, const std::string& path, const std::string& rawQuery);
    Reply control(const std::string& path, const std::string& rawQuery);
    Reply resultList(const std::string& rawQuery, int64_t now);
    Reply sellerRedirect(const QueryParams& params);
    Reply isapi(const httplib::Request& request, const QueryParams& params, int64_t now, bool faulty);
    Reply articlePage(const std::string& command, const QueryParams& params, int64_t now);
    Reply adRedirect(const QueryParams& params);
    Reply moduleDownload() const;
    Reply updatePage() const;
    // The module bytes as signed (the file, or the placeholder); empty optional when unreadable.
    std::optional<std::string> moduleBytes() const;
    std::string catalogueListing(int64_t now) const;
    void deliver(httplib::Response& response, Reply reply, bool faulty);
    // The encoding fault: the page's bytes and its announced charset in another encoding.
    static void reencode(Reply& reply, const std::string& encoding);

    SimOptions m_options;
    Catalogue m_catalogue;
    std::unique_ptr<Pages> m_pages;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = -1;
    SimClock m_clock;
    Faults m_faults;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_runEnded{false};
    std::atomic<uint64_t> m_requests{0};

    std::mutex m_mutex; // guards the members below
    std::map<std::string, std::shared_ptr<const SellerSearch>> m_sellerSearches;
    std::string m_lastLogin;
};

} // namespace sitesim
