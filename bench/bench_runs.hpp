// The runs the benchmarks measure: the start screen's single vector, and nine vectors of phase T2
// (Q cycling 1..4, P cycling 1..3).
#pragma once

#include <cstdint>

#include "core/run_session.hpp"
#include "platform/headless/headless.hpp"
#include "ui/graphics.hpp"

namespace benchruns {

// A session for a run of `vectors` vectors (1 or 9), on a fresh black screen.
inline core::RunSession PrepareRun(int vectors) {
    headless::Reset();
    ui::InitGraph();
    core::RunSession session;
    session.paramFileName = "pelor.inp";
    session.parameters.phase = 1;
    session.parameters.vectorCount = vectors;
    for (int i = 1; i <= vectors; ++i)
        session.parameters.vectors[i] = {static_cast<std::uint8_t>(1 + (i - 1) % 4),
                                         static_cast<std::uint8_t>(1 + (i - 1) % 3)};
    return session;
}

}  // namespace benchruns
