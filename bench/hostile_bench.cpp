// Pages that are hostile or just broken, each at two sizes of the same shape (the argument is the
// size factor, 1 and 4): reading must cost time in proportion to the page, so the larger page may
// take at most five times as long as the smaller one.

#include "categorytree.h"
#include "hyperparse.h"
#include "operation.h"
#include "readers.h"

#include <QCoreApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k)
        out += piece;
    return out;
}

// Tokens the readers count as the page's footer.
const std::string Footer = repeated("<p>.</p>", 20);

void report(benchmark::State& state, const std::string& page)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.counters["page_kB"] = static_cast<double>(page.size()) / 1024.0;
}

// One text run of 200,000 "&amp;" (1 MB) per size step.
void BM_EntityRun(benchmark::State& state)
{
    const std::string page = "<p>" + repeated("&amp;", 200000 * static_cast<std::size_t>(state.range(0))) + "</p>";
    THyperParse parser;
    for (auto _ : state) {
        parser.Parse(page);
        benchmark::DoNotOptimize(parser.Count());
    }
    report(state, page);
}
BENCHMARK(BM_EntityRun)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// 40,000 "Kategorie:" labels per size step (0.5 MB), a closing row tag after them.
void BM_CategoryLabels(benchmark::State& state)
{
    const std::string page = "<html><body><table><tr><td><a href=\"/category12/\">x</a>" +
                             repeated("<b>Kategorie:</b>", 40000 * static_cast<std::size_t>(state.range(0))) +
                             "</td></tr></table>" + Footer;
    PageOperation op(false);
    for (auto _ : state) {
        TUpdAuction record;
        ReadArticleHtml(op, record, "1", &page, nullptr, nullptr);
        benchmark::DoNotOptimize(record.category1.size());
    }
    report(state, page);
}
BENCHMARK(BM_CategoryLabels)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// "Endet" without a time zone after it, 240 KB per size step, read as visible text.
void BM_EndsWithoutZone(benchmark::State& state)
{
    const std::string page = "eBay-Artikel 1 " + repeated("Endet x ", 30000 * static_cast<std::size_t>(state.range(0))) +
                             std::string(60, ' ');
    for (auto _ : state) {
        TUpdAuction record;
        ReadArticleText(page, record);
        benchmark::DoNotOptimize(record.id.size());
    }
    report(state, page);
}
BENCHMARK(BM_EndsWithoutZone)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// 12,500 nested lists with a category in each per size step (about 240 KB), written as a category file.
void BM_NestedCategoryFile(benchmark::State& state)
{
    const std::size_t depth = 12500 * static_cast<std::size_t>(state.range(0));
    const std::string page = "<p>Die unten neben den Kategoriebezeichnungen aufgef\xFChrten Nummern bezeichnen die "
                             "eBay-Kategorienummer.</p>" +
                             repeated("<UL>", depth) + repeated("x (#1)<a><b><c>", depth) + "</table>";
    THyperParse parser;
    parser.Parse(page);
    for (auto _ : state) {
        const std::string text = CategoryFileText(parser);
        benchmark::DoNotOptimize(text.size());
        state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    }
    report(state, page);
}
BENCHMARK(BM_NestedCategoryFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
