// The run behind the execute button: compute, write the files, draw the pattern, keep the result
// for the pointer readout.
#pragma once

#include "core/run_result.hpp"

namespace mainscreen {

// The grid and panel redrawn for the vectors as they stand, the run computed from the state, its
// page, report and reference table written, the drawing area cleared and the pattern drawn, and
// the result stored for the readout; a beep ends it. The result comes back for those who want it.
core::RunResult ExecuteRun();

// The run of the state's parameters computed and its page, report and reference table written;
// the state keeps c/a as the run used it.
core::RunResult ComputeAndWriteRun();

// The pattern of a run on the screen: the marker of the ten-fold axis, the phase heading and each
// vector's pattern in its working colour.
void DrawRunPattern(const core::RunResult& result);

}  // namespace mainscreen
