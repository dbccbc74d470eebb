#include "mainscreen/readout.hpp"

#include <cmath>
#include <string>

#include "base/text_conversions.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace mainscreen {
namespace {

// The readout panel at the top left of the drawing area.
constexpr int PanelLeft = 120;
constexpr int PanelTop = 26;
constexpr int PanelRight = 350;
constexpr int PanelBottom = 250;
constexpr int LabelX = 125;
constexpr int DeltaX = 290;
constexpr std::size_t MaxLabelLength = 20;

void ClearPanel() {
    ui::FillArea(PanelLeft, PanelTop, PanelRight, PanelBottom, ui::LightGray);
}

std::string Number(float value) {
    return base::RealToTextSpaced(value, 7, 3);
}

// Runs `visit(vector, spot)` over the last run's spots, in their numbers' order, up to MaxSpots.
template <typename Visit>
void ForEachSpot(const core::RunSession& session, Visit visit) {
    if (!session.lastRun) return;
    for (const core::VectorResult& vector : session.lastRun->vectors)
        for (const core::Spot& spot : vector.spots) {
            if (spot.number > MaxSpots) return;
            visit(vector, spot);
        }
}

std::string IndicesLabel(const core::Candidate& c) {
    std::string label;
    for (std::size_t j = 0; j < 5; ++j) label += base::IntToTextSpaced(c.indices[j]);
    label += base::IntToText(c.indices[5]);
    return base::CutText(label, MaxLabelLength);
}

// The accepted candidates of spot m by their slot, the trace angle of the first slot's, and the
// spot's vector.
struct SpotCandidates {
    const core::Candidate* bySlot[MaxCandidates + 1] = {};
    float angleFromA = 0.0f;
    const core::VectorResult* vector = nullptr;

    // The rows the panel lists, in its order.
    template <typename Visit>
    void ForEachListed(Visit visit) const {
        for (int k = 1; k <= MaxCandidates; ++k)
            if (bySlot[k] && bySlot[k]->delta != 0.0f) visit(*bySlot[k]);
    }
};

SpotCandidates CandidatesOf(const core::RunSession& session, int m) {
    SpotCandidates found;
    ForEachSpot(session, [&](const core::VectorResult& vector, const core::Spot& spot) {
        if (spot.number != m) return;
        found.vector = &vector;
        for (const core::Candidate& c : spot.candidates) {
            if (!c.accepted || c.slot < 1 || c.slot > MaxCandidates) continue;
            found.bySlot[c.slot] = &c;
            if (c.slot == 1) found.angleFromA = vector.traceAngles[static_cast<std::size_t>(c.traceRow - 1)];
        }
    });
    return found;
}

}  // namespace

void ToggleIndexingMode(ScreenState& screen) {
    screen.indexingMode = !screen.indexingMode;
    if (screen.indexingMode) {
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

void ReadoutLoop(const core::RunSession& session, const ScreenState& screen) {
    if (!screen.readoutActive) return;
    int buttons = 0;
    ListedZoneAxes listed;  // what the panel lists now
    do {
        const ui::Click click = ui::WaitClickOrKey();
        buttons = click.buttons;
        if (buttons == 0) {
            // S shows the simulated pattern of what the panel lists; other keys mean nothing here.
            if (IsSimulateKey(ui::TakeWaitingKey())) ShowSimulatedPattern(listed);
            continue;
        }
        if (buttons == 1) {
            const int m = NearestSpot(session, click.x, click.y);
            ShowReadout(session, m);
            listed = ListedZoneAxesOf(session, m);
        }
        ui::ShortPause();
    } while (buttons != 2);
    ui::DropTypedKeys();
}

int NearestSpot(const core::RunSession& session, int x, int y) {
    float best = 10000.0f;
    int m = MaxSpots;
    int mx = 0;
    int my = 0;
    ForEachSpot(session, [&](const core::VectorResult&, const core::Spot& spot) {
        // Exact in whole numbers: distances beyond 181 pixels do not fit 16 bits squared.
        const long long dx = static_cast<long long>(spot.screenX) - x;
        const long long dy = static_cast<long long>(spot.screenY) - y;
        float d = static_cast<float>(dy * dy + dx * dx);
        if (d > 0.0f) d = static_cast<float>(std::sqrt(static_cast<double>(d)));
        if (d < best) {
            best = d;
            m = spot.number;
            mx = spot.screenX;
            my = spot.screenY;
        }
    });
    ui::SetPointerPosition(mx, my);
    return m;
}

ListedZoneAxes ListedZoneAxesOf(const core::RunSession& session, int m) {
    ListedZoneAxes listed;
    const SpotCandidates found = CandidatesOf(session, m);
    if (!found.vector) return listed;
    listed.phase = session.lastRun->phase;
    listed.q = found.vector->q;
    listed.p = found.vector->p;
    found.ForEachListed([&](const core::Candidate& c) {
        listed.axes.push_back({c.indices, c.theta, c.delta, c.traceRow});
    });
    return listed;
}

void ShowReadout(const core::RunSession& session, int m) {
    const SpotCandidates found = CandidatesOf(session, m);
    ClearPanel();
    ui::DrawText(LabelX, 30, ui::Black, "angle from A: " + Number(found.angleFromA));
    ui::DrawText(LabelX, 45, ui::Red, "indices");
    ui::DrawText(DeltaX, 45, ui::Red, " delta");
    int row = 0;
    found.ForEachListed([&](const core::Candidate& c) {
        ++row;
        ui::DrawText(LabelX, 45 + 12 * row, ui::Blue, IndicesLabel(c));
        ui::DrawText(DeltaX, 45 + 12 * row, ui::LightBlue, Number(c.delta));
    });
}

void RunPointerReadout(const core::RunSession& session, ScreenState& screen) {
    screen.readoutActive = true;
    ToggleIndexingMode(screen);
    ReadoutLoop(session, screen);
    ToggleIndexingMode(screen);
    screen.readoutActive = false;
}

}  // namespace mainscreen
