#include "core/measure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/indexing.hpp"
#include "core/run_values.hpp"

namespace core {
namespace {

constexpr double Degree = std::numbers::pi / 180.0;
constexpr int MaxRow = 5;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

Vec3 operator*(double k, const Vec3& v) {
    return {k * v.x, k * v.y, k * v.z};
}
Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Unit(const Vec3& v) {
    const double n = std::sqrt(Dot(v, v));
    return n > 0 ? (1.0 / n) * v : v;
}

// The beam of a holder reading: x the outer axis, y the inner one.
Vec3 Beam(const TiltReading& r) {
    const double tx = r.tx * Degree;
    const double ty = r.ty * Degree;
    return {-std::sin(ty) * std::cos(tx), std::sin(tx), std::cos(ty) * std::cos(tx)};
}

// The holder's reading that puts the beam along `beam`: of the two directions of the axis, the one
// whose reading has |ty| <= 90 (any reading the holder can be given back).
TiltReading ReadingOf(const Vec3& beam) {
    Vec3 b = Unit(beam);
    if (b.z < 0) b = -1.0 * b;
    return {std::asin(std::clamp(b.y, -1.0, 1.0)) / Degree, std::atan2(-b.x, b.z) / Degree};
}

// The holder's x axis in the specimen's frame at reading `r`: the outer axis is fixed in the
// column, so at (tx, ty) it lies along (cos ty, 0, sin ty), normal to the beam.
Vec3 HolderXAxis(const TiltReading& r) {
    return {std::cos(r.ty * Degree), 0, std::sin(r.ty * Degree)};
}

// `v` turned by `angle` degrees about the unit axis `n` (right hand).
Vec3 Turned(const Vec3& v, const Vec3& n, double angle) {
    const double c = std::cos(angle * Degree);
    const double s = std::sin(angle * Degree);
    return c * v + s * Cross(n, v) + ((1 - c) * Dot(n, v)) * n;
}

bool Finite(double v) {
    return std::isfinite(v);
}

double Square(double v) {
    return v * v;
}

// One hypothesis as the ranking sees it: its predictions.
struct Prediction {
    int q = 0;
    int p = 0;
    float alpha = 0;  // radians, as the run has it
    double alphaDegrees = 0;
    double rho = 0;
    std::array<double, MaxRow + 1> tilt{};  // s_k from G, row 0 is G itself
    int rows = 0;                           // trace rows in the table
};

// `tilts`: with the rows and their tilts, which only tilt readings need (a trace table each).
Prediction Predict(int q, int p, float axialRatio, bool tilts) {
    Prediction h;
    h.q = q;
    h.p = p;
    h.alpha = VectorAlpha(q, p, axialRatio);
    h.alphaDegrees = static_cast<double>(h.alpha) / Degree;
    h.rho = p / std::sin(static_cast<double>(h.alpha));
    // The rows the run's trace table holds (a large P ends it early); their tilts from the great
    // circle, not a run: a ranking follows the pointer, and a run's table agrees to 1e-4.
    if (!tilts) return h;
    const bool full = h.alphaDegrees > FullTraceTableFrom && h.alphaDegrees < FullTraceTableTo;
    h.rows = full ? MaxRow : std::min(MaxRow, static_cast<int>(TraceTableOf(h.alpha).size()));
    // TiltFromG(TraceAngleOnGreatCircle(alpha, k), k), with what does not change from set to set
    // worked out once: the same operations on the same numbers, so the same bits.
    struct RowConstants {
        std::array<double, MaxRow + 1> sine{};
        std::array<double, MaxRow + 1> cosine{};
    };
    static const RowConstants row = [] {
        RowConstants c;
        for (int k = 1; k <= MaxRow; ++k) {
            c.sine[static_cast<std::size_t>(k)] = std::sin(18.0 * k * Degree);
            c.cosine[static_cast<std::size_t>(k)] = std::cos(18.0 * k * Degree);
        }
        return c;
    }();
    const double tanAlpha = std::tan(h.alphaDegrees * Degree);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(h.rows); ++k) {
        const double theta = std::atan(tanAlpha / row.sine[k]) / Degree;
        h.tilt[k] = std::acos(std::clamp(std::sin(theta * Degree) * row.cosine[k], -1.0, 1.0)) / Degree;
    }
    return h;
}

// What the readings measure: with G named, the tilt of each from G; otherwise the tilt of each
// from the first reading. Degrees.
struct MeasuredTilts {
    std::vector<double> angles;
    bool fromG = false;
};

MeasuredTilts MeasureTilts(const MeasureInput& input) {
    MeasuredTilts measured;
    measured.fromG = input.g.has_value();
    const TiltReading& from = input.g ? *input.g : input.tilts.empty() ? TiltReading{} : input.tilts.front();
    for (const TiltReading& r : input.tilts) measured.angles.push_back(AngleBetweenReadings(from, r));
    return measured;
}

// One choice of rows for the readings, before it is kept as a TiltAssignment: the ranking weighs
// every choice of every set, and keeps only the few near each set's best.
struct RowChoice {
    std::array<int, MaxRow + 1> rows{};
    double chi2 = 0;
};

// Every increasing choice of rows for the readings, with the chi-square of their tilts, in the
// order of the rows. From a named G the rows are 1..5, G itself excluded;
// otherwise 0..5, the first reading perhaps G. Empty when the trace has too few rows for the
// readings (or when there are more readings than rows of any trace).
// Into `all`, which the caller keeps from set to set (cleared here).
void AssignRows(const Prediction& h, const MeasuredTilts& measured, double sigma,
                std::vector<RowChoice>& all) {
    const int m = static_cast<int>(measured.angles.size());
    all.clear();
    if (m == 0) {
        all.push_back(RowChoice{});
        return;
    }
    if (!measured.fromG && m == 1) {  // one reading alone measures nothing
        all.push_back(RowChoice{{0}, 0});
        return;
    }
    if (m > MaxRow + 1) return;
    RowChoice pick;
    const auto tilt = [&](int i) {
        return h.tilt[static_cast<std::size_t>(pick.rows[static_cast<std::size_t>(i)])];
    };
    const auto walk = [&](auto&& self, int j, int from) -> void {
        if (j == m) {
            double chi2 = 0;
            for (int i = measured.fromG ? 0 : 1; i < m; ++i) {
                const double predicted = measured.fromG ? tilt(i) : tilt(i) - tilt(0);
                chi2 += Square((measured.angles[static_cast<std::size_t>(i)] - predicted) / sigma);
            }
            pick.chi2 = chi2;
            all.push_back(pick);
            return;
        }
        for (int k = from; k <= h.rows - (m - 1 - j); ++k) {
            pick.rows[static_cast<std::size_t>(j)] = k;
            self(self, j + 1, k + 1);
        }
    };
    walk(walk, 0, measured.fromG ? 1 : 0);
}

}  // namespace

double TiltFromG(double theta, int row) {
    return std::acos(std::clamp(std::sin(theta * Degree) * std::cos(18.0 * row * Degree), -1.0, 1.0)) /
           Degree;
}

double AngleBetweenReadings(const TiltReading& a, const TiltReading& b) {
    const double c = std::cos(a.tx * Degree) * std::cos(b.tx * Degree) * std::cos((a.ty - b.ty) * Degree) +
                     std::sin(a.tx * Degree) * std::sin(b.tx * Degree);
    // A zone axis is a line: the reading of its opposite direction is the same axis.
    return std::acos(std::min(std::fabs(c), 1.0)) / Degree;
}

namespace {

// psi and rho alone, or nothing when a point lies on the origin. Along the row's unit direction,
// so that points far apart do not overflow their products.
std::optional<std::array<double, 2>> PsiRho(const std::array<double, 6>& c) {
    const double rx = c[2] - c[0], ry = c[3] - c[1];
    const double vx = c[4] - c[0], vy = c[5] - c[1];
    const double spacing = std::hypot(rx, ry), length = std::hypot(vx, vy);
    if (!(spacing > 0) || !(length > 0)) return std::nullopt;
    const double ux = rx / spacing, uy = ry / spacing;
    const double along = std::abs(vx * ux + vy * uy);
    const double across = std::abs(vx * uy - vy * ux);
    return std::array<double, 2>{std::atan2(along, across) * 180.0 / std::numbers::pi, length / spacing};
}

// The measurement of points PointsProblem has let through, finite or not.
PointsMeasurement Measured(const std::array<double, 6>& c, double pixelError) {
    const auto value = PsiRho(c);
    PointsMeasurement m;
    m.psi = (*value)[0];
    m.rho = (*value)[1];
    m.layerSpacing = std::hypot(c[2] - c[0], c[3] - c[1]);
    m.length = std::hypot(c[4] - c[0], c[5] - c[1]);
    // A step that puts a point on the origin says nothing about that side: the other side counts.
    double psi2 = 0, rho2 = 0;
    for (std::size_t i = 0; i < c.size() && pixelError > 0; ++i) {
        double dPsi = 0, dRho = 0;
        int sides = 0;
        for (const double step : {pixelError, -pixelError}) {
            std::array<double, 6> moved = c;
            moved[i] += step;
            if (const auto shifted = PsiRho(moved)) {
                dPsi += std::abs((*shifted)[0] - m.psi);
                dRho += std::abs((*shifted)[1] - m.rho);
                ++sides;
            }
        }
        if (sides == 0) continue;
        psi2 += (dPsi / sides) * (dPsi / sides);
        rho2 += (dRho / sides) * (dRho / sides);
    }
    m.sigmaPsi = std::sqrt(psi2);
    m.sigmaRho = std::sqrt(rho2);
    return m;
}

std::string ProblemBeforeMeasuring(const std::array<double, 6>& c, double pixelError) {
    if (!std::all_of(c.begin(), c.end(), [](double x) { return std::isfinite(x); }))
        return "a point is not a finite number";
    if (!std::isfinite(pixelError) || pixelError < 0) return "the position error is not a finite number >= 0";
    if (!std::isfinite(std::hypot(c[2] - c[0], c[3] - c[1])) ||
        !std::isfinite(std::hypot(c[4] - c[0], c[5] - c[1])))
        return "the points are too far apart to measure";
    if (!PsiRho(c)) return "the row spot or V lies on the origin";
    return {};
}

// Why the measurement of valid points is no use: a value or an uncertainty that is not a number.
std::string ProblemOfMeasured(const PointsMeasurement& m) {
    if (!std::isfinite(m.psi) || !std::isfinite(m.rho)) return "the points are too far apart to measure";
    if (!std::isfinite(m.sigmaPsi) || !std::isfinite(m.sigmaRho))
        return "the position error is too large for these points: the uncertainties are not finite";
    return {};
}

}  // namespace

std::string PointsProblem(PixelPoint origin, PixelPoint rowSpot, PixelPoint v, double pixelError) {
    const std::array<double, 6> c{origin.x, origin.y, rowSpot.x, rowSpot.y, v.x, v.y};
    if (std::string problem = ProblemBeforeMeasuring(c, pixelError); !problem.empty()) return problem;
    return ProblemOfMeasured(Measured(c, pixelError));
}

PointsMeasurement MeasureFromPoints(PixelPoint origin, PixelPoint rowSpot, PixelPoint v, double pixelError) {
    const std::array<double, 6> c{origin.x, origin.y, rowSpot.x, rowSpot.y, v.x, v.y};
    if (const std::string problem = ProblemBeforeMeasuring(c, pixelError); !problem.empty())
        throw std::invalid_argument(problem);
    const PointsMeasurement m = Measured(c, pixelError);
    if (const std::string problem = ProblemOfMeasured(m); !problem.empty())
        throw std::invalid_argument(problem);
    return m;
}

float VectorAlpha(int q, int p, float axialRatio) {
    // The factors of Q and the formula of the run's alpha (core/indexing.cpp); a test holds them equal.
    constexpr std::array<double, 4> QFactors{1 / 1.618033989, 1.0, 1.618033989, 1.618033989 * 1.618033989};
    const auto qFactor = static_cast<float>(QFactors.at(static_cast<std::size_t>(q - 1)));
    return static_cast<float>(std::atan(2.5 * static_cast<double>(qFactor) * p / axialRatio));
}

double TraceAngleOnGreatCircle(double alphaDegrees, int row) {
    return std::atan(std::tan(alphaDegrees * Degree) / std::sin(18.0 * row * Degree)) / Degree;
}

std::string MeasureInputProblem(const MeasureInput& input) {
    if (!IsValidPhase(input.phase)) return PhaseRange.Refusal(input.phase);
    if (!input.psi && !input.rho && input.tilts.size() < (input.g ? 1u : 2u))
        return input.g ? "nothing measured: give psi, rho or a tilt reading besides G"
                       : "nothing measured: give psi, rho or two tilt readings at least";
    if (input.psi && !(Finite(*input.psi) && *input.psi >= 0 && *input.psi <= 90))
        return "psi must be a number of degrees in 0..90";
    if (input.rho && !(Finite(*input.rho) && *input.rho > 0)) return "rho must be a number above 0";
    if (input.tilts.size() > MaxTiltReadings) return "at most 5 tilt readings";
    const auto readable = [](const TiltReading& r) {
        return Finite(r.tx) && Finite(r.ty) && std::fabs(r.tx) <= 90 && std::fabs(r.ty) <= 90;
    };
    if (!std::all_of(input.tilts.begin(), input.tilts.end(), readable))
        return "a tilt reading must be two numbers of degrees in -90..90";
    if (input.g && !readable(*input.g)) return "G's reading must be two numbers of degrees in -90..90";
    if (!(Finite(input.sigmaAngle) && input.sigmaAngle > 0 && Finite(input.sigmaRatio) &&
          input.sigmaRatio > 0))
        return "the uncertainties must be numbers above 0";
    // The largest chi-square a set can reach must be a number, or no weight is: a difference of
    // angles is at most 270 degrees, and |ln(rho / predicted)| at most |ln rho| + 10 (the
    // predictions lie between 1 and 12,000).
    const double largest =
        (input.psi ? Square(90 / input.sigmaAngle) : 0) +
        (input.tilts.empty() ? 0 : static_cast<double>(input.tilts.size()) * Square(270 / input.sigmaAngle)) +
        (input.rho ? Square((std::fabs(std::log(*input.rho)) + 10) / input.sigmaRatio) : 0);
    if (!Finite(largest)) return "the uncertainties are too small for chi-square to be a finite number";
    if (!(Finite(input.holderLimits.tx) && Finite(input.holderLimits.ty) && input.holderLimits.tx >= 0 &&
          input.holderLimits.ty >= 0 && input.holderLimits.tx <= 90 && input.holderLimits.ty <= 90))
        return "the holder's limits must be numbers of degrees in 0..90";
    if (input.eta && !Finite(*input.eta)) return "eta must be a number of degrees";
    if (input.maxP != 0 && !PRange.Contains(input.maxP)) return PRange.Refusal(input.maxP);
    return {};
}

MeasureResult RankMeasurement(const MeasureInput& input) {
    if (const std::string problem = MeasureInputProblem(input); !problem.empty())
        throw std::invalid_argument(problem);
    const float axialRatio = DefaultAxialRatio[input.phase];
    const int maxP = input.maxP > 0 ? input.maxP : MaxWindowP(input.phase);
    const MeasuredTilts measured = MeasureTilts(input);
    // Readings that measure a tilt: from G each one, otherwise each after the first.
    const bool tiltsMeasured = measured.angles.size() > (measured.fromG ? 0u : 1u);

    std::vector<Prediction> predictions;
    std::vector<RowChoice> fits;  // each set's, in one buffer
    std::vector<std::size_t> kept;
    MeasureResult result;
    predictions.reserve(4 * static_cast<std::size_t>(maxP));
    result.ranking.reserve(4 * static_cast<std::size_t>(maxP));
    for (int q = 1; q <= 4; ++q) {
        for (int p = 1; p <= maxP; ++p) {
            const Prediction h = Predict(q, p, axialRatio, tiltsMeasured);
            AssignRows(h, measured, input.sigmaAngle, fits);
            if (fits.empty()) continue;  // its trace has fewer rows than there are readings
            Hypothesis hypothesis;
            hypothesis.q = q;
            hypothesis.p = p;
            hypothesis.alpha = h.alphaDegrees;
            hypothesis.rho = h.rho;
            double chi2 = 0;
            if (input.psi) chi2 += Square((*input.psi - h.alphaDegrees) / input.sigmaAngle);
            if (input.rho) chi2 += Square(std::log(*input.rho / h.rho) / input.sigmaRatio);
            const auto rowsOf = [&](const RowChoice& fit) {
                return std::vector<int>(fit.rows.begin(), fit.rows.begin() + measured.angles.size());
            };
            // The best choice of rows (by the tilts' chi-square, the first of equal ones), and those
            // within 1 of it once psi and rho are added, best first: of up to 20 choices, the few
            // kept are put in order, not all.
            std::size_t best = 0;
            for (std::size_t i = 1; i < fits.size(); ++i)
                if (fits[i].chi2 < fits[best].chi2) best = i;
            hypothesis.chi2 = fits[best].chi2 + chi2;
            hypothesis.tiltRows = rowsOf(fits[best]);
            kept.clear();
            for (std::size_t i = 0; i < fits.size(); ++i)
                if ((fits[i].chi2 + chi2) - hypothesis.chi2 < 1) kept.push_back(i);
            for (std::size_t i = 1; i < kept.size(); ++i)  // stably
                for (std::size_t k = i; k > 0 && fits[kept[k]].chi2 < fits[kept[k - 1]].chi2; --k)
                    std::swap(kept[k], kept[k - 1]);
            hypothesis.assignments.reserve(kept.size());
            for (const std::size_t i : kept)
                hypothesis.assignments.push_back({rowsOf(fits[i]), fits[i].chi2 + chi2});
            // Exactly the same alpha in another phase: (Tn, P) and (T2n, 2P), the c/a scaling with n.
            for (int other = 1; other <= 8; ++other) {
                if (other == input.phase) continue;
                const double scaled = p * static_cast<double>(DefaultAxialRatio[other]) / axialRatio;
                const long otherP = std::lround(scaled);
                if (otherP < 1 || otherP > MaxWindowP(other) || std::fabs(scaled - otherP) > 1e-3) continue;
                if (VectorAlpha(q, static_cast<int>(otherP), DefaultAxialRatio[other]) == h.alpha)
                    hypothesis.sameAlphaElsewhere.push_back(std::string(PhaseNames[other]) + " " +
                                                            QLabelTable[q] + " " + std::to_string(otherP));
            }
            predictions.push_back(h);
            result.ranking.push_back(std::move(hypothesis));
        }
    }

    // Relative to the best, so that the best weighs 1 before the sum and no weight can vanish for all.
    double total = 0;
    double least = std::numeric_limits<double>::infinity();
    for (const Hypothesis& h : result.ranking) least = std::min(least, h.chi2);
    for (Hypothesis& h : result.ranking) total += h.weight = std::exp(-(h.chi2 - least) / 2);
    for (Hypothesis& h : result.ranking) h.weight /= total;

    // Two sets cannot be told apart when their chi-square differ by less than 1, or when their
    // predictions of what was measured lie within one uncertainty of each other, all together.
    const std::size_t n = result.ranking.size();
    const auto tiltOf = [&](std::size_t a, std::size_t j) {
        const auto& rows = result.ranking[a].tiltRows;
        const auto at = [&](std::size_t i) { return predictions[a].tilt[static_cast<std::size_t>(rows[i])]; };
        return measured.fromG ? at(j) : at(j) - at(0);
    };
    const std::size_t firstTilt = measured.fromG ? 0 : 1;
    // Only pairs that can be tied are compared. Two predictions within one uncertainty are so in each
    // quantity measured alone: in order of one of them (the spread of rho tells most sets apart;
    // alpha crowds at 90 degrees for large P) only neighbours within 1 are candidates, and a
    // candidate is given up at the first quantity out of reach. The margin is far above any rounding
    // and the distance is summed as it always was, so the ties are those of comparing every pair.
    std::vector<double> logRho(n);
    for (std::size_t a = 0; a < n; ++a)
        logRho[a] = input.rho ? std::log(predictions[a].rho) / input.sigmaRatio : 0;
    const auto near = [](double x, double y) {
        return std::fabs(x - y) <= 1 + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
    };
    // The square distance of two predictions, given up as soon as it passes 1: each term is >= 0.
    const auto withinOne = [&](std::size_t a, std::size_t b) {
        const Prediction& pa = predictions[a];
        const Prediction& pb = predictions[b];
        double d2 = 0;
        if (input.psi) d2 += Square((pa.alphaDegrees - pb.alphaDegrees) / input.sigmaAngle);
        if (d2 > 1 || (input.rho && !near(logRho[a], logRho[b]))) return false;
        if (input.rho) d2 += Square(std::log(pa.rho / pb.rho) / input.sigmaRatio);
        for (std::size_t j = firstTilt; d2 <= 1 && j < result.ranking[a].tiltRows.size(); ++j)
            d2 += Square((tiltOf(a, j) - tiltOf(b, j)) / input.sigmaAngle);
        return d2 <= 1;
    };
    std::vector<double> key(n);
    for (std::size_t a = 0; a < n; ++a)
        key[a] = input.rho   ? logRho[a]
                 : input.psi ? predictions[a].alphaDegrees / input.sigmaAngle
                 : firstTilt < result.ranking[a].tiltRows.size() ? tiltOf(a, firstTilt) / input.sigmaAngle
                                                                 : 0;
    const auto inReach = [&](std::size_t a, std::size_t b) { return near(key[a], key[b]); };
    std::vector<std::vector<std::size_t>> ties(n);  // a pair found both ways stands twice until the end
    const auto tie = [&](std::size_t a, std::size_t b) {
        ties[a].push_back(b);
        ties[b].push_back(a);
    };
    std::vector<std::size_t> byKey(n);
    for (std::size_t i = 0; i < n; ++i) byKey[i] = i;
    std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n && inReach(byKey[i], byKey[j]); ++j)
            if (withinOne(byKey[i], byKey[j])) tie(byKey[i], byKey[j]);
    std::vector<std::size_t> byChi2(n);
    for (std::size_t i = 0; i < n; ++i) byChi2[i] = i;
    std::sort(byChi2.begin(), byChi2.end(),
              [&](std::size_t a, std::size_t b) { return result.ranking[a].chi2 < result.ranking[b].chi2; });
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1;
             j < n && result.ranking[byChi2[j]].chi2 - result.ranking[byChi2[i]].chi2 < 1; ++j)
            tie(byChi2[i], byChi2[j]);

    // Best first; equal chi-square in the order of Q, then P.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return result.ranking[a].chi2 < result.ranking[b].chi2;
    });
    std::vector<std::size_t> place(n);
    for (std::size_t i = 0; i < n; ++i) place[order[i]] = i;
    std::vector<Hypothesis> ranked;
    ranked.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Hypothesis h = std::move(result.ranking[order[i]]);
        for (const std::size_t t : ties[order[i]]) h.ties.push_back(static_cast<int>(place[t]));
        std::sort(h.ties.begin(), h.ties.end());
        h.ties.erase(std::unique(h.ties.begin(), h.ties.end()), h.ties.end());
        ranked.push_back(std::move(h));
    }
    result.ranking = std::move(ranked);
    return PlanFor(input, std::move(result), 0);
}

MeasureResult PlanFor(const MeasureInput& input, const MeasureResult& ranked, std::size_t index) {
    MeasureResult copy;
    copy.ranking = ranked.ranking;
    return PlanFor(input, std::move(copy), index);
}

MeasureResult PlanFor(const MeasureInput& input, MeasureResult&& ranked, std::size_t index) {
    MeasureResult result;
    result.ranking = std::move(ranked.ranking);
    if (index >= result.ranking.size()) throw std::out_of_range("no such hypothesis");
    result.planned = index;
    const Hypothesis& h = result.ranking[index];
    result.ambiguous = h.assignments.size() > 1;
    RunCarry fresh;
    RunInput run{input.phase,
                 DefaultAxialRatio[input.phase],
                 {{static_cast<std::uint8_t>(h.q), static_cast<std::uint8_t>(h.p)}}};
    result.run = ComputeRun(run, fresh);
    const VectorResult& vector = result.run.vectors.front();
    const std::size_t tableRows = std::min<std::size_t>(vector.traceRows.size(), MaxRow);

    std::array<double, MaxRow + 1> tilt{};
    for (std::size_t k = 1; k <= tableRows; ++k)
        tilt[k] = TiltFromG(vector.traceRows[k - 1].angleToAxis, static_cast<int>(k));

    // The beam of every row in the holder's frame. The trace is the great circle from G (named, or
    // the first reading matched to row 0) through a reading, or else through two readings; from G
    // alone, it is the one normal to V, found from the ten-fold row's direction on the screen.
    const MeasuredTilts measured = MeasureTilts(input);
    const std::vector<int>& rows = h.tiltRows;
    std::optional<Vec3> axis;
    Vec3 start;
    double startTilt = 0;  // the predicted tilt from G of `start`
    const auto through = [&](const TiltReading& from, const TiltReading& to) {
        start = Beam(from);
        // The reading may be of the axis's opposite direction: the trace turns the short way.
        const Vec3 end = Dot(start, Beam(to)) < 0 ? -1.0 * Beam(to) : Beam(to);
        const Vec3 normal = Cross(start, end);
        if (Dot(normal, normal) > 1e-12) axis = Unit(normal);
    };
    const std::optional<TiltReading> g = input.g                   ? input.g
                                         : input.tilts.size() == 1 ? std::optional(input.tilts.front())
                                                                   : std::nullopt;
    if (input.g && !input.tilts.empty()) {
        through(*input.g, input.tilts.front());
    } else if (!input.g && input.tilts.size() >= 2) {
        through(input.tilts[0], input.tilts[1]);
        startTilt = tilt[static_cast<std::size_t>(rows[0])];
    } else if (g && input.eta) {
        start = Beam(*g);
        const Vec3 e1 = HolderXAxis(*g);
        const Vec3 e2 = Cross(start, e1);  // the holder's y axis
        const double eta = *input.eta * Degree;
        const Vec3 tenfold = std::cos(eta) * e1 + std::sin(eta) * e2;
        const Vec3 row = Cross(tenfold, start);
        const double psi = (input.psi ? *input.psi : h.alpha) * Degree;
        axis = Unit(std::cos(psi) * row + std::sin(psi) * tenfold);
    }
    result.holderPlanned = axis.has_value();

    for (std::size_t k = 1; k <= tableRows; ++k) {
        PlanRow row;
        row.row = static_cast<int>(k);
        row.theta = vector.traceRows[k - 1].angleToAxis;
        row.tiltFromG = tilt[k];
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (rows[j] != row.row || (!measured.fromG && input.tilts.size() < 2)) continue;
            row.matchedReading = static_cast<int>(j);
            const double from = measured.fromG ? 0 : tilt[static_cast<std::size_t>(rows[0])];
            row.residual = from + measured.angles[j] - tilt[k];
        }
        if (axis) {
            row.holder = ReadingOf(Turned(start, *axis, tilt[k] - startTilt));
            row.reachable = std::fabs(row.holder->tx) <= input.holderLimits.tx &&
                            std::fabs(row.holder->ty) <= input.holderLimits.ty;
        }
        for (const Spot& spot : vector.spots) {
            for (const Candidate& c : spot.candidates) {
                if (!c.accepted || c.traceRow != row.row) continue;
                row.zoneAxes.push_back({c.indices, c.theta, c.delta, TiltFromG(c.theta, c.traceRow)});
            }
        }
        result.plan.push_back(std::move(row));
    }
    return result;
}

}  // namespace core
