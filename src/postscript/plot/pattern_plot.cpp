#include "postscript/plot/pattern_plot.hpp"

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/plot_space.hpp"
#include "postscript/plot/trace_arc.hpp"

namespace postscript {
namespace {

using base::Single;

// The fundamental triangle A-G-H. Edge G-H is approximated by an arc of a circle centred far left
// of A on edge A-H.
void WriteTriangleOnPage(Writer& ps) {
    const double r90 = core::ProjectedRadius(90.0f);
    const core::PlotPoint g = core::PointOnEdgeAG(90.0f);
    Arc(ps, Single(-3.0 * r90), 0, Single(4.0 * r90), 0, 9, 0, 0, 0, 0.1f, PaintStroke);
    DoLine(ps, 0, 0, Single(r90), 0, 0.1f, 0);
    DoLine(ps, 0, 0, Single(g.x), Single(g.y), 0.1f, 0);
}

}  // namespace

void PlotVectorOnPage(Writer& ps, const core::VectorResult& vector, int vectorNumber) {
    if (vectorNumber == 1) WriteTriangleOnPage(ps);
    for (const core::Spot& spot : vector.spots) FDisc(ps, Single(spot.plot.x), Single(spot.plot.y), 1.5f, 0);
    // The fdisc procedure leaves white and 0.3 in force; every trace line is black and 0.5 wide.
    WriteLine(ps, "0 setgray " + base::FormatFixed(0.5, 4, 2) + " setlinewidth");
    for (const core::TraceArc& arc : vector.arcs) WriteTraceArc(ps, arc);
}

}  // namespace postscript
