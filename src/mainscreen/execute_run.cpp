#include "mainscreen/execute_run.hpp"

#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/main_screen.hpp"
#include "postscript/page.hpp"
#include "postscript/plot/pattern_plot.hpp"
#include "report/run_files.hpp"
#include "ui/messages.hpp"

namespace mainscreen {

using core::state;

void DrawRunPattern(const core::RunResult& result) {
    postscript::DrawPoleMarker();
    postscript::DrawPhaseHeading(result.phase);
    int number = 0;
    for (const core::VectorResult& vector : result.vectors) {
        ++number;
        postscript::PlotVectorOnScreen(vector, number, state.vectorColours[number]);
    }
}

core::RunResult ComputeAndWriteRun() {
    const core::RunInput input = core::RunInputFromState();
    core::RunResult result = core::ComputeRun(input, state.carry);
    state.axialRatio = input.axialRatio;
    report::WriteRunFiles(result, state.reportFileName, state.psFileName, base::TimeStampText());
    return result;
}

core::RunResult ExecuteRun() {
    core::ResetRun();
    RedrawVectorGrid();
    RedrawParameterPanel();
    core::ClearCandidates();
    const core::RunResult result = ComputeAndWriteRun();
    ClearDrawingArea();
    for (int i = 1; i <= 10; ++i) state.vectorColours[i] = state.monochrome ? 0 : core::DefaultColours[i];
    DrawRunPattern(result);
    core::StoreForReadout(result);
    ui::Beep();
    return result;
}

}  // namespace mainscreen
