#include "postscript/plot/trace_arc.hpp"

#include "base/numeric.hpp"

namespace postscript {

void WriteTraceArc(Writer& ps, const core::TraceArc& arc) {
    using base::Single;
    for (const core::TraceSegment& s : arc.segments)
        Segment(ps, Single(s.from.x), Single(s.from.y), Single(s.to.x), Single(s.to.y));
}

}  // namespace postscript
