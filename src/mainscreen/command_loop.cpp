#include "mainscreen/command_loop.hpp"

#include <cmath>
#include <cstdint>

#include "base/text_conversions.hpp"
#include "core/indexing_state.hpp"
#include "core/parameter_file.hpp"
#include "mainscreen/button_map.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/readout_hook.hpp"
#include "screens/title_screen.hpp"
#include "ui/file_picker.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"

namespace mainscreen {
namespace {

using core::state;

void WholeScreenViewPort() {
    ui::SetViewPort(0, 0, ui::GetMaxX(), ui::GetMaxY(), true);
}

void BeepAndPause() {
    ui::Beep();
    ui::ShortPause();
}

// Controls that step through values go on stepping, one step a pause, while the button is held.
void StepAndPause() {
    ui::RepeatWhileHeld();
    BeepAndPause();
}

void SetStandardAxialRatio() {
    if (core::IsValidPhase(state.phase)) state.axialRatio = core::DefaultAxialRatio[state.phase];
}

void LoadThroughPicker() {
    const std::string previousName = state.paramFileName;
    ui::SetViewPort(0, 20, 639, 479, true);
    // A click on no name leaves the parameter file name as it was.
    const std::string picked = ui::PickFile("INPUT\\*.inp");
    if (!picked.empty()) state.paramFileName = picked;
    WholeScreenViewPort();
    if (LoadParametersOrNotify(previousName)) SetStandardAxialRatio();
    RedrawParameterPanel();
}

void CycleQ(int k) {
    if (k > state.vectorCount) return;
    auto& q = state.vectors[k].q;
    q = q >= 4 ? 1 : q + 1;
    for (int i = 1; i <= 9; ++i)
        if (core::IsValidQ(state.vectors[i].q)) state.qLabels[i] = core::QLabelTable[state.vectors[i].q];
    RedrawVectorGrid();
    StepAndPause();
}

void CycleP(int k) {
    if (k > state.vectorCount) return;
    auto& p = state.vectors[k].p;
    p = p >= 4 * state.phase ? 1 : p + 1;
    for (int i = 1; i <= 9; ++i) state.pLabels[i] = base::IntToText(state.vectors[i].p);
    RedrawVectorGrid();
    StepAndPause();
}

void Carry(CommandId code) {
    switch (code) {
        case CmdHelp:
        case CmdClock:
        case CmdViewReport:
            RunAuxiliaryScreen(code);
            WholeScreenViewPort();
            break;
        case CmdLoadParameters:
            LoadThroughPicker();
            break;
        case CmdSaveParameters:
            SaveParameters();
            break;
        case CmdNextPhase:
            state.phase = state.phase >= 8 ? 1 : static_cast<std::int16_t>(state.phase + 1);
            SetStandardAxialRatio();
            RedrawParameterPanel();
            StepAndPause();
            break;
        case CmdEditAxialRatio: {
            // A c/a that is no finite positive number (forty nines are infinite in a stored real)
            // is refused: the old value stays, and an extra beep says so.
            const float value = ui::AskReal("c/a : ", state.axialRatio);
            if (std::isfinite(value) && value > 0.0f) {
                state.axialRatio = value;
            } else {
                ui::Beep();
            }
            RedrawParameterPanel();
            BeepAndPause();
            break;
        }
        case CmdEditVectorCount: {
            const std::int16_t value = ui::AskInteger("number of vectors [1-9]: ", state.vectorCount);
            state.vectorCount = value < 1 ? 1 : value > 9 ? 9 : value;
            RedrawParameterPanel();
            RedrawVectorGrid();
            break;
        }
        case CmdExecute:
            ExecuteRun();
            break;
        case CmdToggleMonochrome:
            state.monochrome = !state.monochrome;
            for (int i = 1; i <= 10; ++i)
                state.vectorColours[i] = state.monochrome ? 0 : core::DefaultColours[i];
            RedrawColourSwatches();
            StepAndPause();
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
            if (code > CmdCycleQ && code <= CmdCycleQ + 9) CycleQ(code - CmdCycleQ);
            if (code > CmdCycleP && code <= CmdCycleP + 9) CycleP(code - CmdCycleP);
            break;
    }
}

}  // namespace

bool LoadParametersOrNotify(const std::string& previousName) {
    const core::ParameterProblem problem = core::LoadParameters();
    if (!problem.Refused()) {
        RedrawVectorGrid();
        RedrawParameterPanel();
        return true;
    }
    state.paramFileName = previousName;
    ui::ShowNoticeAndWait(problem.Text());
    return false;
}

void SaveParameters() {
    const std::string name = ui::AskText("save as[*.inp] : ", "");
    const core::ParameterProblem problem = core::WriteParameterFile(name);
    if (problem.Refused()) {
        ui::ShowNoticeAndWait(problem.Text());
        return;
    }
    RedrawFileNameField();
}

void CommandLoop() {
    CommandId code = CmdNone;
    do {
        const ui::Click click = ui::WaitClick();
        code = HitTest(click.x, click.y);
        if (click.buttons == 2) RunReadout();
        Carry(code);
    } while (code != CmdExit);
}

}  // namespace mainscreen
