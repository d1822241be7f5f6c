/*
 * Holds the simulator's fault settings behind one mutex and lets request handlers read or use them
 * up. update parses a control request into a copy of the current settings and stores it only when
 * every value parses, so a bad request changes nothing; reset returns to the defaults. Counted
 * faults are used up one request at a time through take, and every getter reads under the same
 * lock. describe prints the settings as name=value lines.
 */
#include "faults.h"

#include "text.h"

namespace sitesim {

namespace {

// Leaves target unchanged when the parameter is absent. Accepts 0 to 1000000, which always fits in
// an int; any other value sets error to name the parameter.
bool readCount(const QueryParams& params, std::string_view name, int& target, std::string& error)
{
    if (!params.has(name))
        return true;
    uint64_t value = 0;
    if (!parseUnsigned(params.get(name), value) || value > 1000000) {
        error = "bad value for " + std::string(name);
        return false;
    }
    target = static_cast<int>(value);
    return true;
}

} // namespace

Faults::Faults(FaultSettings initial) : m_settings(std::move(initial)) {}

std::string Faults::update(const QueryParams& params)
{
    // Parse everything first, so that a bad request changes nothing.
    FaultSettings next;
    {
        std::lock_guard lock(m_mutex);
        next = m_settings;
    }
    std::string error;
    // Short-circuits, so the first bad count ends parsing and its error text is returned.
    if (!readCount(params, "latency", next.latencyMs, error) || !readCount(params, "trickle", next.trickleMs, error) ||
        !readCount(params, "401", next.unauthorized, error) || !readCount(params, "500", next.serverErrors, error) ||
        !readCount(params, "404", next.notFound, error) ||
        !readCount(params, "cut", next.cuts, error) || !readCount(params, "huge", next.huge, error) ||
        !readCount(params, "redirectloop", next.redirectLoops, error) ||
        !readCount(params, "notime", next.noTimeLine, error))
        return error;
    if (params.has("encoding")) {
        if (!knownEncoding(params.get("encoding")))
            return "bad value for encoding";
        next.encoding = params.get("encoding");
    }
    if (params.has("missing")) {
        // Replaces the whole set rather than adding to it. An empty value yields an empty set,
        // because parseNumberList skips empty parts.
        std::set<uint64_t> numbers;
        if (!parseNumberList(params.get("missing"), numbers))
            return "bad value for missing";
        next.missing = std::move(numbers);
    }
    // Taken as given: any text is a valid scope.
    if (params.has("scope"))
        next.scope = params.get("scope");
    std::lock_guard lock(m_mutex);
    m_settings = std::move(next);
    return {};
}

void Faults::reset()
{
    std::lock_guard lock(m_mutex);
    m_settings = FaultSettings{};
}

bool Faults::inScope(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    // Prefix test: an empty scope matches every path. substr clamps to the path's length, so path
    // "/a" against scope "/abc" compares "/a" with "/abc" and fails.
    return path.substr(0, m_settings.scope.size()) == m_settings.scope;
}

int Faults::latencyMs() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.latencyMs;
}

int Faults::trickleMs() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.trickleMs;
}

// The member pointer picks which counter to use. The test and the decrement happen under one lock,
// so with a count of 2 exactly two calls return true and every later call returns false.
bool Faults::take(int FaultSettings::*counter)
{
    std::lock_guard lock(m_mutex);
    if (m_settings.*counter <= 0)
        return false;
    --(m_settings.*counter);
    return true;
}

bool Faults::takeUnauthorized()
{
    return take(&FaultSettings::unauthorized);
}

bool Faults::takeServerError()
{
    return take(&FaultSettings::serverErrors);
}

bool Faults::takeNotFound()
{
    return take(&FaultSettings::notFound);
}

bool Faults::takeCut()
{
    return take(&FaultSettings::cuts);
}

bool Faults::takeHuge()
{
    return take(&FaultSettings::huge);
}

bool Faults::takeRedirectLoop()
{
    return take(&FaultSettings::redirectLoops);
}

bool Faults::takeNoTimeLine()
{
    return take(&FaultSettings::noTimeLine);
}

std::string Faults::encoding() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.encoding;
}

bool Faults::knownEncoding(std::string_view name)
{
    return name.empty() || name == "utf8" || name == "utf16" || name == "utf8-unlabelled" || name == "utf16-unlabelled";
}

bool Faults::isMissing(uint64_t article) const
{
    std::lock_guard lock(m_mutex);
    return m_settings.missing.count(article) > 0;
}

std::string Faults::describe() const
{
    std::lock_guard lock(m_mutex);
    std::string missing;
    // std::set iterates in ascending order, so the set {7, 3} prints as "3,7".
    for (uint64_t n : m_settings.missing) {
        if (!missing.empty())
            missing += ',';
        missing += std::to_string(n);
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on long chains of "literal" + string.
    std::string out;
    const auto line = [&out](const char* name, const std::string& value) {
        out += name;
        out += '=';
        out += value;
        out += '\n';
    };
    line("latency", std::to_string(m_settings.latencyMs));
    line("trickle", std::to_string(m_settings.trickleMs));
    line("401", std::to_string(m_settings.unauthorized));
    line("404", std::to_string(m_settings.notFound));
    line("500", std::to_string(m_settings.serverErrors));
    line("cut", std::to_string(m_settings.cuts));
    line("huge", std::to_string(m_settings.huge));
    line("redirectloop", std::to_string(m_settings.redirectLoops));
    line("notime", std::to_string(m_settings.noTimeLine));
    line("encoding", m_settings.encoding);
    line("missing", missing);
    line("scope", m_settings.scope);
    return out;
}

// Adds to numbers without clearing it. Empty parts are skipped, so "1,,2," gives {1, 2}, and
// duplicates collapse. On the first bad part it returns false, and the parts read before it stay
// inserted.
bool Faults::parseNumberList(std::string_view text, std::set<uint64_t>& numbers)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(pos, end - pos);
        if (!part.empty()) {
            uint64_t value = 0;
            if (!parseUnsigned(part, value))
                return false;
            numbers.insert(value);
        }
        // Stepping past the comma. After the last part, pos exceeds the size and the loop ends.
        pos = end + 1;
    }
    return true;
}

} // namespace sitesim
