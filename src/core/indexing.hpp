// The zone-axis computation of a run: for each vector alpha and the trace table, the seven spots of
// its trace in the fundamental triangle with the reference zone axes that fit each, and the arcs of
// the trace. Pure: it draws nothing, writes no file and reads no global.
#pragma once

#include <array>
#include <stdexcept>
#include <vector>

#include "core/run_result.hpp"

namespace core {

// π/2 and π as the computation has always used them.
constexpr double HalfPi = 1.570796327;
constexpr double Pi = 3.141592654;

// The 18 rows of two index vectors each (entries 1..6 and 7..12) that the spots are compared with.
using ReferenceTable = std::array<std::array<int, 12>, 18>;
const ReferenceTable& ReferenceZoneAxes();

// An input the computation cannot take (a phase outside 1..8, no or more than nine vectors, a Q
// outside 1..4, a P of 0); the message says which.
struct InvalidRunInput : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Whether the arcs of a run get their segments. Only the pattern's drawings (the screen, the page)
// read them, and they are most of a run's work: results that draw nothing go without. Each arc still
// gets its ends, circle and straightness, and the carry is the same either way.
enum class ArcSegments { Walked, Left };

// The whole run. `carry` is what the previous run left (see RunCarry); it is updated for the next.
RunResult ComputeRun(const RunInput& input, RunCarry& carry, ArcSegments segments = ArcSegments::Walked);

// The arc of a trace from start (x1, y1) to end (x2, y2) through the third point (x3, y3), all
// screen pixels; keeps its circle's centre in `carry`.
TraceArc ComputeTraceArc(int x1, int y1, int x2, int y2, int x3, int y3, RunCarry& carry,
                         ArcSegments segments = ArcSegments::Walked);
// The steps of a walk once around the circle (xc, yc, r) that fall inside the window between the
// two end points; each starts where the walk was one step before.
std::vector<TraceSegment> WalkArc(float xc, float yc, float r, int x1, int y1, int x2, int y2);

// The trace table of a vector at `alpha` (radians, as a run stores it): rows 1.., 5 unless a large
// P ends it early.
std::vector<TraceRow> TraceTableOf(float alpha);

double ArcCosine(float x);
float Tangent(float x);

}  // namespace core
