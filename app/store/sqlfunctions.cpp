#include "sqlfunctions.h"

#include <QChar>
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Next code point of UTF-8 text; a malformed byte stands for itself, so that no input can make
// the scan stop or skip.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    if (end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

// Simple case folding; the common letters without a table lookup.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x100)
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The base letter of a folded Latin-1 letter (ä -> a, ß -> s), for the collation's first pass.
char32_t baseLetter(char32_t c)
{
    if (c < 0xDF || c > 0xFF)
        return c;
    static constexpr char bases[] = "s"                       // ß
                                    "aaaaaaaceeeeiiiidnooooo" // à .. ö
                                    "\xF7"                    // ÷
                                    "ouuuuyty";               // ø .. ÿ
    const char b = bases[c - 0xDF];
    return static_cast<unsigned char>(b);
}

// The folded code points of UTF-8 text; ASCII, most of any title, without a call per character.
void foldInto(std::string_view text, std::vector<char32_t>& out)
{
    if (out.size() < text.size())
        out.resize(text.size());
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    char32_t* o = out.data();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *o++ = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            ++p;
        } else {
            *o++ = fold(nextCodePoint(p, end));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

enum class TokenKind : unsigned char
{
    Literal,
    AnyOne,
    AnyRun,
};

struct Token
{
    TokenKind kind;
    char32_t cp;
};

using Pattern = std::vector<Token>;

Pattern compile(std::string_view pattern, char32_t escape)
{
    Pattern tokens;
    tokens.reserve(pattern.size());
    auto p = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto end = p + pattern.size();
    while (p < end) {
        const char32_t c = nextCodePoint(p, end);
        if (escape != 0 && c == escape) {
            // An escape at the very end stands for itself.
            tokens.push_back({TokenKind::Literal, p < end ? fold(nextCodePoint(p, end)) : c});
        } else if (c == '%') {
            // Runs of "%" are one; it keeps the backtracking below linear in the common case.
            if (tokens.empty() || tokens.back().kind != TokenKind::AnyRun)
                tokens.push_back({TokenKind::AnyRun, 0});
        } else if (c == '_') {
            tokens.push_back({TokenKind::AnyOne, 0});
        } else {
            tokens.push_back({TokenKind::Literal, fold(c)});
        }
    }
    return tokens;
}

bool matches(const Pattern& pattern, const std::vector<char32_t>& text)
{
    const std::size_t pn = pattern.size();
    const std::size_t tn = text.size();
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t pi = 0, ti = 0, runAt = none, runText = 0;
    while (ti < tn) {
        if (pi < pn && pattern[pi].kind == TokenKind::AnyRun) {
            runAt = pi++;
            runText = ti;
        } else if (pi < pn && (pattern[pi].kind == TokenKind::AnyOne || pattern[pi].cp == text[ti])) {
            ++pi;
            ++ti;
        } else if (runAt != none) {
            pi = runAt + 1;
            ti = ++runText;
        } else {
            return false;
        }
    }
    while (pi < pn && pattern[pi].kind == TokenKind::AnyRun)
        ++pi;
    return pi == pn;
}

// "%words%", the search's own form: a plain substring search.
bool contains(const std::vector<char32_t>& needle, const std::vector<char32_t>& text)
{
    const std::size_t m = needle.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    const char32_t first = needle[0];
    const char32_t* t = text.data();
    const char32_t* last = t + (text.size() - m);
    for (; t <= last; ++t) {
        if (*t == first && std::equal(needle.begin() + 1, needle.end(), t + 1))
            return true;
    }
    return false;
}

struct CompiledPattern
{
    CompiledPattern(char32_t escapeChar, Pattern pattern) : escape(escapeChar), tokens(std::move(pattern))
    {
        // Tokens: a run, literals, a run.
        const std::size_t n = tokens.size();
        isContains = n >= 2 && tokens.front().kind == TokenKind::AnyRun && tokens.back().kind == TokenKind::AnyRun;
        for (std::size_t i = 1; isContains && i + 1 < n; ++i) {
            if (tokens[i].kind != TokenKind::Literal)
                isContains = false;
            else
                literal.push_back(tokens[i].cp);
        }
    }

    bool Matches(const std::vector<char32_t>& text) const
    {
        return isContains ? contains(literal, text) : matches(tokens, text);
    }

    char32_t escape;
    Pattern tokens;
    bool isContains = false;
    std::vector<char32_t> literal;
};

void deletePattern(void* p)
{
    delete static_cast<CompiledPattern*>(p);
}

// like(pattern, text [, escape]): "text LIKE pattern [ESCAPE escape]".
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    char32_t escape = 0;
    if (argc == 3) {
        const auto e = sqlite3_value_text(argv[2]);
        if (!e)
            return sqlite3_result_null(context);
        const int n = sqlite3_value_bytes(argv[2]);
        auto p = e;
        escape = n > 0 ? nextCodePoint(p, e + n) : 0;
        if (n == 0 || p != e + n) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto patternText = sqlite3_value_text(argv[0]);
    const auto text = sqlite3_value_text(argv[1]);
    if (!patternText || !text)
        return sqlite3_result_null(context);

    // The pattern is usually a bound parameter: compiled once per statement and kept by SQLite.
    // SQLite may drop the kept copy at any time, even inside sqlite3_set_auxdata, so it is handed
    // over only after its last use here.
    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<CompiledPattern> fresh;
    if (!compiled || compiled->escape != escape) {
        const std::string_view source(reinterpret_cast<const char*>(patternText),
                                      static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
        fresh = std::make_unique<CompiledPattern>(escape, compile(source, escape));
        compiled = fresh.get();
    }
    thread_local std::vector<char32_t> folded;
    foldInto({reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))}, folded);
    sqlite3_result_int(context, compiled->Matches(folded) ? 1 : 0);
    if (fresh)
        sqlite3_set_auxdata(context, 0, fresh.release(), deletePattern);
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return SqlFunctions::Compare({static_cast<const char*>(a), static_cast<std::size_t>(lengthA)},
                                 {static_cast<const char*>(b), static_cast<std::size_t>(lengthB)});
}

} // namespace

namespace SqlFunctions {

bool Register(sqlite3* db)
{
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_collation_v2(db, NoCaseCollation, SQLITE_UTF8, nullptr, collate, nullptr) == SQLITE_OK;
}

bool Like(std::string_view pattern, std::string_view text, char32_t escape)
{
    std::vector<char32_t> folded;
    foldInto(text, folded);
    return CompiledPattern(escape, compile(pattern, escape)).Matches(folded);
}

int Compare(std::string_view a, std::string_view b)
{
    // First by base letters, then by the folded letters themselves, so that "Müller" and "MÜLLER"
    // are equal but "Müller" and "Muller" are not.
    int tieBreak = 0;
    auto pa = reinterpret_cast<const unsigned char*>(a.data());
    auto pb = reinterpret_cast<const unsigned char*>(b.data());
    const auto ea = pa + a.size();
    const auto eb = pb + b.size();
    while (pa < ea && pb < eb) {
        const char32_t ca = fold(nextCodePoint(pa, ea));
        const char32_t cb = fold(nextCodePoint(pb, eb));
        const char32_t ba = baseLetter(ca);
        const char32_t bb = baseLetter(cb);
        if (ba != bb)
            return ba < bb ? -1 : 1;
        if (tieBreak == 0 && ca != cb)
            tieBreak = ca < cb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return tieBreak;
}

} // namespace SqlFunctions
