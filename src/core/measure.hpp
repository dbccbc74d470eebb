// The inverse question, as asked at the microscope: on a two-fold (G) pattern a reflection V is
// measured (its angle psi to the in-plane row, its length rho over the layer-line spacing) and
// perhaps the holder readings of zone axes reached by tilting with V kept excited. Which (Q, P) of
// the phase is V, which zone axes lie on its trace, and where does the holder go for each?
//
// Geometry: the ten-fold axis is z and G the beam along x. V lies in the G pattern at angle alpha
// from the in-plane row, so tilting about V moves the beam along the great circle through G
// perpendicular to V. Its zone axis in the mirror plane at azimuth 18k degrees (trace row k) lies
// at theta_k = atan(tan alpha / sin 18k) from the ten-fold axis and at s_k = acos(sin theta_k *
// cos 18k) from G. Pure: no screen, no file, no global.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/run_result.hpp"

namespace core {

// A double-tilt holder's reading in degrees, x the outer axis.
struct TiltReading {
    double tx = 0;
    double ty = 0;
};

constexpr int MaxTiltReadings = 5;

struct MeasureInput {
    int phase = 1;                   // 1..8: T2..T16
    std::optional<double> psi;       // degrees, 0..90
    std::optional<double> rho;       // > 0
    std::vector<TiltReading> tilts;  // in the order they were reached along the trace
    // The holder's reading at the G pattern, when known: the readings are then zone axes reached
    // from it (rows 1..5), each tilt from G is measured, and the plan starts from it.
    std::optional<TiltReading> g;
    double sigmaAngle = 0.5;   // degrees, for psi and for the tilt angles
    double sigmaRatio = 0.02;  // of rho
    TiltReading holderLimits{35, 30};
    std::optional<double> eta;  // degrees: the ten-fold row on the screen from the holder's x axis
    int maxP = 0;               // 0: 4 times the phase number, the range the window cycles
};

// Why `input` cannot be ranked (no measurement, a value out of its range or not a number), or empty.
std::string MeasureInputProblem(const MeasureInput& input);

// Readings matched to trace rows (0: G), and the set's chi-square with them.
struct TiltAssignment {
    std::vector<int> rows;
    double chi2 = 0;
};

struct Hypothesis {
    int q = 0;
    int p = 0;
    double alpha = 0;  // degrees: the predicted psi
    double rho = 0;    // the predicted rho, P / sin alpha
    double chi2 = 0;
    double weight = 0;          // exp(-chi2/2), normalised over the phase
    std::vector<int> tiltRows;  // the trace row (0: G) each reading was matched with
    // Every matching of the readings to rows within a chi-square of 1 of the best, the best (tiltRows)
    // first: more than one, and the rows are not told by the readings.
    std::vector<TiltAssignment> assignments;
    // Indices into the ranking of the sets it cannot be told from: their chi-square within 1 of its
    // own, or their predictions of what was measured within one uncertainty of its own.
    std::vector<int> ties;
    // Sets of other phases with exactly this alpha (Tn, P and T2n, 2P): "T4 1/t 6".
    std::vector<std::string> sameAlphaElsewhere;
};

struct PlanZoneAxis {
    std::array<int, 6> indices{};
    double theta = 0;
    double delta = 0;
    double tiltFromG = 0;
};

struct PlanRow {
    int row = 0;  // 1..5
    double theta = 0;
    double tiltFromG = 0;
    int matchedReading = -1;  // index into the readings, or -1
    double residual = 0;      // measured minus predicted tilt from the first matched reading
    std::optional<TiltReading> holder;
    bool reachable = false;  // within the holder's limits
    std::vector<PlanZoneAxis> zoneAxes;
};

struct MeasureResult {
    std::vector<Hypothesis> ranking;  // best first
    RunResult run;                    // the best hypothesis run alone (fresh carry)
    std::vector<PlanRow> plan;        // its trace rows
    std::size_t planned = 0;          // the hypothesis of the run and the plan (index into ranking)
    bool holderPlanned = false;  // holder readings could be worked out (two matched readings, or G and eta)
    bool ambiguous = false;      // the planned set's readings fit more than one matching of rows
};

// Every (Q, P) of the phase ranked against the measurement; the plan for the best. Throws
// std::invalid_argument with MeasureInputProblem's text for an input it cannot take.
MeasureResult RankMeasurement(const MeasureInput& input);
// The plan for one hypothesis of a ranking (index into result.ranking).
// Between these alphas (degrees) every trace table has all its rows; it ends early only for a
// vanishing alpha or one within two degrees of 90 (a P far beyond the screen's). The ranking works
// out a table only outside them; a test scans the range.
constexpr double FullTraceTableFrom = 0.1;
constexpr double FullTraceTableTo = 88.0;

MeasureResult PlanFor(const MeasureInput& input, const MeasureResult& ranked, std::size_t index);
// The same, taking the ranking over rather than copying it.
MeasureResult PlanFor(const MeasureInput& input, MeasureResult&& ranked, std::size_t index);

// Tilt from G, degrees, to the zone axis at `theta` degrees from the ten-fold axis in the mirror
// plane of trace row `row` (azimuth 18 row degrees).
double TiltFromG(double theta, int row);
// The angle in degrees, 0..90, between the zone axes of two holder readings (an axis and its
// opposite direction are one); the same when every reading flips the sign of tx or of ty.
double AngleBetweenReadings(const TiltReading& a, const TiltReading& b);
// The trace angle of row k (1..5) for alpha (degrees), from the great circle alone: what the
// ranking predicts with (within 1e-4 degrees of a run's trace table).
double TraceAngleOnGreatCircle(double alphaDegrees, int row);
// A point of a pattern's image, in pixels (y may point either way: only the angles between
// directions and the ratios of lengths are used).
struct PixelPoint {
    double x = 0;
    double y = 0;
};

// psi and rho measured on the image of a G pattern, and how far a position error moves them.
struct PointsMeasurement {
    double psi = 0;           // degrees, 0..90: V to the in-plane row (perpendicular to the ten-fold row)
    double rho = 0;           // |V| over the layer-line spacing
    double sigmaPsi = 0;      // degrees
    double sigmaRho = 0;      // as rho, not a share
    double layerSpacing = 0;  // pixels: the first spot of the ten-fold row from the origin
    double length = 0;        // pixels: V from the origin
};

// psi and rho from three points: the transmitted beam, the first spot of the ten-fold row (its
// direction and the layer-line spacing) and the reflection V. The sigmas propagate an error of
// `pixelError` pixels in each coordinate of each point: for each coordinate, the mean change of a
// step either way, added in quadrature. Throws std::invalid_argument when a coordinate is not a
// finite number, the row spot or V lies on the origin, or pixelError is negative or not finite.
PointsMeasurement MeasureFromPoints(PixelPoint origin, PixelPoint rowSpot, PixelPoint v,
                                    double pixelError = 1.0);
// Why MeasureFromPoints refuses these points, or empty.
std::string PointsProblem(PixelPoint origin, PixelPoint rowSpot, PixelPoint v, double pixelError = 1.0);

// alpha of a vector in radians, stored single, as a run computes it.
float VectorAlpha(int q, int p, float axialRatio);

}  // namespace core
