// The flood fills the screens make: the main screen's background at start (the whole black screen
// up to colour 7, of which there is none yet) and a region full of holes and ragged edges.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/platform.hpp"
#include "ui/graphics.hpp"

namespace {

void StartUpBackground(benchmark::State& bench) {
    ui::InitGraph();
    ui::SetFillStyle(ui::SolidFill, 8);
    for (auto _ : bench) {
        bench.PauseTiming();
        std::fill_n(platform::Framebuffer(), platform::ScreenWidth * platform::ScreenHeight, 0);
        bench.ResumeTiming();
        ui::FloodFill(5, 5, 7);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * platform::ScreenWidth * platform::ScreenHeight);
}
BENCHMARK(StartUpBackground);

// Circles and crossing lines in the border colour: many short runs and many leaks around them.
void RaggedRegion(benchmark::State& bench) {
    ui::InitGraph();
    ui::SetColor(ui::LightGray);
    for (int i = 0; i < 40; ++i) {
        ui::Circle(16 * i % 640, 37 * i % 480, 5 + 7 * i % 60);
        if (i % 3 == 0) ui::Line(0, 11 * i, 639, 479 - 11 * i);
    }
    const std::vector<std::uint8_t> walls(
        platform::Framebuffer(), platform::Framebuffer() + platform::ScreenWidth * platform::ScreenHeight);
    ui::SetFillStyle(ui::SolidFill, ui::Blue);
    for (auto _ : bench) {
        bench.PauseTiming();
        std::copy(walls.begin(), walls.end(), platform::Framebuffer());
        bench.ResumeTiming();
        ui::FloodFill(320, 1, ui::LightGray);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RaggedRegion);

}  // namespace
