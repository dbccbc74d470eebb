// The pattern of a run on the screen: the marker of the ten-fold axis and the axes' labels, the
// phase heading, and each vector's triangle, spots and trace arcs in its colour.
#pragma once

#include "core/run_result.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

void DrawPoleMarker();
void DrawPhaseHeading(int phase);
// The screen segments of one trace arc in `colour`.
void DrawTraceArc(const core::TraceArc& arc, int colour);
// vectorNumber is 1..9; the triangle comes with vector 1.
void PlotVectorOnScreen(const core::VectorResult& vector, int vectorNumber, int colour);
// The whole pattern, each vector in its working colour.
void DrawRunPattern(const core::RunResult& result, const VectorColours& colours);

}  // namespace mainscreen
