// The benchmark library's own cost, so that its build (with or without assertions) can be weighed
// against the figures measured with it: the timed loop per iteration (empty, and keeping one value
// alive), a batch of a single iteration (the library's timed start and end of a batch), and a
// pause/resume pair as the window benchmarks use around their untimed clean-up.

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyLoop(benchmark::State& state)
{
    for (auto _ : state) {
    }
}
BENCHMARK(BM_EmptyLoop);

void BM_LoopKeepingAValue(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(++value);
    }
}
BENCHMARK(BM_LoopKeepingAValue);

void BM_SingleIterationBatch(benchmark::State& state)
{
    for (auto _ : state) {
    }
}
BENCHMARK(BM_SingleIterationBatch)->Iterations(1);

void BM_PauseResumePair(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PauseResumePair);

} // namespace

BENCHMARK_MAIN();
