#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// THyperParse cuts a page into a flat, numbered list of tokens: tags and text runs. The page
// readers walk that list by index. The cutting rules are deliberately simple and a little odd (a
// ">" in text ends a run, a run drops one leading blank or "!", bytes below 32 vanish); the readers
// depend on exactly these rules, so they must not be "improved".
//
// Token texts live in one buffer owned by the parser; the views handed out stay valid until the
// next Parse or the parser's destruction.

// One attribute of a tag: `full` as written (quotes included; for a comment the comment text),
// `pname` the part before the first "=", `pvalue` the part after it without any double quote.
struct THtmlParameter
{
    std::string_view full;
    std::string_view pname;
    std::string_view pvalue;
};

class THyperParse;

// One token: a tag (kind true, `name` upper case, `text` everything between "<" and ">") or a text
// run (kind false, entities decoded).
class THtmlInfo
{
public:
    bool kind = false;
    std::string_view name;
    std::string_view text;

    int ParamCount() const { return m_paramCount; }
    THtmlParameter Param(int index) const;

private:
    friend class THyperParse;
    const THyperParse* m_owner = nullptr;
    std::uint32_t m_firstParam = 0;
    int m_paramCount = 0;
};

class THyperParse final
{
public:
    // Called now and then while a long page is cut, so the progress window stays live.
    using Pump = std::function<void()>;

    THyperParse() = default;
    THyperParse(const THyperParse&) = delete;
    THyperParse& operator=(const THyperParse&) = delete;

    void SetPump(Pump pump, std::chrono::milliseconds interval = std::chrono::milliseconds(15));

    // Discards the tokens of a previous call and cuts the given page.
    void Parse(std::string_view page);

    int Count() const { return static_cast<int>(m_tokens.size()); }
    THtmlInfo Item(int index) const;

    // Direct access without building a THtmlInfo.
    bool IsTag(int index) const { return m_tokens[index].tag; }
    std::string_view Name(int index) const { return view(m_tokens[index].nameOff, m_tokens[index].nameLen); }
    std::string_view Text(int index) const { return view(m_tokens[index].textOff, m_tokens[index].textLen); }
    int ParamCount(int index) const { return m_tokens[index].paramCount; }
    THtmlParameter Param(int index, int param) const;

private:
    friend class THtmlInfo;

    struct Token
    {
        std::uint32_t textOff = 0;
        std::uint32_t textLen = 0;
        std::uint32_t nameOff = 0;
        std::uint32_t nameLen = 0;
        std::uint32_t firstParam = 0;
        std::uint32_t paramCount = 0;
        bool tag = false;
    };

    struct Param_
    {
        std::uint32_t fullOff = 0;
        std::uint32_t fullLen = 0;
        std::uint32_t pnameLen = 0; // pname is a prefix of full
        std::uint32_t pvalueOff = 0;
        std::uint32_t pvalueLen = 0;
    };

    std::string_view view(std::uint32_t off, std::uint32_t len) const { return {m_buf.data() + off, len}; }
    THtmlParameter paramAt(std::uint32_t index) const;

    void finishTag(Token& token);
    void finishText(Token& token);
    void addParam(std::size_t fullOff, std::size_t fullLen, bool comment);

    std::string m_buf;
    std::string m_scratch;
    std::vector<Token> m_tokens;
    std::vector<Param_> m_params;
    Pump m_pump;
    std::chrono::milliseconds m_pumpInterval{15};
};

// Reads one attribute word of a tag text from 1-based position `pos`; `pos` is left on the
// character after the word.
std::string ReadAttr(std::string_view text, std::size_t& pos);

// Decodes the character references of a text run, one level deep.
std::string DecodeEntities(std::string_view run);
