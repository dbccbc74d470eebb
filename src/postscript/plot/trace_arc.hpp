// One arc of a vector's trace (see core::ComputeTraceArc) on the page.
#pragma once

#include "core/run_result.hpp"
#include "postscript/ps_writer.hpp"

namespace postscript {

// The page segments, in the page's current grey and line width.
void WriteTraceArc(Writer& ps, const core::TraceArc& arc);

}  // namespace postscript
