// The search tab and the article grid at work:
// - a 100-hit result page from the simulator shown in a new tab (module call, stored marks, grid
//   and detail panel, first paint), next to the module call alone into a plain table, in one run,
//   and next to the least Qt's own widgets take for such a tab (a plain table view in a plain tab);
// - a tab of 10,000 rows: filling the model and the first paint, sorting by end time, and the
//   memory those rows take (counter "rows_MB": memory held from the allocator above the window
//   without the tab; "rss_MB": the rise of the resident set, which stays flat when the rows fit
//   into memory the process already holds).

#include "articlegrid.h"
#include "articletab.h"
#include "daynumber.h"
#include "fakeservices.h"
#include "mainwindow.h"
#include "memtables.h"
#include "moduleexports.h"
#include "programdir.h"
#include "referencedata.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "secretstore.h"
#include "simlauncher.h"
#include "testenv.h"
#include "testplugin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <memory>

namespace {

constexpr qint64 Epoch = 1700000000;

class Page final : public BrowserPage
{
public:
    explicit Page(QWidget* parent) : BrowserPage(parent) {}
    void Navigate(const QUrl& url) override { m_url = url; }
    void Refresh() override {}
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    QUrl Url() const override { return m_url; }
    QString Title() const override { return {}; }
    bool IsBusy() const override { return false; }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void RunScript(const QString&, const std::function<void(const QVariant&)>& done) override
    {
        if (done)
            done(QVariant());
    }
    void KeepOffline(const QString&) override {}

private:
    QUrl m_url;
};

// The simulator, a program directory and a started main window, shared by every benchmark.
struct World
{
    ScopedFakeServices services;
    TempProgramDir simDir;
    std::unique_ptr<SimLauncher> sim;
    TempProgramDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<Tmainfrm> window;
    bool ok = false;

    World()
    {
        services.clock.Set(QDateTime::fromSecsSinceEpoch(Epoch));
        sim = std::make_unique<SimLauncher>(VINDARO_SITESIM,
                                            std::vector<std::string>{"--seed", "3", "--epoch", std::to_string(Epoch),
                                                                     "--freeze-clock", std::to_string(Epoch)},
                                            simDir.Path().toStdString());
        if (!sim->start())
            return;
        dir.CopyFromDist(QStringLiteral("rules.so"));
        dir.CopyFromDist(QStringLiteral("db.sqlite"));
        QFile::remove(dir.File(QStringLiteral("rules.ini")));
        QFile::copy(simDir.File(QStringLiteral("rules.ini")), dir.File(QStringLiteral("rules.ini")));
        dir.Write(QStringLiteral("kor.ini"),
                  QByteArray("[Main]\nLastUpdateCheck=99999\nCheckUpdateDays=0\n[Dimensions]\nLeft=0\nTop=0\n"
                             "Width=1000\nHeight=700\nMyWindowState=False\n"));
        window = std::make_unique<Tmainfrm>(
            Tmainfrm::Services{dir.Path(), &secrets, [](QWidget* parent, bool) -> BrowserPage* {
                                   return new Page(parent);
                               }});
        ok = window->StartUp();
        window->ShowRestored();
        QApplication::processEvents();
    }
};

World& world()
{
    static World w;
    return w;
}

// Bytes the allocator has handed out and not yet taken back: unlike the resident set, it does not
// stay flat when the rows fit into memory an earlier benchmark freed but the process kept.
long heapKilobytes()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void paint(QWidget& widget)
{
    // Renders the widget as the screen would, without waiting for the window system.
    QPixmap target(widget.size());
    widget.render(&target);
}

double perIteration(const benchmark::State& state, qint64 nanoseconds)
{
    return state.iterations() ? static_cast<double>(nanoseconds) / 1e6 / static_cast<double>(state.iterations()) : 0.0;
}

void BM_ModuleCallAlone(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no simulator or window");
        return;
    }
    TTestPlugIn& module = w.window->Module();
    for (auto _ : state) {
        ResultMemTable table;
        TDbReturning holder{&table, nullptr};
        TDbReturning* variable = &holder;
        VINDARO_RESOLVE(module, SearchEbayPnt)
        (variable, &w.window->Reference().Currencies(), "", 0, "", 0, 0, "", "", "", 0, "", "");
        FreeText(holder.total);
        if (table.Rows().size() != 100)
            state.SkipWithError("not 100 hits");
    }
}
BENCHMARK(BM_ModuleCallAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchIntoNewTab(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no simulator or window");
        return;
    }
    TSearchTabs& tabs = w.window->SearchTabs();
    TFindInfo info;
    // Where the time goes: the search with its tab (module call included) and the painting after.
    qint64 searchNs = 0;
    qint64 paintNs = 0;
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        tabs.RunSearch(false, info);
        searchNs += step.nsecsElapsed();
        step.restart();
        paint(*tabs.ActiveTab());
        paintNs += step.nsecsElapsed();
        state.PauseTiming();
        if (tabs.ActiveTab()->Grid().RowCount() != 100)
            state.SkipWithError("not 100 hits");
        tabs.CloseAllTabs();
        // The window settles after the close, as it does before a user starts the next search.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["search_ms"] = perIteration(state, searchNs);
    state.counters["paint_ms"] = perIteration(state, paintNs);
}
BENCHMARK(BM_SearchIntoNewTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What Qt's own widgets cost at the least for the same picture, next to the figures above: a plain
// table view over a standard model with the same 100 rows of texts (the real grid's cell texts and
// column titles), added as a new page of a plain tab widget in a window of the same size, one
// forced repaint before the rows arrive (as a search does) and the page painted after.
void BM_PlainQtTabFloor(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no simulator or window");
        return;
    }
    TSearchTabs& tabs = w.window->SearchTabs();
    tabs.RunSearch(false, TFindInfo());
    const QAbstractItemModel* source = tabs.ActiveTab()->Grid().model();
    QStringList titles;
    for (int column = 0; column < source->columnCount(); ++column)
        titles << source->headerData(column, Qt::Horizontal).toString();
    QList<QStringList> texts;
    for (int row = 0; row < source->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < source->columnCount(); ++column)
            cells << source->index(row, column).data().toString();
        texts << cells;
    }
    tabs.CloseAllTabs();
    if (texts.size() != 100) {
        state.SkipWithError("not 100 hits");
        return;
    }

    QMainWindow window;
    auto* pages = new QTabWidget;
    window.setCentralWidget(pages);
    window.setGeometry(w.window->geometry());
    window.show();
    QApplication::processEvents();
    qint64 repaintNs = 0;
    qint64 paintNs = 0;
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        auto* view = new QTableView;
        auto* model = new QStandardItemModel(0, static_cast<int>(titles.size()), view);
        model->setHorizontalHeaderLabels(titles);
        view->setModel(model);
        pages->setCurrentIndex(pages->addTab(view, QStringLiteral("Suche")));
        QApplication::processEvents();
        repaintNs += step.nsecsElapsed();
        for (const QStringList& cells : std::as_const(texts)) {
            QList<QStandardItem*> items;
            for (const QString& text : cells)
                items << new QStandardItem(text);
            model->appendRow(items);
        }
        step.restart();
        paint(*view);
        paintNs += step.nsecsElapsed();
        state.PauseTiming();
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["repaint_ms"] = perIteration(state, repaintNs);
    state.counters["paint_ms"] = perIteration(state, paintNs);
}
BENCHMARK(BM_PlainQtTabFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

QList<ResultTable::Row> manyRows(int count)
{
    QList<ResultTable::Row> rows;
    rows.reserve(count);
    const QDateTime start(QDate(2005, 3, 1), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        ResultTable::Row row;
        row.image = i % 4 != 0;
        row.id = QString::number(5000000000LL + (i * 7919LL) % 100000);
        row.title = QStringLiteral("Alte Stehlampe aus Messing mit Glasschirm Nr. %1").arg(i);
        row.currencyid = 4;
        row.curprice = 10000LL * (i % 500) + 5000;
        row.curbids = i % 13;
        // Day-first texts over two months, so text order and time order differ.
        row.endtime = start.addSecs((i * 7919LL) % (60LL * 86400)).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        row.watched = i % 3;
        row.subtitle = i % 3 == 0 ? QStringLiteral("Versand mit DHL, Abholung möglich") : QString();
        row.category1 = 12000 + i % 40;
        rows.push_back(row);
    }
    return rows;
}

void BM_TenThousandRowsFillAndPaint(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no simulator or window");
        return;
    }
    TSearchTabs& tabs = w.window->SearchTabs();
    const QList<ResultTable::Row> rows = manyRows(10000);
    tabs.CloseAllTabs();
    QApplication::processEvents();
    const long before = residentKilobytes();
    long after = before;
    const long heapBefore = heapKilobytes();
    long heapAfter = heapBefore;
    for (auto _ : state) {
        auto source = std::make_unique<ResultRowSource>();
        ResultTable& table = source->Table();
        const int index = tabs.AddTab(tabs.MakeTab(std::move(source)), TFindInfo(), QStringLiteral("Liste"));
        TArticleTab& tab = *tabs.Tab(index);
        tab.Grid().setUpdatesEnabled(false);
        for (const ResultTable::Row& row : rows)
            table.Append(row);
        tab.Grid().setUpdatesEnabled(true);
        tab.RowSelected();
        paint(tab);
        state.PauseTiming();
        // The first tab takes its memory from the system; later ones reuse what the closed one gave back.
        after = std::max(after, residentKilobytes());
        heapAfter = std::max(heapAfter, heapKilobytes());
        tabs.CloseAllTabs();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_MB"] = static_cast<double>(heapAfter - heapBefore) / 1024.0;
    state.counters["rss_MB"] = static_cast<double>(after - before) / 1024.0;
}
// A budget in time: judged on the median wall time of five repetitions.
BENCHMARK(BM_TenThousandRowsFillAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TenThousandRowsSortByEndTime(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no simulator or window");
        return;
    }
    TSearchTabs& tabs = w.window->SearchTabs();
    tabs.CloseAllTabs();
    auto source = std::make_unique<ResultRowSource>();
    ResultTable& table = source->Table();
    for (const ResultTable::Row& row : manyRows(10000))
        table.Append(row);
    const int index = tabs.AddTab(tabs.MakeTab(std::move(source)), TFindInfo(), QStringLiteral("Liste"));
    TArticleTab& tab = *tabs.Tab(index);
    paint(tab);
    bool descending = false;
    for (auto _ : state) {
        // The order a click on the "Endzeit" title asks for, through the grid as the user would.
        emit tab.Grid().SortRequested(descending ? QStringLiteral("endtime DESC") : QStringLiteral("endtime"));
        paint(tab);
        descending = !descending;
    }
    tabs.CloseAllTabs();
}
// A budget in time: judged on the median wall time of five repetitions.
BENCHMARK(BM_TenThousandRowsSortByEndTime)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    PrepareTestProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world().window.reset();
    return 0;
}
