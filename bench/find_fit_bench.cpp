// Spots found and the two-fold frame fitted on a 1024^2 16-bit synthetic micrograph (T8, 21.4 px
// layer lines, a saturated beam): each step alone and the two together, as the batch tool and the
// page run them.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"
#include "support/synthetic_micrograph.hpp"

namespace {

const testsupport::Micrograph& Pattern() {
    static const testsupport::Micrograph m = [] {
        testsupport::MicrographSpec spec;
        spec.phase = 4;
        spec.layerSpacing = 21.4;
        spec.turn = 33;
        spec.vq = 2;
        spec.vp = 7;
        return testsupport::MakeMicrograph(spec);
    }();
    return m;
}

core::ImageView View() {
    const testsupport::Micrograph& m = Pattern();
    return {m.samples.data(), m.width, m.height, 0, core::SampleType::UInt16};
}

void BM_FindSpots(benchmark::State& state) {
    const core::ImageView view = View();
    for (auto _ : state) benchmark::DoNotOptimize(core::FindSpots(view));
}
BENCHMARK(BM_FindSpots)->Unit(benchmark::kMillisecond);

void BM_FitTwoFoldFrame(benchmark::State& state) {
    const core::SpotsResult found = core::FindSpots(View());
    const core::PixelPoint beam{found.beam.x, found.beam.y};
    state.counters["spots"] = static_cast<double>(found.spots.size());
    for (auto _ : state) benchmark::DoNotOptimize(core::FitTwoFoldFrame(found.spots, beam));
}
BENCHMARK(BM_FitTwoFoldFrame)->Unit(benchmark::kMillisecond);

void BM_FindAndFit(benchmark::State& state) {
    const core::ImageView view = View();
    for (auto _ : state) {
        const core::SpotsResult found = core::FindSpots(view);
        benchmark::DoNotOptimize(
            core::FitTwoFoldFrame(found.spots, core::PixelPoint{found.beam.x, found.beam.y}));
    }
}
BENCHMARK(BM_FindAndFit)->Unit(benchmark::kMillisecond);

}  // namespace
