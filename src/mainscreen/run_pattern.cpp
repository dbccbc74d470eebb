#include "mainscreen/run_pattern.hpp"

#include <string>

#include "base/numeric.hpp"
#include "core/plot_space.hpp"
#include "core/run_values.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace mainscreen {
namespace {

using base::Pixel;
using core::PlotOriginX;
using core::PlotOriginY;

// The fundamental triangle A-G-H. Edge G-H is approximated by an arc of a circle centred far left
// of A on edge A-H.
void DrawTriangleOnScreen() {
    const double r90 = core::ProjectedRadius(90.0f);
    const core::PlotPoint g = core::PointOnEdgeAG(90.0f);
    ui::SetColor(ui::Black);
    ui::Arc(Pixel(PlotOriginX - 3.0 * r90), PlotOriginY, 0, 9, Pixel(4.0 * r90));
    ui::Line(PlotOriginX, PlotOriginY, core::ScreenXOf(r90), PlotOriginY);
    ui::Line(PlotOriginX, PlotOriginY, core::ScreenXOf(g.x), core::ScreenYOf(g.y));
}

}  // namespace

void DrawPoleMarker() {
    ui::HidePointer();
    ui::SetColor(ui::Black);
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    ui::MoveTo(140, PlotOriginY);
    for (int k = 0; k <= 10; ++k) {
        const core::PlotPoint p = core::PoleMarkerVertex(k);
        ui::LineTo(core::ScreenXOf(p.x), core::ScreenYOf(p.y));
    }
    ui::FloodFill(PlotOriginX, PlotOriginY, ui::Black);
    ui::DrawText(120, 415, ui::Black, "A: 000001");
    ui::DrawText(545, 85, ui::Black, "G: -110000");
    ui::DrawText(545, 415, ui::Black, "H: 0000-10");
    ui::ShowPointer();
}

void DrawPhaseHeading(int phase) {
    if (!core::IsValidPhase(phase)) return;
    ui::DrawCentredText(115, 630, 450, ui::Red, std::string("DECAGONAL PHASE ") + core::PhaseNames[phase]);
}

void DrawTraceArc(const core::TraceArc& arc, int colour) {
    ui::SetColor(colour);
    for (const core::TraceSegment& s : arc.segments) ui::Line(s.x1, s.y1, s.x2, s.y2);
}

void PlotVectorOnScreen(const core::VectorResult& vector, int vectorNumber, int colour) {
    ui::HidePointer();
    if (vectorNumber == 1) DrawTriangleOnScreen();
    for (const core::Spot& spot : vector.spots) ui::DrawDot(spot.screenX, spot.screenY, colour);
    for (const core::TraceArc& arc : vector.arcs) DrawTraceArc(arc, colour);
    ui::ShowPointer();
}

void DrawRunPattern(const core::RunResult& result, const VectorColours& colours) {
    DrawPoleMarker();
    DrawPhaseHeading(result.phase);
    int number = 0;
    for (const core::VectorResult& vector : result.vectors) {
        ++number;
        PlotVectorOnScreen(vector, number, colours[number]);
    }
}

}  // namespace mainscreen
