#include "postscript/plot/trace_arc.hpp"

#include "base/numeric.hpp"
#include "postscript/ps_writer.hpp"
#include "ui/graphics.hpp"

namespace postscript {

void DrawTraceArc(const core::TraceArc& arc, int colour) {
    ui::SetColor(colour);
    for (const core::TraceSegment& s : arc.segments) ui::Line(s.x1, s.y1, s.x2, s.y2);
}

void WriteTraceArc(const core::TraceArc& arc) {
    using base::Single;
    for (const core::TraceSegment& s : arc.segments)
        PsSegment(Single(s.from.x), Single(s.from.y), Single(s.to.x), Single(s.to.y));
}

}  // namespace postscript
