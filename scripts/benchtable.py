#!/usr/bin/env python3
"""Writes docs/PERFORMANCE.md from the JSON files of one run of scripts/bench.

Usage: benchtable.py RESULTS_DIR OUTPUT_MD [--compare OTHER_RESULTS_DIR]

With --compare, the in-memory figures (cutting, readers, hostile pages) of a second run, e.g. from
another build type, follow the main table.

Every figure is two measurements taken in the same run (or one measurement and the budget a goal
names), their ratio, the goal and whether it is met. A budget named in time is judged on the median
wall time of the benchmark's repetitions; a row with a goal but without its figure counts as not met.
"""

import glob
import json
import os
import platform
import re
import subprocess
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


def load(folder):
    """program -> {"context": {...}, "runs": {run_name: entry}} (medians of repetitions preferred)."""
    data = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        program = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError):
            continue
        runs = {}
        for entry in doc.get("benchmarks", []):
            name = entry.get("run_name", entry.get("name", ""))
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") == "median":
                    runs[name] = entry
            elif name not in runs:
                runs[name] = entry
        data[program] = {"context": doc.get("context", {}), "runs": runs}
    return data


def read_keyvalues(path):
    values = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if "=" in line:
                    key, value = line.rstrip("\n").split("=", 1)
                    values[key] = value
    except OSError:
        pass
    return values


class Run:
    def __init__(self, data):
        self.data = data

    def entry(self, program, base, arg=None):
        """The entry of a benchmark by its function name and first argument, whatever the library
        appends to the name (min_time, iterations, real_time, manual_time, repeats)."""
        runs = self.data.get(program, {}).get("runs", {})
        for name, entry in runs.items():
            parts = name.split("/")
            if parts[0] != base:
                continue
            if arg is not None and (len(parts) < 2 or parts[1] != str(arg)):
                continue
            if entry.get("error_occurred"):
                return None
            return entry
        return None

    def ms(self, program, base, arg=None, clock="real_time", median=False):
        """A time in ms; with median=True only the median of repetitions counts (None without)."""
        e = self.entry(program, base, arg)
        if e is None or clock not in e:
            return None
        if median and e.get("aggregate_name") != "median":
            return None
        return e[clock] * UNIT_TO_MS.get(e.get("time_unit", "ns"), 1e-6)

    def counter(self, program, base, name, arg=None):
        e = self.entry(program, base, arg)
        if e is None or name not in e:
            return None
        return float(e[name])


def fmt_ms(ms):
    if ms is None:
        return "–"
    if ms < 0.001:
        return f"{ms * 1e6:.1f} ns"
    if ms < 1.0:
        return f"{ms * 1000:.3g} µs"
    if ms < 10000:
        return f"{ms:.3g} ms" if ms < 100 else f"{ms:.0f} ms"
    return f"{ms / 1000:.2f} s"


def fmt_ratio(r):
    return "–" if r is None else f"{r:.2f}×"


class Table:
    """Rows of (area, figure, A, B, ratio, goal, met, missing): met is None for a row without a goal,
    missing is True where a goal's figure is not there (which counts as not met)."""

    def __init__(self):
        self.rows = []

    def add(self, area, figure, a_text, b_text, ratio, goal, met, missing=False):
        self.rows.append((area, figure, a_text, b_text, ratio, goal, False if missing else met, missing))

    def pair(self, area, figure, a_label, a_ms, b_label, b_ms, goal, limit=None, extra_ok=True):
        """A side-by-side pair; the ratio is A / B, met when it is at most the limit."""
        ratio = a_ms / b_ms if a_ms is not None and b_ms else None
        met = None if limit is None or ratio is None else ratio <= limit and extra_ok
        self.add(area, figure, f"{a_label} {fmt_ms(a_ms)}", f"{b_label} {fmt_ms(b_ms)}", ratio, goal, met,
                 missing=limit is not None and ratio is None)

    def budget(self, area, figure, a_label, a_ms, b_label, b_ms, budget_ms, goal, a_cpu_ms=None):
        """A figure with an absolute goal in time, judged on A, the median wall time of the
        benchmark's repetitions (a user waits for the wall time, whatever else the machine does); B
        is its yardstick from the same run (if any). A CPU time is shown beside A."""
        ratio = a_ms / b_ms if a_ms is not None and b_ms else None
        met = None if a_ms is None else a_ms < budget_ms
        b_text = f"{b_label} {fmt_ms(b_ms)}" if b_label else f"budget {fmt_ms(budget_ms)}"
        if not b_label:
            ratio = a_ms / budget_ms if a_ms is not None else None
        a_text = f"{a_label} {fmt_ms(a_ms)} median wall"
        if a_cpu_ms is not None:
            a_text += f", {fmt_ms(a_cpu_ms)} CPU"
        self.add(area, figure, a_text, b_text, ratio, goal, met, missing=a_ms is None)

    def memory(self, area, figure, a_label, a_mb, b_label, b_mb, budget_mb, goal):
        ratio = a_mb / b_mb if a_mb is not None and b_mb else None
        if not b_label:
            ratio = a_mb / budget_mb if a_mb is not None else None
        missing = a_mb is None or a_mb < 0
        met = None if missing else a_mb < budget_mb
        a_text = "–" if a_mb is None else f"{a_label} {a_mb:.1f} MB"
        b_text = f"{b_label} {b_mb:.1f} MB" if b_label and b_mb is not None else f"budget {budget_mb:g} MB"
        self.add(area, figure, a_text, b_text, ratio, goal, met, missing=missing)

    def markdown(self):
        out = ["| Area | Figure | A | B | A / B | Goal | Met |", "|---|---|---|---|---|---|---|"]
        for area, figure, a_text, b_text, ratio, goal, met, missing in self.rows:
            if missing:
                verdict = "**NOT met** (no figure)"
            else:
                verdict = "–" if met is None else ("**met**" if met else "**NOT met**")
            out.append(f"| {area} | {figure} | {a_text} | {b_text} | {fmt_ratio(ratio)} | {goal} | {verdict} |")
        return "\n".join(out)

    def counts(self):
        """Goals met, the rows of goals not met, and those of them that have no figure."""
        met = sum(1 for r in self.rows if r[6] is True)
        missed = [r for r in self.rows if r[6] is False]
        return met, missed, [r for r in missed if r[7]]


def mb_per_s(run, program, base, arg):
    e = run.entry(program, base, arg)
    if e is None or "bytes_per_second" not in e:
        return None
    return e["bytes_per_second"] / (1024 * 1024)


def build_table(run):
    t = Table()

    # Cutting pages (hyperparse_bench, CPU time, median of 5 interleaved repetitions).
    for size_label, arg in (("100 KB", 102400), ("1 MB", 1048576)):
        hp = run.ms("hyperparse_bench", "BM_HyperParse", arg, "cpu_time")
        speed = mb_per_s(run, "hyperparse_bench", "BM_HyperParse", arg)
        fast_enough = speed is not None and speed >= 100
        speed_text = f"THyperParse ({speed:.0f} MB/s)" if speed else "THyperParse"
        for peer, base in (("libxml2 HTML", "BM_Libxml2Html"), ("gumbo", "BM_Gumbo")):
            t.pair("Cutting", f"{size_label} result-like page: tokenizer vs {peer}", speed_text, hp, peer,
                   run.ms("hyperparse_bench", base, arg, "cpu_time"),
                   "faster than the peer (< 1×) and ≥ 100 MB/s", limit=1.0, extra_ok=fast_enough)
        t.pair("Cutting", f"{size_label} result-like page: tokenizer vs memchr scan for \"<\"", "THyperParse", hp,
               "memchr", run.ms("hyperparse_bench", "BM_MemchrScan", arg, "cpu_time"),
               "none (the practical floor; reported)")

    # Page readers (readers_bench).
    for what, read, cut in (("a 100-row result page", "BM_ReadResultPage", "BM_CutResultPage"),
                            ("an article page", "BM_ReadArticlePage", "BM_CutArticlePage")):
        t.pair("Readers", f"reading {what} vs cutting it alone", "read", run.ms("readers_bench", read, None, "cpu_time"),
               "cut", run.ms("readers_bench", cut, None, "cpu_time"), "≤ 2×", limit=2.0)

    # Hostile pages (hostile_bench): the same shape at four times the size.
    for what, base in (("200,000 × \"&amp;\" per step", "BM_EntityRun"),
                       ("40,000 \"Kategorie:\" labels per step", "BM_CategoryLabels"),
                       ("\"Endet\" without a time zone", "BM_EndsWithoutZone"),
                       ("nested lists as a category file", "BM_NestedCategoryFile")):
        t.pair("Hostile pages", f"{what}: page ×4 vs ×1", "×4", run.ms("hostile_bench", base, 4, "cpu_time"),
               "×1", run.ms("hostile_bench", base, 1, "cpu_time"), "≤ 5×", limit=5.0)

    # The simulator (sitesim_bench): one keep-alive connection.
    e = run.entry("sitesim_bench", "BM_ArticlePages")
    if e is not None and e.get("items_per_second"):
        per_page = 1000.0 / e["items_per_second"]
        t.add("Simulator", "article pages served over one keep-alive connection",
              f"{e['items_per_second']:,.0f} pages/s ({fmt_ms(per_page)} each)", "budget 2,000 pages/s (500 µs)",
              per_page / 0.5, "≥ 2,000 pages/s", e["items_per_second"] >= 2000)
    else:
        t.add("Simulator", "article pages served over one keep-alive connection", "–", "budget 2,000 pages/s",
              None, "≥ 2,000 pages/s", None, missing=True)

    # Module search (module_search_bench), wall time: the simulator runs in its own process.
    t.pair("Module", "search call (100 rows) vs plain keep-alive fetch of the same page", "SearchEbayPnt",
           run.ms("module_search_bench", "BM_ModuleSearchCall"), "fetch",
           run.ms("module_search_bench", "BM_PlainKeepAliveFetch"), "no number named (watch; was 83 ms a page)")

    # Store statements at 100,000 articles (store_bench) next to the sqlite3 tool.
    for what, base in (("expired count", "BM_ExpiredCount"), ("watched list", "BM_WatchedList"),
                       ("section of 10,000", "BM_SectionOf10000"), ("title search", "BM_TitleSearch"),
                       ("saving 1,000 articles", "BM_Save1000")):
        a = run.ms("store_bench", base)
        b = run.counter("store_bench", base, "sqlite3_ms")
        if base == "BM_ExpiredCount":
            # The 5 ms is a budget in time: the median wall time of the repetitions; without it the
            # goal is not met.
            wall = run.ms("store_bench", base, median=True)
            t.pair("Store", f"{what} (100,000 articles) vs the sqlite3 tool", "store", wall, "sqlite3", b,
                   f"≤ 1.5× and < 5 ms (median wall {fmt_ms(wall)})", limit=1.5,
                   extra_ok=wall is not None and wall < 5.0)
        else:
            t.pair("Store", f"{what} (100,000 articles) vs the sqlite3 tool", "store", a, "sqlite3", b, "≤ 1.5×",
                   limit=1.5)

    # Stored-article tabs (storedviews_bench).
    for what, base in (("opening a section of 10,000 in a tab", "BM_OpenSectionOf10000"),
                       ("database search over 100,000 into a tab", "BM_DatabaseSearchOverAll")):
        t.pair("Stored tabs", f"{what} vs the sqlite3 tool", "tab", run.ms("storedviews_bench", base), "sqlite3",
               run.counter("storedviews_bench", base, "sqlite3_ms"), "≤ 1.5×", limit=1.5)

    # Search tabs and the grid (grid_bench), wall time (painting waits on Qt's threads).
    t.pair("Search tab", "100-hit search shown in a new tab vs the module call alone", "tab",
           run.ms("grid_bench", "BM_SearchIntoNewTab"), "call", run.ms("grid_bench", "BM_ModuleCallAlone"),
           "≤ 1.5× (tab adds ≤ 50 %)", limit=1.5)
    t.pair("Search tab", "Qt's own least for such a tab (plain table view, plain tab) vs the module call alone",
           "plain Qt tab", run.ms("grid_bench", "BM_PlainQtTabFloor"), "call",
           run.ms("grid_bench", "BM_ModuleCallAlone"), "none (the floor under the row above; reported)")
    t.pair("Search tab", "100-hit search shown in a new tab vs Qt's own least for such a tab", "tab",
           run.ms("grid_bench", "BM_SearchIntoNewTab"), "plain Qt tab", run.ms("grid_bench", "BM_PlainQtTabFloor"),
           "none (reported)")
    t.budget("Search tab", "10,000 rows: fill the model + first paint", "fill+paint",
             run.ms("grid_bench", "BM_TenThousandRowsFillAndPaint", median=True), None, None, 100.0, "< 100 ms",
             run.ms("grid_bench", "BM_TenThousandRowsFillAndPaint", None, "cpu_time"))
    t.budget("Search tab", "10,000 rows: sort by end time (+ paint)", "sort",
             run.ms("grid_bench", "BM_TenThousandRowsSortByEndTime", median=True), None, None, 100.0, "< 100 ms",
             run.ms("grid_bench", "BM_TenThousandRowsSortByEndTime", None, "cpu_time"))
    t.memory("Search tab", "10,000 rows: memory held for the tab above the window without it", "rows",
             run.counter("grid_bench", "BM_TenThousandRowsFillAndPaint", "rows_MB"), None, None, 30, "< 30 MB")

    # Refresh (refresh_bench): both loops inside each iteration.
    refresh = run.ms("refresh_bench", "BM_Refresh200", None, "real_time")
    fetch = run.counter("refresh_bench", "BM_Refresh200", "fetch_ms")
    ratio = run.counter("refresh_bench", "BM_Refresh200", "ratio")
    t.pair("Refresh", "refreshing 200 articles vs a plain fetch loop of the same pages", "refresh", refresh,
           "fetch loop", fetch, "≤ 2×", limit=2.0)
    if ratio is not None and t.rows[-1][4] is not None:
        # The run's own ratio is the sum over iterations; keep it where the two differ.
        t.rows[-1] = t.rows[-1][:4] + (ratio,) + t.rows[-1][5:6] + (ratio <= 2.0, False)
    t.pair("Refresh", "the 200 module calls alone vs the plain fetch loop (where the time goes)", "calls",
           run.ms("refresh_bench", "BM_ModuleCalls200", None, "real_time"), "fetch loop",
           run.ms("refresh_bench", "BM_PlainFetch200", None, "real_time"), "none (reported next to the row above)")

    # Archiving an article page with its pictures (archive_bench): both ways inside each iteration.
    archive = run.ms("archive_bench", "BM_ArchivePage12Pictures", None, "real_time")
    plain = run.counter("archive_bench", "BM_ArchivePage12Pictures", "fetch_ms")
    archive_ratio = run.counter("archive_bench", "BM_ArchivePage12Pictures", "ratio")
    t.pair("Archive", "archiving an article page with 12 pictures vs a plain keep-alive fetch of the same",
           "archive", archive, "fetch loop", plain, "≤ 1.5×", limit=1.5)
    if archive_ratio is not None and t.rows[-1][4] is not None:
        t.rows[-1] = t.rows[-1][:4] + (archive_ratio,) + t.rows[-1][5:6] + (archive_ratio <= 1.5, False)

    # Statistics and export (analysis_bench).
    t.pair("Export", "CSV export of 100,000 articles, all fields, vs sqlite3 -csv", "export",
           run.ms("analysis_bench", "BM_ExportAllFields"), "sqlite3 -csv",
           run.counter("analysis_bench", "BM_ExportAllFields", "sqlite3_ms"), "≤ 3×", limit=3.0)
    t.budget("Statistics", "statistics over a section of 10,000", "statistics",
             run.ms("analysis_bench", "BM_StatisticsSection10000", median=True), None, None, 50.0, "< 50 ms",
             run.ms("analysis_bench", "BM_StatisticsSection10000", None, "cpu_time"))

    # The alarm program (alarm_bench).
    t.budget("Klaxira", "watch query, 100,000 articles with 1,000 watched, vs the bare statement", "watch query",
             run.ms("alarm_bench", "BM_WatchQuery100000With1000Watched", median=True), "bare SQLite",
             run.counter("alarm_bench", "BM_WatchQuery100000With1000Watched", "sqlite_ms"), 5.0, "< 5 ms",
             run.ms("alarm_bench", "BM_WatchQuery100000With1000Watched", None, "cpu_time"))
    t.memory("Klaxira", "idle memory of the hidden program vs an empty Qt window", "alarm",
             run.counter("alarm_bench", "BM_IdleMemoryOfTheHiddenProgram", "alarm_MB"), "empty window",
             run.counter("alarm_bench", "BM_IdleMemoryOfTheHiddenProgram", "empty_window_MB"), 60, "< 60 MB")

    # Klaxira's background refresh (watchrefresh_bench): a simulated hour, and the watch query while
    # another connection merges (the same watch query idle measured beside it).
    cpu_s = run.counter("watchrefresh_bench", "BM_SimulatedHour", "cpu_s")
    t.budget("Klaxira", "background refresh, 1,000 watched (50 ending): CPU over a simulated hour", "CPU",
             None if cpu_s is None else cpu_s * 1000, None, None, 36000.0, "< 1 % of a core (36 s)")
    t.memory("Klaxira", "background refresh: peak memory over the simulated hour", "peak",
             run.counter("watchrefresh_bench", "BM_SimulatedHour", "peak_MB"), None, None, 60, "< 60 MB")
    t.budget("Klaxira", "watch query while a background merge writes vs the same query idle", "watch query",
             run.ms("watchrefresh_bench", "BM_WatchQueryWhileMerging", None, "real_time"), "idle",
             run.counter("watchrefresh_bench", "BM_WatchQueryWhileMerging", "idle_ms"), 5.0, "< 5 ms")

    # Start-up (startup_bench), wall time of whole processes.
    t.pair("Start-up", "kor from process start to its shown window vs an empty Qt window", "kor",
           run.ms("startup_bench", "BM_KorStartToShownWindow"), "empty window",
           run.ms("startup_bench", "BM_EmptyWindowStartToShown"), "≤ 4×", limit=4.0)
    t.memory("Start-up", "idle memory of kor (no browser tab) vs an empty Qt window", "kor",
             run.counter("startup_bench", "BM_IdleMemory", "kor_MB"), "empty window",
             run.counter("startup_bench", "BM_IdleMemory", "empty_window_MB"), 120, "< 120 MB")
    return t


def sh(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=20).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


def machine(run_info, context):
    cpu = ""
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    mem_gb = 0.0
    with open("/proc/meminfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                mem_gb = int(line.split()[1]) / 1024 / 1024
    os_name = platform.platform()
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    os_name = line.split("=", 1)[1].strip().strip('"') + ", kernel " + platform.release()
    except OSError:
        pass
    compiler = run_info.get("compiler", "c++")
    compiler_version = sh([compiler, "--version"]).splitlines()[:1]
    qt = sh(["qtpaths6", "--qt-query", "QT_VERSION"]) or sh(["qmake6", "-query", "QT_VERSION"])
    versions = sh(["dpkg-query", "-W", "-f=${Package} ${Version}\\n", "libbenchmark1debian", "libsqlite3-0", "sqlite3",
                   "libxml2", "libgumbo1"]).splitlines()
    mhz = context.get("mhz_per_cpu")
    return [
        f"- CPU: {cpu} ({context.get('num_cpus', os.cpu_count())} cores{f', {mhz} MHz' if mhz else ''})",
        f"- Memory: {mem_gb:.1f} GB",
        f"- OS: {os_name}",
        f"- Compiler: {compiler_version[0] if compiler_version else compiler}; build type "
        f"{run_info.get('build_type', '?')} (`{run_info.get('cxx_flags', '')}`"
        + (", with the standard library's assertions" if run_info.get("checked_stdlib") == "ON" else "")
        + ")",
        f"- Qt {qt or '?'}; " + ", ".join(versions),
    ]


def overhead_section(run, table):
    empty = run.ms("overhead_bench", "BM_EmptyLoop", None, "cpu_time")
    keep = run.ms("overhead_bench", "BM_LoopKeepingAValue", None, "cpu_time")
    pause = run.ms("overhead_bench", "BM_PauseResumePair", None, "cpu_time")
    # The smallest time any figure of the table rests on.
    smallest = None
    smallest_name = ""
    for program in ("hyperparse_bench", "readers_bench", "hostile_bench"):
        for name, entry in run.data.get(program, {}).get("runs", {}).items():
            if entry.get("error_occurred") or "cpu_time" not in entry:
                continue
            ms = entry["cpu_time"] * UNIT_TO_MS.get(entry.get("time_unit", "ns"), 1e-6)
            if smallest is None or ms < smallest:
                smallest, smallest_name = ms, f"{program} {name}"
    single = run.ms("overhead_bench", "BM_SingleIterationBatch", None, "cpu_time")
    lines = []
    if keep is not None:
        lines.append(f"- The timed loop costs {fmt_ms(keep)} per iteration when it keeps a value alive "
                     f"({fmt_ms(empty)} when empty: the compiler folds it); a batch of one single iteration, "
                     f"which includes the library's own timed start and end of a batch, {fmt_ms(single)}; a "
                     f"PauseTiming/ResumeTiming pair {fmt_ms(pause)} (CPU time).")
    if keep is not None and smallest:
        share = 100 * keep / smallest
        text = (f"- The smallest time in the table is {fmt_ms(smallest)} ({smallest_name}): the loop's cost per "
                f"iteration is {share:.2g} % of it.")
        if single is not None:
            # Each repetition of the in-memory benchmarks runs for at least 0.2 s in batches of many
            # iterations; the batch's own cost is spread over them.
            iterations = max(1, int(200.0 / smallest))
            text += (f" The batch's start and end are spread over the batch: at 0.2 s a repetition that figure "
                     f"ran about {iterations:,} iterations, so {fmt_ms(single / iterations)} each.")
        lines.append(text)
    if pause is not None:
        grid = [run.ms("grid_bench", "BM_SearchIntoNewTab"), run.ms("storedviews_bench", "BM_OpenSectionOf10000"),
                run.ms("grid_bench", "BM_TenThousandRowsFillAndPaint")]
        grid = [g for g in grid if g]
        if grid:
            lines.append(f"- The window benchmarks pause the clock once per iteration; that pair is "
                         f"{100 * pause / min(grid):.3f} % of the smallest of their figures ({fmt_ms(min(grid))}).")
    return lines


def main():
    args = sys.argv[1:]
    compare = None
    if len(args) == 4 and args[2] == "--compare":
        compare = args[3]
        args = args[:2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, output = args
    data = load(folder)
    if not data:
        print(f"benchtable: no JSON results in {folder}", file=sys.stderr)
        return 1
    run = Run(data)
    info = read_keyvalues(os.path.join(folder, "run.txt"))
    seconds = read_keyvalues(os.path.join(folder, "seconds.txt"))
    context = next(iter(data.values()))["context"]
    build_types = sorted({d["context"].get("library_build_type", "?") for d in data.values()})
    table = build_table(run)
    met, missed, without_figure = table.counts()
    total = sum(int(v) for v in seconds.values() if v.isdigit())

    doc = []
    doc.append("# Performance")
    doc.append("")
    doc.append("Written by `scripts/bench` from one run of every benchmark program in `bench/` "
               f"(Google Benchmark, {info.get('build_type', 'Release')} build). Each figure is two measurements taken side by side in the same "
               "run, and their ratio; where a goal is an absolute budget (milliseconds, megabytes, pages a second) "
               "the B column names the budget or the yardstick measured next to it, and the verdict comes from the "
               "budget.")
    doc.append("")
    doc.append("## Run")
    doc.append("")
    doc.append(f"- Date: {info.get('start_utc', context.get('date', '?'))} to {info.get('end_utc', '?')} UTC "
               f"({total // 60} min {total % 60} s of benchmarks)")
    doc.extend(machine(info, context))
    cores = context.get("num_cpus") or os.cpu_count() or 1
    loads = []
    for key in ("load_start", "load_end"):
        try:
            loads.append(float(info.get(key, "").split()[0]))
        except (ValueError, IndexError):
            pass
    if loads and max(loads) > cores + 0.5:
        load_text = (f"the {cores} cores were shared with other builds and test runs while this ran. Absolute "
                     "times are therefore slower and noisier than on a quiet machine; the ratios compare two "
                     "measurements taken under the same load, which is what the goals are about.")
    else:
        load_text = (f"no more than the {cores} cores' worth of work (the benchmarks' own processes included), so "
                     "the machine was otherwise close to quiet.")
    doc.append(f"- Load average (1/5/15 min) at the start {info.get('load_start', '?')}, at the end "
               f"{info.get('load_end', '?')}: {load_text}")
    doc.append(f"- Benchmark library build type reported: {', '.join(build_types)} (see below).")
    if info.get("build_type", "Release") != "Release" or info.get("note"):
        doc.append(f"- Build folder of this run: `{info.get('build_dir', '?')}`. {info.get('note', '')}".rstrip())
    doc.append("")
    doc.append("## Re-run")
    doc.append("")
    doc.append("```sh")
    doc.append("scripts/setup          # the Debian packages, once")
    doc.append("scripts/bench          # configures build-bench (Release, tests off), builds, runs, writes this file")
    doc.append("scripts/bench --no-build")
    doc.append("scripts/bench --table build-bench/results/<run>   # this file again from a run's JSON")
    doc.append("scripts/bench --table <run> --compare <other run>  # with the in-memory figures of a second run")
    doc.append("```")
    doc.append("")
    doc.append("Each program can also be run alone from `build-bench/bench/`, headless with "
               "`QT_QPA_PLATFORM=offscreen`; the benchmarks that need the site simulator start their own on "
               "loopback. The JSON of each program and its console output stay in `build-bench/results/<run>/`.")
    doc.append("")
    doc.append("## Figures")
    doc.append("")
    doc.append(f"{met} goals met, {len(missed)} not met"
               + (": " + "; ".join(f"{r[0]} – {r[1]}" + (" (no figure)" if r[7] else "") for r in missed)
                  if missed else "") + "."
               + (f" {len(without_figure)} of the goals not met have no figure: their benchmark failed or did "
                  "not run, and a goal without its figure counts as not met." if without_figure else ""))
    doc.append("")
    doc.append(table.markdown())
    doc.append("")
    doc.append("How the figures are taken:")
    doc.append("")
    doc.append("- In-memory benchmarks (cutting, readers, hostile pages) use CPU time, median of five repetitions "
               "run in random interleaving, so each contender's repetitions alternate with the others'. "
               "MB/s counts 2^20 bytes.")
    doc.append("- Benchmarks with processes, the simulator, the database or the window use wall time. The sqlite3 "
               "tool's time per statement is one process running the statement N times less one running "
               "`SELECT 1;` N times, divided by N (best of three), so starting the tool and opening the file are "
               "not counted against it. `sqlite3 -csv` is timed whole, as a user would run it.")
    doc.append("- The refresh runs the plain fetch loop and the refresh in each iteration, one after the other; "
               "the ratio is the sum of the refreshes over the sum of the fetch loops.")
    doc.append("- The new search tab is timed from the call of the search to the end of painting the filled tab; "
               "the JSON splits it into `search_ms` (tab, forced repaint, module call, marks) and `paint_ms`. "
               "The plain Qt tab beside it is the least Qt's own widgets take for the same picture: a plain "
               "QTableView over a QStandardItemModel holding the same 100 rows of cell texts, added as a page "
               "of a plain QTabWidget in a window of the same size, one forced repaint before the rows arrive "
               "(`repaint_ms`) and the page painted after (`paint_ms`), no detail panel, marks or database. "
               "The goal of the new tab lies below that floor: the plain tab's repaint or its paint alone "
               "takes more than the whole 50 % the goal allows over the module call.")
    doc.append("- Budgets named in time (10,000 rows, statistics, watch query, expired count) are judged on the "
               "median wall time of five repetitions of their benchmark: the time a user waits, whatever else "
               "the machine does. The CPU time of the benchmark's thread is shown next to it. A goal whose "
               "figure is missing (the benchmark failed or did not run) counts as not met.")
    doc.append("- Memory is the resident set (VmRSS) after 1.5 s of idling, of the programs started on the offscreen "
               "platform. The 10,000-row figure is the memory the allocator holds for the open tab (`mallinfo2`) above the window without it; the rise of the resident set is in the JSON as `rss_MB` (it stays flat when the rows fit into memory an earlier benchmark freed).")
    doc.append("")
    doc.append("## The benchmark library says it was built as DEBUG")
    doc.append("")
    doc.append("Debian's `libbenchmark1debian` 1.7.1 prints \"\\*\\*\\*WARNING\\*\\*\\* Library was built as DEBUG. "
               "Timings may be affected.\" and writes `\"library_build_type\": \"debug\"` into the JSON. What that "
               "means for these figures:")
    doc.append("")
    doc.append("- The warning is printed when the library was compiled without `NDEBUG`; it says nothing about "
               "optimisation. Debian builds the package with CMake's build type `None` (the installed "
               "`benchmarkTargets-none.cmake` names that configuration) and Debian's default flags `-g -O2`, "
               "without `-DNDEBUG`. So the library is optimised code with its internal checks "
               "(`BM_CHECK`, `assert`) left on. The machine code agrees: in `libbenchmark.so.1.7.1` 7 of its 330 "
               "functions set up a frame pointer and 63 of about 50,000 instructions store a register into a "
               "frame slot; a small C++ file compiled with GCC 12 at `-O0` sets up a frame in every function it "
               "defines (186) and spills at almost every statement (396 of 4,500 instructions), at `-O2` 1 and 0.")
    doc.append("- The code that runs per measured iteration is not in the library at all: `for (auto _ : state)` "
               "is inline code from `benchmark.h`, compiled into our programs "
               f"({info.get('build_type', 'Release')}, `{info.get('cxx_flags', '-O3 -DNDEBUG')}`: with NDEBUG its "
               "`assert` is gone too). The library is entered only at the start and end of a batch of iterations "
               "(`StartKeepRunning`, `FinishKeepRunning`) and at `PauseTiming`/`ResumeTiming`.")
    doc.append("- Measured in this run (`bench/overhead_bench`):")
    doc.extend("  " + line for line in overhead_section(run, table))
    doc.append("- Every figure above is a ratio of two measurements made with the same library in the same run; "
               "a constant cost of the library would shrink a ratio towards 1, and it is far too small to do "
               "that. The code under test is ours, optimised and built with NDEBUG.")
    doc.append("")
    doc.append("Building Google Benchmark ourselves in Release would need its source, which is not on this "
               "machine and would have to be fetched; given the above it would not change a figure, so the "
               "packaged library stays.")
    doc.append("")
    if compare:
        other = load(compare)
        other_info = read_keyvalues(os.path.join(compare, "run.txt"))
        if other:
            rows = [r for r in build_table(Run(other)).rows if r[5] and r[2] != "–" and r[0] in (
                "Cutting", "Readers", "Hostile pages")]
            doc.append(f"## The in-memory figures again from a {other_info.get('build_type', '?')} build")
            doc.append("")
            doc.append(f"Run in the same session, minutes apart ({other_info.get('start_utc', '?')} UTC, load "
                       f"{other_info.get('load_start', '?')}), from `{other_info.get('build_dir', compare)}` "
                       f"({other_info.get('build_type', '?')}, `{other_info.get('cxx_flags', '')}`"
                       + (", with the standard library's assertions" if other_info.get("checked_stdlib") == "ON"
                          else ", without the standard library's assertions")
                       + "), same machine.")
            doc.append("")
            sub = Table()
            sub.rows = rows
            doc.append(sub.markdown())
            doc.append("")
    doc.append("## Seconds per program")
    doc.append("")
    doc.append("| Program | Seconds |")
    doc.append("|---|---|")
    for name, value in seconds.items():
        doc.append(f"| {name} | {value} |")
    doc.append("")

    text = "\n".join(doc)
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
