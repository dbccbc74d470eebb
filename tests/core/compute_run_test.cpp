// The computation alone: no screen, no files, no state; inputs and carry in, a result out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/indexing.hpp"
#include "core/plot_space.hpp"
#include "report/report_text.hpp"

namespace {

using core::Candidate;
using core::ComputeRun;
using core::ReciprocalVector;
using core::RunCarry;
using core::RunInput;
using core::RunResult;

// The pointers point into the candidates held by `vector`, so the result it belongs to must
// outlive the returned list. They come in spot order, then candidate order, which makes front()
// the first accepted candidate of the vector.
std::vector<const Candidate*> Accepted(const core::VectorResult& vector) {
    std::vector<const Candidate*> found;
    for (const core::Spot& spot : vector.spots)
        for (const Candidate& c : spot.candidates)
            if (c.accepted) found.push_back(&c);
    return found;
}

// A run of phase 2 with nine vectors, the longest list these tests run; ten are refused below.
RunInput NineVectors() {
    RunInput input{2, 8.472f, {}};
    // Q and P are equal and cycle within 1..4: i = 1 gives (2, 2), i = 3 gives (4, 4), i = 4 wraps
    // to (1, 1) and i = 9 ends at (2, 2). The casts are needed because braces refuse to narrow an
    // int.
    for (int i = 1; i <= 9; ++i)
        input.vectors.push_back({static_cast<std::uint8_t>(1 + i % 4), static_cast<std::uint8_t>(i % 4 + 1)});
    return input;
}

TEST(ComputeRun, KnownRuns) {
    struct Case {
        const char* name;
        RunInput input;
        // A 0 marks a row that is not compared, as rows 2 to 4 of the T16 case.
        std::vector<float> traceAngles;  // vector 1, rows 1..5
        std::size_t acceptedInVector1;
        // Null differs from empty: null skips the checks of vector 1's angles, count and line,
        // while empty goes with an expected count of 0.
        const char* firstCandidateLine;  // as the report writes it; empty when none
    };
    const Case cases[] = {
        {"T2, Q t, P 1",
         {1, 4.236f, {{1, 1}}},
         {49.729f, 31.822f, 24.269f, 20.983f, 20.039f},
         60,
         "2:   2  -2  -3   0   3   3   32.377   0.555     4.74  -6.52   3.00"},
        {"T16, Q 1/tt, P 32", {8, 33.888f, {{4, 32}}}, {87.138f, 0, 0, 0, 80.809f}, 0, ""},
        {"T4, nine vectors", NineVectors(), {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new carry for each case keeps the expected values independent of the order of the
        // cases.
        RunCarry carry;
        const RunResult result = ComputeRun(c.input, carry);
        ASSERT_EQ(result.vectors.size(), c.input.vectors.size());
        // Declared outside the vector loop because spot numbers start at 1 and run on through the
        // whole run, without starting again at each vector.
        int number = 0;
        for (const core::VectorResult& vector : result.vectors) {
            // Five rows hold for these vectors but not for every input: a large P can end the
            // table sooner, as the last test shows.
            ASSERT_EQ(vector.traceRows.size(), 5u);
            EXPECT_NEAR(vector.traceRows.back().angleBetweenVectors, 90.0f, 0.0005f);
            for (const core::Spot& spot : vector.spots) {
                EXPECT_EQ(spot.number, ++number);
                EXPECT_EQ(spot.screenX, core::ScreenXOf(spot.plot.x));
                EXPECT_EQ(spot.screenY, core::ScreenYOf(spot.plot.y));
            }
            // The spots at the corners G and H, whatever the vector, and they measure nothing.
            EXPECT_EQ(vector.spots[2].screenX, 590);
            EXPECT_EQ(vector.spots[2].screenY, 101);
            EXPECT_EQ(vector.spots[3].screenX, 614);
            EXPECT_EQ(vector.spots[3].screenY, 400);
            EXPECT_TRUE(vector.spots[2].candidates.empty() && vector.spots[3].candidates.empty());
            for (const core::Spot& spot : vector.spots)
                for (const Candidate& candidate : spot.candidates) {
                    // Both limits are strict: a delta of -1.9 is accepted, while 2.0 and an exact
                    // 0 are not.
                    EXPECT_EQ(candidate.accepted,
                              std::abs(candidate.delta) < 2.0f && candidate.delta != 0.0f);
                    // traceRow counts from 1 and the array from 0. The subtraction comes before
                    // the cast to float, and the comparison allows for the last few bits.
                    EXPECT_FLOAT_EQ(
                        candidate.delta,
                        static_cast<float>(candidate.theta - vector.traceAngles[candidate.traceRow - 1]));
                }
        }
        if (!c.firstCandidateLine) continue;
        const core::VectorResult& first = result.vectors.front();
        for (std::size_t row = 0; row < c.traceAngles.size(); ++row) {
            if (c.traceAngles[row] != 0) {
                EXPECT_NEAR(first.traceRows[row].angleToAxis, c.traceAngles[row], 0.0005f);
            }
        }
        const auto accepted = Accepted(first);
        EXPECT_EQ(accepted.size(), c.acceptedInVector1);
        if (!accepted.empty()) {
            // In the T2 case the line's 32.377 less the row 2 angle 31.822 gives its delta of
            // 0.555.
            EXPECT_EQ(report::CandidateLine(*accepted.front()), c.firstCandidateLine);
        }
    }
}

TEST(ComputeRun, RefusesWhatItCannotCompute) {
    RunCarry carry;
    // In order: phase 0 and 9, outside 1..8; no vectors and ten of them; Q 5 and P 0; and an axial
    // ratio of 0. Apart from the value under test each input is one that runs.
    const RunInput bad[] = {
        {0, 4.236f, {{1, 1}}}, {9, 4.236f, {{1, 1}}},
        {1, 4.236f, {}},       {1, 4.236f, std::vector<ReciprocalVector>(10, {1, 1})},
        {1, 4.236f, {{5, 1}}}, {1, 4.236f, {{1, 0}}},
        {1, 0.0f, {{1, 1}}},
    };
    for (const RunInput& input : bad) EXPECT_THROW(ComputeRun(input, carry), core::InvalidRunInput);
}

TEST(ComputeRun, HandsTheNextRunItsLastSpotKindArcCentreAndTraceAngles) {
    // Two different vectors, so that a carry filled from the first one alone would show.
    const RunInput input{1, 4.236f, {{1, 1}, {3, 2}}};
    RunCarry carry;
    const RunResult result = ComputeRun(input, carry);

    // What the carry holds afterwards: the last kind that measured, the last circle, the last table.
    int lastKind = 0;
    // Points into `result`. Straight arcs are passed over because they leave the kept centre as it
    // was, just as spots without candidates leave the kept kind.
    const core::TraceArc* lastCircle = nullptr;
    for (const core::VectorResult& vector : result.vectors) {
        for (const core::Spot& spot : vector.spots)
            if (!spot.candidates.empty()) lastKind = spot.kind;
        for (const core::TraceArc& arc : vector.arcs)
            if (!arc.straight) lastCircle = &arc;
    }
    ASSERT_NE(lastCircle, nullptr);
    EXPECT_EQ(carry.lastSpotKind, lastKind);
    EXPECT_EQ(carry.arcCentreX, lastCircle->centreX);
    EXPECT_EQ(carry.arcCentreY, lastCircle->centreY);
    EXPECT_EQ(carry.traceAngles, result.vectors.back().traceAngles);

    // What it changes in the next run: the report's first blank line, and the first arc drawn
    // straight when it starts on the kept centre's row.
    const RunInput one{1, 4.236f, {{1, 1}}};
    RunCarry fresh;
    const RunResult plain = ComputeRun(one, fresh);
    const Candidate& firstCandidate = plain.vectors[0].spots[0].candidates.front();
    EXPECT_TRUE(firstCandidate.blankLineBefore);
    // The arc has to be a circle after a fresh carry, otherwise finding it straight below would
    // prove nothing about the carry.
    ASSERT_FALSE(plain.vectors[0].arcs[0].straight);

    RunCarry kept;
    kept.lastSpotKind = 1;
    // points[1] is the row on which the arc starts. Copying it from the plain run makes the kept
    // centre's row match it exactly; arcCentreX stays at its default.
    kept.arcCentreY = static_cast<float>(plain.vectors[0].arcs[0].points[1]);
    const RunResult carried = ComputeRun(one, kept);
    EXPECT_FALSE(carried.vectors[0].spots[0].candidates.front().blankLineBefore);
    EXPECT_TRUE(carried.vectors[0].arcs[0].straight);
    EXPECT_EQ(carried.vectors[0].arcs[0].segments.size(), 1u);
}

TEST(ComputeRun, ArcsLeftWithoutSegmentsChangeNothingElse) {
    // Runs with circles and straight arcs, vectors that carry to the next, and a table that ends
    // early: without the segments, every other value and the carry are the same.
    const RunInput inputs[] = {
        NineVectors(), {1, 4.236f, {{1, 1}, {3, 2}, {1, 1}}}, {1, 4.236f, {{1, 1}, {1, 98}}}};
    for (const RunInput& input : inputs) {
        // Each run gets its own carry, so neither starts from what the other left behind.
        RunCarry walkedCarry, leftCarry;
        const RunResult walked = ComputeRun(input, walkedCarry);
        const RunResult left = ComputeRun(input, leftCarry, core::ArcSegments::Left);
        EXPECT_EQ(leftCarry.lastSpotKind, walkedCarry.lastSpotKind);
        EXPECT_EQ(leftCarry.arcCentreX, walkedCarry.arcCentreX);
        EXPECT_EQ(leftCarry.arcCentreY, walkedCarry.arcCentreY);
        EXPECT_EQ(leftCarry.traceAngles, walkedCarry.traceAngles);
        ASSERT_EQ(left.vectors.size(), walked.vectors.size());
        // Counts the segments of the walked run, so that the check after the loops can tell that
        // there was something to leave out.
        std::size_t segments = 0;
        for (std::size_t i = 0; i < walked.vectors.size(); ++i) {
            const core::VectorResult& w = walked.vectors[i];
            const core::VectorResult& l = left.vectors[i];
            // Exact equality, with no tolerance, here and below: leaving out the segments must not
            // alter the arithmetic of anything else.
            EXPECT_EQ(l.alpha, w.alpha);
            EXPECT_EQ(l.traceAngles, w.traceAngles);
            // The sizes are asserted before the loop because it indexes both tables by the length
            // of the walked one.
            ASSERT_EQ(l.traceRows.size(), w.traceRows.size());
            for (std::size_t r = 0; r < w.traceRows.size(); ++r) {
                EXPECT_EQ(l.traceRows[r].angleToAxis, w.traceRows[r].angleToAxis);
                EXPECT_EQ(l.traceRows[r].angleBetweenVectors, w.traceRows[r].angleBetweenVectors);
            }
            for (std::size_t k = 0; k < w.spots.size(); ++k) {
                const core::Spot& ws = w.spots[k];
                const core::Spot& ls = l.spots[k];
                EXPECT_EQ(ls.number, ws.number);
                EXPECT_EQ(ls.plot.x, ws.plot.x);
                EXPECT_EQ(ls.plot.y, ws.plot.y);
                ASSERT_EQ(ls.candidates.size(), ws.candidates.size());
                for (std::size_t c = 0; c < ws.candidates.size(); ++c) {
                    EXPECT_EQ(ls.candidates[c].indices, ws.candidates[c].indices);
                    EXPECT_EQ(ls.candidates[c].delta, ws.candidates[c].delta);
                    EXPECT_EQ(ls.candidates[c].accepted, ws.candidates[c].accepted);
                    EXPECT_EQ(ls.candidates[c].blankLineBefore, ws.candidates[c].blankLineBefore);
                }
            }
            for (std::size_t a = 0; a < w.arcs.size(); ++a) {
                EXPECT_EQ(l.arcs[a].points, w.arcs[a].points);
                EXPECT_EQ(l.arcs[a].straight, w.arcs[a].straight);
                EXPECT_EQ(l.arcs[a].centreX, w.arcs[a].centreX);
                EXPECT_EQ(l.arcs[a].centreY, w.arcs[a].centreY);
                EXPECT_EQ(l.arcs[a].radius, w.arcs[a].radius);
                EXPECT_TRUE(l.arcs[a].segments.empty());
                segments += w.arcs[a].segments.size();
            }
        }
        EXPECT_GT(segments, 0u);
    }
}

TEST(ComputeRun, ATableEndingEarlyKeepsTheLastAnglesOfTheVectorBefore) {
    // T2 with Q t and P 98 reaches 90 degrees at row 4; its fifth spot takes row 5 from before.
    RunCarry carry;
    // The first vector fills all five rows, which gives the second a row 5 angle to keep.
    const RunResult result = ComputeRun({1, 4.236f, {{1, 1}, {1, 98}}}, carry);
    const core::VectorResult& second = result.vectors[1];
    ASSERT_EQ(second.traceRows.size(), 4u);
    // Index 4 is row 5. traceAngles still has an entry there although traceRows stops at four, so
    // code that needs row 5 must read it from traceAngles.
    EXPECT_EQ(second.traceAngles[4], result.vectors[0].traceAngles[4]);
}

}  // namespace
