#include "mainscreen/command_loop.hpp"

#include <cmath>
#include <cstdint>

#include "base/text_conversions.hpp"
#include "base/text_file.hpp"
#include "core/run_values.hpp"
#include "mainscreen/button_map.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/measure_screen.hpp"
#include "mainscreen/readout_hook.hpp"
#include "report/parameter_file.hpp"
#include "screens/title_screen.hpp"
#include "ui/file_picker.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"

namespace mainscreen {
namespace {

void WholeScreenViewPort() {
    ui::SetViewPort(0, 0, ui::GetMaxX(), ui::GetMaxY(), true);
}

void BeepAndPause() {
    ui::Beep();
    ui::ShortPause();
}

// Controls that step through values go on stepping, one step a pause, while the button is held and
// the pointer stays on them.
void StepAndPause(CommandId code) {
    ui::RepeatWhileHeld([code](int x, int y) { return HitTest(x, y) == code; });
    BeepAndPause();
}

void LoadThroughPicker(core::RunSession& session, ScreenState& screen) {
    const std::string previousName = session.paramFileName;
    ui::SetViewPort(0, 20, 639, 479, true);
    // A click on no name leaves the parameter file name as it was.
    const std::string picked = ui::PickFile("INPUT\\*.inp");
    if (!picked.empty()) session.paramFileName = picked;
    WholeScreenViewPort();
    // A file gone since it was listed, or since it was loaded (a click on no name loads the current
    // one again), leaves the parameters as they are: a notice says so instead of ending the program.
    if (const std::string file = "INPUT\\" + session.paramFileName; !base::FileExists(file)) {
        session.paramFileName = previousName;
        ui::ShowNoticeAndWait(file + ":\nis not there; the parameters stay as they are");
    } else if (LoadParametersOrNotify(session, screen, previousName)) {
        core::TakeStandardAxialRatio(session.parameters);
    }
    RedrawParameterPanel(session);
}

void CycleQ(core::Parameters& parameters, ScreenState& screen, int k) {
    if (k > parameters.vectorCount) return;
    auto& q = parameters.vectors[k].q;
    q = q >= 4 ? 1 : q + 1;
    for (int i = 1; i <= 9; ++i)
        if (core::IsValidQ(parameters.vectors[i].q))
            screen.qLabels[i] = core::QLabelTable[parameters.vectors[i].q];
    RedrawVectorGrid(parameters, screen);
    StepAndPause(static_cast<CommandId>(CmdCycleQ + k));
}

void CycleP(core::Parameters& parameters, ScreenState& screen, int k) {
    if (k > parameters.vectorCount) return;
    auto& p = parameters.vectors[k].p;
    p = p >= core::MaxWindowP(parameters.phase) ? 1 : p + 1;
    for (int i = 1; i <= 9; ++i) screen.pLabels[i] = base::IntToText(parameters.vectors[i].p);
    RedrawVectorGrid(parameters, screen);
    StepAndPause(static_cast<CommandId>(CmdCycleP + k));
}

void DoCommand(core::RunSession& session, ScreenState& screen, CommandId code) {
    core::Parameters& parameters = session.parameters;
    switch (code) {
        case CmdHelp:
        case CmdClock:
        case CmdViewReport:
            RunAuxiliaryScreen(session, code);
            WholeScreenViewPort();
            break;
        case CmdLoadParameters:
            LoadThroughPicker(session, screen);
            break;
        case CmdSaveParameters:
            SaveParameters(session);
            break;
        case CmdNextPhase:
            parameters.phase = parameters.phase >= 8 ? 1 : parameters.phase + 1;
            core::TakeStandardAxialRatio(parameters);
            RedrawParameterPanel(session);
            StepAndPause(code);
            break;
        case CmdEditAxialRatio: {
            // A c/a that is no finite positive number (forty nines are infinite in a stored real)
            // is refused: the old value stays, and an extra beep says so.
            const float value = ui::AskReal("c/a : ", parameters.axialRatio);
            if (std::isfinite(value) && value > 0.0f) {
                parameters.axialRatio = value;
            } else {
                ui::Beep();
            }
            RedrawParameterPanel(session);
            BeepAndPause();
            break;
        }
        case CmdEditVectorCount: {
            const std::int16_t value = ui::AskInteger("number of vectors [1-9]: ",
                                                      static_cast<std::int16_t>(parameters.vectorCount));
            parameters.vectorCount = value < 1 ? 1 : value > 9 ? 9 : value;
            RedrawParameterPanel(session);
            RedrawVectorGrid(parameters, screen);
            break;
        }
        case CmdExecute:
            ExecuteRunOrNotify(session, screen);
            break;
        case CmdToggleMonochrome:
            screen.monochrome = !screen.monochrome;
            ResetColours(screen);
            RedrawColourSwatches(screen);
            StepAndPause(code);
            break;
        case CmdTitleScreen:
            screens::DrawTitleScreen();
            break;
        case CmdFigure1:
            screens::DrawFigure1();
            break;
        case CmdFigure2:
            screens::DrawFigure2();
            break;
        default:
            if (code > CmdCycleQ && code <= CmdCycleQ + 9) CycleQ(parameters, screen, code - CmdCycleQ);
            if (code > CmdCycleP && code <= CmdCycleP + 9) CycleP(parameters, screen, code - CmdCycleP);
            break;
    }
}

// A run the host asked for (the web page's measure panel): its phase with the standard c/a and its
// vector run alone, as a set picked on the measure screen is. A request the window could not have
// set up is refused with a beep.
void DoHostRequest(core::RunSession& session, ScreenState& screen, const ui::HostRequest& request) {
    if (!core::PhaseRange.Contains(request.phase) || !core::QRange.Contains(request.q) ||
        !core::PRange.Contains(request.p) || request.p > core::MaxWindowP(request.phase)) {
        ui::Beep();
        return;
    }
    session.parameters.phase = request.phase;
    core::TakeStandardAxialRatio(session.parameters);
    RunSetAlone(session, screen, request.q, request.p);
}

}  // namespace

bool LoadParametersOrNotify(core::RunSession& session, ScreenState& screen, const std::string& previousName) {
    const core::ParameterProblem problem = report::LoadParameters(session);
    if (!problem.Refused()) {
        ResetGrid(screen, session.parameters);
        RedrawVectorGrid(session.parameters, screen);
        RedrawParameterPanel(session);
        return true;
    }
    session.paramFileName = previousName;
    ui::ShowNoticeAndWait(problem.Text());
    return false;
}

void SaveParameters(core::RunSession& session) {
    const std::string name = ui::AskText("save as[*.inp] : ", "");
    const core::ParameterProblem problem = report::WriteParameterFile(session, name);
    if (problem.Refused()) {
        ui::ShowNoticeAndWait(problem.Text());
        return;
    }
    RedrawFileNameField(session.paramFileName);
}

void CommandLoop(core::RunSession& session, ScreenState& screen) {
    CommandId code = CmdNone;
    do {
        const ui::Click click = ui::WaitClickKeyOrRequest();
        if (click.buttons == 0) {
            if (ui::HostRequest request; ui::TakeHostRequest(request)) {
                DoHostRequest(session, screen, request);
                continue;
            }
            // M opens the measure screen; other keys mean nothing here.
            if (const int key = ui::TakeWaitingKey(); key == 'm' || key == 'M') {
                RunMeasureScreen(session, screen);
                WholeScreenViewPort();
            }
            continue;
        }
        code = HitTest(click.x, click.y);
        if (click.buttons == 2) RunReadout(session, screen);
        DoCommand(session, screen, code);
    } while (code != CmdExit);
}

}  // namespace mainscreen
