#pragma once

// Small pieces the page readers share: bounds-checked access to a token list, label comparisons
// that do not allocate, the currency and date conversions of the article and result pages.

#include "hyperparse.h"
#include "nvkstrings.h"

#include <QDateTime>
#include <optional>
#include <string>
#include <string_view>

class ICurrencyTable;

// A token list seen through indices that may lie anywhere: a position outside the list reads as
// an empty text run. The readers walk hostile or truncated pages by index, so every look goes
// through here instead of straight into THyperParse.
class TokenList final
{
public:
    explicit TokenList(const THyperParse& tokens) : m_tokens(tokens), m_count(tokens.Count()) {}

    int Count() const { return m_count; }
    bool Valid(int i) const { return i >= 0 && i < m_count; }
    bool IsTag(int i) const { return Valid(i) && m_tokens.IsTag(i); }
    bool IsText(int i) const { return Valid(i) && !m_tokens.IsTag(i); }
    // Outside the list: an empty text that still points somewhere, so a copy of it is well-defined.
    std::string_view Text(int i) const { return Valid(i) ? m_tokens.Text(i) : std::string_view(""); }
    std::string_view Name(int i) const { return Valid(i) ? m_tokens.Name(i) : std::string_view(""); }
    int ParamCount(int i) const { return Valid(i) ? m_tokens.ParamCount(i) : 0; }
    THtmlParameter Param(int i, int k) const
    {
        return (k >= 0 && k < ParamCount(i)) ? m_tokens.Param(i, k) : THtmlParameter{};
    }

    // A tag whose name equals `lowerName` ("tr", "/td", "!--"); the tokenizer stores names with
    // their ASCII letters in upper case, and the names asked for are ASCII.
    bool TagIs(int i, std::string_view lowerName) const { return IsTag(i) && NameIs(m_tokens.Name(i), lowerName); }

    static bool NameIs(std::string_view name, std::string_view lowerName)
    {
        if (name.size() != lowerName.size())
            return false;
        for (std::size_t k = 0; k < name.size(); ++k) {
            char c = name[k];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + ('a' - 'A'));
            if (c != lowerName[k])
                return false;
        }
        return true;
    }

private:
    const THyperParse& m_tokens;
    int m_count;
};

// True when nothing but blanks and non-breaking spaces is in the text.
bool IsBlankText(std::string_view s);
// The label comparisons of the readers: the text trimmed, compared ignoring case with a label
// written in lower case (Windows-1252 bytes).
bool LabelIs(std::string_view text, std::string_view lowerLabel);
bool LabelContains(std::string_view text, std::string_view lowerLabel);

// `text` lower-cased as LowerCase does, written into `out` (whose storage is reused).
void LowerCaseInto(std::string_view text, std::string& out);

// Searches for an ASCII text written in lower case, ignoring the case of the ASCII letters of
// `text` (the readers' tag and icon names are ASCII; other bytes never match them).
bool ContainsFolded(std::string_view text, std::string_view lowerAscii);
// 0-based position of the first match at or after `from`, or npos.
std::size_t FindFolded(std::string_view text, std::string_view lowerAscii, std::size_t from = 0);
bool StartsWithFolded(std::string_view text, std::string_view lowerAscii);

// The 1-based row of the currency whose shortcut equals `text` ignoring case, in decimal; "4" (the
// euro) when there is no table or no such row.
std::string CurrencyRow(const ICurrencyTable* currencies, std::string_view text);
int CurrencyRowNumber(const ICurrencyTable* currencies, std::string_view text);

// The category number in a link: the text after "category" up to the next "/", empty when either
// is missing.
std::string CategoryFromLink(std::string_view link);

// The site's date and time "dd.mm.yy hh:mm:ss" read at its fixed positions, as a date-time text of
// the records; empty when a position holds no digit or the moment does not exist.
std::string SiteDate(std::string_view text);

// A date "d.m.y" and a time "h:m[:s]" with blanks allowed around every number and separator (two-
// digit years are this century's), in local time; nullopt when the text is anything else.
std::optional<QDateTime> ParseDottedDateTime(std::string_view text);

// Labels and texts of the site's pages, in Windows-1252 bytes and lower case. (An escaped umlaut
// that is followed by a letter that reads as a hex digit is written as a literal of its own.)
// clang-format off
namespace SiteText {
inline constexpr std::string_view Intro =
    "die unten neben den kategoriebezeichnungen aufgef\xFChrten nummern bezeichnen die ebay-kategorienummer.";
inline constexpr std::string_view Overview = "\xFC" "bersicht";
inline constexpr std::string_view OverviewLabel = "\xFC" "bersicht:";
inline constexpr std::string_view HighestBidder = "h\xF6" "chstbietender";
inline constexpr std::string_view HighestBidderLabel = "h\xF6" "chstbietender:";
inline constexpr std::string_view HighBidderList = "liste der h\xF6" "chstbietenden anzeigen";
inline constexpr std::string_view NameHidden = "mitgliedsname wird nicht ver\xF6" "ffentlicht";
} // namespace SiteText
// clang-format on
