/*
 * Tests the ranking of (q, p) sets against measurements and the reduction of image points to psi
 * and rho, using geometry worked out here independently. A holder reading becomes a unit vector,
 * is turned about a tilt axis and becomes a reading again, which gives the values expected of
 * core. Simulated measurements start from a known set, so a ranking can be judged by where it
 * places that set. The point tests likewise build a pattern from known psi and rho and expect both
 * back. Random draws start from fixed seeds, so a failure repeats with the same standard library.
 */
#include "core/measure.hpp"

#include <gtest/gtest.h>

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
        const double expected = std::acos(ba.x * bb.x + ba.y * bb.y + ba.z * bb.z) / Degree;
        EXPECT_NEAR(core::AngleBetweenReadings(a, b), expected, 1e-6);
        // Negating tx in both readings flips y in both beams, and negating ty flips x in both. The
        // products in the dot product keep their signs, so the angle must stay the same.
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
    // Builds an input that is accepted with psi 30 alone, then applies one change, so that a
    // refusal can be put down to that change.
    const auto with = [](auto change) {
        MeasureInput input;
        input.psi = 30;
        change(input);
        return input;
    };
    const Case cases[] = {
        {"nothing measured", MeasureInput{}},
        {"one tilt reading only", with([](MeasureInput& m) {
             // psi goes as well, because it would be a measurement by itself; a single reading has
             // no second one to form an angle with.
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
    };
    for (const Case& c : cases) {
        // The two entry points must agree: an input with a problem text is one RankMeasurement
        // throws on.
        EXPECT_FALSE(core::MeasureInputProblem(c.input).empty()) << c.name;
        EXPECT_THROW(core::RankMeasurement(c.input), std::invalid_argument) << c.name;
    }
    // The unchanged base has to pass, or the cases above would be refused for a reason of its own.
    EXPECT_EQ(core::MeasureInputProblem(with([](MeasureInput&) {})), "");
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

TEST(Measure, ThePlanPutsTheHolderWhereTheZoneAxesAre) {
    std::mt19937 random(5);
    for (int i = 0; i < 50; ++i) {
        Draw d = MakeDraw(random, true, true, 1, 0.0);
        if (d.rows.size() < 2) continue;  // no row within reach of this holder orientation
        // Exact readings: G and one stop.
        MeasureInput exact = d.input;
        const auto table = TraceTableOf(d.phase, d.q, d.p);
        // The drawn readings are replaced by ones computed from g, the axis and the row's tilt, so
        // the plan can be held to 1e-6 degrees.
        exact.tilts = {ReadingOf(d.g)};
        exact.tilts.push_back(
            ReadingOf(Turned(d.g, d.axis, core::TiltFromG(table[d.rows[1] - 1].angleToAxis, d.rows[1]))));
        const core::MeasureResult result = core::RankMeasurement(exact);
        ASSERT_EQ(result.ranking.front().q, d.q);
        ASSERT_EQ(result.ranking.front().p, d.p);
        // With G and one stop away from it the tilt axis is known, and each of the five rows can
        // be given a holder position.
        ASSERT_TRUE(result.holderPlanned);
        ASSERT_EQ(result.plan.size(), 5u);
        for (const core::PlanRow& row : result.plan) {
            const TiltReading expected = ReadingOf(Turned(d.g, d.axis, row.tiltFromG));
            ASSERT_TRUE(row.holder.has_value());
            EXPECT_NEAR(row.holder->tx, expected.tx, 1e-6) << row.row;
            EXPECT_NEAR(row.holder->ty, expected.ty, 1e-6) << row.row;
            // The draw sets no holder limits, so 35 degrees in tx and 30 in ty are those a
            // MeasureInput starts with.
            EXPECT_EQ(row.reachable, std::fabs(expected.tx) <= 35 && std::fabs(expected.ty) <= 30);
            if (row.row == d.rows[1]) {
                // The match is an index into the tilts: 0 is G and 1 the stop given above.
                EXPECT_EQ(row.matchedReading, 1);
                EXPECT_NEAR(row.residual, 0, 1e-6);
            }
            for (const core::PlanZoneAxis& axis : row.zoneAxes)
                EXPECT_NEAR(axis.tiltFromG, core::TiltFromG(axis.theta, row.row), 1e-12);
        }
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
