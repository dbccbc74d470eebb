// One arc of a vector's trace (see core::ComputeTraceArc), drawn on the screen and on the page.
#pragma once

#include "core/run_result.hpp"

namespace postscript {

// The screen segments in `colour`.
void DrawTraceArc(const core::TraceArc& arc, int colour);
// The page segments, in the page's current grey and line width.
void WriteTraceArc(const core::TraceArc& arc);

}  // namespace postscript
