// The article page reader on the page's HTML: labelled values ("Aktuelles Gebot:", "Endet:", ...)
// found in the token list, each followed by its value in the next text run.

#include "readers.h"

#include "cp1252.h"
#include "datetimetext.h"
#include "modulemessages.h"
#include "operation.h"
#include "readertools.h"
#include "siteconfig.h"

#include <charconv>

namespace {

constexpr CharSet CommaAndDigits = CharSet(",") | CharSets::Digits;

enum class Flow
{
    Go,
    Stop,
};

class ArticleReader final
{
public:
    ArticleReader(const TokenList& tokens, TUpdAuction& record, const std::string& number,
                  const ICurrencyTable* currencies, const IRegionTable* regions)
        : m_t(tokens), m_count(tokens.Count()), m_limit(tokens.Count() - 15), m_r(record),
          // The programs declare the full record; it is known here by its name only.
          m_full(record.IsKind("TNewUpdAuction") ? static_cast<TNewUpdAuction*>(&record) : nullptr), m_number(number),
          m_currencies(currencies), m_regions(regions)
    {}

    void Run(IProgressView& view)
    {
        for (int i = 1; i < m_count; ++i) {
            view.Step();
            const Flow flow = m_t.IsTag(i) ? tagRule(i) : textRule(i);
            if (flow == Flow::Stop)
                return;
        }
    }

private:
    Flow tagRule(int& i)
    {
        const std::string_view name = TrimBlanksView(m_t.Name(i));
        const int params = m_t.ParamCount(i);
        if (TokenList::NameIs(name, "!--started:") && params >= 1) {
            // A comment with the listing's start.
            std::string start(m_t.Param(i, 0).full);
            if (PosIgnoreCase("started: ", start) > 0)
                start.erase(0, 9);
            for (char& c : start)
                if (c == '\xA0')
                    c = ' ';
            m_r.starttime = SiteDate(Trim(KeepChars(start, CharSets::DateTimeChars)));
        } else if (TokenList::NameIs(name, "font") && params == 2 &&
                   (m_t.Param(i, 1).full == "size=\"4\"" || m_t.Param(i, 1).full == "size=4")) {
            titleLine(i);
        } else if (TokenList::NameIs(name, "a") && params >= 1 &&
                   m_t.Param(i, 0).full == "href=\"#ebayphotohosting\"") {
            m_r.image = 1;
        } else if (TokenList::NameIs(name, "!--") && params >= 1 &&
                   EqualsIgnoreCase(Trim(m_t.Param(i, 0).full), "begin description")) {
            // The seller's description follows; labels in it are not the site's.
            return Flow::Stop;
        }
        return Flow::Go;
    }

    Flow textRule(int& i)
    {
        const std::string_view text = m_t.Text(i);
        if (LabelIs(text, "ung\xFCltiger artikel")) {
            const std::string id = m_r.id.empty() ? m_number : m_r.id.str();
            ModuleErrorDialog(QStringLiteral("eBay meldet: \r\nDer angeforderte Artikel ( ") + FromWin1252(id) +
                              QStringLiteral(" ) ist entweder ungültig, noch nicht verfügbar oder nicht mehr in der "
                                             "Datenbank vorhanden."));
            m_r.id.clear();
            return Flow::Stop;
        }
        if (LabelIs(text, "aktuelles gebot:") || LabelIs(text, "erfolgreiches gebot:")) {
            if (m_r.curprice.empty())
                m_r.curprice = priceValue(nextText(i));
        } else if (LabelIs(text, "preis:") || LabelIs(text, "verkauft f\xFCr:")) {
            if (m_r.buynowprice.empty())
                m_r.buynowprice = priceValue(nextText(i));
        } else if (LabelIs(text, "startpreis:")) {
            if (m_r.startprice.empty()) {
                m_r.startprice = priceValue(nextText(i));
                m_r.curprice = m_r.startprice.view();
            }
        } else if (LabelIs(text, "menge:")) {
            if (m_r.amount.empty())
                m_r.amount = KeepChars(nextText(i), CharSets::Digits);
        } else if (LabelContains(text, SiteText::OverviewLabel)) {
            if (m_r.curbids.empty())
                bidOverview(i);
        } else if (LabelIs(text, "endet:")) {
            if (m_r.endtime.empty())
                m_r.endtime = SiteDate(Trim(KeepChars(nextText(i), CharSets::DateTimeChars)));
        } else if (LabelContains(text, "angebotsdauer:")) {
            listingDuration(i);
        } else if (LabelIs(text, "angaben zum verk\xE4ufer")) {
            if (m_r.seller.empty())
                m_r.seller = nextText(i);
        } else if (LabelIs(text, SiteText::HighestBidderLabel) || LabelIs(text, "k\xE4ufer:")) {
            highestBidder(i);
        } else if (LabelIs(text, "kategorie:")) {
            m_r.category1 = categoryOfLine(i, m_r.category1.view());
        } else if (LabelIs(text, "zweite kategorie:")) {
            if (m_full)
                m_full->category2 = categoryOfLine(i, m_full->category2.view());
        } else if (LabelContains(text, "artikelnummer:")) {
            m_r.id = KeepChars(text, CharSets::Digits);
        } else if (LabelIs(text, "ort:")) {
            if (m_full)
                place(i);
        }
        return Flow::Go;
    }

    // The first text run after the current token, blank or not; the position moves onto it.
    std::string_view nextText(int& i) const
    {
        ++i;
        while (i < m_count && m_t.IsTag(i))
            ++i;
        return m_t.Text(i);
    }

    // The first non-blank text run from the current token on, searched up to the limit.
    bool nextNonBlankText(int& i) const
    {
        while (i < m_limit && !(m_t.IsText(i) && !IsBlankText(m_t.Text(i))))
            ++i;
        return i != m_limit && m_t.IsText(i) && !IsBlankText(m_t.Text(i));
    }

    bool findTagForward(int& j, std::string_view tag) const
    {
        while (j < m_limit && !m_t.TagIs(j, tag))
            ++j;
        return j < m_limit;
    }


    // "EUR 1.234,50": the currency's row from the first three characters, the amount from the fifth
    // on without thousands points.
    std::string priceValue(std::string_view value)
    {
        const std::string_view v = TrimView(value);
        m_r.currency = CurrencyRow(m_currencies, Copy(v, 1, 3));
        return RemoveChars(Copy(v, 5), CharSet("."));
    }

    void titleLine(int& i)
    {
        if (!nextNonBlankText(i) || !m_r.title.empty())
            return;
        m_r.title = m_t.Text(i);
        ++i;
        // A subtitle sits after one or two line breaks.
        if (m_full && EqualsIgnoreCase(m_t.Text(i + 2), "br") && nextNonBlankText(i))
            m_full->subtitle = m_t.Text(i);
    }

    void bidOverview(int& i)
    {
        const std::string_view value = nextText(i);
        if (PosIgnoreCase("abgeschlossene", value) > 0) {
            m_r.curbids = Markers::EarlierBuyers;
        } else if (PosIgnoreCase(SiteText::HighBidderList, value) > 0) {
            m_r.highestbidder = Markers::PowerAuction;
        } else {
            const std::size_t blank = value.find(' ');
            m_r.curbids = blank == std::string_view::npos ? std::string_view() : value.substr(0, blank);
        }
        // The start price follows in brackets after the value's closing tags and a line break.
        i += 4;
        if (PosIgnoreCase("startpreis", m_t.Text(i)) > 0)
            m_r.startprice = KeepChars(m_t.Text(i), CommaAndDigits);
    }

    // "Angebotsdauer: 7 Tage" followed by the end time: the start is the end less the days.
    void listingDuration(int& i)
    {
        const std::string_view label = m_t.Text(i);
        std::string days;
        if (const std::size_t at = NextInSet(label, CharSets::Digits, 1)) {
            std::string_view d = Copy(label, at, 100);
            d = d.substr(0, d.find(' '));
            days = Trim(d);
        }
        m_r.starttime = days;

        const std::string_view value = nextText(i);
        std::string end;
        if (const std::size_t at = NextInSet(value, CharSets::Digits, 1))
            end = SiteDate(Trim(KeepChars(Copy(value, at, 100), CharSets::DateTimeChars)));
        m_r.endtime = end;

        int count = 0;
        const auto [ptr, ec] = std::from_chars(days.data(), days.data() + days.size(), count);
        const bool daysRead = !days.empty() && ec == std::errc() && ptr == days.data() + days.size();
        const auto endMoment = ParseDateTimeText(std::string_view(end));
        if (daysRead && endMoment)
            m_r.starttime = DateTimeText1252(endMoment->addDays(-count));
    }

    void highestBidder(int& i)
    {
        ++i;
        if (nextNonBlankText(i) && m_r.highestbidder.empty())
            m_r.highestbidder = m_t.Text(i);
        if (EqualsIgnoreCase(Trim(m_r.highestbidder.view()), SiteText::NameHidden))
            m_r.highestbidder = Markers::PrivateAuction;
    }

    // The category of a category line is its last link before the end of the row. The position of
    // the reader stays on the label, so it never goes back over the page.
    // Both searches remember how far they have looked, so that many labels in one row (or in no
    // row at all) cost no more than one look over the page.
    std::string categoryOfLine(int i, std::string_view current) const
    {
        const int rowEnd = rowEndFrom(i);
        if (rowEnd >= m_limit)
            return std::string(current);
        const int link = lastLinkUpTo(rowEnd);
        if (link < 0)
            return std::string(current);
        return CategoryFromLink(m_t.Param(link, 0).pvalue);
    }

    // The next "/tr" at or after i, or the limit when there is none before it.
    int rowEndFrom(int i) const
    {
        if (m_rowEndFrom >= 0 && i >= m_rowEndFrom && i <= m_rowEnd)
            return m_rowEnd;
        int j = i;
        findTagForward(j, "/tr");
        m_rowEndFrom = i;
        m_rowEnd = std::max(j, i);
        return m_rowEnd;
    }

    // The last link tag at or before j and after the page head (its first ten tokens); -1 if none.
    int lastLinkUpTo(int j) const
    {
        const int stop = (m_linkUpTo >= 0 && j >= m_linkUpTo) ? m_linkUpTo : 10;
        int found = stop == m_linkUpTo ? m_link : -1;
        for (int k = j; k > stop; --k) {
            if (m_t.TagIs(k, "a")) {
                found = k;
                break;
            }
        }
        m_linkUpTo = j;
        m_link = found;
        return found;
    }

    // The place: the town, then "country / region".
    void place(int& i)
    {
        nextText(i);
        ++i;
        if (!nextNonBlankText(i) || !m_regions)
            return;
        std::string region = ReplaceAllIgnoreCase(TrimBlanksView(m_t.Text(i)), "&amp;", "&");
        if (const std::size_t slash = region.find('/'); slash != std::string::npos)
            region.erase(0, slash + 1);
        const std::string_view wanted = TrimBlanksView(region);
        const int rows = m_regions->RowCount();
        for (int row = 1; row <= rows; ++row) {
            if (EqualsIgnoreCase(m_regions->Region(row), wanted)) {
                m_full->region = std::to_string(row);
                return;
            }
        }
    }

    const TokenList& m_t;
    int m_count;
    int m_limit;
    mutable int m_rowEndFrom = -1; // rowEndFrom: no "/tr" between these two positions
    mutable int m_rowEnd = -1;
    mutable int m_linkUpTo = -1; // lastLinkUpTo: looked back from here, found m_link
    mutable int m_link = -1;
    TUpdAuction& m_r;
    TNewUpdAuction* m_full;
    const std::string& m_number;
    const ICurrencyTable* m_currencies;
    const IRegionTable* m_regions;
};

} // namespace

void ReadArticleHtml(PageOperation& op, TUpdAuction& record, const std::string& number, const std::string* page,
                     ICurrencyTable* currencies, IRegionTable* regions)
{
    std::string_view text;
    if (page) {
        text = *page;
    } else {
        const std::string id = record.id.empty() ? number : record.id.str();
        bool arrived = false;
        try {
            arrived = op.Fetch(Site().article + "/ws/eBayISAPI.dll?ViewItem&item=" + id);
        } catch (const EInetError&) {
            record.id.clear();
        }
        if (!arrived) {
            // A failed fetch has said so already; a refused authentication is retried by the caller.
            Module().running = false;
            return;
        }
        const TAdvHttp& http = op.Http();
        if (http.StatusCode() == 404) {
            op.View().SetStatus(QString::fromLatin1(http.HeaderLine(0)));
            ModuleErrorBox(QStringLiteral("Der Ebay-Artikel konnte nicht gefunden werden!"));
            record.id.clear();
            Module().running = false;
            return;
        }
        text = http.Text();
    }

    THyperParse parser;
    try {
        op.Cut(parser, text);
    } catch (const std::exception&) {
        // Whatever was cut is read.
    }
    const TokenList tokens(parser);
    ArticleReader(tokens, record, number, currencies, regions).Run(op.View());
    Module().running = false;
}
