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
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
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

TiltReading ReadingOf(const Vec3& beam) {
    const Vec3 b = Unit(beam);
    return {std::asin(std::clamp(b.y, -1.0, 1.0)) / Degree, std::atan2(-b.x, b.z) / Degree};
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

Prediction Predict(int q, int p, float axialRatio) {
    Prediction h;
    h.q = q;
    h.p = p;
    h.alpha = VectorAlpha(q, p, axialRatio);
    h.alphaDegrees = static_cast<double>(h.alpha) / Degree;
    h.rho = p / std::sin(static_cast<double>(h.alpha));
    // The great circle, not a run: a ranking follows the pointer, and a run's table agrees to 1e-4.
    h.rows = MaxRow;
    for (int k = 1; k <= h.rows; ++k)
        h.tilt[static_cast<std::size_t>(k)] = TiltFromG(TraceAngleOnGreatCircle(h.alphaDegrees, k), k);
    return h;
}

// The measured tilt of reading j from reading 0, degrees.
std::vector<double> MeasuredTilts(const MeasureInput& input) {
    std::vector<double> tilts;
    for (const TiltReading& r : input.tilts) tilts.push_back(AngleBetweenReadings(input.tilts.front(), r));
    return tilts;
}

// The rows 0..5 (0: G) for the readings, increasing, that fit them best, and their chi-square.
double MatchTilts(const Prediction& h, const std::vector<double>& measured, double sigma,
                  std::vector<int>& rows) {
    const int m = static_cast<int>(measured.size());
    rows.assign(static_cast<std::size_t>(m), 0);
    if (m <= 1) return 0;
    double best = std::numeric_limits<double>::infinity();
    std::vector<int> pick(static_cast<std::size_t>(m));
    // Every increasing choice of m rows out of 0..rows.
    const auto walk = [&](auto&& self, int j, int from) -> void {
        if (j == m) {
            double chi2 = 0;
            const double start = h.tilt[static_cast<std::size_t>(pick[0])];
            for (int i = 1; i < m; ++i) {
                const double d = (measured[static_cast<std::size_t>(i)] -
                                  (h.tilt[static_cast<std::size_t>(pick[i])] - start)) /
                                 sigma;
                chi2 += d * d;
            }
            if (chi2 < best) {
                best = chi2;
                rows = pick;
            }
            return;
        }
        for (int k = from; k <= h.rows - (m - 1 - j); ++k) {
            pick[static_cast<std::size_t>(j)] = k;
            self(self, j + 1, k + 1);
        }
    };
    walk(walk, 0, 0);
    return best;
}

double Square(double v) {
    return v * v;
}

}  // namespace

double TiltFromG(double theta, int row) {
    return std::acos(std::clamp(std::sin(theta * Degree) * std::cos(18.0 * row * Degree), -1.0, 1.0)) /
           Degree;
}

double AngleBetweenReadings(const TiltReading& a, const TiltReading& b) {
    const double c = std::cos(a.tx * Degree) * std::cos(b.tx * Degree) * std::cos((a.ty - b.ty) * Degree) +
                     std::sin(a.tx * Degree) * std::sin(b.tx * Degree);
    return std::acos(std::clamp(c, -1.0, 1.0)) / Degree;
}

namespace {

// psi and rho alone, or nothing when a point lies on the origin.
std::optional<std::array<double, 2>> PsiRho(const std::array<double, 6>& c) {
    const double rx = c[2] - c[0], ry = c[3] - c[1];
    const double vx = c[4] - c[0], vy = c[5] - c[1];
    const double spacing = std::hypot(rx, ry), length = std::hypot(vx, vy);
    if (!(spacing > 0) || !(length > 0)) return std::nullopt;
    const double along = std::abs(vx * rx + vy * ry) / spacing;
    const double across = std::abs(vx * ry - vy * rx) / spacing;
    return std::array<double, 2>{std::atan2(along, across) * 180.0 / std::numbers::pi, length / spacing};
}

}  // namespace

std::string PointsProblem(PixelPoint origin, PixelPoint rowSpot, PixelPoint v, double pixelError) {
    const std::array<double, 6> c{origin.x, origin.y, rowSpot.x, rowSpot.y, v.x, v.y};
    if (!std::all_of(c.begin(), c.end(), [](double x) { return std::isfinite(x); }))
        return "a point is not a finite number";
    if (!std::isfinite(pixelError) || pixelError < 0) return "the position error is not a finite number >= 0";
    if (!std::isfinite(std::hypot(c[2] - c[0], c[3] - c[1])) ||
        !std::isfinite(std::hypot(c[4] - c[0], c[5] - c[1])))
        return "the points are too far apart to measure";
    if (!PsiRho(c)) return "the row spot or V lies on the origin";
    return {};
}

PointsMeasurement MeasureFromPoints(PixelPoint origin, PixelPoint rowSpot, PixelPoint v, double pixelError) {
    if (const std::string problem = PointsProblem(origin, rowSpot, v, pixelError); !problem.empty())
        throw std::invalid_argument(problem);
    const std::array<double, 6> c{origin.x, origin.y, rowSpot.x, rowSpot.y, v.x, v.y};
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
    if (!input.psi && !input.rho && input.tilts.size() < 2)
        return "nothing measured: give psi, rho or two tilt readings at least";
    if (input.psi && !(Finite(*input.psi) && *input.psi >= 0 && *input.psi <= 90))
        return "psi must be a number of degrees in 0..90";
    if (input.rho && !(Finite(*input.rho) && *input.rho > 0)) return "rho must be a number above 0";
    if (input.tilts.size() > MaxTiltReadings) return "at most 5 tilt readings";
    for (const TiltReading& r : input.tilts) {
        if (!(Finite(r.tx) && Finite(r.ty) && std::fabs(r.tx) <= 90 && std::fabs(r.ty) <= 90))
            return "a tilt reading must be two numbers of degrees in -90..90";
    }
    if (!(Finite(input.sigmaAngle) && input.sigmaAngle > 0 && Finite(input.sigmaRatio) &&
          input.sigmaRatio > 0))
        return "the uncertainties must be numbers above 0";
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
    const int maxP = input.maxP > 0 ? input.maxP : 4 * input.phase;
    const std::vector<double> measured = MeasuredTilts(input);

    std::vector<Prediction> predictions;
    MeasureResult result;
    for (int q = 1; q <= 4; ++q) {
        for (int p = 1; p <= maxP; ++p) {
            const Prediction h = Predict(q, p, axialRatio);
            Hypothesis hypothesis;
            hypothesis.q = q;
            hypothesis.p = p;
            hypothesis.alpha = h.alphaDegrees;
            hypothesis.rho = h.rho;
            if (input.psi) hypothesis.chi2 += Square((*input.psi - h.alphaDegrees) / input.sigmaAngle);
            if (input.rho) hypothesis.chi2 += Square(std::log(*input.rho / h.rho) / input.sigmaRatio);
            hypothesis.chi2 += MatchTilts(h, measured, input.sigmaAngle, hypothesis.tiltRows);
            // Exactly the same alpha in another phase: (Tn, P) and (T2n, 2P), the c/a scaling with n.
            for (int other = 1; other <= 8; ++other) {
                if (other == input.phase) continue;
                const double scaled = p * static_cast<double>(DefaultAxialRatio[other]) / axialRatio;
                const long otherP = std::lround(scaled);
                if (otherP < 1 || otherP > 4 * other || std::fabs(scaled - otherP) > 1e-3) continue;
                if (VectorAlpha(q, static_cast<int>(otherP), DefaultAxialRatio[other]) == h.alpha)
                    hypothesis.sameAlphaElsewhere.push_back(std::string(PhaseNames[other]) + " " +
                                                            QLabelTable[q] + " " + std::to_string(otherP));
            }
            predictions.push_back(h);
            result.ranking.push_back(std::move(hypothesis));
        }
    }

    double total = 0;
    double least = std::numeric_limits<double>::infinity();
    for (const Hypothesis& h : result.ranking) least = std::min(least, h.chi2);
    for (Hypothesis& h : result.ranking) total += h.weight = std::exp(-(h.chi2 - least) / 2);
    for (Hypothesis& h : result.ranking) h.weight /= total;

    // Two sets cannot be told apart when their predictions of what was measured lie within one
    // uncertainty of each other, all together.
    const std::size_t n = result.ranking.size();
    std::vector<std::vector<std::size_t>> ties(n);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            const Prediction& pa = predictions[a];
            const Prediction& pb = predictions[b];
            double d2 = 0;
            if (input.psi) d2 += Square((pa.alphaDegrees - pb.alphaDegrees) / input.sigmaAngle);
            if (input.rho) d2 += Square(std::log(pa.rho / pb.rho) / input.sigmaRatio);
            const auto& ra = result.ranking[a].tiltRows;
            const auto& rb = result.ranking[b].tiltRows;
            for (std::size_t j = 1; j < ra.size(); ++j) {
                const double ta =
                    pa.tilt[static_cast<std::size_t>(ra[j])] - pa.tilt[static_cast<std::size_t>(ra[0])];
                const double tb =
                    pb.tilt[static_cast<std::size_t>(rb[j])] - pb.tilt[static_cast<std::size_t>(rb[0])];
                d2 += Square((ta - tb) / input.sigmaAngle);
            }
            if (d2 <= 1) {
                ties[a].push_back(b);
                ties[b].push_back(a);
            }
        }
    }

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
        ranked.push_back(std::move(h));
    }
    result.ranking = std::move(ranked);
    return PlanFor(input, result, 0);
}

MeasureResult PlanFor(const MeasureInput& input, const MeasureResult& ranked, std::size_t index) {
    MeasureResult result;
    result.ranking = ranked.ranking;
    if (index >= result.ranking.size()) throw std::out_of_range("no such hypothesis");
    result.planned = index;
    const Hypothesis& h = result.ranking[index];
    RunCarry fresh;
    RunInput run{input.phase,
                 DefaultAxialRatio[input.phase],
                 {{static_cast<std::uint8_t>(h.q), static_cast<std::uint8_t>(h.p)}}};
    result.run = ComputeRun(run, fresh);
    const VectorResult& vector = result.run.vectors.front();

    std::array<double, MaxRow + 1> tilt{};
    for (std::size_t k = 1; k <= vector.traceRows.size() && k <= MaxRow; ++k)
        tilt[k] = TiltFromG(vector.traceRows[k - 1].angleToAxis, static_cast<int>(k));

    // The beam of every row in the holder's frame: from two matched readings (the trace's great
    // circle through them), or from G and the direction of the ten-fold row on the screen.
    const std::vector<double> measured = MeasuredTilts(input);
    std::optional<Vec3> axis;
    Vec3 start;
    double startTilt = 0;
    const std::vector<int>& rows = h.tiltRows;
    if (input.tilts.size() >= 2) {
        start = Beam(input.tilts[0]);
        startTilt = tilt[static_cast<std::size_t>(rows[0])];
        const Vec3 normal = Cross(start, Beam(input.tilts[1]));
        if (Dot(normal, normal) > 1e-12) axis = Unit(normal);
    } else if (input.tilts.size() == 1 && input.eta) {
        start = Beam(input.tilts[0]);
        const Vec3 holderX{1, 0, 0};
        const Vec3 e1 = Unit(holderX - Dot(holderX, start) * start);
        const Vec3 e2 = Cross(start, e1);
        const double eta = *input.eta * Degree;
        const Vec3 tenfold = std::cos(eta) * e1 + std::sin(eta) * e2;
        const Vec3 row = Cross(tenfold, start);
        const double psi = (input.psi ? *input.psi : h.alpha) * Degree;
        axis = Unit(std::cos(psi) * row + std::sin(psi) * tenfold);
    }
    result.holderPlanned = axis.has_value();

    for (std::size_t k = 1; k <= vector.traceRows.size() && k <= MaxRow; ++k) {
        PlanRow row;
        row.row = static_cast<int>(k);
        row.theta = vector.traceRows[k - 1].angleToAxis;
        row.tiltFromG = tilt[k];
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (rows[j] != row.row || input.tilts.size() < 2) continue;
            row.matchedReading = static_cast<int>(j);
            row.residual = startTilt + measured[j] - tilt[k];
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
