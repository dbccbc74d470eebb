#include "mainscreen/readout.hpp"

#include <cmath>
#include <cstdint>

#include "base/text_conversions.hpp"
#include "core/indexing_state.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace mainscreen {

using core::MaxCandidates;
using core::MaxSpots;
using core::state;
namespace {

// The readout panel at the top left of the drawing area.
constexpr int PanelLeft = 120;
constexpr int PanelTop = 26;
constexpr int PanelRight = 350;
constexpr int PanelBottom = 250;
constexpr int LabelX = 125;
constexpr int DeltaX = 290;

void ClearPanel() {
    ui::FillArea(PanelLeft, PanelTop, PanelRight, PanelBottom, ui::LightGray);
}

std::string Number(float value) {
    return base::RealToTextSpaced(value, 7, 3);
}

}  // namespace

void ToggleIndexingMode() {
    state.indexingMode = !state.indexingMode;
    if (state.indexingMode) {
        ui::DrawShadowBox(5, 25, 100, 15, 1, ui::Red, ui::Black);
        ui::DrawCentredText(5, 100, 29, ui::Red, "indexing");
        ui::SetMouseRange(117, 632, 25, 470);  // the drawing area
    } else {
        ui::FillGreyArea(4, 20, 110, 43);  // the marker and its shadow
        ClearPanel();
        ui::ResetMouseRange();
    }
    ui::Beep();
    ui::ShortPause();
}

void ReadoutLoop() {
    if (!state.readoutActive) return;
    int buttons = 0;
    do {
        const ui::Click click = ui::WaitClick();
        buttons = click.buttons;
        if (buttons == 1) ShowReadout(NearestSpot(click.x, click.y));
        ui::ShortPause();
    } while (buttons != 2);
}

int NearestSpot(int x, int y) {
    float best = 10000.0f;
    int m = MaxSpots;
    for (int c = 1; c <= state.spotCount; ++c) {
        // Exact in whole numbers: distances beyond 181 pixels do not fit 16 bits squared.
        const long long dx = static_cast<long long>(state.spots[c].x) - x;
        const long long dy = static_cast<long long>(state.spots[c].y) - y;
        float d = static_cast<float>(dy * dy + dx * dx);
        if (d > 0.0f) d = static_cast<float>(std::sqrt(static_cast<double>(d)));
        if (d < best) {
            best = d;
            m = c;
        }
    }
    ui::SetPointerPosition(state.spots[m].x, state.spots[m].y);
    return m;
}

void ShowReadout(int m) {
    ClearPanel();
    ui::DrawText(LabelX, 30, ui::Black, "angle from A: " + Number(state.candidateTraceAngles[m][1]));
    ui::DrawText(LabelX, 45, ui::Red, "indices");
    ui::DrawText(DeltaX, 45, ui::Red, " delta");
    int row = 0;
    for (int k = 1; k <= MaxCandidates; ++k) {
        const std::string& label = state.candidateLabels[m][k];
        const float delta = state.candidateDeltas[m][k];
        if (label.empty() || delta == 0.0f) continue;
        ++row;
        ui::DrawText(LabelX, 45 + 12 * row, ui::Blue, label);
        ui::DrawText(DeltaX, 45 + 12 * row, ui::LightBlue, Number(delta));
    }
}

void RunPointerReadout() {
    state.readoutActive = true;
    ToggleIndexingMode();
    ReadoutLoop();
    ToggleIndexingMode();
    state.readoutActive = false;
}

}  // namespace mainscreen
