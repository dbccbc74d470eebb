// The pattern of one vector of a run on the page: the triangle (vector 1 only), the seven spots of
// its trace and the trace arcs, written from the run's result.
#pragma once

#include "core/run_result.hpp"
#include "postscript/ps_writer.hpp"

namespace postscript {

// vectorNumber is 1..9; the triangle comes with vector 1.
void PlotVectorOnPage(Writer& ps, const core::VectorResult& vector, int vectorNumber);

}  // namespace postscript
