// The computation of a run alone, and the walk of its trace arcs alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_runs.hpp"
#include "core/indexing.hpp"
#include "support/work_dir.hpp"

namespace {

void BM_ComputeRun(benchmark::State& bench) {
    testsupport::WorkDir work;
    const core::RunInput input =
        core::InputOf(benchruns::PrepareRun(static_cast<int>(bench.range(0))).parameters);
    for (auto _ : bench) {
        core::RunCarry carry;
        benchmark::DoNotOptimize(core::ComputeRun(input, carry));
    }
}
BENCHMARK(BM_ComputeRun)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

// Every curved arc of the run walked again: items are arcs.
void BM_WalkArcsOfRun(benchmark::State& bench) {
    testsupport::WorkDir work;
    const core::RunSession session = benchruns::PrepareRun(static_cast<int>(bench.range(0)));
    core::RunCarry carry;
    const core::RunResult result = core::ComputeRun(core::InputOf(session.parameters), carry);
    std::vector<core::TraceArc> arcs;
    for (const core::VectorResult& vector : result.vectors)
        for (const core::TraceArc& arc : vector.arcs)
            if (!arc.straight) arcs.push_back(arc);
    for (auto _ : bench) {
        for (const core::TraceArc& arc : arcs) {
            benchmark::DoNotOptimize(core::WalkArc(arc.centreX, arc.centreY, arc.radius, arc.points[0],
                                                   arc.points[1], arc.points[2], arc.points[3]));
        }
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * arcs.size()));
}
BENCHMARK(BM_WalkArcsOfRun)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
