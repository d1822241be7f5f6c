/*
 * Renders every HTML page of the simulated site as Windows-1252 text built from the Catalogue. A
 * Pages object holds the catalogue and a base prefix for absolute links. Each public page builder
 * assembles its page from the shared pieces head, navigation and foot, plus helpers for member
 * links, category paths and category trees. Pages that change over time take a current time and
 * derive the article's price, event count and remaining time through Catalogue::stateAt, so the
 * same article renders differently as the clock moves on. The markup keeps fixed token counts
 * around the values that readers look for, as the note below describes.
 */
#include "pages.h"

#include "pictures.h"

#include "text.h"

#include <algorithm>
#include <cstdio>

// A note on the markup: the module cuts pages with a small tokenizer of its own, not a browser. Line
// breaks between tags make no tokens, but blanks do (a run of blanks is a token of its own), so the
// pages below put "\n" between tags and never indent. Readers step over tokens by count in several
// places; the comments at those places say which count the layout keeps.

namespace sitesim {

namespace {

// German texts of the pages, converted to Windows-1252 once.
struct Texts
{
    // Every member is converted once, when texts() first builds the single instance. The pages
    // append these strings unescaped, so they must remain valid markup.
    std::string highestBidder = cp1252("Höchstbietender:");
    std::string buyer = cp1252("Käufer:");
    std::string sellerBox = cp1252("Angaben zum Verkäufer");
    std::string bidOverview = cp1252("Gebotsübersicht:");
    std::string buyOverview = cp1252("Kaufübersicht:");
    std::string highBidderList = cp1252("Liste der Höchstbietenden anzeigen");
    std::string hidden = cp1252("Mitgliedsname wird nicht veröffentlicht");
    std::string soldFor = cp1252("Verkauft für:");
    std::string invalid = cp1252("Ungültiger Artikel");
    std::string rejected = cp1252("Deine Eingabe ist keine gültige eBay-Suche.");
    std::string rejectedHint = cp1252("Bitte verwende Suchbegriffe mit mindestens zwei Zeichen und ohne das Wort "
                                      "„eBay“.");
    std::string sentence = cp1252("Die unten neben den Kategoriebezeichnungen aufgeführten Nummern bezeichnen die "
                                  "eBay-Kategorienummer.");
    std::string overviewTitle = cp1252("eBay Kategorienübersicht");
    std::string next = cp1252("Nächste Seite");
    std::string back = cp1252("Zurück");
    std::string finished = cp1252("Dieses Angebot ist beendet.");
    std::string watchDone = cp1252("wurde Deiner Beobachtungsliste hinzugefügt.");
    std::string feedbackOf = cp1252("Bewertungsprofil für");
    std::string welcome = cp1252("Willkommen zurück");
    std::string updateNote = cp1252("Hier findest Du die aktuelle Konfigurationsdatei für Vindaro.");
    std::string bidHistoryOf = cp1252("Gebotsübersicht für Artikel");
    std::string highBiddersOf = cp1252("Höchstbietende für Artikel");
    std::string keepSignedIn = cp1252("Eingeloggt bleiben");
    std::string closedOne = cp1252("1 abgeschlossener Kauf");
    std::string closedMany = cp1252(" abgeschlossene Käufe");
    std::string descriptionFiller = cp1252("<p>Zustand: gebraucht, voll funktionsfähig. Versand nur innerhalb "
                                           "Deutschlands, Abholung nach Absprache möglich.</p>\n");
    std::string terms = cp1252("Die Benutzung dieser Website bedeutet, dass Du die Allgemeinen Geschäftsbedingungen "
                               "akzeptierst.");
    // Plain ASCII, so no conversion is needed. The array is indexed by tm_wday, where 0 is Sunday.
    std::string weekdays[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    // Indexed by tm_mon, which runs from 0 to 11; only the March abbreviation contains a character
    // that needs conversion.
    std::string months[12] = {"Jan", "Feb", cp1252("Mär"), "Apr", "Mai", "Jun",
                              "Jul", "Aug", "Sep",         "Okt", "Nov", "Dez"};
};

// A function-local static is built on the first call with thread-safe initialisation, and after
// that it is only read by every worker.
const Texts& texts()
{
    static const Texts t;
    return t;
}

// Title text for a result row. The list reader joins runs that a ">" split and the run after a
// <wbr>, so ">" stays raw there (the generated titles put a printable character after it) and very
// long words get <wbr> breaks as on the real site.
void appendListTitle(std::string& out, std::string_view title)
{
    // wordLength counts the characters since the last blank. When the 21st character of a word
    // arrives, a <wbr> goes before it and the count restarts at 1. A 45-character word is
    // therefore split 20 + 20 + 5, with breaks before characters 21 and 41.
    size_t wordLength = 0;
    for (char c : title) {
        if (c == ' ') {
            wordLength = 0;
        } else if (++wordLength > 20 && c != '&' && c != '<') {
            out += "<wbr>";
            wordLength = 1;
        }
        // Only '&' and '<' are escaped here; '>' and quotes pass through raw, as the list reader
        // expects.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        default:
            out += c;
        }
    }
}

// Uses the page form of the currency code, not the list form used in result rows, followed by a
// blank and the formatted price.
std::string amount(const Article& article, int64_t cents)
{
    return Catalogue::currencies()[static_cast<size_t>(article.currency)].pageCode + " " + formatPrice(cents);
}

} // namespace

// m_base is put in front of the absolute links; the navigation and category links stay relative.
Pages::Pages(const Catalogue& catalogue, std::string base) : m_catalogue(catalogue), m_base(std::move(base)) {}

// Opens the document, escapes the title and declares windows-1252. article() writes its own head,
// and updateInfo() writes its own whole page.
void Pages::head(std::string& out, std::string_view title) const
{
    out += "<html>\n<head>\n<title>";
    appendHtmlEscaped(out, title);
    out += "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n</head>\n"
           "<body bgcolor=\"#ffffff\">\n";
}

// Relative links only: the category overview must hold absolute links for main categories alone.
void Pages::navigation(std::string& out) const
{
    // Every link starts with "/", so it resolves against whichever host served the page and never
    // counts as an absolute link.
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"2\">\n<tr>\n<td><a href=\"/\"><img src=\"/aw/pics/de/"
           "logoEbay_150x70.gif\" width=\"150\" height=\"70\" border=\"0\" alt=\"eBay\"></a></td>\n"
           "<td align=\"right\"><font size=\"2\"><a href=\"/\">Startseite</a>\n"
           "|<a href=\"/category-overview-number_W0QQfromZR0\">Kategorien</a>\n"
           "|<a href=\"/aw-cgi/eBayISAPI.dll?MyEbayLogin\">Mein eBay</a>\n"
           "|<a href=\"/aw-cgi/eBayISAPI.dll?TimeShow\">eBay-Zeit</a></font></td>\n</tr>\n</table>\n";
}

// Closes body and html; padTo looks for the "</body>" written here.
void Pages::foot(std::string& out) const
{
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td align=\"center\"><font size=\"1\">Copyright 1995-2005 "
           "eBay Inc. Alle Rechte vorbehalten.</font></td>\n</tr>\n<tr>\n<td align=\"center\"><font size=\"1\">" +
           texts().terms + "</font></td>\n</tr>\n</table>\n</body>\n</html>\n";
}

// The link carries the catalogue number of the article's first category, not its index in the
// category vector.
std::string Pages::articleLink(const Article& article) const
{
    const Category& category = m_catalogue.categories()[static_cast<size_t>(article.category1)];
    return m_base + "/ws/eBayISAPI.dll?ViewItem&item=" + std::to_string(article.number) +
           "&category=" + std::to_string(category.number);
}

std::string Pages::categoryListLink(int categoryIndex) const
{
    return m_base + "/list/category" +
           std::to_string(m_catalogue.categories()[static_cast<size_t>(categoryIndex)].number) + "/index.html";
}

// mainSlot indexes mainCategories(), which holds category indices. The path uses the category's
// number under /pool1/, while result lists use /list/.
std::string Pages::mainCategoryPath(size_t mainSlot) const
{
    const int index = m_catalogue.mainCategories()[mainSlot];
    return "/pool1/category" + std::to_string(m_catalogue.categories()[static_cast<size_t>(index)].number) +
           "/index.html";
}

// Writes two links to the same feedback page: first the name, then the feedback score in brackets.
// The "\n" between them adds no token.
void Pages::memberLink(std::string& out, const std::string& member) const
{
    out += "<a href=\"" + m_base + "/aw-cgi/eBayISAPI.dll?ViewFeedback&userid=" + member + "\">" + member +
           "</a>\n(<a href=\"" + m_base + "/aw-cgi/eBayISAPI.dll?ViewFeedback&userid=" + member + "\">" +
           std::to_string(m_catalogue.feedbackScore(member)) + "</a>)";
}

// A search form followed by one row per main category, in mainCategories() order, each linking to
// its relative /list/ page.
std::string Pages::home() const
{
    std::string out;
    out.reserve(4096);
    head(out, "eBay Deutschland - Der weltweite Online-Marktplatz");
    // The first text of the page starts with "eBay Deutschland " (the browser recognises the home page by it).
    out += "<table width=\"100%\">\n<tr>\n<td><font size=\"4\"><b>eBay Deutschland - Willkommen auf dem "
           "Online-Marktplatz</b></font></td>\n</tr>\n</table>\n";
    navigation(out);
    out += "<form action=\"/search/search.dll\" method=\"get\">\n"
           "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"GetResult\">\n"
           "<input type=\"text\" name=\"query\" size=\"40\">\n<input type=\"submit\" value=\"Finden\">\n</form>\n"
           "<table border=\"0\" cellpadding=\"2\">\n";
    for (size_t slot = 0; slot < m_catalogue.mainCategories().size(); ++slot) {
        const Category& main = m_catalogue.categories()[static_cast<size_t>(m_catalogue.mainCategories()[slot])];
        out += "<tr>\n<td><a href=\"/list/category" + std::to_string(main.number) + "/index.html\">";
        appendHtmlEscaped(out, main.name);
        out += "</a></td>\n</tr>\n";
    }
    out += "</table>\n";
    foot(out);
    return out;
}

// One row with five cells: picture, title, price, bid count or buy-now icon, and remaining time.
// All values come from the state at now.
void Pages::resultRow(std::string& out, const Article& article, int64_t now) const
{
    const ArticleState state = Catalogue::stateAt(article, now);
    const std::string& currency = Catalogue::currencies()[static_cast<size_t>(article.currency)].listText;

    out += "<tr bgcolor=\"#efefef\">\n<td width=\"64\" valign=\"top\">";
    // picture 2 shows a gallery thumbnail named after the article number. 1 shows one small icon,
    // and any other value shows a different icon of the same size.
    if (article.picture == 2)
        out += "<img src=\"" + m_base + "/pict/" + std::to_string(article.number) +
               "_1.jpg\" width=\"64\" height=\"48\" border=\"0\" alt=\"Galerie\">";
    else if (article.picture == 1)
        out += "<img src=\"" + m_base + "/aw/pics/lst/_p__64x15.gif\" width=\"64\" height=\"15\" border=\"0\">";
    else
        out += "<img src=\"" + m_base + "/aw/pics/lst/____64x15.gif\" width=\"64\" height=\"15\" border=\"0\">";
    out += "</td>\n<td valign=\"top\">";
    // Listings started within the last day carry the "new" mark in a link of its own before the article link.
    if (now - article.start < 86400)
        out += "<a href=\"/help/new.html\"><img src=\"" + m_base +
               "/aw/pics/lst/new.gif\" width=\"28\" height=\"11\" border=\"0\"></a>";
    out += "<a href=\"" + articleLink(article) + "\">";
    // The title goes through appendListTitle, not the general escaper, so '>' stays raw and long
    // words get breaks.
    appendListTitle(out, article.title);
    out += "</a>";
    if (!article.subtitle.empty()) {
        out += "<br>\n<font size=\"2\">";
        appendHtmlEscaped(out, article.subtitle);
        out += "</font>";
    }
    // Price cell: currency and amount in separate runs; a second pair is the buy-now price.
    out += "</td>\n<td align=\"right\" valign=\"top\" nowrap><b>" + currency + "</b> " + formatPrice(state.priceCents);
    // Only Kind::Both shows a second price line, the fixed buy-now price, below the current price.
    if (article.kind == Kind::Both)
        out += "<br>\n<b>" + currency + "</b> " + formatPrice(article.buyNowPrice);
    out += "</td>\n<td align=\"center\" valign=\"top\">";
    // A fixed-price offer shows the buy-now icon instead of a bid count.
    if (article.kind == Kind::FixedPrice)
        out += "<img src=\"" + m_base +
               "/aw/pics/de/lst/bin_15x54.gif\" width=\"54\" height=\"15\" border=\"0\" alt=\"Sofort-Kaufen\">";
    else
        out += state.events == 0 ? std::string("-") : std::to_string(state.events);
    // remainingTime formats the seconds left from the state; its wording comes from that function.
    out += "</td>\n<td align=\"right\" valign=\"top\" nowrap>" + remainingTime(state.secondsLeft) + "</td>\n</tr>\n";
}

// Shows the window of hits from skip up to pageSize entries, then the page number and the paging
// links. With 45 hits, a page size of 20 and a skip of 40, it shows rows 40 to 44 as "Seite 3 von
// 3", with a back link to skip=20 and no next link.
std::string Pages::resultList(const ResultListPage& page, int64_t now) const
{
    const auto& articles = m_catalogue.articles();
    // A skip past the end is clamped, which gives an empty window but still a complete page.
    const size_t first = std::min(page.skip, page.hits.size());
    const size_t last = std::min(page.hits.size(), first + page.pageSize);

    std::string out;
    // Reserves room for about 900 bytes per row on top of the fixed markup.
    out.reserve(2048 + (last - first) * 900);
    head(out, "eBay - Suchergebnisse");
    navigation(out);
    out += "<form action=\"/search/search.dll\" method=\"get\">\n"
           "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"GetResult\">\n"
           "<input type=\"text\" name=\"query\" size=\"40\" value=\"";
    appendHtmlEscaped(out, page.query);
    out += "\">\n<input type=\"submit\" value=\"Finden\">\n</form>\n";
    // The count sits in its own run, then an end tag, then the run with the words.
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"2\"><b>" +
           formatCount(static_cast<int64_t>(page.hits.size())) + "</b> Artikel gefunden</font></td>\n</tr>\n</table>\n";
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"1\">\n<tr bgcolor=\"#ccccff\">\n"
           "<td width=\"64\">Bild</td>\n<td>Artikelbezeichnung</td>\n<td>Preis</td>\n<td>Gebote</td>\n"
           "<td>Verbleibende Zeit</td>\n</tr>\n";
    // The hits are indices into the catalogue's article vector.
    for (size_t i = first; i < last; ++i)
        resultRow(out, articles[page.hits[i]], now);
    // The end marker ends the list for the reader; the spacer row closes the table.
    out += "<tr>\n<td><img src=\"" + m_base +
           "/aw/pics/lst/yellowtriangle_7x11.gif\" width=\"7\" height=\"11\" border=\"0\"></td>\n"
           "<td colspan=\"4\"><font size=\"2\">Ende der Liste</font></td>\n</tr>\n"
           "<tr>\n<td></td>\n<td><img src=\"" +
           m_base + "/aw/pics/de/home/spacer.gif\"></td>\n</tr>\n</table>\n";

    // Division is guarded for a page size of 0. The page count is a rounded-up division with at
    // least one page, so zero hits still show page 1 of 1.
    const size_t pages =
        page.pageSize == 0 ? 1 : std::max<size_t>(1, (page.hits.size() + page.pageSize - 1) / page.pageSize);
    const size_t current = page.pageSize == 0 ? 1 : first / page.pageSize + 1;
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"2\">Seite " + std::to_string(current) +
           " von " + std::to_string(pages);
    if (first > 0) {
        // A skip that is not a multiple of the page size goes back to 0 rather than below it: skip
        // 5 with a page size of 20 gives previous 0.
        const size_t previous = first >= page.pageSize ? first - page.pageSize : 0;
        out += "\n<a href=\"";
        // The whole href is escaped, so the "&" before skip is written as "&amp;".
        appendHtmlEscaped(out, page.pagingLink + "&skip=" + std::to_string(previous));
        out += "\">" + texts().back + "</a>";
    }
    if (last < page.hits.size()) {
        out += "\n<a href=\"";
        appendHtmlEscaped(out, page.pagingLink + "&skip=" + std::to_string(last));
        out += "\">" + texts().next + "</a>";
    }
    out += "</font></td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// Repeats the refused query in the search field, then the refusal text and the hint, with no
// result table.
std::string Pages::rejectedSearch(std::string_view query) const
{
    std::string out;
    head(out, "eBay - Suchergebnisse");
    navigation(out);
    out += "<form action=\"/search/search.dll\" method=\"get\">\n"
           "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"GetResult\">\n"
           "<input type=\"text\" name=\"query\" size=\"40\" value=\"";
    appendHtmlEscaped(out, query);
    out += "\">\n<input type=\"submit\" value=\"Finden\">\n</form>\n<table width=\"100%\" border=\"0\">\n<tr>\n"
           "<td><font color=\"#cc0000\"><b>" +
           texts().rejected + "</b></font></td>\n</tr>\n<tr>\n<td>" + texts().rejectedHint + "</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// Follows the parent indices from the category up to the first negative parent, then writes the
// path from the top down. A chain of leaf, middle and main category is written main > middle >
// leaf, each as a /list/ link.
void Pages::categoryPath(std::string& out, int categoryIndex) const
{
    std::vector<int> path;
    for (int index = categoryIndex; index >= 0; index = m_catalogue.categories()[static_cast<size_t>(index)].parent)
        path.push_back(index);
    for (size_t k = path.size(); k-- > 0;) {
        out += "<a href=\"" + categoryListLink(path[k]) + "\">";
        appendHtmlEscaped(out, m_catalogue.categories()[static_cast<size_t>(path[k])].name);
        out += "</a>";
        if (k > 0)
            out += "\n&gt;\n";
    }
}

// Builds the full article page, shown as it stands at now. Price rows, the ended notice, the bid
// or purchase overview and the buyer row all depend on the derived state, while the title, end
// time, place, categories, seller and pictures come from the article itself.
std::string Pages::article(const Article& a, int64_t now) const
{
    const Texts& t = texts();
    const ArticleState state = Catalogue::stateAt(a, now);
    const std::string number = std::to_string(a.number);
    // The same end text appears in the title, in the first text run, in the Endet row and in the
    // duration row.
    const std::string end = siteDateTime(a.end) + " " + zoneName(a.end);
    // Every kind except FixedPrice takes bids, including Both and Power.
    const bool takesBids = a.kind != Kind::FixedPrice;

    std::string out;
    out.reserve(12000);
    // The head is written by hand because the title carries the number and end time, and a comment
    // after <body> carries the start time.
    out += "<html>\n<head>\n<title>eBay-Artikel " + number + " (Endet " + end + ") - ";
    appendHtmlEscaped(out, a.title);
    out += "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n</head>\n"
           "<body bgcolor=\"#ffffff\">\n<!--started: " +
           siteDateTime(a.start) + " -->\n";
    // The page's text starts like its title (the browser recognises article pages by it).
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"2\">eBay-Artikel " + number + " (Endet " + end +
           ") - ";
    appendHtmlEscaped(out, a.title);
    out += "</font></td>\n</tr>\n</table>\n";
    navigation(out);

    // Title line: the title run, one end tag, then two line breaks before the subtitle, so that a
    // line break is found both two and three tokens after the title.
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n<tr>\n<td>"
           "<font face=\"Arial\" size=\"4\"><b>";
    appendHtmlEscaped(out, a.title);
    out += "</b>";
    if (!a.subtitle.empty()) {
        // With no subtitle these breaks are left out, and the title run is followed directly by
        // the closing tags.
        out += "<br><br>";
        appendHtmlEscaped(out, a.subtitle);
    }
    out += "</font></td>\n</tr>\n<tr>\n<td><font size=\"2\">Artikelnummer: " + number + "</font></td>\n</tr>\n";
    // The ended notice is added only once the state reports the offer as over.
    if (state.ended)
        out += "<tr>\n<td><font color=\"#cc0000\"><b>" + t.finished + "</b></font></td>\n</tr>\n";
    out += "</table>\n";

    // Details: every label in a run of its own, its value in the next text run.
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">\n";
    // Both the label and the value are set bold in separate cells, so each one is a text run of
    // its own with end tags in between.
    auto row = [&out](const std::string& label, const std::string& value) {
        out += "<tr>\n<td width=\"25%\" valign=\"top\"><b>" + label + "</b></td>\n<td valign=\"top\"><b>" + value +
               "</b></td>\n</tr>\n";
    };
    // With bids, the row shows the price from the state, labelled as current or, once ended, as
    // successful. Without bids it shows the start price.
    if (takesBids) {
        if (state.events > 0)
            row(state.ended ? "Erfolgreiches Gebot:" : "Aktuelles Gebot:", amount(a, state.priceCents));
        else
            row("Startpreis:", amount(a, a.startPrice));
    }
    // For Kind::Both, the buy-now icon and the price label share one cell, and the buy-now price
    // goes in the next.
    if (a.kind == Kind::Both) {
        out += "<tr>\n<td valign=\"top\"><img src=\"" + m_base +
               "/aw/pics/de/lst/bin_15x54.gif\" width=\"54\" height=\"15\" border=\"0\" alt=\"Sofort-Kaufen\">"
               "<b>Preis:</b></td>\n<td valign=\"top\"><b>" +
               amount(a, a.buyNowPrice) + "</b></td>\n</tr>\n";
    }
    // A fixed-price offer is labelled as sold only once it has ended with at least one sale;
    // otherwise it shows a plain price label.
    if (a.kind == Kind::FixedPrice)
        row(state.ended && state.events > 0 ? t.soldFor : std::string("Preis:"), amount(a, a.buyNowPrice));
    row("Menge:", std::to_string(a.quantity));
    if (state.ended) {
        row("Verbleibende Zeit:", "Angebot beendet");
    } else {
        // Days, hours and minutes are whole divisions of the seconds left: 93784 seconds give 1
        // Tage 2 Std. 3 Min.
        const int64_t left = state.secondsLeft;
        row("Verbleibende Zeit:", std::to_string(left / 86400) + " Tage " + std::to_string(left % 86400 / 3600) +
                                      " Std. " + std::to_string(left % 3600 / 60) + " Min.");
    }
    row("Endet:", end);
    // The duration run holds the day count; the next run holds the end time again.
    out += "<tr>\n<td valign=\"top\">Angebotsdauer: " + std::to_string(a.durationDays) +
           (a.durationDays == 1 ? " Tag" : " Tage") + "</td>\n<td valign=\"top\">(endet " + end + ")</td>\n</tr>\n";
    // Place: the town, then "country / region" as the next text (its part after "/" is the region).
    out += "<tr>\n<td valign=\"top\"><b>Ort:</b></td>\n<td valign=\"top\">";
    appendHtmlEscaped(out, a.town);
    out += "</td>\n</tr>\n<tr>\n<td></td>\n<td valign=\"top\">";
    // A negative region falls back to the town, so in that case the part after "/" is the town
    // again.
    appendHtmlEscaped(out, a.country + " / " +
                               (a.region >= 0 ? Catalogue::regions()[static_cast<size_t>(a.region)].name : a.town));
    out += "</td>\n</tr>\n";

    // Bid overview. The reader looks four tokens past the value for the start price: value, </a>, </b>,
    // <br>, then the run in brackets.
    if (takesBids) {
        out += "<tr>\n<td valign=\"top\"><b>" + t.bidOverview + "</b></td>\n<td valign=\"top\"><b>";
        // A Power offer links to the list of high bidders in place of a bid count.
        if (a.kind == Kind::Power) {
            out += "<a href=\"" + m_base + "/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=" + number + "\">" +
                   t.highBidderList + "</a>";
        } else {
            out += "<a href=\"" + m_base + "/aw-cgi/eBayISAPI.dll?ViewBids&item=" + number + "\">" +
                   std::to_string(state.events) + (state.events == 1 ? " Gebot" : " Gebote") + "</a>";
        }
        out += "</b>";
        // The bracketed start price appears only when there are bids, because otherwise the price
        // row already shows it.
        if (state.events > 0)
            out += "<br>(Startpreis: " + amount(a, a.startPrice) + ")";
        out += "</td>\n</tr>\n";
    } else if (state.events > 0) {
        // A fixed-price offer with sales gets a purchase overview instead, with a singular text
        // for exactly one sale.
        out += "<tr>\n<td valign=\"top\"><b>" + t.buyOverview + "</b></td>\n<td valign=\"top\"><b><a href=\"" + m_base +
               "/aw-cgi/eBayISAPI.dll?ViewBids&item=" + number + "\">" +
               (state.events == 1 ? t.closedOne : std::to_string(state.events) + t.closedMany) +
               "</a></b></td>\n</tr>\n";
    }

    // Highest bidder or buyer: one name (or the private-auction text) after the label.
    const bool singleBuyer = a.kind == Kind::FixedPrice && a.quantity == 1 && state.ended && state.events > 0;
    // One name is shown for bid-taking offers other than Power once they have bids, or for an
    // ended single-unit fixed-price offer with a sale.
    if ((takesBids && a.kind != Kind::Power && state.events > 0) || singleBuyer) {
        out += "<tr>\n<td valign=\"top\"><b>" + (state.ended ? t.buyer : t.highestBidder) +
               "</b></td>\n<td valign=\"top\">";
        // A private offer shows the fixed hidden-name text in place of the member link.
        if (a.isPrivate)
            out += t.hidden;
        else
            memberLink(out, m_catalogue.bidders()[static_cast<size_t>(state.lastMember)]);
        out += "</td>\n</tr>\n";
    }

    // Category lines: the last link before the end of the row is the category itself.
    out += "<tr>\n<td valign=\"top\"><b>Kategorie:</b></td>\n<td valign=\"top\">";
    // The first category is always shown; the second line appears only when category2 is not
    // negative.
    categoryPath(out, a.category1);
    out += "</td>\n</tr>\n";
    if (a.category2 >= 0) {
        out += "<tr>\n<td valign=\"top\"><b>Zweite Kategorie:</b></td>\n<td valign=\"top\">";
        categoryPath(out, a.category2);
        out += "</td>\n</tr>\n";
    }
    out += "</table>\n";

    // Seller.
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"2\">\n<tr>\n<td bgcolor=\"#ccccff\"><b>" + t.sellerBox +
           "</b></td>\n</tr>\n<tr>\n<td>";
    // seller indexes the catalogue's seller names.
    memberLink(out, m_catalogue.sellers()[static_cast<size_t>(a.seller)]);
    out += "</td>\n</tr>\n<tr>\n<td><font size=\"2\"><a href=\"/aw-cgi/eBayISAPI.dll?MakeTrack&item=" + number +
           "\">Diesen Artikel beobachten</a></font></td>\n</tr>\n</table>\n";

    // The anchor link points to the photo-hosting block below, which is written only when
    // picturePlan gives at least one picture.
    if (a.picture > 0) {
        out +=
            "<table border=\"0\">\n<tr>\n<td><a href=\"#ebayphotohosting\">Bilder ansehen</a></td>\n</tr>\n</table>\n";
    }

    // The seller's description. Its text repeats labels of the page; readers must stop at the comment.
    out += "<!-- begin description -->\n<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"3\">";
    // After the escaped description comes a block that repeats the page's labels with fixed wrong
    // values, a wrong category link, a wrong start comment and a wrong title. A reader that does
    // not stop at the end-description comment picks these up in place of the real values.
    appendHtmlEscaped(out, a.description);
    out += "</font>\n" + t.descriptionFiller +
           "<table border=\"1\">\n<tr>\n<td><b>Aktuelles Gebot:</b></td>\n<td><b>EUR 9.999,00</b></td>\n</tr>\n"
           "<tr>\n<td><b>Startpreis:</b></td>\n<td><b>EUR 0,01</b></td>\n</tr>\n"
           "<tr>\n<td><b>Endet:</b></td>\n<td>01.01.01 00:00:00 MEZ</td>\n</tr>\n"
           "<tr>\n<td><b>Menge:</b></td>\n<td>99</td>\n</tr>\n"
           "<tr>\n<td><b>" +
           t.highestBidder +
           "</b></td>\n<td>lockvogel</td>\n</tr>\n"
           "<tr>\n<td><b>Kategorie:</b></td>\n<td><a href=\"" +
           m_base +
           "/list/category1/index.html\">Falsch</a></td>\n</tr>\n"
           "<tr>\n<td>Artikelnummer: 1111111111</td>\n</tr>\n"
           "<tr>\n<td>Angebotsdauer: 99 Tage</td>\n<td>(01.01.01 00:00:00)</td>\n</tr>\n"
           "<tr>\n<td><b>" +
           t.sellerBox +
           "</b></td>\n</tr>\n<tr>\n<td>lockvogel</td>\n</tr>\n</table>\n"
           "<!--started: 01.01.01 00:00:00 -->\n<font face=\"Arial\" size=\"4\">Falscher Titel</font>\n"
           "<a href=\"#ebayphotohosting\">Fotos</a>\n</td>\n</tr>\n</table>\n<!-- end description -->\n";
    // The photo-hosting part: the gallery picture with its large photo behind it, then the further
    // pictures, every second one by a relative address, as the site wrote them.
    if (const PicturePlan plan = picturePlan(a); plan.count > 0) {
        // The anchor target of the "Bilder ansehen" link and of the decoy link inside the
        // description.
        out += "<a name=\"ebayphotohosting\"></a>\n<table border=\"0\">\n";
        for (int i = 1; i <= plan.count; ++i) {
            // Odd-numbered pictures get m_base in front of them and even-numbered ones stay
            // relative: picture 1 is absolute, picture 2 is relative, picture 3 is absolute again.
            const std::string src = (i % 2 == 0 ? std::string() : m_base) + picturePath(a, plan, i, false);
            out += "<tr>\n<td>";
            // Only the first picture is wrapped in a link, and that link uses the path that
            // picturePath gives with its last argument set to true.
            if (i == 1)
                out += "<a href=\"" + m_base + picturePath(a, plan, i, true) + "\">";
            out += "<img src=\"" + src + "\" border=\"0\">";
            if (i == 1)
                out += "</a>";
            out += "</td>\n</tr>\n";
        }
        out += "</table>\n";
    }
    foot(out);
    return out;
}

// Repeats the requested number escaped, so any text given in place of a number is shown as sent.
std::string Pages::invalidArticle(std::string_view number) const
{
    std::string out;
    head(out, texts().invalid);
    navigation(out);
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"4\"><b>" + texts().invalid +
           "</b></font></td>\n</tr>\n<tr>\n<td>Der angeforderte Artikel (";
    appendHtmlEscaped(out, number);
    // This text is converted on every call rather than kept in Texts.
    out += cp1252(") ist entweder ungültig, noch nicht verfügbar oder nicht mehr in der Datenbank vorhanden.") +
           "</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// One category item: its text run (optionally split by the <!--L--> comment) followed by three tokens
// that carry nothing (</font>, <br>, </li>): the tree readers skip a fixed number of tokens after a
// category, so no list tag may follow sooner. A sub-list follows its item as a sibling.
void Pages::categoryList(std::string& out, int categoryIndex) const
{
    // Writes one UL per level and recurses depth-first. The sub-list of a child comes after that
    // child's closing </li>, so the three empty tokens stay directly after every category text.
    const Category& category = m_catalogue.categories()[static_cast<size_t>(categoryIndex)];
    out += "<UL>\n";
    for (int childIndex : category.children) {
        const Category& child = m_catalogue.categories()[static_cast<size_t>(childIndex)];
        out += "<li><font size=\"2\">";
        // A positive splitAt cuts the name into two runs around the <!--L--> comment. splitAt must
        // not exceed the name length, because string_view::substr throws for a start past the end.
        if (child.splitAt > 0) {
            appendHtmlEscaped(out, std::string_view(child.name).substr(0, child.splitAt));
            out += "<!--L-->";
            appendHtmlEscaped(out, std::string_view(child.name).substr(child.splitAt));
        } else {
            appendHtmlEscaped(out, child.name);
        }
        // The number in " (#n)" shares a run with the name, or with its second part when the name
        // is split.
        out += " (#" + std::to_string(child.number) + ")</font><br></li>\n";
        if (!child.children.empty())
            categoryList(out, childIndex);
    }
    out += "</UL>\n";
}

// The left column links every main category by its relative /pool1/ path. The right column shows
// the explanatory sentence, the main category named by mainSlot and its whole tree.
std::string Pages::categoryPage(size_t mainSlot, bool overview) const
{
    const auto& mains = m_catalogue.mainCategories();
    const Category& main = m_catalogue.categories()[static_cast<size_t>(mains[mainSlot])];
    std::string out;
    out.reserve(16384);
    head(out, texts().overviewTitle);
    navigation(out);
    out += "<table width=\"100%\" border=\"0\" cellpadding=\"4\">\n<tr>\n<td valign=\"top\" width=\"25%\">"
           "<b>Hauptkategorien</b><br>\n";
    for (size_t slot = 0; slot < mains.size(); ++slot) {
        out += "<a href=\"" + mainCategoryPath(slot) + "\">";
        appendHtmlEscaped(out, m_catalogue.categories()[static_cast<size_t>(mains[slot])].name);
        out += "</a><br>\n";
    }
    out += "</td>\n<td valign=\"top\">\n";
    // This loop always starts at slot 1, whatever mainSlot is, so slot 0 never gets an absolute
    // link here.
    if (overview) {
        // Absolute links, for the main categories after the one this page shows, and for nothing else.
        out += "<font size=\"2\">Weitere Hauptkategorien:\n";
        for (size_t slot = 1; slot < mains.size(); ++slot) {
            out += "<a href=\"" + m_base + mainCategoryPath(slot) + "\">";
            appendHtmlEscaped(out, m_catalogue.categories()[static_cast<size_t>(mains[slot])].name);
            out += "</a>\n";
        }
        out += "</font><br>\n";
    }
    // The main category's name and number form one bold run, and its tree follows directly.
    out += "<font size=\"2\">" + texts().sentence + "</font><br>\n<font size=\"3\"><b>";
    appendHtmlEscaped(out, main.name);
    out += " (#" + std::to_string(main.number) + ")</b></font>\n";
    categoryList(out, mains[mainSlot]);
    out += "</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// Formats shownTime in local time as weekday, day, month abbreviation, year and time, followed by
// MESZ when daylight saving is in effect and MEZ otherwise. A weekday index of 1 and a tm_mon of 2
// give "Montag" and the converted "Mär".
std::string Pages::timePage(int64_t shownTime, bool withTimeLine) const
{
    const Texts& t = texts();
    const std::tm tm = localTime(shownTime);
    // snprintf truncates a longer line to fit the buffer rather than overflowing it.
    char line[96];
    std::snprintf(line, sizeof line, "%s, %02d.%s.%04d %02d:%02d:%02d %s", t.weekdays[tm.tm_wday].c_str(), tm.tm_mday,
                  t.months[tm.tm_mon].c_str(), tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_isdst > 0 ? "MESZ" : "MEZ");
    std::string out;
    head(out, "Die offizielle eBay-Zeit");
    navigation(out);
    // The time line is the last text before the zone caption.
    out += "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"4\"><b>Die offizielle eBay-Zeit</b></font>"
           "</td>\n</tr>\n</table>\n<table border=\"1\" cellpadding=\"6\">\n<tr>\n<td align=\"center\"><b>";
    // Without the time line the bold element stays empty, but the zone caption below remains.
    if (withTimeLine)
        out += line;
    out += "</b><br>\nBerlin, Wien, Bern</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// The page has two forms: the search form first, then the sign-in form with the user name,
// password and keep-signed-in fields posted to the ISAPI path.
std::string Pages::login() const
{
    std::string out;
    head(out, "Einloggen - eBay Deutschland");
    navigation(out);
    // Two forms: the search of the page head, then the login form the login fill submits.
    out += "<form name=\"search\" action=\"/search/search.dll\" method=\"get\">\n"
           "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"GetResult\">\n"
           "<input type=\"text\" name=\"query\" size=\"30\">\n<input type=\"submit\" value=\"Finden\">\n</form>\n"
           "<form name=\"SignInForm\" action=\"/aw-cgi/eBayISAPI.dll\" method=\"post\">\n"
           "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"SignInWelcome\">\n"
           "<table border=\"0\" cellpadding=\"4\">\n"
           "<tr>\n<td>Mitgliedsname:</td>\n<td><input type=\"text\" name=\"userid\" size=\"25\"></td>\n</tr>\n"
           "<tr>\n<td>Passwort:</td>\n<td><input type=\"password\" name=\"pass\" size=\"25\"></td>\n</tr>\n"
           "<tr>\n<td></td>\n<td><input type=\"checkbox\" name=\"keepMeSignInOption\" value=\"1\">" +
           texts().keepSignedIn +
           "</td>\n</tr>\n<tr>\n<td></td>\n<td><input type=\"submit\" value=\"Einloggen\"></td>\n</tr>\n</table>\n"
           "</form>\n";
    foot(out);
    return out;
}

// Greets the given user name, escaped, after the welcome text.
std::string Pages::loginWelcome(std::string_view user) const
{
    std::string out;
    head(out, "Mein eBay");
    navigation(out);
    out += "<table border=\"0\">\n<tr>\n<td><b>" + texts().welcome + ", ";
    appendHtmlEscaped(out, user);
    out += "!</b></td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// Lists only the first state.events entries of a.events, which are the bids that have happened by
// now, newest first. Private offers show numbered bidders based on each event's position instead
// of names.
std::string Pages::bidHistory(const Article& a, int64_t now) const
{
    const ArticleState state = Catalogue::stateAt(a, now);
    std::string out;
    head(out, texts().bidHistoryOf + " " + std::to_string(a.number));
    navigation(out);
    out += "<table border=\"0\" cellpadding=\"2\">\n<tr>\n<td><b>" + texts().bidHistoryOf + " " +
           std::to_string(a.number) +
           "</b></td>\n</tr>\n</table>\n<table border=\"1\" cellpadding=\"2\">\n"
           "<tr>\n<td>Mitglied</td>\n<td>Betrag</td>\n<td>Zeit</td>\n</tr>\n";
    for (size_t k = state.events; k-- > 0;) {
        const Event& e = a.events[k];
        out += "<tr>\n<td>";
        if (a.isPrivate)
            out += "Bieter " + std::to_string(k + 1);
        else
            out += m_catalogue.bidders()[static_cast<size_t>(e.member)];
        out += "</td>\n<td>" + amount(a, e.priceCents) + "</td>\n<td>" + siteDateTime(e.time) + " " + zoneName(e.time) +
               "</td>\n</tr>\n";
    }
    out += "</table>\n";
    foot(out);
    return out;
}

// Walks the bids that have happened from the newest backwards, giving each one min(remaining, its
// quantity) until the offered quantity is used up. With a quantity of 5 and latest bids for 3, 3
// and 2, the rows show 3 and 2, and the older bids are never listed.
std::string Pages::highBidders(const Article& a, int64_t now) const
{
    const ArticleState state = Catalogue::stateAt(a, now);
    std::string out;
    head(out, texts().highBiddersOf + " " + std::to_string(a.number));
    navigation(out);
    out += "<table border=\"1\" cellpadding=\"2\">\n<tr>\n<td>Mitglied</td>\n<td>Gebot</td>\n<td>Menge</td>\n</tr>\n";
    // The latest bids win until the offered quantity is taken.
    int remaining = a.quantity;
    for (size_t k = state.events; k-- > 0 && remaining > 0;) {
        const Event& e = a.events[k];
        const int taken = std::min(remaining, e.quantity);
        remaining -= taken;
        out += "<tr>\n<td>" + m_catalogue.bidders()[static_cast<size_t>(e.member)] + "</td>\n<td>" +
               amount(a, e.priceCents) + "</td>\n<td>" + std::to_string(taken) + "</td>\n</tr>\n";
    }
    out += "</table>\n";
    foot(out);
    return out;
}

// Shows the same feedbackScore twice: in brackets after the name, and as the positive count. head
// escapes the name in the title and the body escapes it again.
std::string Pages::feedback(std::string_view member) const
{
    const std::string name(member);
    std::string out;
    head(out, texts().feedbackOf + " " + name);
    navigation(out);
    out += "<table border=\"0\">\n<tr>\n<td><b>" + texts().feedbackOf + " ";
    appendHtmlEscaped(out, name);
    out += " (" + std::to_string(m_catalogue.feedbackScore(name)) +
           ")</b></td>\n</tr>\n<tr>\n<td>Positive Bewertungen: " + std::to_string(m_catalogue.feedbackScore(name)) +
           "</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// A confirmation page that names the article number next to the added-to-watch-list text.
std::string Pages::watch(const Article& a) const
{
    std::string out;
    head(out, "Artikel beobachten");
    navigation(out);
    out += "<table border=\"0\">\n<tr>\n<td>Der Artikel " + std::to_string(a.number) + " " + texts().watchDone +
           "</td>\n</tr>\n</table>\n";
    foot(out);
    return out;
}

// Writes the update information as meta tags, with the version, the client file name, a download
// link under m_base and optionally a signature. An empty signature leaves out the signature tag
// altogether. The version also appears once in the body.
std::string Pages::updateInfo(std::string_view version, std::string_view signature, std::string_view clientName) const
{
    std::string out;
    out += "<html>\n<head>\n<title>Vindaro Aktualisierung</title>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n"
           "<meta name=\"mxProduct\" content=\"Vindaro\">\n<meta name=\"mxVersion\" content=\"";
    appendHtmlEscaped(out, version);
    out += "\">\n<meta name=\"mxClientSideName\" content=\"";
    appendHtmlEscaped(out, clientName);
    out += "\">\n<meta name=\"mxDownload\" content=\"" + m_base +
           "/download/rules.so\">\n<meta name=\"mxRedirection\" content=\"\">\n"
           "<meta name=\"mxRunParameters\" content=\"\">\n<meta name=\"mxAuthor\" content=\"Norvik Soft\">\n"
           "<meta name=\"mxEmail\" content=\"info@norviksoft.de\">\n";
    if (!signature.empty()) {
        out += "<meta name=\"mxSignature\" content=\"";
        appendHtmlEscaped(out, signature);
        out += "\">\n";
    }
    out += "</head>\n<body>\n<p>" + texts().updateNote + "</p>\n<p>Version ";
    appendHtmlEscaped(out, version);
    out += "</p>\n</body>\n</html>\n";
    return out;
}

// Statuses 401, 404 and 400 get their own titles; any other status gets its number with the
// server-error text, so 503 gives "503 Interner Serverfehler". The page has no navigation or
// footer, but it still ends with "</body>" for padTo.
std::string Pages::errorPage(int status) const
{
    std::string title;
    switch (status) {
    case 401:
        title = "401 Autorisierung erforderlich";
        break;
    case 404:
        title = "404 Seite nicht gefunden";
        break;
    case 400:
        title = "400 Fehlerhafte Anfrage";
        break;
    default:
        title = std::to_string(status) + " Interner Serverfehler";
    }
    std::string out;
    head(out, title);
    out += "<h1>" + title + "</h1>\n</body>\n</html>\n";
    return out;
}

// Inserts whole copies of the filler paragraph before the last "</body>", or at the end when there
// is none, until the size is reached. The result may overshoot by less than one copy: a 100-byte
// page padded to 250 with a 60-byte filler gets three copies and ends at 280 bytes.
void Pages::padTo(std::string& page, size_t size)
{
    // A page that is already at least this size is left as it is.
    if (page.size() >= size)
        return;
    // Copied once on the first call and reused by every later call.
    static const std::string filler = texts().descriptionFiller;
    size_t at = page.rfind("</body>");
    if (at == std::string::npos)
        at = page.size();
    std::string padding;
    padding.reserve(size - page.size() + filler.size());
    while (page.size() + padding.size() < size)
        padding += filler;
    page.insert(at, padding);
}

} // namespace sitesim
