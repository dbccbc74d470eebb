#include "core/two_fold_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <set>
#include <unordered_map>

#include "core/run_values.hpp"

namespace core {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180.0;
constexpr double Tau = std::numbers::phi;

struct P2 {
    double x = 0;
    double y = 0;
};
P2 operator+(P2 a, P2 b) {
    return {a.x + b.x, a.y + b.y};
}
P2 operator-(P2 a, P2 b) {
    return {a.x - b.x, a.y - b.y};
}
P2 operator*(double k, P2 a) {
    return {k * a.x, k * a.y};
}
double Dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}

// The spots by cell, for the nearest spot to a place.
class Grid {
public:
    Grid(const std::vector<P2>& points, double cell) : points_(points), cell_(cell) {
        for (std::size_t i = 0; i < points.size(); ++i) cells_[Key(points[i])].push_back(static_cast<int>(i));
    }
    // The nearest point within `reach` of `p` (not `except`), or -1.
    int Nearest(P2 p, double reach, int except = -1) const {
        int best = -1;
        double bestD = reach * reach;
        const long long cx = Cell(p.x), cy = Cell(p.y);
        const long long span = static_cast<long long>(std::ceil(reach / cell_));
        for (long long y = cy - span; y <= cy + span; ++y)
            for (long long x = cx - span; x <= cx + span; ++x) {
                const auto it = cells_.find(Pack(x, y));
                if (it == cells_.end()) continue;
                for (const int i : it->second) {
                    if (i == except) continue;
                    const P2 d = points_[static_cast<std::size_t>(i)] - p;
                    const double d2 = Dot(d, d);
                    if (d2 <= bestD) {
                        bestD = d2;
                        best = i;
                    }
                }
            }
        return best;
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static long long Pack(long long x, long long y) {
        return (x + (1LL << 30)) * (1LL << 31) + (y + (1LL << 30));
    }
    long long Key(P2 p) const { return Pack(Cell(p.x), Cell(p.y)); }
    const std::vector<P2>& points_;
    double cell_;
    std::unordered_map<long long, std::vector<int>> cells_;
};

// The layer lines of a wave vector k (1 / spacing along the axis): k.p + c = layer. A least-squares
// fit of (kx, ky, c) to the spots within a quarter of a spacing of a line, each weighted by its
// position's uncertainty, and how many lie on the lines within their uncertainty.
struct LayerFit {
    P2 k;
    double c = 0;
    int inliers = 0;
    double chi2 = 0;
    std::array<double, 9> covariance{};  // of kx, ky, c
    bool ok = false;
};

double Effective(double sigma) {
    return std::sqrt(sigma * sigma + 0.08 * 0.08);
}

bool Solve3(std::array<double, 9> a, std::array<double, 3> b, std::array<double, 3>& x,
            std::array<double, 9>* inverse) {
    std::array<double, 9> inv{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[static_cast<std::size_t>(r * 3 + col)]) >
                std::fabs(a[static_cast<std::size_t>(pivot * 3 + col)]))
                pivot = r;
        if (std::fabs(a[static_cast<std::size_t>(pivot * 3 + col)]) < 1e-300) return false;
        for (int j = 0; j < 3; ++j) {
            std::swap(a[static_cast<std::size_t>(col * 3 + j)], a[static_cast<std::size_t>(pivot * 3 + j)]);
            std::swap(inv[static_cast<std::size_t>(col * 3 + j)],
                      inv[static_cast<std::size_t>(pivot * 3 + j)]);
        }
        std::swap(b[static_cast<std::size_t>(col)], b[static_cast<std::size_t>(pivot)]);
        const double d = a[static_cast<std::size_t>(col * 3 + col)];
        for (int j = 0; j < 3; ++j) {
            a[static_cast<std::size_t>(col * 3 + j)] /= d;
            inv[static_cast<std::size_t>(col * 3 + j)] /= d;
        }
        b[static_cast<std::size_t>(col)] /= d;
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = a[static_cast<std::size_t>(r * 3 + col)];
            for (int j = 0; j < 3; ++j) {
                a[static_cast<std::size_t>(r * 3 + j)] -= f * a[static_cast<std::size_t>(col * 3 + j)];
                inv[static_cast<std::size_t>(r * 3 + j)] -= f * inv[static_cast<std::size_t>(col * 3 + j)];
            }
            b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(col)];
        }
    }
    x = b;
    if (inverse) *inverse = inv;
    return true;
}

LayerFit FitLayers(const std::vector<P2>& p, const std::vector<double>& sigma, P2 k, double c, int rounds) {
    LayerFit fit;
    fit.k = k;
    fit.c = c;
    for (int round = 0; round < rounds; ++round) {
        const double spacing = 1 / std::sqrt(Dot(fit.k, fit.k));
        std::array<double, 9> a{};
        std::array<double, 3> b{};
        int n = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double phase = Dot(fit.k, p[i]) + fit.c;
            const double layer = std::nearbyint(phase);
            const double off = (phase - layer) * spacing;  // pixels
            const double s = Effective(sigma[i]);
            // Loose at first (the candidate's direction is rough far out), then within the spot's
            // own uncertainty.
            const double reach = round == 0 ? 0.2 * spacing : std::min(0.2 * spacing, 4 * s);
            if (std::fabs(off) > reach) continue;
            const double w = 1 / (s * s / (spacing * spacing));  // in layer units
            const std::array<double, 3> row{p[i].x, p[i].y, 1};
            for (int r = 0; r < 3; ++r) {
                for (int q = 0; q < 3; ++q)
                    a[static_cast<std::size_t>(r * 3 + q)] +=
                        w * row[static_cast<std::size_t>(r)] * row[static_cast<std::size_t>(q)];
                b[static_cast<std::size_t>(r)] += w * row[static_cast<std::size_t>(r)] * layer;
            }
            ++n;
        }
        if (n < 4) return fit;
        std::array<double, 3> x{};
        if (!Solve3(a, b, x, &fit.covariance)) return fit;
        fit.k = {x[0], x[1]};
        fit.c = x[2];
    }
    const double spacing = 1 / std::sqrt(Dot(fit.k, fit.k));
    fit.inliers = 0;
    fit.chi2 = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double phase = Dot(fit.k, p[i]) + fit.c;
        const double off = (phase - std::nearbyint(phase)) * spacing;
        const double u = off / Effective(sigma[i]);
        if (std::fabs(u) < 3.5 && std::fabs(off) < 0.15 * spacing) {
            ++fit.inliers;
            fit.chi2 += u * u;
        }
    }
    fit.ok = true;
    return fit;
}

// The centre of the Friedel pairs near `start`: each spot with a partner at the place opposite it,
// the mean of their midpoints, twice, each time closer.
std::optional<P2> FriedelCentre(const std::vector<P2>& p, const Grid& grid, P2 start, double reach,
                                int* pairs) {
    P2 centre = start;
    bool found = false;
    for (const double r : {reach, reach / 2, reach / 4}) {
        double sx = 0, sy = 0;
        int n = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const P2 opposite = 2.0 * centre - p[i];
            const int j = grid.Nearest(opposite, r, static_cast<int>(i));
            if (j < 0) continue;
            const P2 mid = 0.5 * (p[i] + p[static_cast<std::size_t>(j)]);
            sx += mid.x;
            sy += mid.y;
            ++n;
        }
        if (n < 4) break;
        centre = {sx / n, sy / n};
        found = true;
        if (pairs) *pairs = n;
    }
    if (!found) return std::nullopt;
    return centre;
}

// Without a beam: the place most midpoints of pairs among the brightest spots share.
P2 MostSharedMidpoint(const std::vector<P2>& p) {
    const std::size_t n = std::min<std::size_t>(p.size(), 80);
    std::unordered_map<long long, int> votes;
    long long bestKey = 0;
    int best = -1;
    P2 bestPlace = p.empty() ? P2{} : p.front();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const P2 mid = 0.5 * (p[i] + p[j]);
            const long long key = static_cast<long long>(std::floor(mid.x / 2)) * 1000003LL +
                                  static_cast<long long>(std::floor(mid.y / 2));
            const int v = ++votes[key];
            if (v > best) {
                best = v;
                bestKey = key;
                bestPlace = mid;
            }
        }
    (void)bestKey;
    return bestPlace;
}

double Wrap180(double degrees) {
    double a = std::fmod(degrees, 180.0);
    if (a < 0) a += 180;
    if (a >= 180) a -= 180;
    return a;
}

}  // namespace

TwoFoldFrame FitTwoFoldFrame(const std::vector<FoundSpot>& spots, const std::optional<PixelPoint>& beam,
                             const FrameOptions& options) {
    TwoFoldFrame frame;
    std::vector<P2> p;
    std::vector<double> sigma;
    for (const FoundSpot& s : spots) {
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
            frame.refusal = "a spot's position is not a finite number";
            return frame;
        }
        p.push_back({s.x, s.y});
        sigma.push_back(std::isfinite(s.sigma) && s.sigma > 0 ? s.sigma : 0.3);
    }
    constexpr std::size_t LeastSpots = 8;
    if (p.size() < LeastSpots) {
        frame.refusal =
            "too few spots: " + std::to_string(p.size()) + ", a frame needs " + std::to_string(LeastSpots);
        return frame;
    }
    const Grid grid(p, 8.0);

    // The origin: the centre of the Friedel pairs, from the beam or from the midpoints they share.
    const P2 start = beam ? P2{beam->x, beam->y} : MostSharedMidpoint(p);
    int friedelPairs = 0;
    const P2 origin = FriedelCentre(p, grid, start, beam ? 6.0 : 4.0, &friedelPairs).value_or(start);

    // Candidate periods: differences of the brightest spots and their halves, thirds and quarters,
    // voted into cells of half a pixel; the vectors between spots of one column on neighbouring
    // layer lines are the commonest of them.
    const std::size_t bright = std::min<std::size_t>(p.size(), 48);
    std::unordered_map<long long, std::pair<int, P2>> votes;
    for (std::size_t i = 0; i < bright; ++i)
        for (std::size_t j = i + 1; j < bright; ++j) {
            P2 d = p[j] - p[i];
            if (d.x < 0 || (d.x == 0 && d.y < 0)) d = -1.0 * d;
            for (int m = 1; m <= 4; ++m) {
                const P2 t = (1.0 / m) * d;
                const double len = std::sqrt(Dot(t, t));
                if (len < options.minSpacing || len > options.maxSpacing) continue;
                const long long key = static_cast<long long>(std::floor(t.x)) * 100003LL +
                                      static_cast<long long>(std::floor(t.y + 50000));
                auto& cell = votes[key];
                ++cell.first;
                cell.second = cell.second + t;
            }
        }
    std::vector<std::pair<int, P2>> candidates;
    for (const auto& [key, cell] : votes)
        candidates.push_back({cell.first, (1.0 / cell.first) * cell.second});
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.x < b.second.x;
    });
    if (candidates.size() > 60) candidates.resize(60);

    // Pruned by how well the spots' projections fall on the period (the sum of their phases), then
    // each survivor fitted to every spot and judged by how many lie on its layer lines.
    const std::size_t scored = std::min<std::size_t>(p.size(), 250);
    std::vector<std::pair<double, P2>> pruned;
    for (const auto& [count, t] : candidates) {
        const P2 k = (1 / Dot(t, t)) * t;
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < scored; ++i) sum += std::polar(1.0, 2 * Pi * Dot(k, p[i]));
        pruned.push_back({std::abs(sum) / static_cast<double>(scored), k});
    }
    std::sort(pruned.begin(), pruned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (pruned.size() > 10) pruned.resize(10);

    LayerFit best;
    for (const auto& [score, k] : pruned) {
        LayerFit fit = FitLayers(p, sigma, k, -Dot(k, origin), 4);
        if (!fit.ok) continue;
        // A period of a period fits the spots as well: the longest whose lines hold nearly as many.
        for (int halve = 0; halve < 3; ++halve) {
            LayerFit longer = FitLayers(p, sigma, 0.5 * fit.k, 0.5 * fit.c, 3);
            if (!longer.ok || longer.inliers < 0.9 * fit.inliers) break;
            if (1 / std::sqrt(Dot(longer.k, longer.k)) > options.maxSpacing) break;
            fit = longer;
        }
        const double spacing = 1 / std::sqrt(Dot(fit.k, fit.k));
        const double bestSpacing = best.ok ? 1 / std::sqrt(Dot(best.k, best.k)) : 0;
        if (!best.ok || fit.inliers > best.inliers * 1.02 ||
            (fit.inliers >= best.inliers * 0.98 && spacing > bestSpacing * 1.5))
            best = fit;
    }
    const double share = best.ok ? static_cast<double>(best.inliers) / static_cast<double>(p.size()) : 0;
    if (!best.ok || best.inliers < static_cast<int>(LeastSpots) || share < 0.5) {
        frame.refusal = "no periodic direction: a ten-fold pattern or noise";
        return frame;
    }

    // The axis in 0..180 degrees; layers counted along it.
    P2 k = best.k;
    double c = best.c;
    const double angle = std::atan2(k.y, k.x) / Degree;
    if (angle < 0 || angle >= 180) {
        k = -1.0 * k;
        c = -c;
    }
    const double kk = std::sqrt(Dot(k, k));
    const double spacing = 1 / kk;
    const P2 t = spacing * k;  // unit vector along the ten-fold axis
    const P2 w{-t.y, t.x};     // the in-plane row
    // The origin on layer 0: its coordinate along the axis from all the layer lines, across it from
    // the Friedel pairs.
    const double atOrigin = Dot(k, origin) + c;
    c -= std::nearbyint(atOrigin);
    const P2 o = origin - ((Dot(k, origin) + c) * spacing) * t;

    // Uncertainties from the fit's covariance, scaled by its chi-square per degree of freedom.
    const double scale = std::max(1.0, best.inliers > 3 ? best.chi2 / (best.inliers - 3) : 1.0);
    const auto& cov = best.covariance;
    // Along k: the spacing; across: the direction.
    const double varAlong = (t.x * t.x * cov[0] + 2 * t.x * t.y * cov[1] + t.y * t.y * cov[4]) * scale;
    const double varAcross = (w.x * w.x * cov[0] + 2 * w.x * w.y * cov[1] + w.y * w.y * cov[4]) * scale;
    frame.layerSpacing = spacing;
    frame.spacingSigma = std::sqrt(std::max(varAlong, 0.0)) / (kk * kk);
    frame.tenFoldAxis = Wrap180(std::atan2(t.y, t.x) / Degree);
    frame.axisSigma = std::sqrt(std::max(varAcross, 0.0)) / kk / Degree;

    // Across the axis the origin is the Friedel centre's; its uncertainty that of a mean of pairs.
    double meanSigma = 0;
    for (const double s : sigma) meanSigma += Effective(s);
    meanSigma /= static_cast<double>(sigma.size());
    frame.origin = {o.x, o.y};
    frame.originSigma = meanSigma / std::sqrt(std::max(1, friedelPairs));

    // Every spot's layer and in-plane coordinate; the inliers make the columns.
    frame.spots.resize(p.size());
    struct Member {
        double a;  // |in-plane|, layer spacings
        double s;  // its sigma
        std::size_t spot;
    };
    std::vector<Member> members;
    const double axisRadians = frame.axisSigma * Degree;
    for (std::size_t i = 0; i < p.size(); ++i) {
        FrameSpot& f = frame.spots[i];
        f.spot = i;
        const P2 v = p[i] - o;
        const double phase = Dot(k, p[i]) + c;
        f.layer = static_cast<int>(std::nearbyint(phase));
        f.inPlane = Dot(v, w) / spacing;
        const double off = (phase - f.layer) * spacing;
        const double s = Effective(sigma[i]);
        const double sx = s / spacing;
        f.inPlaneSigma =
            std::sqrt(sx * sx + std::pow(f.inPlane * frame.spacingSigma / spacing, 2) +
                      std::pow(f.layer * axisRadians, 2) + std::pow(frame.originSigma / spacing, 2));
        if (std::fabs(off) < 3.5 * s && std::fabs(off) < 0.15 * spacing)
            members.push_back({std::fabs(f.inPlane), f.inPlaneSigma, i});
    }
    std::set<int> layerSet;
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.a < b.a; });
    // Columns: neighbours in |in-plane| within three of their uncertainties of the column's mean.
    std::vector<std::vector<std::size_t>> columnMembers;
    double sw = 0, swa = 0;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const Member& e = members[m];
        const bool joins =
            !columnMembers.empty() && sw > 0 && std::fabs(e.a - swa / sw) < 3 * std::sqrt(e.s * e.s + 1 / sw);
        if (!joins) {
            columnMembers.emplace_back();
            sw = 0;
            swa = 0;
        }
        columnMembers.back().push_back(m);
        const double wgt = 1 / (e.s * e.s);
        sw += wgt;
        swa += wgt * e.a;
    }
    double residual2 = 0;
    int fitted = 0;
    for (const auto& list : columnMembers) {
        double cw = 0, ca = 0, ci = 0;
        for (const std::size_t m : list) {
            const double wgt = 1 / (members[m].s * members[m].s);
            cw += wgt;
            ca += wgt * members[m].a;
            ci += spots[members[m].spot].intensity;
        }
        FrameColumn column;
        column.inPlane = ca / cw;
        column.sigma = 1 / std::sqrt(cw);
        column.spots = static_cast<int>(list.size());
        column.intensity = ci;
        // The ten-fold row itself lies at 0.
        if (column.inPlane < 3 * column.sigma) column.inPlane = 0;
        const int index = static_cast<int>(frame.columns.size());
        frame.columns.push_back(column);
        for (const std::size_t m : list) {
            FrameSpot& f = frame.spots[members[m].spot];
            f.column = index;
            const double x = f.inPlane >= 0 ? column.inPlane : -column.inPlane;
            const P2 at = o + (f.layer * spacing) * t + (x * spacing) * w;
            f.fitted = {at.x, at.y};
            const P2 d = p[f.spot] - at;
            f.residual = std::sqrt(Dot(d, d));
            residual2 += Dot(d, d);
            ++fitted;
            layerSet.insert(f.layer);
        }
    }
    frame.residual = fitted > 0 ? std::sqrt(residual2 / fitted) : 0;
    frame.layers = static_cast<int>(layerSet.size());
    for (FrameSpot& f : frame.spots) {
        if (f.column >= 0) continue;
        const P2 at = o + (f.layer * spacing) * t + (f.inPlane * spacing) * w;
        f.fitted = {at.x, at.y};
        const P2 d = p[f.spot] - at;
        f.residual = std::sqrt(Dot(d, d));
    }

    // The mirror lines (the axis and the in-plane row through the origin): for each spot on the
    // frame, is its image about each seen?
    // Only images that fall where spots were looked for count (the spots' extent, a little inside).
    P2 low = p.front(), high = p.front();
    for (const P2& q : p) {
        low = {std::min(low.x, q.x), std::min(low.y, q.y)};
        high = {std::max(high.x, q.x), std::max(high.y, q.y)};
    }
    double seen = 0, looked = 0;
    for (const FrameSpot& f : frame.spots) {
        if (f.column < 0) continue;
        const P2 v = p[f.spot] - o;
        const double along = Dot(v, t), across = Dot(v, w);
        const double weight = std::sqrt(std::max(spots[f.spot].intensity, 0.0));
        const double reach = std::max(1.0, 4 * Effective(sigma[f.spot]));
        for (const P2 image : {o + along * t - across * w, o - along * t + across * w}) {
            if (image.x < low.x + 3 || image.y < low.y + 3 || image.x > high.x - 3 || image.y > high.y - 3)
                continue;
            looked += weight;
            if (grid.Nearest(image, reach, static_cast<int>(f.spot)) >= 0) seen += weight;
        }
    }
    frame.mirrorScore = looked > 0 ? seen / looked : 0;
    return frame;
}

std::optional<SpotMeasure> MeasureSpot(const TwoFoldFrame& frame, std::size_t index) {
    if (!frame.refusal.empty() || index >= frame.spots.size()) return std::nullopt;
    const FrameSpot& f = frame.spots[index];
    if (f.column < 0) return std::nullopt;
    const FrameColumn& column = frame.columns[static_cast<std::size_t>(f.column)];
    const double x = column.inPlane;
    const int l = std::abs(f.layer);
    if (l == 0 && x == 0) return std::nullopt;
    const double t = frame.tenFoldAxis * Degree;
    const PixelPoint row{frame.origin.x + frame.layerSpacing * std::cos(t),
                         frame.origin.y + frame.layerSpacing * std::sin(t)};
    if (!PointsProblem(frame.origin, row, f.fitted, 0).empty()) return std::nullopt;
    const PointsMeasurement m = MeasureFromPoints(frame.origin, row, f.fitted, 0);
    // The layer is a whole number: only the column's coordinate, the spacing it is counted in and
    // the axis's direction are uncertain.
    const double sx2 = column.sigma * column.sigma +
                       std::pow(x * frame.spacingSigma / frame.layerSpacing, 2) +
                       std::pow(l * frame.axisSigma * Degree, 2);
    const double sx = std::sqrt(sx2);
    const double r2 = l * l + x * x;
    SpotMeasure s;
    s.psi = m.psi;
    s.rho = m.rho;
    s.sigmaPsi = (l > 0 ? l / r2 * sx : (x > 0 ? frame.axisSigma * Degree : 0)) / Degree;
    s.sigmaRho = x / std::sqrt(r2) * sx;
    return s;
}

SpotRanking RankSpot(const TwoFoldFrame& frame, std::size_t index, int phase, const RankOptions& options) {
    SpotRanking ranking;
    if (!frame.refusal.empty()) {
        ranking.refusal = "no frame: " + frame.refusal;
        return ranking;
    }
    const std::optional<SpotMeasure> m = MeasureSpot(frame, index);
    if (!m) {
        ranking.refusal = index >= frame.spots.size() ? "no such spot" : "the spot is not on the frame";
        return ranking;
    }
    ranking.input.phase = phase;
    ranking.input.psi = std::clamp(m->psi, 0.0, 90.0);
    ranking.input.rho = m->rho;
    ranking.input.sigmaAngle = std::max(m->sigmaPsi, options.leastSigmaAngle);
    ranking.input.sigmaRatio = std::max(m->sigmaRho / m->rho, options.leastSigmaRatio);
    ranking.input.maxP = options.maxP;
    if (std::string problem = MeasureInputProblem(ranking.input); !problem.empty()) {
        ranking.refusal = std::move(problem);
        return ranking;
    }
    ranking.result = RankMeasurement(ranking.input);
    return ranking;
}

PhaseCheck CheckPhase(const TwoFoldFrame& frame) {
    PhaseCheck check;
    if (!frame.refusal.empty()) {
        check.refusal = "no frame: " + frame.refusal;
        return check;
    }
    std::vector<const FrameColumn*> columns;
    double reach = 0;
    for (const FrameColumn& c : frame.columns)
        if (c.inPlane > 0) {
            columns.push_back(&c);
            reach = std::max(reach, c.inPlane);
        }
    if (columns.empty()) {
        check.refusal = "no column off the ten-fold row";
        return check;
    }
    // Each column's distance X is (c/a) / 2.5 e for an e = i + j tau of the module, more likely the
    // smaller its partner i - j / tau: a density over X made of a narrow peak at each e, weighted
    // exp(-partner^2 / 2 s^2) and normalised over the range the columns span, beside a small
    // share for a column that fits nothing.
    constexpr double PartnerWidth = 1.2;
    constexpr double Stray = 0.05;
    const double range = reach + 1;
    struct Match {
        double e = 0;
        double sigma = 0;
        double x = 0;
    };
    double bestLog = -std::numeric_limits<double>::infinity();
    std::vector<std::vector<Match>> matches(9);
    for (int phase = 1; phase <= 8; ++phase) {
        const double ca = DefaultAxialRatio[phase];
        const double perX = 2.5 / ca;
        const double density = range * perX * PartnerWidth * std::sqrt(2 * Pi) / std::sqrt(5.0);
        PhaseScore score;
        score.phase = phase;
        int matched = 0;
        for (const FrameColumn* c : columns) {
            const double z = c->inPlane * perX;
            const double sz = std::max(c->sigma * perX, 1e-6 * z);
            double sum = 0, bestE = 0, bestTerm = 0;
            const int jMax = static_cast<int>((z + 5 * PartnerWidth) / std::sqrt(5.0)) + 1;
            for (int j = -jMax; j <= jMax; ++j) {
                const double i = std::nearbyint(z - j * Tau);
                const double e = i + j * Tau, partner = i - j / Tau;
                const double u = (z - e) / sz;
                if (std::fabs(u) > 8) continue;
                const double term =
                    std::exp(-0.5 * u * u - 0.5 * partner * partner / (PartnerWidth * PartnerWidth)) /
                    (sz / perX * std::sqrt(2 * Pi));
                sum += term;
                if (term > bestTerm) {
                    bestTerm = term;
                    bestE = e;
                }
                if (std::fabs(u) < 3 && std::fabs(partner) < 3) {
                    ++matched;
                    j = jMax + 1;  // one match is enough to count the column
                    matches[static_cast<std::size_t>(phase)].push_back({e, c->sigma, c->inPlane});
                }
            }
            (void)bestE;
            score.logLikelihood += std::log((1 - Stray) * sum / density + Stray / range);
        }
        score.matched = static_cast<double>(matched) / static_cast<double>(columns.size());
        bestLog = std::max(bestLog, score.logLikelihood);
        check.phases.push_back(score);
    }
    double total = 0;
    for (PhaseScore& s : check.phases) total += s.weight = std::exp(s.logLikelihood - bestLog);
    for (PhaseScore& s : check.phases) s.weight /= total;
    const auto best = std::max_element(
        check.phases.begin(), check.phases.end(),
        [](const PhaseScore& a, const PhaseScore& b) { return a.logLikelihood < b.logLikelihood; });
    check.bestPhase = best->phase;
    // c/a from the best phase's matches: X = (c/a) / 2.5 e, least squares.
    double sxe = 0, see = 0;
    for (const Match& m : matches[static_cast<std::size_t>(check.bestPhase)]) {
        const double wgt = 1 / (m.sigma * m.sigma);
        sxe += wgt * m.x * m.e;
        see += wgt * m.e * m.e;
    }
    if (see > 0) {
        check.axialRatio = 2.5 * sxe / see;
        check.axialRatioSigma = 2.5 / std::sqrt(see);
    }
    return check;
}

}  // namespace core
