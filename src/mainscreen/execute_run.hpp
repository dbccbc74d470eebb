// The run behind the execute button: compute, write the files, draw the pattern; the session keeps
// the result for the pointer readout.
#pragma once

#include "core/run_result.hpp"
#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

// The grid and panel redrawn for the vectors as they stand, the run computed from the session's
// parameters, its page, report and reference table written, the drawing area cleared and the
// pattern drawn; a beep ends it. The result is the session's last run.
const core::RunResult& ExecuteRun(core::RunSession& session, ScreenState& screen);

}  // namespace mainscreen
