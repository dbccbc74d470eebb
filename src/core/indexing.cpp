#include "core/indexing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/plot_space.hpp"
#include "core/run_values.hpp"

namespace core {
namespace {

using base::Degrees;
using base::Single;

constexpr std::array<double, 4> QFactorTable{1 / 1.618033989, 1.0, 1.618033989, 1.618033989 * 1.618033989};

// The components of each Q (1..4) in the five-dimensional basis of the reference table.
constexpr std::array<std::array<int, 5>, 4> QVectorTable{{
    {0, 0, 1, 1, 1},
    {0, 0, 0, 1, 0},
    {0, 0, -1, 0, -1},
    {-1, -1, 0, -2, 0},
}};

// 18 degrees: the direction of edge A-G, also used once more as the single value 0.31415927.
constexpr double C18 = 0.3141592654;
constexpr double EdgeAGDirection = 0.31415922;
constexpr float Scale = 110.0f * 2.2f;  // S, kept in single precision

// Trace angles indexed by row 1..5.
struct TraceAngles {
    std::array<float, 5> rows{};
    float& operator[](int row) { return rows.at(static_cast<std::size_t>(row - 1)); }
    float operator[](int row) const { return rows.at(static_cast<std::size_t>(row - 1)); }
};

// Inlined into each caller: the run's own copy must compile as it always has, or spots on a
// rounding edge of the page move (438.101 to 438.100).
[[gnu::always_inline]] inline void ComputeTraceTable(float alpha, TraceAngles& traceAngle,
                                                     std::vector<TraceRow>& rows) {
    const float t = Single(std::atan(std::sin(C18) / Tangent(alpha)));
    float u = Single(HalfPi - t);
    float w = Single(HalfPi - std::atan(std::sin(static_cast<double>(t)) / Tangent(0.31415927f)));
    traceAngle[1] = Single(Degrees(u));
    rows.push_back({traceAngle[1], Single(Degrees(w))});

    // A table ends at the row whose angle between vectors passes 89.5 degrees: row 5 for everything
    // the screen can set, earlier for a large P.
    for (int row = 2; row <= 5; ++row) {
        const double tanHalfU = Tangent(Single(u / 2.0));
        const float d1 =
            Single(2.0 * std::atan(tanHalfU * std::sin((C18 - w) / 2.0) / std::sin((C18 + w) / 2.0)));
        const float d2 =
            Single(2.0 * std::atan(tanHalfU * std::cos((C18 - w) / 2.0) / std::cos((C18 + w) / 2.0)));
        const float a = Single((static_cast<double>(d2) - d1) / 2.0);
        const float b = Single((static_cast<double>(d1) + d2) / 2.0);
        const float c = Single(Pi - 2.0 * std::atan(std::sin((static_cast<double>(b) - a) / 2.0) /
                                                    (std::sin((static_cast<double>(b) + a) / 2.0) *
                                                     Tangent(Single((C18 - w) / 2.0)))));
        const float angleA = Single(Degrees(a));
        const float angleC = Single(Degrees(c));
        rows.push_back({angleA, angleC});
        traceAngle[row] = angleA;
        if (angleC > 89.5f) break;
        u = a;
        w = c;
    }
}

}  // namespace

std::vector<TraceRow> TraceTableOf(float alpha) {
    TraceAngles angles;
    std::vector<TraceRow> rows;
    ComputeTraceTable(alpha, angles, rows);
    return rows;
}

namespace {

Candidate MeasureCandidate(int n, const std::array<int, 6>& h, float axialRatio,
                           const TraceAngles& traceAngle) {
    const double c36 = std::cos(0.6283185308);
    const double s36 = std::sin(0.6283185308);
    const double c72 = std::cos(1.2566370616);
    const double s72 = std::sin(1.2566370616);
    Candidate c;
    c.traceRow = n;
    c.indices = h;
    c.x = h[0] + h[1] * c72 - h[2] * c36 - h[3] * c36 + h[4] * c72;
    c.y = h[1] * s72 + h[2] * s36 - h[3] * s36 - h[4] * s72;
    c.z = h[5];
    const double g = axialRatio;
    const double r = std::sqrt(c.x * c.x + c.y * c.y + g * g * c.z * c.z);
    c.theta = Degrees(ArcCosine(Single(h[5] * g / r)));
    c.delta = Single(c.theta - traceAngle[n]);
    c.accepted = std::fabs(c.delta) < 2.0f && c.delta != 0.0f;
    return c;
}

// The zone axes of the reference table that fit the trace row of the spot's kind in whole numbers.
void SearchSpot(Spot& spot, int q, int p, float axialRatio, const TraceAngles& traceAngle, RunCarry& carry) {
    const ReferenceTable& table = ReferenceZoneAxes();
    const int kind = spot.kind;
    const auto& qVector = QVectorTable.at(static_cast<std::size_t>(q - 1));
    int slot = 0;
    for (int i = 5; i <= 18; ++i) {
        const auto& row = table[static_cast<std::size_t>(i - 1)];
        std::int16_t d = 0;
        for (std::size_t j = 0; j < 5; ++j) d = static_cast<std::int16_t>(d + row[j] * qVector[j]);
        const float w = Single(std::fabs(static_cast<double>(d) / p));
        const double f = w - std::trunc(w);
        if (!(1.0 - f < 0.0001 || (f < 0.0001 && w != 0.0f))) continue;
        ++slot;
        if (TraceRowOfKind[kind] == 0) continue;
        const bool blankLineBefore = kind != carry.lastSpotKind;
        carry.lastSpotKind = static_cast<std::uint8_t>(kind);

        // Kinds 1 and 2 take the second index vector of a reference row, kinds 5 to 7 the first.
        int sourceRow = i;
        std::size_t firstEntry = 0;
        int h6 = static_cast<int>(std::lround(w));
        switch (kind) {
            case 1:
                firstEntry = 6;
                break;
            case 2:
                sourceRow = i - 1;
                firstEntry = 6;
                break;
            case 6:
                sourceRow = i - 2;
                break;
            case 7:
                sourceRow = i - 1;
                h6 *= 2;
                break;
            default:
                break;
        }
        const auto& entries = table[static_cast<std::size_t>(sourceRow - 1)];
        std::array<int, 6> h{};
        for (std::size_t j = 0; j < 5; ++j) h[j] = entries[firstEntry + j];
        h[5] = h6;
        Candidate candidate = MeasureCandidate(TraceRowOfKind[kind], h, axialRatio, traceAngle);
        candidate.slot = slot;
        candidate.referenceRow = i;
        candidate.blankLineBefore = blankLineBefore;
        spot.candidates.push_back(candidate);
    }
}

TraceSegment SegmentBetween(int x1, int y1, int x2, int y2) {
    return {x1, y1, x2, y2, PlotPointOfPixel(x1, y1), PlotPointOfPixel(x2, y2)};
}

void Validate(const RunInput& input) {
    if (const std::string problem = RunInputProblem(input); !problem.empty()) throw InvalidRunInput(problem);
}

}  // namespace

float Tangent(float x) {
    const double c = std::cos(static_cast<double>(x));
    if (c == 0.0) return Single(HalfPi);
    return Single(std::sin(static_cast<double>(x)) / c);
}

double ArcCosine(float x) {
    const double v = x;
    if (v >= 1.0) return 0.0;
    if (v <= -1.0) return Pi;
    return HalfPi - std::atan(v / std::sqrt(1.0 - v * v));
}

double ProjectedRadius(float thetaDegrees) {
    return 2.0 * Scale * Tangent(Single(thetaDegrees / 2.0 * base::DegreeFactor));
}

PlotPoint PointOnEdgeAH(float thetaDegrees) {
    return {ProjectedRadius(thetaDegrees), 0.0};
}

PlotPoint PointOnEdgeAG(float thetaDegrees) {
    const double r = ProjectedRadius(thetaDegrees);
    return {r * std::cos(EdgeAGDirection), 2.0 * r * std::sin(EdgeAGDirection)};
}

PlotPoint MirroredPointOnEdgeAG(float thetaDegrees) {
    const PlotPoint g = PointOnEdgeAG(thetaDegrees);
    return {g.x, -g.y};
}

const ReferenceTable& ReferenceZoneAxes() {
    static const ReferenceTable table = [] {
        ReferenceTable t{};
        t[0] = {1, -1, -1, 1, 0, 0, 1, -1, 0, 0, 0, 0};
        t[1] = {0, -1, -1, 0, 2, 0, 0, 0, -1, 0, 1, 0};
        // Entries are small signed bytes in the table file; the sums stay within them.
        const auto sum = [](int a, int b) { return static_cast<int>(static_cast<std::int8_t>(a + b)); };
        for (std::size_t i = 2; i < 10; ++i)
            for (std::size_t j = 0; j < 12; ++j) t[i][j] = sum(t[i - 2][j], t[i - 1][j]);
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t j = 0; j < 12; ++j) t[i + 10][j] = sum(t[i + 2][j], t[i][j]);
        return t;
    }();
    return table;
}

TraceArc ComputeTraceArc(int x1, int y1, int x2, int y2, int x3, int y3, RunCarry& carry,
                         ArcSegments segments) {
    TraceArc arc;
    arc.points = {x1, y1, x2, y2, x3, y3};
    const bool walked = segments == ArcSegments::Walked;
    const auto straight = [&] {
        arc.straight = true;
        if (walked) arc.segments.push_back(SegmentBetween(x1, y1, x2, y2));
        return arc;
    };
    // The comparison with the centre ordinate of the previous circle is kept on purpose: the pattern
    // has always been drawn with it, and dropping it would change pages that exist.
    if (y1 == y2 || y2 == y3 || carry.arcCentreY == static_cast<float>(y1)) return straight();
    // Perpendicular bisectors of start-end and end-third: products and doubled differences in
    // whole numbers, divisions and sums in reals.
    const float m1 = Single(static_cast<double>(x2 - x1) / (y1 - y2));
    const float c1 = Single((y1 + y2) / 2.0 + static_cast<double>((x1 + x2) * (x1 - x2)) / ((y1 - y2) * 2));
    const float m2 = Single(static_cast<double>(x3 - x2) / (y2 - y3));
    const float c2 = Single((y2 + y3) / 2.0 + static_cast<double>((x2 + x3) * (x2 - x3)) / ((y2 - y3) * 2));
    if (static_cast<double>(m1) - m2 == 0.0) return straight();
    const float xc = Single((static_cast<double>(c2) - c1) / (static_cast<double>(m1) - m2));
    const float yc = Single(static_cast<double>(m1) * xc + c1);
    carry.arcCentreX = xc;
    carry.arcCentreY = yc;
    const double dx = static_cast<double>(xc) - x1;
    const double dy = static_cast<double>(yc) - y1;
    const double r2 = dx * dx + dy * dy;
    const float r = Single(r2 > 0.0 ? std::sqrt(r2) : r2);
    arc.centreX = xc;
    arc.centreY = yc;
    arc.radius = r;
    if (walked) arc.segments = WalkArc(xc, yc, r, x1, y1, x2, y2);
    return arc;
}

namespace {

// One step of the walk round the circle: its pixel and its page point.
struct WalkPoint {
    int x;
    int y;
    PlotPoint page;
};

WalkPoint StepPoint(float xc, float yc, float r, long long k, long long stepsPerDegree) {
    const double a = static_cast<double>(k) * base::DegreeFactor / static_cast<double>(stepsPerDegree);
    const double px = xc + r * std::sin(a);
    const double py = yc + r * std::cos(a);
    return {base::Pixel(px), base::Pixel(py), {px - PlotOriginX, PlotOriginY - py}};
}

struct AngleRange {
    double low;
    double high;
};

struct StepRange {
    long long first;
    long long last;
};

// The angles in [0, 2pi] whose cosine lies in [low, high] (none when the interval misses [-1, 1]).
int AnglesOfCosine(double low, double high, AngleRange* out) {
    if (!(low <= 1.0 && high >= -1.0)) return 0;
    const double from = std::acos(std::min(high, 1.0));
    const double to = std::acos(std::max(low, -1.0));
    out[0] = {from, to};
    out[1] = {2.0 * std::numbers::pi - to, 2.0 * std::numbers::pi - from};
    return 2;
}

// The angles in [0, 2pi] whose sine lies in [low, high].
int AnglesOfSine(double low, double high, AngleRange* out) {
    if (!(low <= 1.0 && high >= -1.0)) return 0;
    const double from = std::asin(std::max(low, -1.0));  // in [-pi/2, pi/2]
    const double to = std::asin(std::min(high, 1.0));
    int n = 0;
    // Rising through zero: [from, to], with its part below zero taken once round.
    if (from < 0.0) out[n++] = {from + 2.0 * std::numbers::pi, std::min(to, 0.0) + 2.0 * std::numbers::pi};
    if (to >= 0.0) out[n++] = {std::max(from, 0.0), to};
    // Falling through pi.
    out[n++] = {std::numbers::pi - to, std::numbers::pi - from};
    return n;
}

// The step numbers whose points can fall inside the window, as ascending, disjoint ranges. The
// bounds are widened by a pixel and by two steps, far more than rounding can move a point; every
// step in a range is still tested as the full walk tests it. False when the circle is one the
// bounds cannot be computed for; then the caller walks every step.
bool CandidateSteps(float xc, float yc, float r, int top, int bottom, int left, int right,
                    long long stepsPerDegree, long long lastStep, std::vector<StepRange>& ranges) {
    const double radius = r;
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(xc) || !std::isfinite(yc)) return false;
    AngleRange byY[2];
    AngleRange byX[3];
    const int nY = AnglesOfCosine((top - 1.0 - yc) / radius, (bottom + 1.0 - yc) / radius, byY);
    const int nX = AnglesOfSine((left - 1.0 - xc) / radius, (right + 1.0 - xc) / radius, byX);
    const double stepsPerRadian = static_cast<double>(stepsPerDegree) / base::DegreeFactor;
    for (int i = 0; i < nY; ++i) {
        for (int j = 0; j < nX; ++j) {
            const double low = std::max(byY[i].low, byX[j].low);
            const double high = std::min(byY[i].high, byX[j].high);
            if (!(low <= high)) continue;
            const double first = std::floor(low * stepsPerRadian) - 2.0;
            const double last = std::ceil(high * stepsPerRadian) + 2.0;
            if (!(first <= last)) return false;
            if (last < 1.0 || first > static_cast<double>(lastStep)) continue;
            ranges.push_back({static_cast<long long>(std::max(first, 1.0)),
                              static_cast<long long>(std::min(last, static_cast<double>(lastStep)))});
        }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const StepRange& a, const StepRange& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const StepRange& range : ranges) {
        if (kept > 0 && range.first <= ranges[kept - 1].last + 1) {
            ranges[kept - 1].last = std::max(ranges[kept - 1].last, range.last);
        } else {
            ranges[kept++] = range;
        }
    }
    ranges.resize(kept);
    return true;
}

}  // namespace

std::vector<TraceSegment> WalkArc(float xc, float yc, float r, int x1, int y1, int x2, int y2) {
    // Steps per degree grow with the fourth root of the radius; three distinct pixels never give
    // fewer than one.
    const double fourthRoot = std::sqrt(std::sqrt(static_cast<double>(r)));
    const long long stepsPerDegree = std::max(2 * static_cast<long long>(std::nearbyint(fourthRoot)), 1LL);
    const long long lastStep = 360 * stepsPerDegree;
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    const int left = std::min(x1, x2) - 5;
    const int right = std::max(x1, x2) + 5;

    // Most of the circle lies outside the window: only the steps that can fall inside it are
    // computed, each with the point of the step before as the segment's start.
    std::vector<StepRange> ranges;
    if (!CandidateSteps(xc, yc, r, top, bottom, left, right, stepsPerDegree, lastStep, ranges))
        ranges.assign(1, {1, lastStep});

    std::vector<TraceSegment> segments;
    long long candidates = 0;
    for (const StepRange& range : ranges) candidates += range.last - range.first + 1;
    // Most candidates are drawn; an upper bound that is far off (a window round most of a huge
    // circle) is not worth reserving.
    if (candidates <= 4096) segments.reserve(static_cast<std::size_t>(candidates));
    for (const StepRange& range : ranges) {
        WalkPoint pen = range.first == 1 ? WalkPoint{x1, y1, PlotPointOfPixel(x1, y1)}
                                         : StepPoint(xc, yc, r, range.first - 1, stepsPerDegree);
        for (long long k = range.first; k <= range.last; ++k) {
            const WalkPoint point = StepPoint(xc, yc, r, k, stepsPerDegree);
            if (top < point.y && point.y < bottom && left < point.x && point.x < right)
                segments.push_back({pen.x, pen.y, point.x, point.y, pen.page, point.page});
            pen = point;
        }
    }
    return segments;
}

RunResult ComputeRun(const RunInput& input, RunCarry& carry, ArcSegments segments) {
    Validate(input);
    RunResult result;
    result.phase = input.phase;
    result.axialRatio = input.axialRatio;
    TraceAngles traceAngle{carry.traceAngles};
    int spotNumber = 0;
    for (const ReciprocalVector& vector : input.vectors) {
        VectorResult& v = result.vectors.emplace_back();
        v.q = vector.q;
        v.p = vector.p;
        v.qFactor = Single(QFactorTable.at(static_cast<std::size_t>(v.q - 1)));
        v.alpha = Single(std::atan(2.5 * static_cast<double>(v.qFactor) * v.p / input.axialRatio));
        ComputeTraceTable(v.alpha, traceAngle, v.traceRows);
        v.traceAngles = traceAngle.rows;

        // The three spots on edge A-G first, then the four on edge A-H.
        const PlotPoint places[7] = {
            PointOnEdgeAG(traceAngle[2]), PointOnEdgeAG(traceAngle[4]), PointOnEdgeAG(90.0f),
            PointOnEdgeAH(90.0f),         PointOnEdgeAH(traceAngle[1]), PointOnEdgeAH(traceAngle[3]),
            PointOnEdgeAH(traceAngle[5]),
        };
        for (int kind = 1; kind <= 7; ++kind) {
            Spot& spot = v.spots[static_cast<std::size_t>(kind - 1)];
            spot.kind = kind;
            spot.number = ++spotNumber;
            spot.plot = places[kind - 1];
            spot.screenX = ScreenXOf(spot.plot.x);
            spot.screenY = ScreenYOf(spot.plot.y);
            SearchSpot(spot, v.q, v.p, input.axialRatio, traceAngle, carry);
        }

        const auto arc = [&](const PlotPoint& start, const PlotPoint& end, const PlotPoint& third) {
            return ComputeTraceArc(ScreenXOf(start.x), ScreenYOf(start.y), ScreenXOf(end.x), ScreenYOf(end.y),
                                   ScreenXOf(third.x), ScreenYOf(third.y), carry, segments);
        };
        const auto& theta = traceAngle;
        v.arcs[0] = arc(PointOnEdgeAG(90.0f), PointOnEdgeAH(theta[1]), MirroredPointOnEdgeAG(theta[2]));
        v.arcs[1] = arc(PointOnEdgeAG(theta[2]), PointOnEdgeAH(theta[1]), MirroredPointOnEdgeAG(90.0f));
        v.arcs[2] = arc(PointOnEdgeAG(theta[2]), PointOnEdgeAH(theta[3]), MirroredPointOnEdgeAG(theta[4]));
        v.arcs[3] = arc(PointOnEdgeAG(theta[4]), PointOnEdgeAH(theta[3]), MirroredPointOnEdgeAG(theta[2]));
        v.arcs[4] = arc(PointOnEdgeAH(theta[5]), PointOnEdgeAG(theta[4]), MirroredPointOnEdgeAG(theta[4]));
    }
    carry.traceAngles = traceAngle.rows;
    return result;
}

}  // namespace core
