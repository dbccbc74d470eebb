#include "postscript/plot/pattern_plot.hpp"

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/plot_space.hpp"
#include "postscript/plot/trace_arc.hpp"
#include "postscript/ps_writer.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace postscript {
namespace {

using base::Pixel;
using base::Single;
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

void WriteTriangleOnPage() {
    const double r90 = core::ProjectedRadius(90.0f);
    const core::PlotPoint g = core::PointOnEdgeAG(90.0f);
    PsArc(Single(-3.0 * r90), 0, Single(4.0 * r90), 0, 9, 0, 0, 0, 0.1f, PaintStroke);
    PsDoLine(0, 0, Single(r90), 0, 0.1f, 0);
    PsDoLine(0, 0, Single(g.x), Single(g.y), 0.1f, 0);
}

}  // namespace

void PlotVectorOnScreen(const core::VectorResult& vector, int vectorNumber, int colour) {
    ui::HidePointer();
    if (vectorNumber == 1) DrawTriangleOnScreen();
    for (const core::Spot& spot : vector.spots) ui::DrawDot(spot.screenX, spot.screenY, colour);
    for (const core::TraceArc& arc : vector.arcs) DrawTraceArc(arc, colour);
    ui::ShowPointer();
}

void PlotVectorOnPage(const core::VectorResult& vector, int vectorNumber) {
    if (vectorNumber == 1) WriteTriangleOnPage();
    for (const core::Spot& spot : vector.spots) PsFDisc(Single(spot.plot.x), Single(spot.plot.y), 1.5f, 0);
    // The fdisc procedure leaves white and 0.3 in force; every trace line is black and 0.5 wide.
    PsWriteLine("0 setgray " + base::FormatFixed(0.5, 4, 2) + " setlinewidth");
    for (const core::TraceArc& arc : vector.arcs) WriteTraceArc(arc);
}

}  // namespace postscript
