// A run as data: what it is given, what it finds, and what one run hands to the next. The report,
// the page, the screen pattern, the readout and the machine-readable results are all drawn from a
// RunResult; none of them computes anything of the science.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/indexed_array.hpp"

namespace core {

struct ReciprocalVector {
    std::uint8_t q = 0;  // 1..4: t, 1, 1/t, 1/tt
    std::uint8_t p = 0;  // 1..255
};

struct RunInput {
    int phase = 1;                          // 1..8: T2..T16
    float axialRatio = 0;                   // c/a as the run uses it (the phase's standard value)
    std::vector<ReciprocalVector> vectors;  // V1, V2, ... (1 to 9 of them)
};

// What one run leaves for the next, and which the next one's results depend on. The program keeps
// one; a script that wants runs independent of each other starts each with a fresh one.
struct RunCarry {
    // The kind of the last spot that reported a candidate: a candidate of another kind starts with
    // an empty report line, also the first candidate of the next run.
    std::uint8_t lastSpotKind = 0;
    // The centre of the last circle of a trace arc: an arc whose start lies on its row is drawn
    // straight, also in the next run.
    float arcCentreX = 0;
    float arcCentreY = 0;
    // The angles to the ten-fold axis of trace rows 1..5. A vector whose table ends before row 5
    // (a large P from a file) places its last spots with the angles the previous vector left.
    std::array<float, 5> traceAngles{};
};

// One row of a vector's trace table, in degrees.
struct TraceRow {
    float angleToAxis = 0;
    float angleBetweenVectors = 0;
};

// A zone axis of the reference table that fits the spot's trace row in whole numbers.
struct Candidate {
    int slot = 0;          // 1..: the hit's number among the spot's hits (the readout's numbering)
    int referenceRow = 0;  // 5..18, the row of the reference table that gave the hit
    int traceRow = 0;      // 1..5, the trace row the spot's kind is compared with
    std::array<int, 6> indices{};
    double theta = 0;  // degrees from the ten-fold axis
    float delta = 0;   // theta minus the trace row's angle, degrees
    double x = 0;      // Cartesian direction of the zone axis
    double y = 0;
    double z = 0;
    bool accepted = false;         // |delta| < 2 and delta != 0: reported and shown in the readout
    bool blankLineBefore = false;  // the report starts a new group before it
};

// A point of plot space: X to the right and Y upwards from the ten-fold axis A, in page units; the
// screen pixel (xs, ys) is the point (xs - PlotOriginX, PlotOriginY - ys).
struct PlotPoint {
    double x = 0;
    double y = 0;
};

struct Spot {
    int kind = 0;    // 1..7: three on edge A-G, then four on edge A-H
    int number = 0;  // 1..: the spot's number in the run (the readout's numbering)
    PlotPoint plot;
    int screenX = 0;
    int screenY = 0;
    // Hits of the spot's trace row. Spots at the corners G and H (kinds 3 and 4) measure none.
    std::vector<Candidate> candidates;
};

// The trace row a spot of each kind is compared with: 0 for the corners G and H, which measure none.
inline constexpr base::IndexedArray<int, 1, 7> TraceRowOfKind{{2, 4, 0, 0, 1, 3, 5}};

// One straight piece of a trace, on the screen and on the page.
struct TraceSegment {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    PlotPoint from;
    PlotPoint to;
};

// The arc of a trace between two spots, through a third point of the unfolded trace; drawn as the
// steps of a walk around its circle that fall between its ends, or straight.
struct TraceArc {
    std::array<int, 6> points{};  // x1, y1, x2, y2, x3, y3: start, end and third point (pixels)
    bool straight = false;
    float centreX = 0;
    float centreY = 0;
    float radius = 0;
    std::vector<TraceSegment> segments;
};

struct VectorResult {
    int q = 0;
    int p = 0;
    float qFactor = 0;
    float alpha = 0;                     // radians
    std::vector<TraceRow> traceRows;     // rows 1.. (5 unless a large P ends the table early)
    std::array<float, 5> traceAngles{};  // the angles of rows 1..5 as the spots use them
    std::array<Spot, 7> spots;           // kinds 1..7 in this order
    std::array<TraceArc, 5> arcs;
};

struct RunResult {
    int phase = 0;
    float axialRatio = 0;
    std::vector<VectorResult> vectors;
};

}  // namespace core
