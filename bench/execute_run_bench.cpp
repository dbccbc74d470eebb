// Time of one whole run (report, reference table, page, drawing) for one and for nine vectors.
#include <benchmark/benchmark.h>

#include "bench_runs.hpp"
#include "mainscreen/execute_run.hpp"
#include "support/work_dir.hpp"

namespace {

void BM_ExecuteRun(benchmark::State& bench) {
    testsupport::WorkDir work;
    benchruns::PrepareRun(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        // Every run starts from the same carry, so each iteration does the same work.
        core::state.carry = {};
        mainscreen::ExecuteRun();
    }
}
BENCHMARK(BM_ExecuteRun)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
