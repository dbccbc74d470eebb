// The pattern of one vector of a run: the triangle (vector 1 only), the seven spots of its trace and
// the trace arcs, drawn on the screen and written on the page from the run's result.
#pragma once

#include "core/run_result.hpp"

namespace postscript {

// vectorNumber is 1..9; the triangle comes with vector 1.
void PlotVectorOnScreen(const core::VectorResult& vector, int vectorNumber, int colour);
void PlotVectorOnPage(const core::VectorResult& vector, int vectorNumber);

}  // namespace postscript
