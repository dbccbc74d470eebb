// The run behind the execute button: compute, write the files, draw the pattern; the session keeps
// the result for the pointer readout.
#pragma once

#include "core/run_result.hpp"
#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

// The run computed from the session's parameters and its page, report and reference table written;
// then the grid and panel redrawn for the vectors as they stand, the drawing area cleared and the
// pattern drawn; a beep ends it. The result is the session's last run, and the panel's c/a becomes
// the one the run used. Files that cannot be written end the program through the error stop (the
// batch tool's picture).
const core::RunResult& ExecuteRun(core::RunSession& session, ScreenState& screen);

// The same for the window's own runs (execute, the host's request, a set picked on the measure
// screen): a run whose files cannot be written is a notice that names the file and the reason, and
// the parameters, the screen, the session's last run and every file stay as they were. Null then.
const core::RunResult* ExecuteRunOrNotify(core::RunSession& session, ScreenState& screen);

// A set run alone, as a set picked on the measure screen and a run asked for by the page's measure
// panel are: (q, p) becomes V1, the one vector, shown on the panel and in the grid as a loaded file
// would show them, and the run is made as ExecuteRunOrNotify makes it.
const core::RunResult* RunSetAlone(core::RunSession& session, ScreenState& screen, int q, int p);

}  // namespace mainscreen
