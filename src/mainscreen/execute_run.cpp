#include "mainscreen/execute_run.hpp"

#include <cstdint>

#include "base/error_stop.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/run_pattern.hpp"
#include "report/run_files.hpp"
#include "ui/messages.hpp"
#include "ui/time_stamp.hpp"

namespace mainscreen {
namespace {

// The run just made, on the screen. The panel is drawn before its c/a becomes the run's: it shows
// what was typed until the next redraw.
void ShowRun(core::RunSession& session, ScreenState& screen) {
    ResetGrid(screen, session.parameters);
    RedrawVectorGrid(session.parameters, screen);
    RedrawParameterPanel(session);
    core::TakeStandardAxialRatio(session.parameters);
    ClearDrawingArea();
    DrawRunPattern(*session.lastRun, screen.vectorColours);
    ui::Beep();
}

}  // namespace

const core::RunResult& ExecuteRun(core::RunSession& session, ScreenState& screen) {
    if (const base::FileProblem problem = report::TryComputeAndWriteRun(session, ui::TimeStampNow());
        problem.Failed())
        base::RuntimeErrorStop(problem.osError, problem.what, problem.file, problem.reason);
    ShowRun(session, screen);
    return *session.lastRun;
}

const core::RunResult* ExecuteRunOrNotify(core::RunSession& session, ScreenState& screen) {
    if (const base::FileProblem problem = report::TryComputeAndWriteRun(session, ui::TimeStampNow());
        problem.Failed()) {
        ui::ShowNoticeAndWait(problem.Text() + "\nthe run is not written: no file has changed");
        return nullptr;
    }
    ShowRun(session, screen);
    return &*session.lastRun;
}

const core::RunResult* RunSetAlone(core::RunSession& session, ScreenState& screen, int q, int p) {
    core::Parameters& parameters = session.parameters;
    parameters.vectorCount = 1;
    parameters.vectors[1] = {static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)};
    ResetGrid(screen, parameters);
    RedrawParameterPanel(session);
    RedrawVectorGrid(parameters, screen);
    return ExecuteRunOrNotify(session, screen);
}

}  // namespace mainscreen
