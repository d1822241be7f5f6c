/*
 * Reads the command-line arguments into SimOptions through a table that maps each option name to a
 * setter lambda, which checks the value and stores it. Numeric options go through toSigned and
 * toInt, which bound the magnitude and the range before any narrowing. parseOptions walks the
 * arguments left to right and accepts both "--name value" and "--name=value". An option given
 * twice keeps its last value, and the first bad argument stops the walk with an error text.
 * usageText only returns the help text; it applies no defaults itself.
 */
#include "options.h"

#include "text.h"

#include <functional>
#include <map>

namespace sitesim {

namespace {

// Accepts an optional leading minus followed by whatever parseUnsigned accepts, so "-5" gives a
// magnitude of 5 and the value -5.
bool toSigned(const std::string& text, int64_t& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    uint64_t magnitude = 0;
    // The magnitude is capped at 2^62, so both the cast to int64_t and the negation stay in range.
    if (!parseUnsigned(negative ? text.substr(1) : text, magnitude) || magnitude > (1ull << 62))
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The value goes through the 64-bit parse first and is narrowed to int only after the range check.
// On failure the target keeps its old value: with high 65535, "70000" fails and leaves the port as
// it was.
bool toInt(const std::string& text, int& value, int64_t low, int64_t high)
{
    int64_t v = 0;
    if (!toSigned(text, v) || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// A single static literal, so the pointer stays valid for the whole run. The defaults it names are
// not set here: parseOptions only overwrites the fields that appear on the command line.
const char* usageText()
{
    return "usage: sitesim [options]\n"
           "  --port N               port on 127.0.0.1 (0: a free port, the default)\n"
           "  --seed N               catalogue seed (default 1)\n"
           "  --articles N           number of articles (default 2000)\n"
           "  --epoch UNIX           reference time of the catalogue (default: now)\n"
           "  --time-offset S        seconds added to the official time page\n"
           "  --clock-shift S        seconds added to the simulator's clock\n"
           "  --live HOURS           articles ending within HOURS after the epoch get their last bids after it\n"
           "  --freeze-clock UNIX    stop the simulator's clock at this time\n"
           "  --write-rules-ini DIR  write DIR/rules.ini pointing every host at the simulator\n"
           "  --module-file PATH     bytes served as the module download\n"
           "  --module-version V     version on the update information page (default 105)\n"
           "  --module-signing MODE  valid (default), missing or tampered signature of the download\n"
           "  --module-name NAME     client file name on the update information page (default rules.so)\n"
           "  --threads N            worker threads (default 32)\n"
           "  --fault-latency MS     delay before every answer\n"
           "  --fault-trickle MS     pause after every 512 bytes of a body\n"
           "  --fault-401 N          answer the next N requests with 401\n"
           "  --fault-404 N          answer the next N requests with 404\n"
           "  --fault-500 N          answer the next N requests with 500\n"
           "  --fault-cut N          cut the next N pages after half their body\n"
           "  --fault-huge N         pad the next N pages to 10 MB\n"
           "  --fault-redirect-loop N redirect the next N requests to themselves\n"
           "  --fault-no-time N      leave the time line out of the next N official time pages\n"
           "  --fault-encoding NAME  serve pages as utf8, utf16, utf8-unlabelled or utf16-unlabelled\n"
           "  --fault-missing LIST   article numbers (comma-separated) answered with 404\n"
           "  --fault-scope PREFIX   apply the faults to paths with this prefix only\n";
}

// Any field that is not named keeps what the caller put in options. Fields set before a failing
// argument stay set, because the walk stops at the first error and does not roll back.
bool parseOptions(const std::vector<std::string>& args, SimOptions& options, bool& wantsHelp, std::string& error)
{
    using Setter = std::function<bool(const std::string&)>;
    // Shared scratch value for --epoch and --freeze-clock. Their fields are assigned from it only
    // after toSigned has succeeded.
    int64_t number = 0;
    // Keys must match exactly, so the names here are the only options accepted, apart from --help
    // and -h.
    const std::map<std::string, Setter> setters = {
        {"--port",
         [&](const std::string& v) {
             // 0 is allowed here; the usage text gives it as the request for any free port.
             return toInt(v, options.port, 0, 65535);
         }},
        {"--seed",
         [&](const std::string& v) {
             // Parsed straight into the field with no range limit beyond what parseUnsigned
             // accepts.
             return parseUnsigned(v, options.seed);
         }},
        {"--articles",
         [&](const std::string& v) {
             // The upper bound of 1000000 keeps the generated catalogue at no more than a million
             // articles.
             return toInt(v, options.articles, 0, 1000000);
         }},
        {"--epoch",
         [&](const std::string& v) {
             // The comma expression stores the value only when the parse succeeded, and then
             // yields true.
             return toSigned(v, number) && (options.epoch = number, true);
         }},
        {"--time-offset",
         [&](const std::string& v) {
             // toSigned binds these fields by int64_t reference, so both offsets are 64-bit signed
             // seconds with no extra range check.
             return toSigned(v, options.timeOffset);
         }},
        {"--clock-shift",
         [&](const std::string& v) {
             return toSigned(v, options.clockShift);
         }},
        {"--live",
         [&](const std::string& v) {
             // At most 240 hours, which is ten days.
             return toInt(v, options.liveHours, 0, 240);
         }},
        {"--freeze-clock",
         [&](const std::string& v) {
             return toSigned(v, number) && (options.freezeAt = number, true);
         }},
        {"--write-rules-ini",
         [&](const std::string& v) {
             // The value is stored before the test, so an empty value is rejected but still left
             // in the field.
             return !(options.rulesIniDir = v).empty();
         }},
        {"--module-file",
         [&](const std::string& v) {
             return !(options.moduleFile = v).empty();
         }},
        {"--module-version",
         [&](const std::string& v) {
             return !(options.moduleVersion = v).empty();
         }},
        {"--module-name",
         [&](const std::string& v) {
             // Unlike the other module options, an empty name is accepted.
             options.moduleName = v;
             return true;
         }},
        {"--module-signing",
         [&](const std::string& v) {
             // Any text other than these three modes fails and leaves the field unchanged.
             if (v != "valid" && v != "missing" && v != "tampered")
                 return false;
             options.moduleSigning = v;
             return true;
         }},
        {"--threads",
         [&](const std::string& v) {
             // The lower bound is 2, so a single worker thread cannot be requested.
             return toInt(v, options.threads, 2, 512);
         }},
        {"--fault-latency",
         [&](const std::string& v) {
             return toInt(v, options.faults.latencyMs, 0, 600000);
         }},
        {"--fault-trickle",
         [&](const std::string& v) {
             return toInt(v, options.faults.trickleMs, 0, 600000);
         }},
        {"--fault-401",
         [&](const std::string& v) {
             return toInt(v, options.faults.unauthorized, 0, 1000000);
         }},
        {"--fault-404",
         [&](const std::string& v) {
             return toInt(v, options.faults.notFound, 0, 1000000);
         }},
        {"--fault-500",
         [&](const std::string& v) {
             return toInt(v, options.faults.serverErrors, 0, 1000000);
         }},
        {"--fault-cut",
         [&](const std::string& v) {
             return toInt(v, options.faults.cuts, 0, 1000000);
         }},
        {"--fault-huge",
         [&](const std::string& v) {
             return toInt(v, options.faults.huge, 0, 1000000);
         }},
        {"--fault-redirect-loop",
         [&](const std::string& v) {
             return toInt(v, options.faults.redirectLoops, 0, 1000000);
         }},
        {"--fault-no-time",
         [&](const std::string& v) {
             return toInt(v, options.faults.noTimeLine, 0, 1000000);
         }},
        {"--fault-encoding",
         [&](const std::string& v) {
             // The encoding name is stored only when Faults::knownEncoding accepts it.
             return Faults::knownEncoding(v) && (options.faults.encoding = v, true);
         }},
        {"--fault-missing",
         [&](const std::string& v) {
             return Faults::parseNumberList(v, options.faults.missing);
         }},
        {"--fault-scope",
         [&](const std::string& v) {
             // Always succeeds. An empty prefix, as in "--fault-scope=", is stored as given.
             return (options.faults.scope = v, true);
         }},
    };

    // Reset first, so a caller reusing the flag never sees a stale true.
    wantsHelp = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Help ends the walk at once. Earlier options are already applied and later ones, even
        // unknown ones, are never looked at.
        if (name == "--help" || name == "-h") {
            wantsHelp = true;
            return true;
        }
        std::string value;
        bool hasValue = false;
        // The split happens only for arguments that start with "--". The value may be empty, as in
        // "--port=", and the name is cut back to the part before the first "=".
        if (const size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        const auto it = setters.find(name);
        if (it == setters.end()) {
            error = "unknown option " + name;
            return false;
        }
        // The next argument is always taken as the value, even if it looks like an option:
        // "--fault-scope --port" sets the scope to "--port".
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = "missing value for " + name;
                return false;
            }
            value = args[++i];
        }
        // The setter decides whether the value is valid; the error text quotes the value exactly
        // as it was given.
        if (!it->second(value)) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace sitesim
