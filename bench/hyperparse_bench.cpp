// Cutting a result-like page of 100 KB and of 1 MB (the argument is the size in bytes): the
// module's tokenizer next to libxml2's HTML parser, gumbo and a plain memchr scan for "<" (the
// practical limit of any tokenizer: it has to look at every tag opening at least once).

#include "hyperparse.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <map>
#include <string>

namespace {

// Rows shaped like the site's result list: picture icon, linked title with a ">" and entities,
// two prices, bids and the remaining time.
std::string makeResultLikePage(std::size_t size)
{
    std::string p = "<html><head><title>eBay Suchergebnis</title></head><body>\n"
                    "<table><tr><td><b>1.234</b> <font>Artikel gefunden</font></td></tr>\n"
                    "<tr><td>Bild</td><td>Titel</td><td>Preis</td><td>Gebote</td><td>Verbleibende Zeit</td></tr>\n";
    long n = 0;
    while (p.size() < size) {
        const std::string id = std::to_string(2147483000L + n);
        p += "<tr bgcolor=\"#ffffff\">\n<td valign=\"middle\" width=\"12%\"><img src=\"http://pics.ebaystatic.com/aw/pics/"
             "lst/_p__64x15.gif\" width=\"64\" height=\"15\" border=\"0\" alt=\"Bild\"></td>\n"
             "<td valign=\"top\" width=\"52%\"><font size=\"3\"><a href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&amp;item=" +
             id + "&amp;category=1234\">Messing-Lampe &quot;Jugendstil&quot; 1920 &gt; sehr sch&ouml;n &amp; alt</a>"
                  "</font><br><font size=\"2\">Untertitel mit &nbsp; Leerzeichen</font></td>\n"
                  "<td align=\"right\" valign=\"top\" width=\"15%\"><b>EUR</b> <b>1.234,50</b><br>EUR 1.500,00</td>\n"
                  "<td align=\"center\" valign=\"top\" width=\"8%\">12</td>\n"
                  "<td align=\"right\" valign=\"top\" width=\"13%\">3T 04Std 12Min</td>\n</tr>\n";
        ++n;
    }
    p += "</table></body></html>\n";
    return p;
}

const std::string& resultLikePage(const benchmark::State& state)
{
    static std::map<int64_t, std::string> pages;
    std::string& page = pages[state.range(0)];
    if (page.empty())
        page = makeResultLikePage(static_cast<std::size_t>(state.range(0)));
    return page;
}

// Both page sizes, measured one after the other in the same run for every contender.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
}

void BM_HyperParse(benchmark::State& state)
{
    const std::string& page = resultLikePage(state);
    THyperParse parser;
    for (auto _ : state) {
        parser.Parse(page);
        benchmark::DoNotOptimize(parser.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_HyperParse)->Apply(sizes);

void BM_Libxml2Html(benchmark::State& state)
{
    const std::string& page = resultLikePage(state);
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "windows-1252",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_Libxml2Html)->Apply(sizes);

void BM_Gumbo(benchmark::State& state)
{
    const std::string& page = resultLikePage(state);
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_Gumbo)->Apply(sizes);

// Every "<" found, nothing else done: the floor under cutting the page.
void BM_MemchrScan(benchmark::State& state)
{
    const std::string& page = resultLikePage(state);
    for (auto _ : state) {
        std::size_t openings = 0;
        const char* at = page.data();
        const char* const end = at + page.size();
        while ((at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)))) != nullptr) {
            ++openings;
            ++at;
        }
        benchmark::DoNotOptimize(openings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MemchrScan)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
