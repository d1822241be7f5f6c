#pragma once

// The site's official time page, in pieces the tests reach without a fetch.

#include <QDateTime>
#include <optional>
#include <string>

class THyperParse;

// The time line of the page: the last non-blank text before the time zone caption "Berlin, Wien,
// Bern"; nullopt when the page has none.
std::optional<std::string> FindTimeLine(const THyperParse& tokens);

// The moment a time line shows ("Samstag, 12.Mär.2005 18:30:00 MEZ"), read with the page's own
// fixed format: day, month word, four-digit year, then the time. A month word that is not one of
// the twelve three-letter names reads as January. nullopt when the rest is no date and time.
std::optional<QDateTime> TimeFromLine(const std::string& line);
