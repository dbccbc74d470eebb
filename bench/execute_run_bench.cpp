// Time of one whole run (report, reference table, page, drawing) for one and for nine vectors.
#include <benchmark/benchmark.h>

#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/execute_run.hpp"
#include "support/work_dir.hpp"

namespace {

void BM_ExecuteRun(benchmark::State& bench) {
    testsupport::WorkDir work;
    const int vectors = static_cast<int>(bench.range(0));
    core::state.vectorCount = static_cast<std::int16_t>(vectors);
    for (int i = 1; i <= vectors; ++i)
        core::state.vectors[i] = {static_cast<std::uint8_t>(1 + (i - 1) % 4),
                                  static_cast<std::uint8_t>(1 + i % 4)};
    for (auto _ : bench) mainscreen::ExecuteRun();
}
BENCHMARK(BM_ExecuteRun)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
