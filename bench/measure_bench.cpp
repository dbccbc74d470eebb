// One ranking of a measurement against every (Q, P) of a phase, with and without tilt readings.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/indexing.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"

namespace {

// T16 (128 sets) or T2 (16 sets), measured from its (1/t, 3).
core::MeasureInput Measurement(int phase, bool tilts) {
    core::MeasureInput input;
    input.phase = phase;
    const float alpha = core::VectorAlpha(3, 3, core::DefaultAxialRatio[phase]);
    input.psi = alpha * 57.29577951308232;
    input.rho = 3 / std::sin(alpha);
    if (tilts) input.tilts = {{2.1, -4.0}, {20.5, 11.2}, {28.0, 21.0}};
    return input;
}

void BM_RankMeasurement(benchmark::State& bench) {
    const core::MeasureInput input = Measurement(static_cast<int>(bench.range(0)), bench.range(1) != 0);
    for (auto _ : bench) benchmark::DoNotOptimize(core::RankMeasurement(input));
}
BENCHMARK(BM_RankMeasurement)->Args({1, 0})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMicrosecond);

// Every P a parameter file allows (255): the ranking a pointer follows must still keep up.
void BM_RankMeasurementEveryP(benchmark::State& bench) {
    core::MeasureInput input = Measurement(static_cast<int>(bench.range(0)), bench.range(1) != 0);
    input.maxP = 255;
    for (auto _ : bench) benchmark::DoNotOptimize(core::RankMeasurement(input));
}
BENCHMARK(BM_RankMeasurementEveryP)->Args({1, 0})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
