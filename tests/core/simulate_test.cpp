// Simulated zone-axis patterns, checked from outside the code: the structure factor against the
// Fourier sum of the point set itself, and the symmetry of the pattern at every zone axis the
// program's own runs accept, with the mirrors found as partners in the listed reflections.
#include "core/simulate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/accepted_axes.hpp"

namespace {

using core::SimulatedPattern;
using core::SimulationSettings;
using core::Vector3;
using Indices = std::array<int, 6>;

constexpr Indices AxisA{0, 0, 0, 0, 0, 1};
constexpr Indices AxisG{-1, 1, 0, 0, 0, 0};
constexpr Indices AxisH{0, 0, 0, 0, -1, 0};

SimulationSettings FlatSphere() {
    SimulationSettings settings;
    settings.kiloVolts = 0;
    return settings;
}

double Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

using testsupport::AcceptedAxis;
using testsupport::AcceptedCandidates;

std::vector<Indices> DistinctAxesOf(int phase) {
    std::set<Indices> axes;
    for (const AcceptedAxis& a : AcceptedCandidates())
        if (a.phase == phase) axes.insert(a.indices);
    return {axes.begin(), axes.end()};
}

// A map of reciprocal space in the pattern's frame: (x, y) by a 2x2 matrix, w = g . u_hat kept or
// turned over. A mirror of the pattern that comes from a mirror plane through the beam keeps w; the
// one that comes from a two-fold axis across the beam turns it over, and holds only on a flat sphere.
struct PatternMap {
    const char* name;
    double xx, xy, yx, yy;
    bool flipsW;
};

constexpr double C36 = 0.80901699437494742, S36 = 0.58778525229247313;
constexpr double C72 = 0.30901699437494742, S72 = 0.95105651629515357;

constexpr PatternMap MirrorX{"(x, y) -> (-x, y)", -1, 0, 0, 1, false};
constexpr PatternMap MirrorXAcross{"(x, y) -> (-x, y), w -> -w", -1, 0, 0, 1, true};
constexpr PatternMap MirrorY{"(x, y) -> (x, -y)", 1, 0, 0, -1, false};
constexpr PatternMap FourFold{"four-fold", 0, -1, 1, 0, false};
constexpr PatternMap Mirror45{"45 degree mirror", 0, 1, 1, 0, false};
constexpr PatternMap FiveFold{"five-fold", C72, -S72, S72, C72, false};
constexpr PatternMap TenFold{"ten-fold", C36, -S36, S36, C36, false};

// The largest difference, as a share of the strongest reflection, between a reflection and its
// partner under the map (0 where it has none). Reflections at a limit of the listing (|g|, the
// intensity) are skipped: their partner may sit just beyond it by rounding (|s|: WithoutEdgeOfS).
double Mismatch(const SimulatedPattern& pattern, const SimulationSettings& settings, const PatternMap& map) {
    struct Point {
        double x, y, w, intensity;
    };
    std::vector<Point> points;
    for (const core::SimulatedReflection& r : pattern.reflections) {
        const Vector3 g = core::ReflectionVector(pattern.phase, r.indices, settings);
        points.push_back({r.x, r.y, Dot(g, pattern.frame.beam), r.intensity});
    }
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    double strongest = 0;
    for (const Point& p : points) strongest = std::max(strongest, p.intensity);
    constexpr double Tolerance = 1e-7;  // 1/A
    double worst = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const double g2 = p.x * p.x + p.y * p.y + p.w * p.w;
        if (g2 > settings.maxG * settings.maxG * (1 - 1e-9)) continue;
        if (p.intensity < settings.minIntensity * (1 + 1e-6)) continue;
        const double tx = map.xx * p.x + map.xy * p.y;
        const double ty = map.yx * p.x + map.yy * p.y;
        const double tw = map.flipsW ? -p.w : p.w;
        auto it = std::lower_bound(points.begin(), points.end(), tx - Tolerance,
                                   [](const Point& a, double x) { return a.x < x; });
        double partner = 0;
        for (; it != points.end() && it->x <= tx + Tolerance; ++it)
            if (std::fabs(it->y - ty) <= Tolerance && std::fabs(it->w - tw) <= Tolerance) {
                partner = it->intensity;
                break;
            }
        worst = std::max(worst, std::fabs(p.intensity - partner) / strongest);
    }
    return worst;
}

// The pattern without the reflections at the limit of |s|, whose partners may sit just beyond it.
SimulatedPattern WithoutEdgeOfS(SimulatedPattern pattern, const SimulationSettings& settings) {
    const double limit = core::ShapeWidthsKept * settings.shapeWidth * (1 - 1e-9);
    std::erase_if(pattern.reflections,
                  [&](const core::SimulatedReflection& r) { return std::fabs(r.excitationError) > limit; });
    return pattern;
}

constexpr double Holds = 1e-9;  // a symmetry holds: every partner there, to rounding
constexpr double Lost = 1e-3;   // a symmetry is broken: some partner off by a visible share

std::string Name(int phase, const Indices& h) {
    std::string text = "phase " + std::to_string(phase) + " [";
    for (std::size_t j = 0; j < 6; ++j) text += (j ? " " : "") + std::to_string(h[j]);
    return text + "]";
}

TEST(SimulatePattern, ElectronWavelength) {
    struct Case {
        double kiloVolts;
        double wavelength;  // A
    };
    for (const Case& c : {Case{100, 0.037013}, Case{200, 0.025079}, Case{300, 0.019687}, Case{0, 0}})
        EXPECT_NEAR(core::ElectronWavelength(c.kiloVolts), c.wavelength, 2e-6) << c.kiloVolts;
}

TEST(SimulatePattern, FramePositionsAndExcitationErrorsFollowFromTheIndices) {
    const SimulationSettings settings;  // 200 kV
    const double lambda = core::ElectronWavelength(200);
    for (const auto& [phase, axis] : std::vector<std::pair<int, Indices>>{
             {1, AxisA}, {1, AxisG}, {1, AxisH}, {1, {2, -2, -3, 0, 3, 3}}, {4, {3, -8, -8, 3, 10, -2}}}) {
        SCOPED_TRACE(Name(phase, axis));
        const SimulatedPattern pattern = core::SimulatePattern(phase, axis, settings);
        ASSERT_TRUE(pattern.zoneAxis.has_value());
        EXPECT_EQ(*pattern.zoneAxis, axis);
        const core::PatternFrame& f = pattern.frame;
        const Vector3 u = core::ZoneAxisVector(phase, axis, settings);
        EXPECT_NEAR(Dot(f.beam, u), std::sqrt(Dot(u, u)), 1e-9);
        EXPECT_NEAR(Dot(f.xAxis, f.xAxis), 1, 1e-12);
        EXPECT_NEAR(Dot(f.xAxis, f.beam), 0, 1e-12);
        // y = u_hat x x
        EXPECT_NEAR(f.yAxis.x, f.beam.y * f.xAxis.z - f.beam.z * f.xAxis.y, 1e-12);
        EXPECT_NEAR(f.yAxis.y, f.beam.z * f.xAxis.x - f.beam.x * f.xAxis.z, 1e-12);
        EXPECT_NEAR(f.yAxis.z, f.beam.x * f.xAxis.y - f.beam.y * f.xAxis.x, 1e-12);
        if (axis == AxisA) {
            // Along G = a (e1 - e0): the direction at 126 degrees.
            EXPECT_NEAR(f.xAxis.x, std::cos(126 * std::numbers::pi / 180), 1e-12);
            EXPECT_NEAR(f.xAxis.y, std::sin(126 * std::numbers::pi / 180), 1e-12);
        } else {
            // The ten-fold axis projected: in the plane of z and u_hat, on z's side.
            EXPECT_GT(f.xAxis.z, 0);
            EXPECT_NEAR(f.xAxis.x * f.beam.y - f.xAxis.y * f.beam.x, 0, 1e-12);
        }
        ASSERT_FALSE(pattern.reflections.empty());
        for (std::size_t i = 0; i < pattern.reflections.size(); ++i) {
            const core::SimulatedReflection& r = pattern.reflections[i];
            const int sum = r.indices[0] + r.indices[1] + r.indices[2] + r.indices[3] + r.indices[4];
            EXPECT_TRUE(sum >= -2 && sum <= 2);
            const Vector3 g = core::ReflectionVector(phase, r.indices, settings);
            EXPECT_LE(Dot(g, g), settings.maxG * settings.maxG);
            EXPECT_NEAR(r.x, Dot(g, f.xAxis), 1e-12);
            EXPECT_NEAR(r.y, Dot(g, f.yAxis), 1e-12);
            const double s = Dot(g, f.beam) + lambda * Dot(g, g) / 2;
            EXPECT_NEAR(r.excitationError, s, 1e-12);
            EXPECT_LE(std::fabs(s), 3 * settings.shapeWidth);
            const double shape = std::pow(0.5, (s / settings.shapeWidth) * (s / settings.shapeWidth));
            EXPECT_NEAR(r.intensity, core::ReflectionIntensity(phase, r.indices, settings) * shape, 1e-12);
            EXPECT_GE(r.intensity, settings.minIntensity);
            if (i > 0) {
                EXPECT_LE(r.intensity, pattern.reflections[i - 1].intensity);
            }
        }
    }
}

// The vertices of the decagonal tiling straight from the cut: n in Z^5 whose indices sum to x in
// 1..4 and whose perpendicular image lies in that section's pentagon. The Fourier sum over a
// patch of them (tapered, so that its edge does not ring) is the structure factor the pattern uses.
TEST(SimulatePattern, StructureFactorIsTheFourierSumOfThePointSet) {
    const double tau = std::numbers::phi;
    std::array<double, 5> cp{}, sp{}, cq{}, sq{};
    for (int j = 0; j < 5; ++j) {
        const auto sj = static_cast<std::size_t>(j);
        cp[sj] = std::cos(2 * std::numbers::pi * j / 5);
        sp[sj] = std::sin(2 * std::numbers::pi * j / 5);
        cq[sj] = std::cos(4 * std::numbers::pi * j / 5);
        sq[sj] = std::sin(4 * std::numbers::pi * j / 5);
    }
    // Inside the pentagon with corners at radius `scale` (negative: turned over) and angles 72 m.
    auto inside = [&](double x, double y, double scale) {
        x /= scale;
        y /= scale;
        for (std::size_t m = 0; m < 5; ++m) {
            const std::size_t n = (m + 1) % 5;
            if ((cp[n] - cp[m]) * (y - sp[m]) - (sp[n] - sp[m]) * (x - cp[m]) < 0) return false;
        }
        return true;
    };
    const std::array<double, 5> sectionScale{0, 1, -tau, tau, -1};
    struct Vertex {
        double x, y, weight;
    };
    std::vector<Vertex> vertices;
    constexpr int Reach = 14;
    constexpr double Radius = 32, Taper = 8;  // in units of a: |n_j| <= 0.4 (32 + tau) + 0.8 < 14
    for (int x = 1; x <= 4; ++x)
        for (int n0 = -Reach; n0 <= Reach; ++n0)
            for (int n1 = -Reach; n1 <= Reach; ++n1)
                for (int n2 = -Reach; n2 <= Reach; ++n2)
                    for (int n3 = -Reach; n3 <= Reach; ++n3) {
                        const std::array<int, 5> n{n0, n1, n2, n3, x - n0 - n1 - n2 - n3};
                        double px = 0, py = 0, qx = 0, qy = 0;
                        for (std::size_t j = 0; j < 5; ++j) {
                            px += n[j] * cp[j];
                            py += n[j] * sp[j];
                            qx += n[j] * cq[j];
                            qy += n[j] * sq[j];
                        }
                        const double r2 = px * px + py * py;
                        if (r2 > Radius * Radius ||
                            !inside(qx, qy, sectionScale[static_cast<std::size_t>(x)]))
                            continue;
                        vertices.push_back({px, py, std::exp(-r2 / (2 * Taper * Taper))});
                    }
    ASSERT_GT(vertices.size(), 3000u);
    SimulationSettings settings;
    settings.debyeWaller = 0;
    // Each index sum class mod 5, near and far in perpendicular space; V(t) and V(1).
    const std::vector<Indices> reflections{{-1, 0, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 0},  {-1, -1, 0, 0, 0, 0},
                                           {0, 0, 0, 1, 0, 0},  {1, 0, -1, 0, 0, 0}, {1, 1, 0, -1, 0, 0},
                                           {2, 0, -1, 0, 1, 0}, {1, -1, 0, 0, 0, 0}};
    for (const Indices& k : reflections) {
        double gx = 0, gy = 0;
        for (std::size_t j = 0; j < 5; ++j) {
            gx += k[j] * cp[j] / 2.5;
            gy += k[j] * sp[j] / 2.5;
        }
        double re = 0, im = 0, total = 0;
        for (const Vertex& v : vertices) {
            const double phase = 2 * std::numbers::pi * (gx * v.x + gy * v.y);
            re += v.weight * std::cos(phase);
            im += v.weight * std::sin(phase);
            total += v.weight;
        }
        const double measured = (re * re + im * im) / (total * total);
        EXPECT_NEAR(core::ReflectionIntensity(1, k, settings), measured, 0.006)
            << Name(1, k) << " Fourier sum " << measured;
    }
}

TEST(SimulatePattern, LayerRowAtTwoFoldAxesAndTheScrewOption) {
    SimulationSettings settings = FlatSphere();
    SimulationSettings screw = settings;
    screw.oddLayersAbsent = true;
    for (const Indices& axis : {AxisG, AxisH}) {
        SCOPED_TRACE(Name(2, axis));
        const SimulatedPattern plain = core::SimulatePattern(2, axis, settings);
        const SimulatedPattern screwed = core::SimulatePattern(2, axis, screw);
        std::map<Indices, double> plainByIndices, screwedByIndices;
        for (const auto& r : plain.reflections) plainByIndices[r.indices] = r.intensity;
        for (const auto& r : screwed.reflections) screwedByIndices[r.indices] = r.intensity;
        int odd = 0, even = 0;
        for (const auto& [k, intensity] : plainByIndices) {
            const bool row = k[0] == 0 && k[1] == 0 && k[2] == 0 && k[3] == 0 && k[4] == 0;
            if (row) {
                // Every layer alike: the 00l row is the transmitted beam's amplitude, damped only
                // by the Debye-Waller factor.
                const double gz = k[5] / plain.c;
                EXPECT_NEAR(intensity, std::exp(-settings.debyeWaller * gz * gz / 2), 1e-12) << k[5];
                (k[5] % 2 != 0 ? odd : even)++;
            }
            if (row && k[5] % 2 != 0) {
                EXPECT_EQ(screwedByIndices.count(k), 0u) << k[5];
                EXPECT_EQ(core::ReflectionIntensity(2, k, screw), 0.0);
            } else {
                ASSERT_EQ(screwedByIndices.count(k), 1u) << Name(2, k);
                EXPECT_EQ(screwedByIndices[k], intensity);
            }
        }
        // T4: c = 8.2 A, so 00l runs to l = 10 each way at 1.25 1/A.
        EXPECT_EQ(odd, 10);
        EXPECT_EQ(even, 10);
    }
}

TEST(SimulatePattern, TheSweepAcceptsTheKnownZoneAxes) {
    std::size_t distinct = 0;
    for (int phase = 1; phase <= 8; ++phase) distinct += DistinctAxesOf(phase).size();
    EXPECT_EQ(AcceptedCandidates().size(), 3963u);
    EXPECT_EQ(distinct, 2144u);
}

TEST(SimulatePattern, TenFoldAxisIs10mmAndTwoFoldAxesAre2mm) {
    const SimulationSettings flat = FlatSphere();
    const SimulationSettings curved;
    for (int phase : {1, 4, 8}) {
        for (const SimulationSettings& settings : {flat, curved}) {
            const SimulatedPattern a =
                WithoutEdgeOfS(core::SimulatePattern(phase, AxisA, settings), settings);
            SCOPED_TRACE(Name(phase, AxisA) + " at " + std::to_string(settings.kiloVolts) + " kV");
            ASSERT_GE(a.reflections.size(), 50u);
            for (const PatternMap& map : {MirrorX, MirrorY, TenFold, FiveFold})
                EXPECT_LT(Mismatch(a, settings, map), Holds) << map.name;
            for (const PatternMap& map : {FourFold, Mirror45})
                EXPECT_GT(Mismatch(a, settings, map), Lost) << map.name;
            for (const Indices& axis : {AxisG, AxisH}) {
                const SimulatedPattern p =
                    WithoutEdgeOfS(core::SimulatePattern(phase, axis, settings), settings);
                SCOPED_TRACE(Name(phase, axis));
                ASSERT_GE(p.reflections.size(), 10u);
                // Both mirrors hold with the curved sphere too: both planes hold the beam.
                for (const PatternMap& map : {MirrorX, MirrorY})
                    EXPECT_LT(Mismatch(p, settings, map), Holds) << map.name;
                for (const PatternMap& map : {FourFold, Mirror45, FiveFold, TenFold})
                    EXPECT_GT(Mismatch(p, settings, map), Lost) << map.name;
            }
        }
    }
}

// Every accepted zone axis of a phase, flat sphere: both mirrors of the frame, and no four-fold,
// 45 degree mirror or five-fold. With the curved sphere the mirror through the beam still holds.
class AcceptedZoneAxes : public testing::TestWithParam<int> {};

TEST_P(AcceptedZoneAxes, PatternsAre2mmAndNothingMore) {
    const int phase = GetParam();
    const SimulationSettings flat = FlatSphere();
    const SimulationSettings curved;
    const std::vector<Indices> axes = DistinctAxesOf(phase);
    ASSERT_FALSE(axes.empty());
    for (const Indices& axis : axes) {
        SCOPED_TRACE(Name(phase, axis));
        const SimulatedPattern p = WithoutEdgeOfS(core::SimulatePattern(phase, axis, flat), flat);
        ASSERT_FALSE(p.reflections.empty());
        EXPECT_LT(Mismatch(p, flat, MirrorXAcross), Holds);
        EXPECT_LT(Mismatch(p, flat, MirrorY), Holds);
        for (const PatternMap& map : {FourFold, Mirror45, FiveFold})
            EXPECT_GT(Mismatch(p, flat, map), Lost) << map.name;
        const SimulatedPattern c = WithoutEdgeOfS(core::SimulatePattern(phase, axis, curved), curved);
        EXPECT_LT(Mismatch(c, curved, MirrorY), Holds);
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, AcceptedZoneAxes, testing::Range(1, 9),
                         [](const testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(2 * info.param);
                         });

TEST(SimulatePattern, AxesTurnedOffTheirMirrorLoseBothMirrors) {
    // 200 accepted zone axes spread over all phases, each turned 3 degrees about the frame's x axis,
    // which lies in the mirror plane: the beam leaves the plane by 3 degrees.
    std::vector<std::pair<int, Indices>> all;
    for (int phase = 1; phase <= 8; ++phase)
        for (const Indices& axis : DistinctAxesOf(phase)) all.push_back({phase, axis});
    const SimulationSettings flat = FlatSphere();
    const double t = 3 * std::numbers::pi / 180;
    int controls = 0;
    for (std::size_t i = 0; i < all.size() && controls < 200; i += all.size() / 200, ++controls) {
        const auto& [phase, axis] = all[i];
        SCOPED_TRACE(Name(phase, axis));
        const core::PatternFrame f = core::SimulatePattern(phase, axis, flat).frame;
        const Vector3 turned{std::cos(t) * f.beam.x + std::sin(t) * f.yAxis.x,
                             std::cos(t) * f.beam.y + std::sin(t) * f.yAxis.y,
                             std::cos(t) * f.beam.z + std::sin(t) * f.yAxis.z};
        const SimulatedPattern p = WithoutEdgeOfS(core::SimulatePatternAlong(phase, turned, flat), flat);
        EXPECT_FALSE(p.zoneAxis.has_value());
        EXPECT_GT(Mismatch(p, flat, MirrorXAcross), Lost);
        EXPECT_GT(Mismatch(p, flat, MirrorY), Lost);
    }
    EXPECT_EQ(controls, 200);
}

TEST(VectorExcitation, VIsExcitedAtTheAcceptedCandidates) {
    const SimulationSettings flat = FlatSphere();
    int excited = 0, near = 0, nearExcited = 0;
    for (const AcceptedAxis& a : AcceptedCandidates()) {
        const core::VectorExcitation v = core::VectorExcitationAt(a.phase, a.q, a.p, a.indices, flat);
        excited += v.excited;
        if (std::fabs(a.delta) <= 0.5f) {
            ++near;
            nearExcited += v.excited;
        }
    }
    const auto total = static_cast<double>(AcceptedCandidates().size());
    EXPECT_GE(excited / total, 0.95);
    EXPECT_EQ(nearExcited, near);
}

TEST(VectorExcitation, TheExcitedFormIsAnEquivalentOfVAndListedInThePattern) {
    const SimulationSettings settings;  // 200 kV
    // The first candidate of the run T2 (t, 1): V is within its zero layer, and shows.
    const core::VectorExcitation v = core::VectorExcitationAt(1, 1, 1, {2, -2, -3, 0, 3, 3}, settings);
    const std::vector<Indices> forms = core::EquivalentReflections(core::VectorReflection(1, 1));
    EXPECT_NE(std::find(forms.begin(), forms.end(), v.indices), forms.end());
    EXPECT_TRUE(v.excited);
    const SimulatedPattern p = core::SimulatePattern(1, {2, -2, -3, 0, 3, 3}, settings);
    const auto listed =
        std::find_if(p.reflections.begin(), p.reflections.end(),
                     [&](const core::SimulatedReflection& r) { return r.indices == v.indices; });
    ASSERT_NE(listed, p.reflections.end());
    EXPECT_NEAR(listed->excitationError, v.excitationError, 1e-12);
    EXPECT_NEAR(listed->x, v.x, 1e-12);
    EXPECT_NEAR(listed->y, v.y, 1e-12);
    EXPECT_NEAR(listed->intensity, v.intensity, 1e-15);
    // A zone axis far from V's trace: A, where V lies P / c off the zero layer.
    const core::VectorExcitation atA = core::VectorExcitationAt(1, 1, 1, AxisA, FlatSphere());
    EXPECT_FALSE(atA.excited);
    EXPECT_NEAR(std::fabs(atA.excitationError), 1 / p.c, 1e-12);
}

TEST(VectorExcitation, EquivalentReflectionsAreTheOrbitOf10mmm) {
    const SimulationSettings settings;
    struct Case {
        Indices reflection;
        std::size_t forms;  // on a mirror line: 10 directions; otherwise 20; each with +-l
    };
    for (const Case& c : {Case{core::VectorReflection(1, 3), 20}, Case{core::VectorReflection(4, 5), 20},
                          Case{{1, 2, 0, 0, 0, 1}, 40}, Case{{0, 0, 0, 0, 0, 2}, 2}}) {
        SCOPED_TRACE(Name(1, c.reflection));
        const std::vector<Indices> forms = core::EquivalentReflections(c.reflection);
        EXPECT_EQ(forms.size(), c.forms);
        const Vector3 g = core::ReflectionVector(1, c.reflection, settings);
        const double intensity = core::ReflectionIntensity(1, c.reflection, settings);
        std::set<std::pair<long, long>> places;
        for (const Indices& k : forms) {
            const Vector3 h = core::ReflectionVector(1, k, settings);
            EXPECT_NEAR(Dot(h, h), Dot(g, g), 1e-12);
            EXPECT_NEAR(std::fabs(h.z), std::fabs(g.z), 1e-12);
            EXPECT_NEAR(core::ReflectionIntensity(1, k, settings), intensity, 1e-12 + 1e-9 * intensity);
            places.insert(
                {std::lround(h.x * 1e6) + std::lround(h.z * 1e3) * 1000000000L, std::lround(h.y * 1e6)});
        }
        EXPECT_EQ(places.size(), forms.size());  // distinct reflections, not one written twice
    }
    // V(Q, P) is the run's vector: at alpha from the in-plane row, the in-plane part 1/q long.
    for (int q = 1; q <= 4; ++q) {
        const Vector3 g = core::ReflectionVector(1, core::VectorReflection(q, 2), settings);
        const double inPlane = std::hypot(g.x, g.y) * 2.5 * settings.cT2 / 4.236;
        const std::array<double, 4> factor{1 / std::numbers::phi, 1, std::numbers::phi,
                                           std::numbers::phi * std::numbers::phi};
        EXPECT_NEAR(inPlane, 1 / factor[static_cast<std::size_t>(q - 1)], 1e-7) << q;  // 4.236 as a float
    }
}

TEST(SimulatePattern, RefusesWhatItCannotSimulate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int phase;
        Indices axis;
        SimulationSettings settings;
        const char* problem;  // the start of the reason
    };
    auto with = [](auto change) {
        SimulationSettings s;
        change(s);
        return s;
    };
    const std::vector<Case> cases{
        {"phase 0", 0, AxisA, {}, "phase 0 is not in 1..8"},
        {"phase 9", 9, AxisA, {}, "phase 9 is not in 1..8"},
        {"no direction", 1, {0, 0, 0, 0, 0, 0}, {}, "the zone axis is no direction"},
        {"the body diagonal", 1, {2, 2, 2, 2, 2, 0}, {}, "the zone axis is no direction"},
        {"maxG 0", 1, AxisA, with([](auto& s) { s.maxG = 0; }), "maxG"},
        {"maxG large", 1, AxisA, with([](auto& s) { s.maxG = 3.5; }), "maxG"},
        {"maxG NaN", 1, AxisA, with([&](auto& s) { s.maxG = nan; }), "maxG"},
        {"kV negative", 1, AxisA, with([](auto& s) { s.kiloVolts = -1; }), "kV"},
        {"kV infinite", 1, AxisA, with([](auto& s) { s.kiloVolts = HUGE_VAL; }), "kV"},
        {"width 0", 1, AxisA, with([](auto& s) { s.shapeWidth = 0; }), "shape width"},
        {"c of T2 0.5", 1, AxisA, with([](auto& s) { s.cT2 = 0.5; }), "c of T2"},
        {"B negative", 1, AxisA, with([](auto& s) { s.debyeWaller = -0.1; }), "Debye-Waller"},
        {"least intensity 0", 1, AxisA, with([](auto& s) { s.minIntensity = 0; }), "least intensity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = core::SimulationProblem(c.phase, c.axis, c.settings);
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        EXPECT_THROW(core::SimulatePattern(c.phase, c.axis, c.settings), std::invalid_argument);
    }
    EXPECT_EQ(core::SimulationProblem(8, {3, -8, -8, 3, 10, -2}, {}), "");
    EXPECT_THROW(core::SimulatePatternAlong(1, {0, 0, 0}, {}), std::invalid_argument);
    EXPECT_THROW(core::SimulatePatternAlong(1, {nan, 0, 1}, {}), std::invalid_argument);
    EXPECT_THROW(core::VectorReflection(5, 1), std::invalid_argument);
}

}  // namespace
