#pragma once

// Faults the simulator plays on request, for tests: set from the command line at start and through
// the control path while running.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace sitesim {

class QueryParams;

struct FaultSettings
{
    int latencyMs = 0;          // added before every answer
    int trickleMs = 0;          // pause after every 512 bytes of a body
    int unauthorized = 0;       // the next N requests get 401
    int serverErrors = 0;       // the next N requests get 500
    int notFound = 0;           // the next N requests get 404
    int cuts = 0;               // the next N answers stop after half their body and close the connection
    int huge = 0;               // the next N pages are padded to 10 MB
    int redirectLoops = 0;      // the next N requests are redirected to themselves
    int noTimeLine = 0;         // the next N official time pages lack their time line
    std::string encoding;       // pages re-encoded: utf8, utf16, utf8-unlabelled, utf16-unlabelled; empty: none
    std::set<uint64_t> missing; // article numbers answered with 404
    std::string scope;          // path prefix the faults apply to; empty for every path
};

class Faults final
{
public:
    explicit Faults(FaultSettings initial = {});

    // Sets the faults named in a control request (latency, trickle, 401, 404, 500, cut, huge, redirectloop,
    // notime, encoding, missing, scope). Returns an error text for a bad value, empty on success.
    std::string update(const QueryParams& params);
    void reset();

    bool inScope(std::string_view path) const;
    int latencyMs() const;
    int trickleMs() const;
    bool takeUnauthorized();
    bool takeServerError();
    bool takeNotFound();
    bool takeCut();
    bool takeHuge();
    bool takeRedirectLoop();
    bool takeNoTimeLine();
    std::string encoding() const;
    bool isMissing(uint64_t article) const;

    // One "name=value" line per setting.
    std::string describe() const;

    // Whether a name is one the encoding fault knows (empty included: no re-encoding).
    static bool knownEncoding(std::string_view name);

    // Reads "1,2,3" into a set of article numbers.
    static bool parseNumberList(std::string_view text, std::set<uint64_t>& numbers);

private:
    bool take(int FaultSettings::*counter);

    mutable std::mutex m_mutex;
    FaultSettings m_settings;
};

} // namespace sitesim
