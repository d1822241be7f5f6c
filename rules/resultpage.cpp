// The result list reader: the hit count, and one record per result row read by its five cells
// (picture, title, price, bids, time left).

#include "resultpage.h"

#include "datetimetext.h"
#include "modulemessages.h"
#include "modulestate.h"
#include "operation.h"
#include "readers.h"
#include "readertools.h"
#include "services.h"
#include "siteconfig.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::string_view RejectedSearch = "ist keine g\xFCltige ebay-suche.";
constexpr std::string_view HitsFound = "artikel gefunden";

// The moment a page is read, taken once for the page: the end of every row counts from it. The
// remaining time is added to the wall clock's reading, as the site's own pages count (now
// 26.03.2005 12:00 and one day left ends 27.03.2005 12:00, over the change to summer time as
// well). The date part of a text is formatted once per day (a page's rows end on a few days).
class PageClock final
{
public:
    PageClock() : m_now(HostServices::Clock().Now())
    {
        m_nowMs = wallMs(m_now.date(), m_now.time());
    }

    // The local date-time `seconds` after the page's moment, as a record's date-time text.
    void After(qint64 seconds, ShortString& out) const
    {
        qint64 atMs = m_nowMs + seconds * 1000;
        // The site's pages of autumn 2003 counted the hour of the change to winter time twice.
        const qint64 winter2003 = wallMs(QDate(2003, 10, 26), QTime(3, 0));
        if (m_nowMs < winter2003 && atMs > winter2003)
            atMs -= 3600 * 1000;
        const qint64 dayMs = 86400000;
        const qint64 days = atMs >= 0 ? atMs / dayMs : (atMs - dayMs + 1) / dayMs;
        const QDate date = QDate::fromJulianDay(2440588 + days); // 1 January 1970
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(atMs - days * dayMs));

        const char clock[] = {digit(time.hour() / 10),   digit(time.hour() % 10),   ':',
                              digit(time.minute() / 10), digit(time.minute() % 10), ':',
                              digit(time.second() / 10), digit(time.second() % 10)};
        const std::string_view hms(clock, sizeof clock);
        for (const auto& [day, prefix] : m_days) {
            if (day == date) {
                char text[ShortString::Capacity];
                const std::size_t n = std::min(prefix.size(), sizeof text - hms.size());
                std::memcpy(text, prefix.data(), n);
                std::memcpy(text + n, hms.data(), hms.size());
                out = std::string_view(text, n + hms.size());
                return;
            }
        }
        // The wall-clock fields as they are, formatted without any further conversion.
        const std::string text = DateTimeText1252(QDateTime(date, time, Qt::UTC));
        // The text ends with the time as HH:mm:ss; only then is its front the day's.
        if (text.size() > hms.size() && std::string_view(text).substr(text.size() - hms.size()) == hms)
            m_days.emplace_back(date, text.substr(0, text.size() - hms.size()));
        out = text;
    }

private:
    static char digit(int value) { return static_cast<char>('0' + value); }

    // Milliseconds of a wall-clock reading counted as if it were UTC: plain calendar arithmetic.
    static qint64 wallMs(const QDate& date, const QTime& time)
    {
        return (date.toJulianDay() - 2440588) * 86400000 + time.msecsSinceStartOfDay();
    }

    QDateTime m_now;
    qint64 m_nowMs = 0;
    mutable std::vector<std::pair<QDate, std::string>> m_days; // date texts already formatted
};

void endFromRemaining(std::string_view remaining, const PageClock& clock, ShortString& out);

// Where the rows of a scan go: the caller's table, or a list of records.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual std::unique_ptr<TAuction> NewRecord() = 0;
    virtual void Finished(std::unique_ptr<TAuction> record) = 0;
    virtual void Total(std::string_view text) = 0;
};

// The header of the remaining-time column, "Verbleibende Zeit", compared without its blanks and
// non-breaking spaces and without a copy.
bool isRemainingHeader(std::string_view text)
{
    constexpr std::string_view header = "verbleibendezeit";
    std::size_t k = 0;
    for (char c : text) {
        if (c == ' ' || c == '\xA0')
            continue;
        if (k == header.size() || LowerChar(c) != header[k])
            return false;
        ++k;
    }
    return k == header.size();
}

// A price as the list prints it: trimmed, without thousands points.
std::string listPrice(std::string_view text)
{
    return RemoveChars(TrimBlanksView(text), CharSet("."));
}

// The row reader: one result row from its "tr" tag, cell by cell. The last 15 tokens of the page
// count as its end, as the site puts its footer there.
class RowReader final
{
public:
    RowReader(const TokenList& tokens, const std::string& spacerTag, const PageClock& clock)
        : m_t(tokens), m_count(tokens.Count()), m_end(tokens.Count() - 15), m_spacerTag(spacerTag), m_clock(clock)
    {}

    // Reads the row starting at `i` into `record` (and `subtitle` when given); `i` is left where
    // the row's reading stopped. False when the row ends the list (end marker, spacer row) or is
    // no article row.
    bool ParseRow(int& i, TAuction& record, ShortString* subtitle) const
    {
        int column = 0;
        nextCell(i, column);
        while (i < m_end) {
            switch (column) {
            case 1:
                if (findTagInCell(i, "img")) {
                    for (int k = 0; k < m_t.ParamCount(i); ++k) {
                        switch (ClassifyIcon(m_t.Param(i, k).full)) {
                        case IconKind::Picture:
                            record.image = 1;
                            break;
                        case IconKind::NoPicture:
                            record.image = 0;
                            break;
                        case IconKind::EndMarker:
                            // The rest of the page holds no results.
                            i = m_count - 3;
                            return false;
                        default:
                            break;
                        }
                    }
                }
                nextCell(i, column);
                break;
            case 2:
                if (m_t.IsTag(i) && EqualsIgnoreCase(m_t.Text(i), m_spacerTag))
                    return false;
                readTitleCell(i, record, subtitle);
                nextCell(i, column);
                break;
            case 3:
                readPriceCell(i, record);
                nextCell(i, column);
                break;
            case 4:
                readBidsCell(i, record);
                nextCell(i, column);
                break;
            default:
                if (ContainsFolded(m_t.Text(i), "e-mail"))
                    return false;
                if (findTextInCell(i))
                    endFromRemaining(m_t.Text(i), m_clock, record.endtime);
                return true;
            }
        }
        return true;
    }

private:
    void nextCell(int& i, int& column) const
    {
        while (i < m_count && !m_t.TagIs(i, "td"))
            ++i;
        if (i < m_count)
            ++i;
        ++column;
    }

    // Succeeds on the tag, or at the page end; fails on the cell's end.
    bool findTagInCell(int& i, std::string_view tag) const
    {
        for (; i < m_end; ++i) {
            if (m_t.TagIs(i, tag))
                return true;
            if (m_t.TagIs(i, "/td"))
                return false;
        }
        return true;
    }

    bool findTextInCell(int& i) const
    {
        for (; i < m_end; ++i) {
            if (m_t.IsText(i) && !IsBlankText(m_t.Text(i)))
                return true;
            if (m_t.TagIs(i, "/td"))
                return false;
        }
        return !IsBlankText(m_t.Text(i));
    }

    // A title or subtitle from the run at `i`: the tokenizer splits it at a ">" (joined again with
    // ">") and the site breaks long words with <wbr> (joined without a gap).
    std::string_view joinedText(int& i) const
    {
        std::string& text = m_joined;
        text.assign(m_t.Text(i));
        for (;;) {
            std::string_view more;
            if (m_t.IsText(i + 1)) {
                more = m_t.Text(i + 1);
                if (text.size() <= ShortString::Capacity)
                    text += '>';
                ++i;
            } else if (m_t.TagIs(i + 1, "wbr")) {
                more = m_t.Text(i + 2);
                i += 2;
            } else {
                break;
            }
            // The record keeps 255 characters; the rest is stepped over, not collected.
            if (text.size() <= ShortString::Capacity)
                text += more;
        }
        for (char& c : text)
            if (c == '\x96') // en dash
                c = '-';
        return text;
    }

    void readTitleCell(int& i, TAuction& record, ShortString* subtitle) const
    {
        if (!findTagInCell(i, "a"))
            return;
        // Listings of the last day carry a "new" mark in a link of its own before the article link.
        if (ContainsFolded(m_t.Text(i + 1), "lst/new.gif")) {
            ++i;
            findTagInCell(i, "a");
        }
        ParseLink(m_t.Param(i, 0).full, record);
        if (!findTextInCell(i))
            return;
        record.title = joinedText(i);
        if (subtitle) {
            ++i;
            if (findTextInCell(i))
                *subtitle = joinedText(i);
        }
    }

    // Currency and amount, and a second pair for the buy-now price.
    void readPriceCell(int& i, TAuction& record) const
    {
        if (!findTextInCell(i))
            return;
        record.currency = m_t.Text(i++);
        if (!findTextInCell(i))
            return;
        record.curprice = listPrice(m_t.Text(i++));
        if (!findTextInCell(i))
            return;
        record.currency = m_t.Text(i++);
        if (!findTextInCell(i))
            return;
        record.buynowprice = listPrice(m_t.Text(i++));
        record.buynow = 1;
        record.buynowmark = 3;
    }

    // A bid count, "-" for none, or the buy-now icon of a fixed-price offer, whose one price then
    // is the buy-now price.
    void readBidsCell(int& i, TAuction& record) const
    {
        const int start = i;
        if (findTagInCell(i, "img")) {
            for (int k = 0; k < m_t.ParamCount(i); ++k) {
                if (record.buynowmark != 3 && ClassifyIcon(m_t.Param(i, k).full) == IconKind::BuyNow) {
                    record.buynowprice = record.curprice.view();
                    record.curprice.clear();
                    break;
                }
            }
            return;
        }
        i = start;
        if (!findTextInCell(i)) {
            record.curbids = "0"; // an empty cell: no bids
            return;
        }
        const std::string_view bids = m_t.Text(i);
        record.curbids = TrimBlanksView(bids) == "-" ? std::string_view("0") : bids;
    }

    const TokenList& m_t;
    int m_count;
    int m_end;
    const std::string& m_spacerTag;
    const PageClock& m_clock;
    mutable std::string m_joined; // a title being joined; its storage serves every row
};

enum class ScanOutcome
{
    Read,
    Rejected,
};

ScanOutcome scanResultPage(PageOperation& op, std::string_view page, RowSink& sink)
{
    THyperParse parser;
    try {
        op.Cut(parser, page);
    } catch (const std::exception&) {
        return ScanOutcome::Read; // a page that cannot be cut leaves the rows as they are
    }
    const TokenList t(parser);
    IProgressView& view = op.View();
    const std::string spacerTag = "img src=\"" + Site().pictures + "/aw/pics/de/home/spacer.gif\"";
    const PageClock clock;
    const RowReader reader(t, spacerTag, clock);

    bool results = false;
    std::unique_ptr<TAuction> row;
    for (int i = 1; i <= t.Count() - 3; ++i) {
        view.Step();
        if (!results) {
            const std::string_view text = t.Text(i);
            if (PosIgnoreCase(RejectedSearch, text) > 0) {
                ModuleErrorDialog(QStringLiteral("Ebay meldet: Die von Dir ausgeführte Suche ist ungültig. Das kann "
                                                 "z.B. passieren, wenn Du zu kurze Suchbegriffe oder das Wort "
                                                 "\"ebay\" eingibst."));
                return ScanOutcome::Rejected;
            }
            if (isRemainingHeader(text))
                results = true;
            // The count sits in its own run, then an end tag, then the run with the words.
            // (At the very start of the page there is no count before it: the text is empty.)
            if (t.IsText(i) && PosIgnoreCase(HitsFound, text) > 0)
                sink.Total(i >= 2 ? t.Text(i - 2) : std::string_view(""));
            continue;
        }
        if (!t.IsTag(i))
            continue;
        if (t.TagIs(i, "tr")) {
            row = sink.NewRecord();
            auto* withSubtitle = dynamic_cast<TNewAuction*>(row.get());
            results = reader.ParseRow(i, *row, withSubtitle ? &withSubtitle->subtitle : nullptr);
            if (!results)
                row.reset();
        } else if (t.TagIs(i, "/tr") && row) {
            sink.Finished(std::move(row));
        }
    }
    return ScanOutcome::Read;
}

class TableSink final : public RowSink
{
public:
    TableSink(TDbReturning& holder, const ICurrencyTable* currencies) : m_holder(holder)
    {
        // The caller's table does not change while a page is read: its shortcuts are read once.
        if (currencies)
            for (int row = 1; row <= currencies->RowCount(); ++row)
                m_shortcuts.push_back(currencies->Shortcut(row));
    }

    std::unique_ptr<TAuction> NewRecord() override { return std::make_unique<TNewAuction>(); }

    void Finished(std::unique_ptr<TAuction> record) override
    {
        IResultTable* table = m_holder.source;
        if (!table || record->id.empty() || table->ContainsId(record->id))
            return;
        const auto& a = static_cast<const TNewAuction&>(*record);
        // One row object for the page, so that its texts keep their storage from row to row.
        TResultRow& out = m_row;
        out.image = a.image != 0;
        out.id.assign(a.id.view());
        out.title.assign(a.title.view());
        out.currencyid = currencyRow(a.currency);
        out.curprice.assign(a.curprice.view());
        out.buynowprice.assign(a.buynowprice.view());
        out.curbids.assign(a.curbids.view());
        out.endtime.assign(a.endtime.view());
        out.category1.assign(a.category1.view());
        out.subtitle.assign(a.subtitle.view());
        table->AppendRow(out);
    }

    void Total(std::string_view text) override
    {
        FreeText(m_holder.total);
        m_holder.total = NewText(text);
    }

private:
    // The row of the currency whose shortcut is the text (ignoring case); the euro's when none is.
    int currencyRow(std::string_view text) const
    {
        if (!text.empty())
            for (std::size_t k = 0; k < m_shortcuts.size(); ++k)
                if (EqualsIgnoreCase(m_shortcuts[k], text))
                    return static_cast<int>(k) + 1;
        return 4;
    }

    TDbReturning& m_holder;
    std::vector<std::string> m_shortcuts;
    TResultRow m_row;
};

class ListSink final : public RowSink
{
public:
    explicit ListSink(TReturning& result) : m_result(result)
    {
        if (!m_result.items)
            m_result.items = new std::vector<TAuction*>();
    }

    std::unique_ptr<TAuction> NewRecord() override { return std::make_unique<TAuction>(); }
    void Finished(std::unique_ptr<TAuction> record) override { m_result.items->push_back(record.release()); }

    void Total(std::string_view text) override
    {
        FreeText(m_result.total);
        m_result.total = NewText(text);
    }

private:
    TReturning& m_result;
};

// The site answered the search with "not found": says so and tells the caller to stop.
bool reportMissingSearch(PageOperation& op)
{
    const TAdvHttp& http = op.Http();
    if (http.StatusCode() != 404)
        return false;
    op.View().SetStatus(QString::fromLatin1(http.HeaderLine(0)));
    ModuleErrorBox(QStringLiteral("Die Ebay-Suche konnte nicht gefunden werden!"));
    return true;
}

} // namespace

IconKind ClassifyIcon(std::string_view attribute)
{
    if (!StartsWithFolded(attribute, "src"))
        return IconKind::Other;
    // Lower-cased once into storage kept between calls; the icon names are then plain substrings.
    thread_local std::string text;
    LowerCaseInto(attribute, text);
    auto has = [](std::string_view part) {
        return text.find(part) != std::string::npos;
    };
    if (has("_p__64x15.gif"))
        return IconKind::Picture;
    if (has("____64x15.gif"))
        return IconKind::NoPicture;
    if (has("bin_15x54.gif"))
        return IconKind::BuyNow;
    static const std::string thumbnails = LowerCase(Site().thumbnails + "/pict");
    if (has(thumbnails))
        return IconKind::Picture;
    if (has("yellowtriangle_7x11.gif"))
        return IconKind::EndMarker;
    return IconKind::Other;
}

void ParseLink(std::string_view link, TAuction& record)
{
    constexpr auto npos = std::string_view::npos;
    thread_local std::string lower;
    LowerCaseInto(link, lower);
    const std::string_view text(lower);
    const std::size_t at = text.find("ebayisapi.dll?viewitem");
    if (at == npos) {
        record.id.clear();
        return;
    }
    const std::size_t item = text.find("item=", at + 22);
    const std::string_view rest = item == npos ? std::string_view() : text.substr(item + 5);
    const std::size_t amp = rest.find('&');
    if (amp == npos) {
        // No "&" after the number: no number, and no category either.
        record.id.clear();
        record.category1.clear();
        return;
    }
    record.id = rest.substr(0, amp);
    const std::size_t category = rest.find("category=", amp);
    if (category == npos) {
        record.category1.clear();
        return;
    }
    const std::string_view digits = rest.substr(category + 9);
    std::size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9')
        ++n;
    record.category1 = digits.substr(0, n);
}

namespace {

void endFromRemaining(std::string_view remaining, const PageClock& clock, ShortString& out)
{
    const std::string_view t = TrimBlanksView(remaining);
    if (t.empty()) {
        out.clear();
        return;
    }

    // "12T 05Std 30Min": each number read in full, then its unit ("T" days, "Std" hours, "Min" or
    // "M" minutes); a number without a known unit counts nothing. Up to six digits are kept, so a
    // hostile count stays far from overflowing.
    long days = 0;
    long hours = 0;
    long minutes = 0;
    std::size_t k = 0;
    while (k < t.size()) {
        if (t[k] < '0' || t[k] > '9') {
            ++k;
            continue;
        }
        long value = 0;
        int digits = 0;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') {
            if (digits < 6)
                value = value * 10 + (t[k] - '0');
            ++digits;
            ++k;
        }
        std::size_t u = k;
        while (u < t.size() && (t[u] == ' ' || t[u] == '\xA0'))
            ++u;
        const std::string_view unit = t.substr(u);
        if (!unit.empty() && unit[0] == 'T')
            days = value;
        else if (StartsWithFolded(unit, "std"))
            hours = value;
        else if (StartsWithFolded(unit, "m"))
            minutes = value;
    }

    clock.After(
        static_cast<qint64>(days) * 86400 + static_cast<qint64>(hours) * 3600 + static_cast<qint64>(minutes) * 60, out);
}

} // namespace

std::string EndFromRemaining(std::string_view remaining)
{
    ShortString end;
    endFromRemaining(remaining, PageClock(), end);
    return end.str();
}

void ReadResultTextInto(PageOperation& op, std::string_view page, TDbReturning*& holder,
                        const ICurrencyTable* currencies)
{
    if (holder) {
        TableSink sink(*holder, currencies);
        if (scanResultPage(op, page, sink) == ScanOutcome::Rejected)
            holder = nullptr;
    }
    Module().running = false;
}

bool ReadResultTextList(PageOperation& op, std::string_view page, TReturning& result)
{
    ListSink sink(result);
    const bool read = scanResultPage(op, page, sink) == ScanOutcome::Read;
    Module().running = false;
    return read;
}

void ReadResultPageInto(PageOperation& op, TDbReturning*& holder, ICurrencyTable* currencies)
{
    if (reportMissingSearch(op)) {
        Module().running = false;
        return;
    }
    ReadResultTextInto(op, op.Http().Text(), holder, currencies);
}

bool ReadResultPageList(PageOperation& op, TReturning& result)
{
    if (reportMissingSearch(op)) {
        Module().running = false;
        return false;
    }
    return ReadResultTextList(op, op.Http().Text(), result);
}
