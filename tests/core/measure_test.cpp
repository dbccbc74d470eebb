#include "core/measure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/indexing.hpp"
#include "core/run_values.hpp"

namespace {

using core::MeasureInput;
using core::TiltReading;

// Multiplying by this turns degrees into radians, dividing turns radians into degrees.
// core::VectorAlpha gives radians, while psi, the tilts and the trace angles are in degrees.
constexpr double Degree = std::numbers::pi / 180.0;

struct Beam {
    double x, y, z;
};

// Zero tilts give (0, 0, 1). The squares of the three parts add up to 1 for any tx and ty, so the
// result needs no normalising.
Beam BeamOf(const TiltReading& r) {
    return {-std::sin(r.ty * Degree) * std::cos(r.tx * Degree), std::sin(r.tx * Degree),
            std::cos(r.ty * Degree) * std::cos(r.tx * Degree)};
}

// Inverts BeamOf for tx between -90 and 90: y is the sine of tx, and cos(tx) cancels in -x / z,
// leaving the tangent of ty. For example tx 0 and ty 30 give x = -0.5 and z = 0.866, and
// atan2(0.5, 0.866) is 30 degrees again. The beam must have length 1, or asin gives a wrong tx.
TiltReading ReadingOf(const Beam& b) {
    return {std::asin(b.y) / Degree, std::atan2(-b.x, b.z) / Degree};
}

// `v` turned by `angle` degrees about the unit axis `n`.
Beam Turned(const Beam& v, const Beam& n, double angle) {
    // Rodrigues' rotation: the part of v along n stays and the part across it turns. The formula
    // holds for an n of length 1. With v perpendicular to n and an angle of 90, c and dot are 0
    // and the result is the cross product n x v.
    const double c = std::cos(angle * Degree), s = std::sin(angle * Degree);
    const double dot = n.x * v.x + n.y * v.y + n.z * v.z;
    const Beam cross{n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x};
    return {c * v.x + s * cross.x + (1 - c) * dot * n.x, c * v.y + s * cross.y + (1 - c) * dot * n.y,
            c * v.z + s * cross.z + (1 - c) * dot * n.z};
}

// The trace table of a run of the one vector (q, p) of the phase.
std::vector<core::TraceRow> TraceTableOf(int phase, int q, int p) {
    // A fresh carry keeps angles of an earlier run out of the table.
    core::RunCarry fresh;
    // DefaultAxialRatio is indexed by the phase itself, 1 to 8, not by phase - 1. The casts are
    // needed because braces refuse to narrow an int to std::uint8_t.
    const core::RunInput input{phase,
                               core::DefaultAxialRatio[phase],
                               {{static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)}}};
    return core::ComputeRun(input, fresh).vectors.front().traceRows;
}

TEST(Measure, TheTraceTableIsTheGreatCirclePerpendicularToV) {
    // Every single-vector set the window can set: 4 Q and P up to 4 times the phase number.
    int sets = 0;
    // The largest deviation over all sets is gathered and judged once at the end, so one failure
    // reports the worst case instead of thousands of lines.
    double worst = 0;
    for (int phase = 1; phase <= 8; ++phase) {
        for (int q = 1; q <= 4; ++q) {
            for (int p = 1; p <= 4 * phase; ++p) {
                core::RunCarry fresh;
                const core::RunResult run =
                    core::ComputeRun({phase,
                                      core::DefaultAxialRatio[phase],
                                      {{static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)}}},
                                     fresh);
                const float alpha = run.vectors.front().alpha;
                // Compared exactly, not within a tolerance: VectorAlpha has to give the very float
                // the run used.
                ASSERT_EQ(core::VectorAlpha(q, p, core::DefaultAxialRatio[phase]), alpha)
                    << "the run's own alpha";
                const auto& table = run.vectors.front().traceRows;
                ASSERT_EQ(table.size(), 5u);
                for (int k = 1; k <= 5; ++k) {
                    // k counts rows from 1, the table from 0; alpha is turned from radians to
                    // degrees for the call.
                    const double onCircle = core::TraceAngleOnGreatCircle(alpha / Degree, k);
                    worst = std::max(worst, std::fabs(onCircle - table[k - 1].angleToAxis));
                }
                ++sets;
            }
        }
    }
    // For each of 4 Q there are 4 * (1 + 2 + ... + 8) = 144 values of P, which makes 576. The
    // count shows that no loop was cut short.
    EXPECT_EQ(sets, 576);
    EXPECT_LE(worst, 1e-4) << "degrees";
}

TEST(Measure, TiltsFromGAtTheEndsOfAlpha) {
    // Row 5 lies 90 degrees from G whatever theta is.
    for (const double theta : {0.0, 10.0, 45.0, 80.0, 90.0})
        EXPECT_NEAR(core::TiltFromG(theta, 5), 90.0, 1e-9);
    // With alpha close to 90 the rows stand evenly at 18, 36, 54, 72 and 90 degrees from G; with
    // alpha close to 0 each row moves out to 90.
    for (int k = 1; k <= 5; ++k) {
        const double steep = core::TiltFromG(core::TraceAngleOnGreatCircle(89.9999, k), k);
        const double flat = core::TiltFromG(core::TraceAngleOnGreatCircle(0.0001, k), k);
        EXPECT_NEAR(steep, 18.0 * k, 1e-3) << k;
        EXPECT_NEAR(flat, 90.0, 1e-3) << k;
    }
}

TEST(Measure, TheAngleBetweenReadingsIgnoresTheHoldersSignConvention) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-60, 60);
    for (int i = 0; i < 200; ++i) {
        const TiltReading a{angle(random), angle(random)};
        const TiltReading b{angle(random), angle(random)};
        const Beam ba = BeamOf(a), bb = BeamOf(b);
        // As axes: a beam and its opposite are one zone axis.
        const double expected = std::acos(std::fabs(ba.x * bb.x + ba.y * bb.y + ba.z * bb.z)) / Degree;
        EXPECT_NEAR(core::AngleBetweenReadings(a, b), expected, 1e-6);
        EXPECT_NEAR(core::AngleBetweenReadings({-a.tx, a.ty}, {-b.tx, b.ty}), expected, 1e-6);
        EXPECT_NEAR(core::AngleBetweenReadings({a.tx, -a.ty}, {b.tx, -b.ty}), expected, 1e-6);
    }
}

TEST(Measure, RefusesWhatItCannotRank) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        MeasureInput input;
    };
    const auto with = [](auto change) {
        MeasureInput input;
        input.psi = 30;
        change(input);
        return input;
    };
    const Case cases[] = {
        {"nothing measured", MeasureInput{}},
        {"one tilt reading only", with([](MeasureInput& m) {
             m.psi.reset(), m.tilts = {{1, 2}};
         })},
        {"psi above 90", with([](MeasureInput& m) { m.psi = 90.5; })},
        {"psi below 0", with([](MeasureInput& m) { m.psi = -1; })},
        {"psi not a number", with([nan](MeasureInput& m) { m.psi = nan; })},
        {"rho 0", with([](MeasureInput& m) { m.rho = 0; })},
        {"rho infinite", with([](MeasureInput& m) { m.rho = std::numeric_limits<double>::infinity(); })},
        {"a tilt beyond 90", with([](MeasureInput& m) {
             m.tilts = {{0, 0}, {91, 0}};
         })},
        {"a tilt not a number", with([nan](MeasureInput& m) {
             m.tilts = {{0, nan}, {1, 1}};
         })},
        {"six tilts", with([](MeasureInput& m) {
             m.tilts.assign(6, {1, 1});
         })},
        {"no uncertainty", with([](MeasureInput& m) { m.sigmaAngle = 0; })},
        {"phase 9", with([](MeasureInput& m) { m.phase = 9; })},
        {"P up to 256", with([](MeasureInput& m) { m.maxP = 256; })},
        {"holder limit not a number", with([nan](MeasureInput& m) { m.holderLimits.tx = nan; })},
        {"G beyond 90", with([](MeasureInput& m) {
             m.g = TiltReading{0, 95};
         })},
        {"G alone", with([](MeasureInput& m) {
             m.psi.reset(), m.g = TiltReading{1, 2};
         })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(core::MeasureInputProblem(c.input).empty()) << c.name;
        EXPECT_THROW(core::RankMeasurement(c.input), std::invalid_argument) << c.name;
    }
    EXPECT_EQ(core::MeasureInputProblem(with([](MeasureInput&) {})), "");
    EXPECT_EQ(core::MeasureInputProblem(with([](MeasureInput& m) {
                  m.psi.reset(), m.g = TiltReading{1, 2}, m.tilts = {{10, 2}};
              })),
              "")
        << "G and one reading measure a tilt";
}

// A measurement of (q, p) of the phase as a user makes it: psi and rho within the uncertainties,
// and the holder readings of G and of `stops` trace rows, each angle off by up to its uncertainty.
struct Draw {
    // The set the measurement was made from, for a test to look up in the ranking.
    int phase, q, p;
    MeasureInput input;
    // Runs parallel to input.tilts: rows[i] is the trace row of reading i, with 0 standing for G.
    // It is empty when no stops were asked for.
    std::vector<int> rows;
    // Directions of length 1, perpendicular to each other: turning g about axis leads along the
    // trace rows.
    Beam g, axis;
};

Draw MakeDraw(std::mt19937& random, bool psi, bool rho, int stops, double noise = 1.0) {
    Draw d;
    d.phase = std::uniform_int_distribution<int>(1, 8)(random);
    d.q = std::uniform_int_distribution<int>(1, 4)(random);
    d.p = std::uniform_int_distribution<int>(1, 4 * d.phase)(random);
    std::normal_distribution<double> gauss(0, noise);
    const float alpha = core::VectorAlpha(d.q, d.p, core::DefaultAxialRatio[d.phase]);
    d.input.phase = d.phase;
    // The error could push psi past an end of the range, and a psi such as 90.5 is refused, so the
    // value is clamped to 0..90.
    if (psi) d.input.psi = std::clamp(alpha / Degree + 0.5 * gauss(random), 0.0, 90.0);
    // The error multiplies instead of adding: a deviate of 1 gives exp(0.02), about 2 percent
    // more. The factor is positive for any deviate, so rho cannot reach 0, which would be refused.
    if (rho) d.input.rho = d.p / std::sin(alpha) * std::exp(0.02 * gauss(random));
    std::uniform_real_distribution<double> small(-15, 15);
    d.g = BeamOf({small(random), small(random)});
    // The tilt axis V: any direction perpendicular to G.
    const double turn = std::uniform_real_distribution<double>(0, 360)(random) * Degree;
    // The helper must not lie along g, or the cross product below would shrink towards zero. Here
    // g stays within 15 degrees in both tilts, so its x is at most about 0.26 and the first choice
    // is taken.
    const Beam u = std::fabs(d.g.x) < 0.9 ? Beam{1, 0, 0} : Beam{0, 1, 0};
    Beam e1{u.y * d.g.z - u.z * d.g.y, u.z * d.g.x - u.x * d.g.z, u.x * d.g.y - u.y * d.g.x};
    // u and g are not perpendicular in general, so their cross product is shorter than 1 and has
    // to be normalised. e2 needs no such step, being the product of two perpendicular vectors of
    // length 1.
    const double n1 = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
    e1 = {e1.x / n1, e1.y / n1, e1.z / n1};
    const Beam e2{d.g.y * e1.z - d.g.z * e1.y, d.g.z * e1.x - d.g.x * e1.z, d.g.x * e1.y - d.g.y * e1.x};
    d.axis = {std::cos(turn) * e1.x + std::sin(turn) * e2.x, std::cos(turn) * e1.y + std::sin(turn) * e2.y,
              std::cos(turn) * e1.z + std::sin(turn) * e2.z};
    if (stops > 0) {
        const auto table = TraceTableOf(d.phase, d.q, d.p);
        // G comes first and without an error, so reading 0 matches rows[0] = 0.
        d.input.tilts.push_back(ReadingOf(d.g));
        d.rows = {0};
        // Rows the holder reaches: the readings within 60 degrees.
        std::vector<int> rows;
        for (int k = 1; k <= 5; ++k) {
            const TiltReading r =
                ReadingOf(Turned(d.g, d.axis, core::TiltFromG(table[k - 1].angleToAxis, k)));
            if (std::fabs(r.tx) <= 60 && std::fabs(r.ty) <= 60) rows.push_back(k);
        }
        // Shuffling, cutting and sorting picks the stops at random and then lists them by row. The
        // minimum keeps resize from growing the list with zeros when the holder reaches fewer rows
        // than asked for.
        std::shuffle(rows.begin(), rows.end(), random);
        rows.resize(std::min(rows.size(), static_cast<std::size_t>(stops)));
        std::sort(rows.begin(), rows.end());
        for (const int k : rows) {
            const double s = core::TiltFromG(table[k - 1].angleToAxis, k);
            TiltReading r = ReadingOf(Turned(d.g, d.axis, s));
            r.tx += 0.35 * gauss(random);
            r.ty += 0.35 * gauss(random);
            d.input.tilts.push_back(r);
            d.rows.push_back(k);
        }
    }
    return d;
}

TEST(Measure, TheTruthRanksFirstOnAFixedSample) {
    struct Case {
        const char* name;
        bool psi, rho;
        int stops;
        // Shares of the draws: 0.90 of 1000 means that the true set has to lead at least 900
        // times.
        double first, topThree;  // shares at least
    };
    const Case cases[] = {
        {"psi and rho", true, true, 0, 0.90, 0.99},
        {"psi, rho and two stops", true, true, 2, 0.95, 0.995},
    };
    for (const Case& c : cases) {
        // Seeded anew for each case, so a case draws the same numbers wherever it stands in the
        // table.
        std::mt19937 random(20261215);
        int first = 0, topThree = 0;
        constexpr int Draws = 1000;
        for (int i = 0; i < Draws; ++i) {
            const Draw d = MakeDraw(random, c.psi, c.rho, c.stops);
            const core::MeasureResult result = core::RankMeasurement(d.input);
            for (std::size_t place = 0; place < 3; ++place) {
                const core::Hypothesis& h = result.ranking[place];
                if (h.q != d.q || h.p != d.p) continue;
                // The comparison adds 1 in the first place and 0 elsewhere; a set that leads
                // counts in both totals.
                first += place == 0;
                ++topThree;
            }
        }
        EXPECT_GE(first, c.first * Draws) << c.name;
        EXPECT_GE(topThree, c.topThree * Draws) << c.name;
    }
}

// The angle in degrees between two beams taken as axes: a direction and its opposite are one.
double AxisAngle(const Beam& a, const Beam& b) {
    const Beam cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::atan2(std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z),
                      std::fabs(a.x * b.x + a.y * b.y + a.z * b.z)) /
           Degree;
}

TEST(Measure, ThePlanPutsTheHolderWhereTheZoneAxesAre) {
    std::mt19937 random(5);
    for (int i = 0; i < 50; ++i) {
        Draw d = MakeDraw(random, true, true, 1, 0.0);
        if (d.rows.size() < 2) continue;  // no row within reach of this holder orientation
        // Exact readings: G and one stop.
        MeasureInput exact = d.input;
        const auto table = TraceTableOf(d.phase, d.q, d.p);
        exact.tilts = {ReadingOf(d.g)};
        exact.tilts.push_back(
            ReadingOf(Turned(d.g, d.axis, core::TiltFromG(table[d.rows[1] - 1].angleToAxis, d.rows[1]))));
        const core::MeasureResult result = core::RankMeasurement(exact);
        ASSERT_EQ(result.ranking.front().q, d.q);
        ASSERT_EQ(result.ranking.front().p, d.p);
        ASSERT_TRUE(result.holderPlanned);
        ASSERT_EQ(result.plan.size(), 5u);
        for (const core::PlanRow& row : result.plan) {
            const Beam expected = Turned(d.g, d.axis, row.tiltFromG);
            ASSERT_TRUE(row.holder.has_value());
            EXPECT_LE(AxisAngle(BeamOf(*row.holder), expected), 1e-6) << row.row;
            EXPECT_EQ(row.reachable, std::fabs(row.holder->tx) <= 35 && std::fabs(row.holder->ty) <= 30);
            if (row.row == d.rows[1]) {
                EXPECT_EQ(row.matchedReading, 1);
                EXPECT_NEAR(row.residual, 0, 1e-6);
            }
            for (const core::PlanZoneAxis& axis : row.zoneAxes)
                EXPECT_NEAR(axis.tiltFromG, core::TiltFromG(axis.theta, row.row), 1e-12);
        }
    }
}

// The holder built from its rotations, not from the plan's formulas: the outer axis x is fixed in
// the column, the inner axis y turns with it, and the specimen at reading (tx, ty) is turned by
// Rx(tx) Ry(ty) into the column, whose beam is z.
using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Times(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
Beam Times(const Matrix& m, const Beam& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}
Matrix Transposed(const Matrix& m) {
    Matrix t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}
// Specimen to column at the reading.
Matrix Holder(const TiltReading& r) {
    const double cx = std::cos(r.tx * Degree), sx = std::sin(r.tx * Degree);
    const double cy = std::cos(r.ty * Degree), sy = std::sin(r.ty * Degree);
    const Matrix rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    const Matrix ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    return Times(rx, ry);
}
// The beam at a reading, in the specimen's frame.
Beam BeamByRotation(const TiltReading& r) {
    return Times(Transposed(Holder(r)), Beam{0, 0, 1});
}

// A crystal on the holder: its G pattern recorded at reading `g` with the ten-fold row at `eta` on
// the screen (from the column's x towards its y), and V at `psi` from the in-plane row. The zone
// axes of trace row k, perpendicular to V in the mirror planes at azimuth +18k and -18k, in the
// specimen's frame.
struct Crystal {
    TiltReading g;
    double eta = 0, psi = 0;
    std::array<Beam, 3> frame;  // G, in-plane row, ten-fold axis, in the specimen's frame

    Beam Specimen(double x, double y, double z) const {
        return {x * frame[0].x + y * frame[1].x + z * frame[2].x,
                x * frame[0].y + y * frame[1].y + z * frame[2].y,
                x * frame[0].z + y * frame[1].z + z * frame[2].z};
    }
    // side +1 or -1: the mirror plane at azimuth side * 18k.
    Beam ZoneAxis(int k, int side) const {
        const double phi = side * 18.0 * k * Degree;
        // In the plane of azimuth phi and perpendicular to V = (0, cos psi, sin psi).
        const double theta =
            std::atan2(std::sin(psi * Degree), -side * std::sin(std::fabs(phi)) * std::cos(psi * Degree));
        return Specimen(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    }
};

Crystal MakeCrystal(TiltReading g, double eta, double psi) {
    Crystal c{g, eta, psi, {}};
    const Matrix back = Transposed(Holder(g));
    const Beam x = Times(back, Beam{0, 0, 1});
    const Beam z = Times(back, Beam{std::cos(eta * Degree), std::sin(eta * Degree), 0});
    const Beam y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    c.frame = {x, y, z};
    return c;
}

// The reading that puts the beam along `axis`, found by the holder's rotations: ty turns the axis
// into the specimen's y-z plane seen from the inner axis, tx then onto the beam.
TiltReading ReadingByRotation(Beam axis) {
    if (axis.z < 0) axis = {-axis.x, -axis.y, -axis.z};
    const TiltReading r{std::asin(std::clamp(axis.y, -1.0, 1.0)) / Degree,
                        std::atan2(-axis.x, axis.z) / Degree};
    const Beam on = Times(Holder(r), axis);
    EXPECT_NEAR(on.z, 1.0, 1e-12) << "the reading puts the axis on the beam";
    return r;
}

TEST(Measure, ThePlanFromANamedGAgreesWithTheHoldersRotations) {
    // Independent of the plan: the crystal placed on the holder, every zone axis of the trace
    // turned onto the beam by the holder's two rotations. From G and eta, and from G and one
    // reading; G within 30 degrees, every phase.
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> within30(-30, 30), turn(0, 360);
    double worstEta = 0, worstReading = 0;
    int rowsChecked = 0;
    for (int i = 0; i < 400; ++i) {
        const int phase = 1 + i % 8;
        const int q = std::uniform_int_distribution<int>(1, 4)(random);
        const int p = std::uniform_int_distribution<int>(1, 4 * phase)(random);
        const double alpha = core::VectorAlpha(q, p, core::DefaultAxialRatio[phase]) / Degree;
        const Crystal crystal = MakeCrystal({within30(random), within30(random)}, turn(random), alpha);
        const auto table = TraceTableOf(phase, q, p);
        for (const bool fromReading : {false, true}) {
            MeasureInput input;
            input.phase = phase;
            input.psi = alpha;
            input.g = crystal.g;
            const int side = 1 - 2 * std::uniform_int_distribution<int>(0, 1)(random);
            const int stop = std::uniform_int_distribution<int>(1, 5)(random);
            if (fromReading) {
                input.tilts = {ReadingByRotation(crystal.ZoneAxis(stop, side))};
            } else {
                input.eta = crystal.eta;
            }
            core::MeasureResult ranked = core::RankMeasurement(input);
            std::size_t truth = 0;
            while (ranked.ranking[truth].q != q || ranked.ranking[truth].p != p) ++truth;
            if (fromReading) {
                // Rows whose tilts from G lie close (a small alpha puts them all near 90 degrees)
                // are alternatives; the plan from G through the reading is the same for each.
                const auto& fits = ranked.ranking[truth].assignments;
                EXPECT_TRUE(std::any_of(
                    fits.begin(), fits.end(),
                    [&](const core::TiltAssignment& f) { return f.rows == std::vector<int>{stop}; }))
                    << "row " << stop;
            }
            const core::MeasureResult plan = core::PlanFor(input, ranked, truth);
            ASSERT_TRUE(plan.holderPlanned);
            ASSERT_EQ(plan.plan.size(), table.size());
            // The plan turns one way from G: every row on the same side.
            double worst[2] = {0, 0};
            for (const core::PlanRow& row : plan.plan) {
                ASSERT_TRUE(row.holder);
                for (const int s : {0, 1})
                    worst[s] = std::max(worst[s], AxisAngle(BeamByRotation(*row.holder),
                                                            crystal.ZoneAxis(row.row, 1 - 2 * s)));
                // Every planned reading can be given back.
                MeasureInput back;
                back.phase = phase;
                back.psi = 30;
                back.tilts = {*row.holder, *row.holder};
                EXPECT_EQ(core::MeasureInputProblem(back), "") << row.holder->tx << ", " << row.holder->ty;
                ++rowsChecked;
            }
            // One side or the other (row 5 lies on both); from a reading, the row read is where it was read.
            double error = std::min(worst[0], worst[1]);
            if (fromReading)
                error = std::max(
                    error, AxisAngle(BeamByRotation(*plan.plan[static_cast<std::size_t>(stop - 1)].holder),
                                     BeamByRotation(input.tilts[0])));
            (fromReading ? worstReading : worstEta) = std::max(fromReading ? worstReading : worstEta, error);
        }
    }
    EXPECT_GT(rowsChecked, 3000);
    EXPECT_LE(worstEta, 0.01) << "degrees, the plan from G and eta";
    EXPECT_LE(worstReading, 0.01) << "degrees, the plan from G and one reading";
}

TEST(Measure, TheWorkedCasesOfTheHolderFrame) {
    // The plan from G and eta with both holder tilts non-zero: turning the holder to row 1 brings
    // its zone axis onto the beam at (-6.48, 14.05).
    MeasureInput input;
    input.phase = 2;  // T4
    input.psi = 55.57;
    input.rho = 9.70;
    input.tilts = {{15, 15}};
    input.eta = 37;
    const core::MeasureResult result = core::RankMeasurement(input);
    ASSERT_TRUE(result.holderPlanned);
    EXPECT_NEAR(result.plan[0].holder->tx, -6.48, 0.005);
    EXPECT_NEAR(result.plan[0].holder->ty, 14.05, 0.005);

    // The worked case of the documents: row 5 is given as the reading of the opposite direction,
    // one the holder can be given back.
    input = {};
    input.phase = 2;
    input.psi = 55.4;
    input.rho = 9.75;
    input.tilts = {{2.1, -4.0}, {22.6, -10.5}};
    const core::MeasureResult worked = core::RankMeasurement(input);
    ASSERT_EQ(worked.plan.size(), 5u);
    EXPECT_NEAR(worked.plan[4].holder->tx, -73.26, 0.01);
    EXPECT_NEAR(worked.plan[4].holder->ty, 78.99, 0.01);
}

TEST(Measure, NamingGTellsWhichRowsTheReadingsBelongTo) {
    // Readings at G and at row 1 (the second 0.25 degrees from exact) fit rows (1, 2) and (2, 3)
    // about as well as (G, 1): without G the plan says so; with G named it is told.
    MeasureInput input;
    input.phase = 7;  // T14
    input.psi = 74.8;
    input.rho = 27.97;
    input.tilts = {{0, 0}, {-17.7, -4.95}};
    const core::MeasureResult unnamed = core::RankMeasurement(input);
    const core::Hypothesis& first = unnamed.ranking.front();
    ASSERT_EQ(first.q, 3);
    ASSERT_EQ(first.p, 27);
    EXPECT_TRUE(unnamed.ambiguous);
    ASSERT_GE(first.assignments.size(), 2u);
    EXPECT_EQ(first.assignments.front().rows, first.tiltRows);
    bool gAndRow1 = false;
    for (const core::TiltAssignment& fit : first.assignments) {
        EXPECT_LT(fit.chi2 - first.chi2, 1);
        gAndRow1 |= fit.rows == std::vector<int>{0, 1};
    }
    EXPECT_TRUE(gAndRow1);

    input.g = TiltReading{0, 0};
    input.tilts = {{-17.7, -4.95}};
    const core::MeasureResult named = core::RankMeasurement(input);
    ASSERT_EQ(named.ranking.front().q, 3);
    ASSERT_EQ(named.ranking.front().p, 27);
    EXPECT_FALSE(named.ambiguous);
    EXPECT_EQ(named.ranking.front().tiltRows, std::vector<int>{1});
    // Rows 1..5 where the rotation from G through the reading puts them.
    const Beam g = BeamOf({0, 0}), reading = BeamOf({-17.7, -4.95});
    Beam normal{g.y * reading.z - g.z * reading.y, g.z * reading.x - g.x * reading.z,
                g.x * reading.y - g.y * reading.x};
    const double n = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    normal = {normal.x / n, normal.y / n, normal.z / n};
    ASSERT_EQ(named.plan.size(), 5u);
    for (const core::PlanRow& row : named.plan) {
        ASSERT_TRUE(row.holder);
        EXPECT_LE(AxisAngle(BeamOf(*row.holder), Turned(g, normal, row.tiltFromG)), 1e-9) << row.row;
    }
    EXPECT_EQ(named.plan[0].matchedReading, 0);
    EXPECT_NEAR(named.plan[0].residual,
                core::AngleBetweenReadings({0, 0}, {-17.7, -4.95}) - named.plan[0].tiltFromG, 1e-12);
}

TEST(Measure, TheRowsMatchedAreRowsOfTheTraceTable) {
    // A P beyond what the window cycles ends the trace table early: no reading goes to a row it
    // does not hold, and the plan lists every row matched.
    MeasureInput input;
    input.phase = 1;
    input.psi = 89.8;
    input.tilts = {{0, 0}, {0.1, 0}};
    input.maxP = 255;
    const core::MeasureResult result = core::RankMeasurement(input);
    for (const core::Hypothesis& h : result.ranking) {
        const auto table = TraceTableOf(1, h.q, h.p);
        for (const core::TiltAssignment& fit : h.assignments)
            for (const int row : fit.rows)
                EXPECT_LE(row, static_cast<int>(table.size())) << h.q << " " << h.p;
    }
    for (const int row : result.ranking.front().tiltRows)
        if (row > 0) {
            EXPECT_LE(row, static_cast<int>(result.plan.size()));
        }
    // Five readings from a named G need five rows: sets with fewer are not ranked.
    input.g = TiltReading{0, 0};
    input.tilts = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (const core::Hypothesis& h : core::RankMeasurement(input).ranking)
        EXPECT_EQ(TraceTableOf(1, h.q, h.p).size(), 5u) << h.q << " " << h.p;
}

TEST(Measure, SetsAreTiedWithinAChiSquareOfOneOrWithinOneUncertainty) {
    // Two sets of T2 with psi alone: (1, 1) and (1, 2), far more than one uncertainty apart.
    const double a = core::VectorAlpha(2, 1, core::DefaultAxialRatio[1]) / Degree;
    const double b = core::VectorAlpha(2, 2, core::DefaultAxialRatio[1]) / Degree;
    const double d = b - a;
    const auto tied = [](const MeasureInput& input, int qa, int pa, int qb, int pb) {
        const core::MeasureResult result = core::RankMeasurement(input);
        std::size_t ia = 0, ib = 0;
        for (std::size_t i = 0; i < result.ranking.size(); ++i) {
            if (result.ranking[i].q == qa && result.ranking[i].p == pa) ia = i;
            if (result.ranking[i].q == qb && result.ranking[i].p == pb) ib = i;
        }
        const std::vector<int>& ties = result.ranking[ia].ties;
        const bool found = std::find(ties.begin(), ties.end(), static_cast<int>(ib)) != ties.end();
        const std::vector<int>& back = result.ranking[ib].ties;
        EXPECT_EQ(found, std::find(back.begin(), back.end(), static_cast<int>(ia)) != back.end())
            << "a tie goes both ways";
        return found;
    };
    struct Case {
        double deltaChi2;  // chi-square of (1, 1) less that of (1, 2), with sigma 1
        bool tied;
    };
    for (const Case c : {Case{0.99, true}, Case{1.01, false}}) {
        // With x = psi - a: x^2 - (x - d)^2 = 2 x d - d^2.
        MeasureInput input;
        input.phase = 1;
        input.sigmaAngle = 1;
        input.psi = a + (c.deltaChi2 + d * d) / (2 * d);
        ASSERT_GT(d, 2.0);
        EXPECT_EQ(tied(input, 2, 1, 2, 2), c.tied) << "chi-square apart by " << c.deltaChi2;
    }
    struct Spread {
        double sigmas;  // the predictions apart, in uncertainties
        bool tied;
    };
    for (const Spread c : {Spread{0.99, true}, Spread{1.01, false}}) {
        MeasureInput input;
        input.phase = 1;
        input.sigmaAngle = d / c.sigmas;
        input.psi = std::max(0.0, a - 10 * input.sigmaAngle);  // far from both: chi-square far apart
        ASSERT_GT(std::fabs((input.psi.value() - b) * (input.psi.value() - b) -
                            (input.psi.value() - a) * (input.psi.value() - a)) /
                      (input.sigmaAngle * input.sigmaAngle),
                  1.0);
        EXPECT_EQ(tied(input, 2, 1, 2, 2), c.tied) << "predictions " << c.sigmas << " sigma apart";
    }
}

// The ranking compares only sets that can tie; every pair compared gives the same ties, over every
// P and with psi, rho or both, at uncertainties from tight to loose.
// The ranking takes a table's rows as all five between FullTraceTableFrom and FullTraceTableTo
// without working it out: every alpha of that range, at a thousandth of a degree, has them, and
// just outside it the first that do not lie.
TEST(Measure, TraceTablesHaveAllTheirRowsWhereTheRankingTakesThem) {
    for (double degrees = core::FullTraceTableFrom; degrees <= core::FullTraceTableTo; degrees += 1e-3) {
        const auto alpha = static_cast<float>(degrees * Degree);
        ASSERT_EQ(core::TraceTableOf(alpha).size(), 5u) << degrees << " degrees";
    }
    EXPECT_LT(core::TraceTableOf(static_cast<float>(89.0 * Degree)).size(), 5u);
}

TEST(Measure, TheTiesAreThoseOfComparingEveryPair) {
    std::mt19937 random(34);
    for (int round = 0; round < 24; ++round) {
        MeasureInput input;
        input.phase = 1 + round % 8;
        input.maxP = round % 3 == 0 ? 255 : 0;
        input.sigmaAngle = std::array<double, 4>{0.05, 0.5, 2, 20}[random() % 4];
        input.sigmaRatio = std::array<double, 4>{0.002, 0.02, 0.2, 2}[random() % 4];
        if (round % 4 != 1) input.psi = std::uniform_real_distribution<double>(2, 88)(random);
        if (round % 4 != 2) input.rho = std::uniform_real_distribution<double>(1, 60)(random);
        const core::MeasureResult result = core::RankMeasurement(input);
        const std::vector<core::Hypothesis>& ranking = result.ranking;
        for (std::size_t a = 0; a < ranking.size(); ++a) {
            std::vector<int> expected;
            for (std::size_t b = 0; b < ranking.size(); ++b) {
                if (a == b) continue;
                double d2 = 0;
                if (input.psi) d2 += std::pow((ranking[a].alpha - ranking[b].alpha) / input.sigmaAngle, 2);
                if (input.rho)
                    d2 += std::pow(std::log(ranking[a].rho / ranking[b].rho) / input.sigmaRatio, 2);
                if (d2 <= 1 || std::fabs(ranking[a].chi2 - ranking[b].chi2) < 1)
                    expected.push_back(static_cast<int>(b));
            }
            ASSERT_EQ(ranking[a].ties, expected) << "round " << round << ", set " << a;
        }
    }
}

TEST(Measure, WeightsNeverVanishAndUncertaintiesTooSmallForChiSquareAreRefused) {
    MeasureInput input;
    input.phase = 4;
    input.psi = 42.0;
    input.rho = 9.0;
    input.sigmaAngle = 1e-100;  // every chi-square huge but finite
    const core::MeasureResult result = core::RankMeasurement(input);
    double total = 0;
    for (const core::Hypothesis& h : result.ranking) {
        EXPECT_TRUE(std::isfinite(h.chi2));
        EXPECT_TRUE(std::isfinite(h.weight));
        total += h.weight;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_EQ(result.ranking.front().weight, 1.0);
    // An angle uncertainty that weighs nothing (rho alone) may be as small as it likes.
    MeasureInput rhoAlone;
    rhoAlone.phase = 4;
    rhoAlone.rho = 9.0;
    rhoAlone.sigmaAngle = 1e-300;
    EXPECT_EQ(core::MeasureInputProblem(rhoAlone), "");
    for (const auto& [angle, ratio] : {std::pair{1e-300, 0.02}, std::pair{0.5, 1e-300}}) {
        input.sigmaAngle = angle;
        input.sigmaRatio = ratio;
        EXPECT_EQ(core::MeasureInputProblem(input),
                  "the uncertainties are too small for chi-square to be a finite number");
        EXPECT_THROW(core::RankMeasurement(input), std::invalid_argument);
    }
}

TEST(Measure, WeightsAddUpAndSetsWithTheSameAlphaElsewhereAreNamed) {
    MeasureInput input;
    input.phase = 1;  // T2
    // psi is exactly the alpha of q 3, p 3, so that set must lead; rho and the tilts are left out.
    input.psi = core::VectorAlpha(3, 3, core::DefaultAxialRatio[1]) / Degree;
    const core::MeasureResult result = core::RankMeasurement(input);
    // T2 has 4 Q and P up to 4, which makes 16 sets.
    EXPECT_EQ(result.ranking.size(), 16u);
    double total = 0;
    for (const core::Hypothesis& h : result.ranking) total += h.weight;
    EXPECT_NEAR(total, 1.0, 1e-12);
    const core::Hypothesis& best = result.ranking.front();
    EXPECT_EQ(best.q, 3);
    EXPECT_EQ(best.p, 3);
    // T2 1/t 3 is T4 1/t 6 and T8 1/t 12 (c/a doubles with the phase number).
    EXPECT_NE(std::find(best.sameAlphaElsewhere.begin(), best.sameAlphaElsewhere.end(), "T4 1/t 6"),
              best.sameAlphaElsewhere.end());
    // Ties are positions in the ranking, not q or p.
    for (const int tie : best.ties) {
        const core::Hypothesis& other = result.ranking[static_cast<std::size_t>(tie)];
        EXPECT_LE(std::fabs(other.alpha - best.alpha), 0.5) << "a tie lies within the uncertainty";
    }
}

}  // namespace

namespace {

// V placed at (psi, rho) from an origin with the ten-fold row turned by `turn` degrees on the image.
struct PlacedPattern {
    core::PixelPoint origin, row, v;
};

PlacedPattern Place(double psi, double rho, double spacing, double turn, bool mirrored) {
    // The origin is away from 0, 0 and not on whole pixels, so an answer that used coordinates
    // instead of differences would fail.
    const core::PixelPoint o{312.25, 207.5};
    const double ux = std::cos(turn * Degree), uy = std::sin(turn * Degree);  // the ten-fold row
    const double wx = -uy, wy = ux;                                           // the in-plane row
    const double side = mirrored ? -1 : 1;
    // a runs along the ten-fold row and b across it, so psi is counted from the in-plane row: psi
    // 90 puts V on the ten-fold row, psi 0 puts it square to that row. Mirroring changes the sign
    // of b and must leave psi as it is.
    const double a = rho * spacing * std::sin(psi * Degree),
                 b = side * rho * spacing * std::cos(psi * Degree);
    return {o, {o.x + spacing * ux, o.y + spacing * uy}, {o.x + a * ux + b * wx, o.y + a * uy + b * wy}};
}

TEST(MeasureFromPoints, GivesPsiAndRhoWhateverWayThePatternLies) {
    struct Case {
        double psi, rho, spacing, turn;
        bool mirrored;
    };
    // Both ends of psi, a rho below 1, turns in every quadrant's direction or along an axis, and
    // both mirror senses are covered.
    for (const Case c :
         {Case{55.573, 9.699, 24, 0, false}, Case{0, 3, 40, 90, false}, Case{90, 2, 17.5, -33, true},
          Case{12.5, 0.4, 60, 180, true}, Case{71, 14, 9, 211, false}}) {
        SCOPED_TRACE(c.psi);
        const PlacedPattern p = Place(c.psi, c.rho, c.spacing, c.turn, c.mirrored);
        const core::PointsMeasurement m = core::MeasureFromPoints(p.origin, p.row, p.v);
        EXPECT_NEAR(m.psi, c.psi, 1e-9);
        EXPECT_NEAR(m.rho, c.rho, 1e-9);
        EXPECT_NEAR(m.layerSpacing, c.spacing, 1e-9);
        EXPECT_NEAR(m.length, c.rho * c.spacing, 1e-9);
        // The spread of a one-pixel error is what moving a point by a pixel does to the values.
        EXPECT_GT(m.sigmaPsi, 0);
        EXPECT_GT(m.sigmaRho, 0);
        // The last argument is the pixel error, one pixel when left out. A tenth of it should give
        // about a tenth of the spread; the 20 percent allowance is for the part that is not
        // linear.
        const core::PointsMeasurement fine = core::MeasureFromPoints(p.origin, p.row, p.v, 0.1);
        EXPECT_NEAR(fine.sigmaPsi, m.sigmaPsi / 10, m.sigmaPsi / 10 * 0.2 + 1e-9);
        EXPECT_EQ(core::MeasureFromPoints(p.origin, p.row, p.v, 0).sigmaRho, 0);
    }
    // A wider pattern measures more finely.
    const PlacedPattern small = Place(40, 5, 10, 0, false), large = Place(40, 5, 40, 0, false);
    // Four times the spacing makes the same pixel error about a quarter as large in angle; asking
    // for a factor of 3 leaves room.
    EXPECT_GT(core::MeasureFromPoints(small.origin, small.row, small.v).sigmaPsi,
              3 * core::MeasureFromPoints(large.origin, large.row, large.v).sigmaPsi);
}

TEST(MeasureFromPoints, RefusesPointsThatSayNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const core::PixelPoint o{10, 10};
    // A row point or a V on the origin has no direction, and the row point also sets the spacing
    // that rho is divided by.
    EXPECT_THROW(core::MeasureFromPoints(o, o, {20, 30}), std::invalid_argument);
    EXPECT_THROW(core::MeasureFromPoints(o, {10, 30}, o), std::invalid_argument);
    EXPECT_THROW(core::MeasureFromPoints(o, {nan, 30}, {20, 30}), std::invalid_argument);
    EXPECT_THROW(core::MeasureFromPoints(o, {10, 30}, {20, 30}, -1), std::invalid_argument);
    // Each coordinate is finite, but their difference of 2e308 is beyond the largest double and
    // becomes infinite.
    EXPECT_THROW(core::MeasureFromPoints({-1e308, 0}, {1e308, 0}, {0, 1}), std::invalid_argument);
    // One pixel from the origin still measures; a step onto the origin counts the other side only.
    const core::PointsMeasurement m = core::MeasureFromPoints(o, {10, 11}, {11, 10});
    EXPECT_NEAR(m.psi, 0, 1e-12);
    EXPECT_TRUE(std::isfinite(m.sigmaPsi));
}

}  // namespace
