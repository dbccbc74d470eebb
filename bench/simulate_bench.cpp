// One simulated zone-axis pattern at the default settings (1.25 1/A, 200 kV): the ten-fold axis,
// a two-fold axis, and every zone axis the single-vector sets accept, one after another.
#include <benchmark/benchmark.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "core/simulate.hpp"
#include "support/accepted_axes.hpp"

namespace {

using Axis = std::pair<int, std::array<int, 6>>;

std::vector<Axis> AcceptedAxes() {
    std::set<Axis> axes;
    for (const testsupport::AcceptedAxis& a : testsupport::AcceptedCandidates())
        axes.insert({a.phase, a.indices});
    return {axes.begin(), axes.end()};
}

void BM_SimulatePattern(benchmark::State& bench) {
    const int phase = static_cast<int>(bench.range(0));
    const std::array<std::array<int, 6>, 3> axes{
        {{0, 0, 0, 0, 0, 1}, {-1, 1, 0, 0, 0, 0}, {2, -2, -3, 0, 3, 3}}};
    const std::array<int, 6> axis = axes[static_cast<std::size_t>(bench.range(1))];
    const core::SimulationSettings settings;
    std::size_t reflections = 0;
    for (auto _ : bench) {
        const core::SimulatedPattern pattern = core::SimulatePattern(phase, axis, settings);
        reflections = pattern.reflections.size();
        benchmark::DoNotOptimize(pattern);
    }
    bench.counters["reflections"] = static_cast<double>(reflections);
}
// A, G and the first candidate of T2 (t, 1); T2 and T16.
BENCHMARK(BM_SimulatePattern)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMicrosecond);

// The 2,144 distinct accepted zone axes in turn: the mean time of a pattern a user asks for.
void BM_SimulateAcceptedAxes(benchmark::State& bench) {
    static const std::vector<Axis> axes = AcceptedAxes();
    core::SimulationSettings settings;
    settings.kiloVolts = static_cast<double>(bench.range(0));
    std::size_t next = 0;
    for (auto _ : bench) {
        const Axis& axis = axes[next];
        next = (next + 1) % axes.size();
        benchmark::DoNotOptimize(core::SimulatePattern(axis.first, axis.second, settings));
    }
}
BENCHMARK(BM_SimulateAcceptedAxes)->Arg(200)->Arg(0)->Unit(benchmark::kMicrosecond);

// Is V excited at a zone axis: what a list of candidates asks once for each.
void BM_VectorExcitation(benchmark::State& bench) {
    const core::SimulationSettings settings;
    for (auto _ : bench)
        benchmark::DoNotOptimize(core::VectorExcitationAt(1, 1, 1, {2, -2, -3, 0, 3, 3}, settings));
}
BENCHMARK(BM_VectorExcitation)->Unit(benchmark::kMicrosecond);

}  // namespace
