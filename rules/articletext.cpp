// The article page reader on the page's visible text (no tags), word by word: a word or a pair of
// words is a label, the words after it its value. The last 50 characters of the text are never a
// label (the site's footer).

#include "readers.h"

#include "readertools.h"

#include <charconv>

namespace {

bool isSeparator(char c)
{
    return c == '\n' || c == '\r' || c == ' ' || c == '(' || c == ':' || c == '\xA0';
}

bool isDigitOrComma(char c)
{
    return (c >= '0' && c <= '9') || c == ',';
}

enum Kind
{
    Plain = 0,
    Heading = 1, // "eBay-Artikel <number> (Endet <time>) - <title>"
    Ends = 2,
    StartPrice = 3,
    Description = 4,
    Duration = 5,
    Overview = 6,
    CurrentBid = 7,
    HighestBidder = 8,
    Quantity = 9,
    Seller = 10,
    Price = 11,
};

class TextReader final
{
public:
    TextReader(std::string_view page, TUpdAuction& record) : m_s(page), m_n(page.size()), m_r(record) {}

    void Run()
    {
        std::size_t p = 0;
        while (m_n > 51 && p < m_n - 51) {
            const std::size_t a = separatorFrom(p);
            const std::size_t b = a < m_n ? separatorFrom(a + 1) : m_n;
            const std::string_view word1 = m_s.substr(p, a - p);
            const std::string_view word2 = m_s.substr(p, b - p);

            Kind kind = kindOf(word1);
            p = a;
            if (EqualsIgnoreCase(word2, "aktuelles gebot") || EqualsIgnoreCase(word2, "erfolgreiches gebot")) {
                kind = CurrentBid;
                p = b;
            } else if (EqualsIgnoreCase(word2, "zum verk\xE4ufer")) {
                kind = Seller;
                p = b;
            }

            switch (kind) {
            case Plain:
                p = wordFrom(p);
                break;
            case Heading:
                p = heading(p);
                break;
            case Ends:
                p = ends(p);
                break;
            case StartPrice:
            case CurrentBid:
            case Price:
                p = price(p, kind);
                break;
            case Description:
                return;
            case Duration:
                p = duration(p);
                break;
            case Overview:
                p = overview(p);
                break;
            case HighestBidder:
                p = highestBidder(p);
                break;
            case Quantity:
                p = quantity(p);
                break;
            case Seller:
                p = seller(p);
                break;
            }
        }
    }

private:
    Kind kindOf(std::string_view word) const
    {
        if (EqualsIgnoreCase(word, "ebay-artikel"))
            return Heading;
        if (EqualsIgnoreCase(word, "endet"))
            return Ends;
        if (EqualsIgnoreCase(word, "startpreis"))
            return StartPrice;
        if (EqualsIgnoreCase(word, "beschreibung"))
            return Description;
        if (EqualsIgnoreCase(word, "angebotsdauer"))
            return Duration;
        if (EqualsIgnoreCase(word, SiteText::Overview))
            return Overview;
        if (EqualsIgnoreCase(word, SiteText::HighestBidder) || EqualsIgnoreCase(word, "k\xE4ufer"))
            return HighestBidder;
        if (EqualsIgnoreCase(word, "menge"))
            return Quantity;
        if (EqualsIgnoreCase(word, "preis") && m_r.buynow == 1)
            return Price;
        return Plain;
    }

    std::size_t separatorFrom(std::size_t p) const
    {
        while (p < m_n && !isSeparator(m_s[p]))
            ++p;
        return p;
    }

    // The start of the next word at or after p; the text's end when there is none.
    std::size_t wordFrom(std::size_t p) const
    {
        while (p < m_n && isSeparator(m_s[p]))
            ++p;
        return std::min(p, m_n);
    }

    std::size_t lineEnd(std::size_t p, bool orBracket = false) const
    {
        while (p < m_n && m_s[p] != '\n' && m_s[p] != '\r' && !(orBracket && m_s[p] == '('))
            ++p;
        return p;
    }

    std::size_t heading(std::size_t p)
    {
        const std::size_t w = wordFrom(p);
        const std::size_t e = separatorFrom(w);
        if (m_r.id.empty())
            m_r.id = m_s.substr(w, e - w);
        return wordFrom(e);
    }

    // "Endet 12.03.05 18:30:00 MEZ) - Title": the time up to the zone, then the title's line.
    std::size_t ends(std::size_t p)
    {
        const std::size_t after = std::min(p + 1, m_n);
        if (!m_r.endtime.empty())
            return wordFrom(after);
        const std::size_t m = m_zone.From(after);
        if (m == std::string_view::npos)
            return wordFrom(after);
        if (m >= after + 2)
            m_r.endtime = m_s.substr(after, m - 1 - after);
        const std::size_t close = m_bracket.From(m);
        if (close == std::string_view::npos)
            return wordFrom(after);
        std::size_t q = close + 1;
        while (q < m_n && (isSeparator(m_s[q]) || m_s[q] == '-'))
            ++q;
        const std::size_t end = lineEnd(q);
        m_r.title = m_s.substr(q, end - q);
        return wordFrom(end);
    }

    std::size_t price(std::size_t p, Kind kind)
    {
        const std::size_t w1 = wordFrom(p);
        const std::size_t e1 = separatorFrom(w1);
        if (m_r.currency.empty())
            m_r.currency = m_s.substr(w1, e1 - w1);
        const std::size_t w2 = wordFrom(e1);
        std::size_t e2 = w2;
        while (e2 < m_n && isDigitOrComma(m_s[e2]))
            ++e2;
        const std::string_view amount = m_s.substr(w2, e2 - w2);
        ShortString& target = kind == Price ? m_r.buynowprice : m_r.curprice;
        if (target.empty())
            target = amount;
        if (kind == StartPrice && m_r.startprice.empty())
            m_r.startprice = m_r.curprice.view();
        return wordFrom(e2);
    }

    std::size_t duration(std::size_t p)
    {
        const std::size_t w = wordFrom(p);
        const std::size_t e = separatorFrom(w);
        const std::string_view days = m_s.substr(w, e - w);
        if (m_r.starttime.empty()) {
            int count = 0;
            const auto [ptr, ec] = std::from_chars(days.data(), days.data() + days.size(), count);
            const auto end = ParseDottedDateTime(Trim(m_r.endtime.view()));
            if (!days.empty() && ec == std::errc() && ptr == days.data() + days.size() && end)
                m_r.starttime = end->addDays(-count).toString(QStringLiteral("dd.MM.yy HH:mm:ss")).toStdString();
        }
        return wordFrom(e);
    }

    // "Übersicht: 5 Gebote (EUR 1,00 Startpreis)"
    std::size_t overview(std::size_t p)
    {
        if (p >= m_n || m_s[p] != ':')
            return p;
        const std::size_t w = wordFrom(p);
        const std::size_t e = separatorFrom(w);
        m_r.curbids = m_s.substr(w, e - w);
        if (PosIgnoreCase("abgeschlossene", m_r.curbids.view()) > 0)
            m_r.curbids = Markers::EarlierBuyers;
        if (PosIgnoreCase("liste", m_r.curbids.view()) > 0) {
            m_r.highestbidder = Markers::PowerAuction;
            m_r.curbids.clear();
        }
        const std::size_t end = lineEnd(e);
        const std::string_view rest = m_s.substr(e, end - e);
        const std::size_t word = PosIgnoreCase("startpreis", rest);
        const std::size_t bracket = rest.find('(');
        if (word > 0 && bracket != std::string_view::npos) {
            // From five characters after the bracket up to the blank before the word.
            const std::size_t from = bracket + 5;
            const std::size_t to = word >= 2 ? word - 2 : 0;
            if (to > from)
                m_r.startprice = rest.substr(from, to - from);
        }
        return wordFrom(end);
    }

    std::size_t highestBidder(std::size_t p)
    {
        if (p >= m_n || m_s[p] != ':')
            return p;
        const std::size_t w = wordFrom(p);
        const std::size_t e = lineEnd(w, true);
        if (m_r.highestbidder.empty()) {
            const std::string name = LowerCase(Trim(m_s.substr(w, e - w)));
            if (name == SiteText::NameHidden)
                m_r.highestbidder = Markers::PrivateAuction;
            else
                m_r.highestbidder = name;
        }
        return wordFrom(e);
    }

    std::size_t quantity(std::size_t p)
    {
        const std::size_t w = wordFrom(p);
        const std::size_t e = separatorFrom(w);
        if (m_r.amount.empty())
            m_r.amount = m_s.substr(w, e - w);
        return wordFrom(e);
    }

    // The seller's name is the next word up to the line's end; reading goes on from that name.
    std::size_t seller(std::size_t p)
    {
        const std::size_t w = wordFrom(p);
        if (m_r.seller.empty()) {
            const std::size_t e = lineEnd(w, true);
            m_r.seller = LowerCase(Trim(m_s.substr(w, e - w)));
        }
        return w;
    }

    // A forward search that remembers its last answer: asked again from a later position that
    // lies before that answer, it answers without looking again. Many "Endet" without a zone
    // after them so cost one look over the page, not one per word.
    class NextMatch final
    {
    public:
        NextMatch(std::string_view text, std::string_view lowerNeedle) : m_text(text), m_needle(lowerNeedle) {}

        // 0-based position of the first match at or after `from`, or npos.
        std::size_t From(std::size_t from)
        {
            if (m_asked && from >= m_from && (m_at == std::string_view::npos || from <= m_at))
                return m_at;
            const std::size_t at = PosIgnoreCase(m_needle, m_text, from + 1);
            m_asked = true;
            m_from = from;
            m_at = at == 0 ? std::string_view::npos : at - 1;
            return m_at;
        }

    private:
        std::string_view m_text;
        std::string_view m_needle;
        bool m_asked = false;
        std::size_t m_from = 0;
        std::size_t m_at = std::string_view::npos;
    };

    std::string_view m_s;
    std::size_t m_n;
    TUpdAuction& m_r;
    // The time zone after "Endet" is looked for before the footer only; its closing bracket anywhere.
    NextMatch m_zone{m_s.substr(0, m_n > 50 ? m_n - 50 : 0), "me"};
    NextMatch m_bracket{m_s, ")"};
};

} // namespace

void ReadArticleText(std::string_view page, TUpdAuction& record)
{
    TextReader(page, record).Run();
}
