// The runs the benchmarks measure: the start screen's single vector, and nine vectors of phase T2
// (Q cycling 1..4, P cycling 1..3).
#pragma once

#include <cstdint>

#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "platform/headless/headless.hpp"
#include "ui/graphics.hpp"

namespace benchruns {

// Sets the state for a run of `vectors` vectors (1 or 9) on a fresh black screen.
inline void PrepareRun(int vectors) {
    headless::Reset();
    ui::InitGraph();
    core::state.phase = 1;
    core::state.vectorCount = static_cast<std::int16_t>(vectors);
    for (int i = 1; i <= vectors; ++i)
        core::state.vectors[i] = {static_cast<std::uint8_t>(1 + (i - 1) % 4),
                                  static_cast<std::uint8_t>(1 + (i - 1) % 3)};
    core::state.carry = {};
    core::ResetRun();
}

}  // namespace benchruns
