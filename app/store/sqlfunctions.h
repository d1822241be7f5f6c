#pragma once

#include <string_view>

struct sqlite3;

// Text comparison on the database handle that ignores letter case for every letter, umlauts
// included (SQLite's own LIKE and NOCASE only know A-Z):
// - LIKE (with and without ESCAPE) is replaced: "%" any run, "_" one character, case folded;
// - the collation UNICODE_NOCASE compares case-folded text; it orders accented letters beside their
//   base letter (Äpfel before Birne), the way a German reader expects a list to be sorted.
namespace SqlFunctions {

inline constexpr const char* NoCaseCollation = "UNICODE_NOCASE";

// Registers both on the handle; false when SQLite refused (the handle is then unchanged).
bool Register(sqlite3* db);

// The matcher behind LIKE, for tests: pattern and text are UTF-8.
bool Like(std::string_view pattern, std::string_view text, char32_t escape = 0);
// The collation's order: < 0, 0, > 0.
int Compare(std::string_view a, std::string_view b);

} // namespace SqlFunctions
