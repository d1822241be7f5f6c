#include "hyperparse.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Span
{
    std::size_t start = 0; // 0-based
    std::size_t length = 0;
};

// The attribute word reader on a tag text. Every word is a contiguous piece of the text, so it is
// returned as a span. `p` is 1-based.
Span readAttrSpan(std::string_view t, std::size_t& p)
{
    const std::size_t n = t.size();
    while (p < n && t[p - 1] == ' ')
        ++p;
    const std::size_t start = p - 1;
    while (p <= n && t[p - 1] != '=' && t[p - 1] != ' ')
        ++p;
    if (p <= n && t[p - 1] == '=') {
        if (p + 1 <= n && t[p] == '"') {
            // "=", the quote and the character after it.
            const bool hasNext = p + 2 <= n;
            const char appended = hasNext ? t[p + 1] : '\0';
            p += 3;
            if (!hasNext)
                return {start, n - start};
            if (appended != '"') {
                while (p <= n) {
                    const char c = t[p - 1];
                    ++p;
                    if (c == '"')
                        break;
                }
            }
        } else {
            while (p <= n && t[p - 1] != ' ')
                ++p;
        }
    }
    const std::size_t end = std::min(p - 1, n);
    return {start, end > start ? end - start : 0};
}

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Named entities and their codes: the four markup characters and HTML 4's Latin-1 set.
constexpr std::array<const char*, 96> Latin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Code of a candidate "&name;" (exact, case-sensitive), or -1.
int namedEntityCode(std::string_view candidate)
{
    if (candidate.size() < 4 || candidate.front() != '&' || candidate.back() != ';')
        return -1;
    const std::string_view name = candidate.substr(1, candidate.size() - 2);
    if (name == "quot")
        return 34;
    if (name == "amp")
        return 38;
    if (name == "lt")
        return 60;
    if (name == "gt")
        return 62;
    for (std::size_t i = 0; i < Latin1Names.size(); ++i)
        if (name == Latin1Names[i])
            return static_cast<int>(160 + i);
    return -1;
}

// The code table: codes 0 to 31 and 160 give a blank, the rest the byte of the same value.
char codeTable(int code)
{
    if (code < 32 || code == 160)
        return ' ';
    return static_cast<char>(code);
}

// A numeric reference's digits ("65", "x41") read as a code of at most three characters.
int numericCode(std::string_view digits)
{
    if (digits.empty() || digits.size() > 3)
        return -1;
    int base = 10;
    if (digits.front() == 'x' || digits.front() == 'X') {
        base = 16;
        digits.remove_prefix(1);
        if (digits.empty())
            return -1;
    }
    int value = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return -1;
        value = value * base + d;
    }
    return value;
}

// Bytes that end a plain stretch while cutting: "<", ">" and everything below 32.
constexpr std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 32; ++c)
        table[c] = true;
    table['<'] = true;
    table['>'] = true;
    return table;
}
constexpr std::array<bool, 256> Special = makeSpecial();

} // namespace

std::string ReadAttr(std::string_view text, std::size_t& pos)
{
    const Span s = readAttrSpan(text, pos);
    return std::string(text.substr(s.start, s.length));
}

std::string DecodeEntities(std::string_view run)
{
    if (run.find('&') == std::string_view::npos)
        return std::string(run);

    // One pass: every reference is decoded where it stands and the scan goes on behind it, so a
    // page full of references costs no more than its length. The result is that of decoding one
    // level deep ("&amp;lt;" gives "&lt;").
    std::string out;
    out.reserve(run.size());
    std::size_t i = 0;
    while (i < run.size()) {
        const std::size_t amp = run.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(run.substr(i));
            break;
        }
        out.append(run.substr(i, amp - i));
        // A reference ends at ";" or a blank; a further "&" before either starts a new one.
        std::size_t end = amp + 1;
        while (end < run.size() && run[end] != ';' && run[end] != ' ' && run[end] != '&')
            ++end;
        if (end >= run.size() || run[end] == '&') {
            out.append(run.substr(amp, end - amp));
            i = end;
            continue;
        }
        const std::string_view candidate = run.substr(amp, end - amp + 1);
        int code = -1;
        if (candidate.size() > 2 && candidate[1] == '#') {
            code = numericCode(candidate.substr(2, candidate.size() - 3));
            if (code > 255)
                code = -1; // out of the code table: left as written
        } else {
            code = namedEntityCode(candidate);
        }
        if (code >= 0)
            out += codeTable(code);
        else
            out.append(candidate);
        i = end + 1;
    }
    return out;
}

void THyperParse::SetPump(Pump pump, std::chrono::milliseconds interval)
{
    m_pump = std::move(pump);
    m_pumpInterval = interval;
}

THtmlParameter THtmlInfo::Param(int index) const
{
    return m_owner->paramAt(m_firstParam + static_cast<std::uint32_t>(index));
}

THtmlInfo THyperParse::Item(int index) const
{
    const Token& t = m_tokens[index];
    THtmlInfo info;
    info.kind = t.tag;
    info.name = view(t.nameOff, t.nameLen);
    info.text = view(t.textOff, t.textLen);
    info.m_owner = this;
    info.m_firstParam = t.firstParam;
    info.m_paramCount = static_cast<int>(t.paramCount);
    return info;
}

THtmlParameter THyperParse::Param(int index, int param) const
{
    return paramAt(m_tokens[index].firstParam + static_cast<std::uint32_t>(param));
}

THtmlParameter THyperParse::paramAt(std::uint32_t index) const
{
    const Param_& p = m_params[index];
    THtmlParameter out;
    out.full = view(p.fullOff, p.fullLen);
    out.pname = view(p.fullOff, p.pnameLen);
    out.pvalue = view(p.pvalueOff, p.pvalueLen);
    return out;
}

void THyperParse::addParam(std::size_t fullOff, std::size_t fullLen, bool comment)
{
    Param_ p;
    p.fullOff = static_cast<std::uint32_t>(fullOff);
    p.fullLen = static_cast<std::uint32_t>(fullLen);
    if (comment) {
        m_params.push_back(p);
        return;
    }
    const std::string_view full(m_buf.data() + fullOff, fullLen);
    const std::size_t eq = full.find('=');
    if (eq == std::string_view::npos) {
        p.pnameLen = p.fullLen;
        m_params.push_back(p);
        return;
    }
    p.pnameLen = static_cast<std::uint32_t>(eq);
    const std::string_view value = full.substr(eq + 1);
    if (value.find('"') == std::string_view::npos) {
        p.pvalueOff = static_cast<std::uint32_t>(fullOff + eq + 1);
        p.pvalueLen = static_cast<std::uint32_t>(value.size());
    } else {
        // The buffer is reserved large enough that this append never moves it.
        const std::size_t off = m_buf.size();
        const std::size_t valueOff = fullOff + eq + 1;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = m_buf[valueOff + i];
            if (c != '"')
                m_buf.push_back(c);
        }
        p.pvalueOff = static_cast<std::uint32_t>(off);
        p.pvalueLen = static_cast<std::uint32_t>(m_buf.size() - off);
    }
    m_params.push_back(p);
}

void THyperParse::finishTag(Token& token)
{
    const std::size_t textOff = token.textOff;
    const std::size_t textLen = token.textLen;
    token.firstParam = static_cast<std::uint32_t>(m_params.size());

    std::size_t p = 1;
    const Span nameSpan = readAttrSpan(std::string_view(m_buf.data() + textOff, textLen), p);
    token.nameOff = static_cast<std::uint32_t>(m_buf.size());
    token.nameLen = static_cast<std::uint32_t>(nameSpan.length);
    for (std::size_t i = 0; i < nameSpan.length; ++i)
        m_buf.push_back(upperAscii(m_buf[textOff + nameSpan.start + i]));
    const std::string_view name(m_buf.data() + token.nameOff, token.nameLen);
    const std::string_view text(m_buf.data() + textOff, textLen);

    if (name.size() > 2 && name.substr(0, 3) == "!--") {
        // A comment: its text without the opening dashes, leading blanks, its last character, and
        // trailing blanks and dashes (one such character left alone reads "noparam").
        std::size_t b = std::min<std::size_t>(3, text.size());
        while (b < text.size() && text[b] == ' ')
            ++b;
        std::size_t e = text.size() > b ? text.size() - 1 : b;
        while (e > b + 1 && (text[e - 1] == ' ' || text[e - 1] == '-'))
            --e;
        const std::string_view rest = text.substr(b, e - b);
        if (rest.empty() || (rest.size() == 1 && (rest[0] == ' ' || rest[0] == '-'))) {
            const std::size_t off = m_buf.size();
            m_buf.append("noparam");
            addParam(off, 7, true);
        } else {
            addParam(textOff + b, rest.size(), true);
        }
        token.paramCount = 1;
        return;
    }

    while (p <= textLen) {
        const Span word = readAttrSpan(std::string_view(m_buf.data() + textOff, textLen), p);
        if (word.length == 0)
            break;
        addParam(textOff + word.start, word.length, false);
    }
    token.paramCount = static_cast<std::uint32_t>(m_params.size()) - token.firstParam;
}

void THyperParse::finishText(Token& token)
{
    const std::string_view raw(m_buf.data() + token.textOff, token.textLen);
    if (raw.find('&') == std::string_view::npos)
        return;
    m_scratch = DecodeEntities(raw);
    // Decoding never makes a run longer, and the run is the last thing in the buffer.
    std::memcpy(m_buf.data() + token.textOff, m_scratch.data(), m_scratch.size());
    token.textLen = static_cast<std::uint32_t>(m_scratch.size());
    m_buf.resize(token.textOff + token.textLen);
}

void THyperParse::Parse(std::string_view page)
{
    m_tokens.clear();
    m_params.clear();
    m_buf.clear();
    // Token texts, upper-case names and unquoted values together stay below three times the page.
    m_buf.reserve(page.size() * 3 + 64);
    // Every tag opens with "<" and at most one text run lies between two tags: counting them first
    // (a memchr scan, far cheaper than the cut) spares the growing token list its copies on pages
    // made almost only of tags.
    std::size_t opens = 0;
    for (const char* p = page.data(), *end = page.data() + page.size();
         (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
        ++opens;
    m_tokens.reserve(2 * opens + 16);
    m_params.reserve(page.size() / 32 + 16);

    enum class Current { None, Text, Tag };
    Current current = Current::None;
    bool insideTag = false;
    Token token;

    auto finish = [&] {
        if (current == Current::None)
            return;
        token.textLen = static_cast<std::uint32_t>(m_buf.size() - token.textOff);
        if (current == Current::Tag)
            finishTag(token);
        else
            finishText(token);
        m_tokens.push_back(token);
        current = Current::None;
    };

    using Clock = std::chrono::steady_clock;
    auto lastPump = Clock::now();
    constexpr std::size_t PumpCheckBytes = 32 * 1024;
    std::size_t nextPumpCheck = PumpCheckBytes;

    const char* data = page.data();
    const std::size_t n = page.size();
    std::size_t i = 0;
    while (i < n) {
        if (m_pump && i >= nextPumpCheck) {
            nextPumpCheck = i + PumpCheckBytes;
            const auto now = Clock::now();
            if (now - lastPump >= m_pumpInterval) {
                m_pump();
                lastPump = Clock::now();
            }
        }

        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '<') {
            if (!insideTag) {
                finish();
                token = Token{};
                token.tag = true;
                token.textOff = static_cast<std::uint32_t>(m_buf.size());
                current = Current::Tag;
                insideTag = true;
            }
            ++i;
            continue;
        }
        if (c == '>') {
            finish();
            insideTag = false;
            ++i;
            continue;
        }
        if (current == Current::None) {
            if (c >= 21 && !insideTag) {
                token = Token{};
                token.textOff = static_cast<std::uint32_t>(m_buf.size());
                token.nameOff = token.textOff;
                current = Current::Text;
                if (c > 33)
                    m_buf.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        if (c < 32) {
            ++i;
            continue;
        }
        // A plain stretch: copy it in one go.
        std::size_t j = i + 1;
        while (j < n && !Special[static_cast<unsigned char>(data[j])])
            ++j;
        m_buf.append(data + i, j - i);
        i = j;
    }
    finish();

    if (m_pump)
        m_pump();
}
