#include "mainscreen/execute_run.hpp"

#include "mainscreen/main_screen.hpp"
#include "mainscreen/run_pattern.hpp"
#include "report/run_files.hpp"
#include "ui/messages.hpp"
#include "ui/time_stamp.hpp"

namespace mainscreen {

const core::RunResult& ExecuteRun(core::RunSession& session, ScreenState& screen) {
    ResetGrid(screen, session.parameters);
    session.lastRun.reset();
    RedrawVectorGrid(session.parameters, screen);
    RedrawParameterPanel(session);
    const core::RunResult& result = report::ComputeAndWriteRun(session, ui::TimeStampNow());
    ClearDrawingArea();
    DrawRunPattern(result, screen.vectorColours);
    ui::Beep();
    return result;
}

}  // namespace mainscreen
