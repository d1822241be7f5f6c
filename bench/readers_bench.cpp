// The page readers on pages held in memory (no network): a result list of 100 rows and an article
// page, each read as the module reads a fetched page, next to cutting the same page alone. The
// readers should add no more than the cutting itself (reading at most twice the cutting time).

#include "cp1252.h"
#include "hyperparse.h"
#include "memtables.h"
#include "operation.h"
#include "readers.h"
#include "referencelists.h"
#include "resultpage.h"

#include <QCoreApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// The pages are written here in UTF-8 and handed to the readers as the site's Windows-1252 bytes.

// A result list of 100 rows in the site's layout: picture icon, linked title (some with the
// "new" mark, a ">" and a <wbr>), subtitle, one or two prices, bids or the buy-now icon, time left.
const std::string& resultPage()
{
    // Built once on the first call; every later call returns the same converted bytes.
    static const std::string page = [] {
        const std::string pics = "http://pics.ebaystatic.com/aw/pics";
        std::string p = "<html>\n<head>\n<title>eBay - Suchergebnisse</title>\n</head>\n<body bgcolor=\"#ffffff\">\n"
                        "<table width=\"100%\" border=\"0\" cellpadding=\"2\">\n<tr>\n<td><a href=\"/\"><img src=\"" +
                        pics +
                        "/logoEbay_150x70.gif\" border=\"0\" alt=\"eBay\"></a></td>\n</tr>\n</table>\n"
                        "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"2\"><b>1.234</b> Artikel "
                        "gefunden</font></td>\n</tr>\n</table>\n"
                        "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"1\">\n"
                        "<tr bgcolor=\"#ccccff\">\n<td width=\"64\">Bild</td>\n<td>Artikelbezeichnung</td>\n"
                        "<td>Preis</td>\n<td>Gebote</td>\n<td>Verbleibende Zeit</td>\n</tr>\n";
        // Rows vary by n: every third row from n=0 (34 rows) gets the other icon, n%7==0 adds the
        // new mark (15 rows), n%5==0 a second price (20 rows), n%4==0 the buy-now icon instead of
        // a bid count (25 rows).
        for (int n = 0; n < 100; ++n) {
            // 64-bit arithmetic, since 3141592000 already exceeds a 32-bit int; ids run from
            // 3141592000 to 3141592693 in steps of 7, all distinct.
            const std::string id = std::to_string(3141592000LL + n * 7);
            p += "<tr bgcolor=\"#efefef\">\n<td width=\"64\" valign=\"top\"><img src=\"" + pics +
                 (n % 3 ? "/lst/_p__64x15.gif" : "/lst/____64x15.gif") +
                 "\" width=\"64\" height=\"15\" border=\"0\"></td>\n<td valign=\"top\">";
            if (n % 7 == 0)
                p += "<a href=\"/help/new.html\"><img src=\"" + pics + "/lst/new.gif\" border=\"0\"></a>";
            // The title mixes an entity, a non-ASCII letter, a bare ">" and a <wbr> inside a word;
            // each row gets its own category 20000+n.
            p += "<a href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=" + id +
                 "&category=" + std::to_string(20000 + n) +
                 "\">Messinglampe Jugendstil &amp; Art Déco >Original mit Schirm "
                 "Tischleuchtenschirmhal<wbr>terung Nr. " +
                 std::to_string(n) +
                 "</a><br>\n<font size=\"2\">voll funktionsfähig, Versand möglich</font>"
                 "</td>\n<td align=\"right\" valign=\"top\" nowrap><b>EUR</b> 1.234,50";
            if (n % 5 == 0)
                p += "<br>\n<b>EUR</b> 1.500,00";
            p += "</td>\n<td align=\"center\" valign=\"top\">";
            p += n % 4 == 0 ? "<img src=\"" + pics + "/de/lst/bin_15x54.gif\" width=\"54\" border=\"0\">"
                            : std::to_string(n % 13);
            // Time left is n%10 days, 10+n%14 hours and 10+n%50 minutes; n=23 gives "3T 19Std
            // 33Min".
            p += "</td>\n<td align=\"right\" valign=\"top\" nowrap>" + std::to_string(n % 10) + "T " +
                 std::to_string(10 + n % 14) + "Std " + std::to_string(10 + n % 50) + "Min</td>\n</tr>\n";
        }
        p += "<tr>\n<td><img src=\"" + pics +
             "/lst/yellowtriangle_7x11.gif\" border=\"0\"></td>\n<td colspan=\"4\">"
             "Ende der Liste</td>\n</tr>\n<tr>\n<td></td>\n<td><img src=\"" +
             pics +
             "/de/home/spacer.gif\"></td>\n</tr>\n</table>\n<table width=\"100%\">\n<tr>\n<td><font size=\"1\">"
             "Copyright 1995-2005 eBay Inc. Alle Rechte vorbehalten.</font></td>\n</tr>\n</table>\n</body>\n</html>\n";
        // Non-ASCII letters such as the accented e and umlauts become single bytes here, so the
        // page is shorter than the UTF-8 source.
        return ToWin1252(QString::fromUtf8(p)); // the site's bytes
    }();
    return page;
}

// An article page in the site's layout with a seller's description of some length after it.
const std::string& articlePage()
{
    static const std::string page = [] {
        // Builds one label/value table row with both cells in bold.
        auto row = [](const std::string& label, const std::string& value) {
            return "<tr>\n<td width=\"25%\" valign=\"top\"><b>" + label + "</b></td>\n<td valign=\"top\"><b>" + value +
                   "</b></td>\n</tr>\n";
        };
        // Title and heading both carry the article number and the end time with its zone.
        std::string p = "<html>\n<head>\n<title>eBay-Artikel 3141592653 (Endet 12.03.05 18:30:00 MEZ) - Messinglampe"
                        "</title>\n</head>\n<body bgcolor=\"#ffffff\">\n<!--started: 05.03.05 18:30:00 -->\n"
                        "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font size=\"2\">eBay-Artikel 3141592653 "
                        "(Endet 12.03.05 18:30:00 MEZ) - Messinglampe</font></td>\n</tr>\n</table>\n"
                        "<table width=\"100%\" border=\"0\">\n<tr>\n<td><font face=\"Arial\" size=\"4\"><b>"
                        "Messinglampe Jugendstil</b><br><br>mit Schirm</font></td>\n</tr>\n<tr>\n<td><font size=\"2\">"
                        "Artikelnummer: 3141592653</font></td>\n</tr>\n</table>\n<table width=\"100%\" border=\"0\">\n";
        p += row("Aktuelles Gebot:", "EUR 1.234,50") + row("Menge:", "1") +
             row("Verbleibende Zeit:", "2 Tage 3 Std. 4 Min.") + row("Endet:", "12.03.05 18:30:00 MEZ");
        // Location over two rows, bid overview with starting price, high bidder, and a category
        // chain of two links separated by "&gt;".
        p += "<tr>\n<td valign=\"top\">Angebotsdauer: 7 Tage</td>\n<td valign=\"top\">(endet 12.03.05 18:30:00 MEZ)"
             "</td>\n</tr>\n<tr>\n<td valign=\"top\"><b>Ort:</b></td>\n<td valign=\"top\">Potsdam</td>\n</tr>\n"
             "<tr>\n<td></td>\n<td valign=\"top\">Deutschland / Berlin &amp; Potsdam</td>\n</tr>\n"
             "<tr>\n<td valign=\"top\"><b>Gebotsübersicht:</b></td>\n<td valign=\"top\"><b><a href=\"x\">5 Gebote"
             "</a></b><br>(Startpreis: EUR 1,00)</td>\n</tr>\n<tr>\n<td valign=\"top\"><b>Höchstbietender:</b>"
             "</td>\n<td valign=\"top\"><a href=\"x\">bieterin</a>\n(<a href=\"x\">12</a>)</td>\n</tr>\n"
             "<tr>\n<td valign=\"top\"><b>Kategorie:</b></td>\n<td valign=\"top\"><a href=\"http://listings.ebay.de/"
             "list/category11700/index.html\">Haushalt</a>\n&gt;\n<a href=\"http://listings.ebay.de/list/"
             "category20625/index.html\">Lampen</a></td>\n</tr>\n</table>\n<table width=\"100%\">\n<tr>\n<td><b>"
             "Angaben zum Verkäufer</b></td>\n</tr>\n<tr>\n<td><a href=\"x\">lampenhaus</a></td>\n</tr>\n</table>\n"
             "<table>\n<tr>\n<td><a href=\"#ebayphotohosting\">Bilder ansehen</a></td>\n</tr>\n</table>\n"
             "<!-- begin description -->\n<table width=\"100%\">\n<tr>\n<td><font size=\"3\">";
        // Pads the description until the UTF-8 text reaches 24 KB (24576 bytes); the paragraphs
        // repeat the labels "Startpreis:" and "Menge:" from the table above with other values.
        while (p.size() < 24 * 1024)
            p += "<p>Zustand: gebraucht, voll funktionsfähig. Versand nur innerhalb Deutschlands, Abholung nach "
                 "Absprache möglich. <b>Startpreis:</b> EUR 0,01 <i>Menge:</i> 99</p>\n";
        p += "</font></td>\n</tr>\n</table>\n<!-- end description -->\n</body>\n</html>\n";
        return ToWin1252(QString::fromUtf8(p)); // the site's bytes
    }();
    return page;
}

// Measures tokenizing alone, the reference the read benchmarks are set against.
void cutAlone(benchmark::State& state, const std::string& page)
{
    for (auto _ : state) {
        THyperParse parser; // the readers cut each page with a parser of their own
        parser.Parse(page);
        benchmark::DoNotOptimize(parser.Count());
    }
    // Throughput counts the whole page once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_CutResultPage(benchmark::State& state)
{
    cutAlone(state, resultPage());
}
BENCHMARK(BM_CutResultPage)->Unit(benchmark::kMicrosecond);

// The same cutting with one parser kept from page to page (its buffers are not allocated again).
void BM_CutResultPageReused(benchmark::State& state)
{
    // Outside the loop, so later Parse calls reuse the same parser.
    THyperParse parser;
    for (auto _ : state) {
        // Each call returns the same static page, built on the first call before timing.
        parser.Parse(resultPage());
        benchmark::DoNotOptimize(parser.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(resultPage().size()));
}
BENCHMARK(BM_CutResultPageReused)->Unit(benchmark::kMicrosecond);

void BM_ReadResultPage(benchmark::State& state)
{
    const std::string& page = resultPage();
    CurrencyMemTable currencies;
    // Filled once before timing and shared by every iteration.
    AppendCurrencies(currencies);
    PageOperation op(false);
    for (auto _ : state) {
        // A fresh table and holder each iteration, so the row count is per read.
        ResultMemTable table;
        TDbReturning holder{&table, nullptr};
        TDbReturning* variable = &holder;
        ReadResultTextInto(op, page, variable, &currencies);
        benchmark::DoNotOptimize(table.Rows().size());
        // Releases the total text the reader leaves in the holder each iteration.
        FreeText(holder.total);
        // Any count other than 100 marks the run as failed rather than reporting a time for a
        // wrong read.
        if (table.Rows().size() != 100)
            state.SkipWithError("the page did not give 100 rows");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ReadResultPage)->Unit(benchmark::kMicrosecond);

void BM_CutArticlePage(benchmark::State& state)
{
    cutAlone(state, articlePage());
}
BENCHMARK(BM_CutArticlePage)->Unit(benchmark::kMicrosecond);

void BM_ReadArticlePage(benchmark::State& state)
{
    const std::string& page = articlePage();
    CurrencyMemTable currencies;
    AppendCurrencies(currencies);
    RegionMemTable regions;
    AppendRegions(regions);
    PageOperation op(false);
    for (auto _ : state) {
        TNewUpdAuction record;
        // Read with an empty article number and both reference tables.
        ReadArticleHtml(op, record, std::string(), &page, &currencies, &regions);
        benchmark::DoNotOptimize(record.id.size());
        // The region must come out as "2"; any other value marks the page as not read.
        if (record.region != "2")
            state.SkipWithError("the page was not read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ReadArticlePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The readers format dates in the German form and find the host's services on the application.
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    // Unknown command-line flags end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
