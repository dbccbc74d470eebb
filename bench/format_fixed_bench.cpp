// One call of the number formatter, for the kinds of values the files are full of.
#include <benchmark/benchmark.h>

#include "base/text_conversions.hpp"

namespace {

void Format(benchmark::State& bench, double value, int width, int decimals) {
    for (auto _ : bench) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(base::FormatFixed(value, width, decimals));
    }
}

BENCHMARK_CAPTURE(Format, whole_4_0, 484.0, 4, 0);
BENCHMARK_CAPTURE(Format, coordinate_6_3, static_cast<double>(123.456789f), 6, 3);
BENCHMARK_CAPTURE(Format, negative_6_3, static_cast<double>(-1452.0f), 6, 3);
BENCHMARK_CAPTURE(Format, tie_6_3, 617.5625, 6, 3);
BENCHMARK_CAPTURE(Format, grey_4_2, static_cast<double>(0.3f), 4, 2);
BENCHMARK_CAPTURE(Format, angle_8_4, static_cast<double>(31.717474f), 8, 4);
BENCHMARK_CAPTURE(Format, large_12_3, 123456789012.345, 12, 3);

void FormatInteger(benchmark::State& bench) {
    long n = 0;
    for (auto _ : bench) benchmark::DoNotOptimize(base::FormatInt(n++ & 1023, 4));
}
BENCHMARK(FormatInteger);

}  // namespace
