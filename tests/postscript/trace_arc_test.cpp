#include "postscript/plot/trace_arc.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/indexing.hpp"
#include "mainscreen/run_pattern.hpp"
#include "page_files.hpp"
#include "postscript/ps_writer.hpp"
#include "support/screen.hpp"

namespace postscript {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using Pixels = std::set<std::pair<int, int>>;

constexpr int Colour = 4;

// Draws with a page open and gives back the page's segment lines; the screen keeps the drawing.
class TraceArc : public ::testing::Test {
protected:
    pagetest::WorkDir dir;

    core::RunCarry carry;

    // The arc computed with the test's carry, drawn on the screen and written on a page.
    Lines Segments(int x1, int y1, int x2, int y2, int x3, int y3) {
        return Draw(core::ComputeTraceArc(x1, y1, x2, y2, x3, y3, carry));
    }
    Lines Draw(const core::TraceArc& arc) {
        Open(dir.ps, "PS\\arc.ps", "t", "c");
        mainscreen::DrawTraceArc(arc, Colour);
        WriteTraceArc(dir.ps, arc);
        Close(dir.ps);
        const Lines lines = testsupport::ReadDosLines(dir.root / "PS/arc.ps");
        return Lines(lines.begin() + 3, lines.end() - 1);
    }

    static Pixels PixelsOf(int colour) {
        Pixels found;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (testsupport::ScreenPixel(x, y) == colour) found.insert({x, y});
        return found;
    }
};

struct Segment {
    double u1, v1, u2, v2;
};

Segment Parse(const std::string& line) {
    Segment s{};
    EXPECT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf", &s.u1, &s.v1, &s.u2, &s.v2), 4) << line;
    EXPECT_TRUE(line.ends_with("  sg")) << line;
    return s;
}

TEST_F(TraceArc, EndsOrEndAndThirdPointOnOneRowDrawStraightInTheShortForm) {
    EXPECT_THAT(Segments(200, 300, 400, 300, 300, 350), ElementsAre("  70  100  270  100  sg"));
    EXPECT_THAT(Segments(200, 100, 400, 300, 450, 300), ElementsAre("  70  300  270  100  sg"));
    const Pixels drawn = PixelsOf(Colour);
    EXPECT_TRUE(drawn.contains({200, 300}) && drawn.contains({300, 300}) && drawn.contains({400, 300}));
    EXPECT_TRUE(drawn.contains({200, 100}) && drawn.contains({300, 200}) && drawn.contains({400, 300}));
}

TEST_F(TraceArc, ThreePointsOnOneLineDrawStraightAndKeepNoCentre) {
    carry.arcCentreX = 7;
    carry.arcCentreY = 8;
    EXPECT_THAT(Segments(200, 100, 300, 200, 400, 300), ElementsAre("  70  300  170  200  sg"));
    EXPECT_EQ(carry.arcCentreX, 7);
    EXPECT_EQ(carry.arcCentreY, 8);
    EXPECT_TRUE(PixelsOf(Colour).contains({250, 150}));
}

TEST_F(TraceArc, KeepsTheCentreAndDrawsStraightWhenTheNextStartLiesOnItsRow) {
    // The circle through these three points has its centre at (300, 200) and radius 100.
    Segments(240, 280, 380, 260, 300, 300);
    EXPECT_EQ(carry.arcCentreX, 300);
    EXPECT_EQ(carry.arcCentreY, 200);
    EXPECT_THAT(Segments(150, 200, 250, 300, 400, 350), ElementsAre("  20  200  120  100  sg"));
}

TEST_F(TraceArc, DrawsOnlyTheStepsInsideTheWindowAndOnTheCircle) {
    const Lines segments = Segments(240, 280, 380, 260, 300, 300);
    ASSERT_FALSE(segments.empty());
    // Every drawn step ends on the circle at a row strictly between the end rows and within 5 pixels
    // of the end columns; a step starts where the walk was one step before.
    for (const std::string& line : segments) {
        const Segment s = Parse(line);
        const double x = s.u2 + 130;
        const double y = 400 - s.v2;
        EXPECT_NEAR(std::hypot(x - 300, y - 200), 100, 0.002) << line;
        EXPECT_GT(std::nearbyint(y), 260) << line;
        EXPECT_LT(std::nearbyint(y), 280) << line;
        EXPECT_GT(std::nearbyint(x), 234) << line;
        EXPECT_LT(std::nearbyint(x), 386) << line;
        EXPECT_NEAR(std::hypot(s.u2 - s.u1, s.v2 - s.v1), 100 * 0.01745329 / 6, 0.01)
            << line;  // 6 steps a degree
    }
    for (const auto& [x, y] : PixelsOf(Colour)) {
        EXPECT_NEAR(std::hypot(x - 300.0, y - 200.0), 100, 1.5) << x << "," << y;
        EXPECT_TRUE(y >= 260 && y <= 280) << x << "," << y;  // a step may start on an end row
    }
}

TEST_F(TraceArc, EndRowsOnePixelApartDrawNothing) {
    EXPECT_THAT(Segments(200, 300, 260, 301, 230, 350), IsEmpty());
    EXPECT_THAT(PixelsOf(Colour), IsEmpty());
    EXPECT_NE(carry.arcCentreY, 0);  // a circle was computed all the same
}

TEST_F(TraceArc, NearlyVerticalSegmentIsDrawnThanksToTheMargin) {
    // A flat arc through (300, 100), (301, 200) and (300, 300), bulging one pixel to the right. Its
    // circle (radius about 5000) is walked in steps of about 5.5 pixels.
    const Lines segments = Segments(300, 100, 300, 300, 301, 200);
    EXPECT_GT(segments.size(), 30u);
    const Pixels drawn = PixelsOf(Colour);
    EXPECT_TRUE(drawn.contains({301, 200}));
    std::set<int> rows;
    for (const auto& [x, y] : drawn) {
        rows.insert(y);
        EXPECT_TRUE(x == 300 || x == 301) << x << "," << y;
        // The walk enters the window from the last step outside it and stops one step short.
        EXPECT_TRUE(y >= 94 && y <= 306) << x << "," << y;
    }
    for (int y = 106; y <= 294; ++y) EXPECT_TRUE(rows.contains(y)) << y;
}

TEST_F(TraceArc, FirstStepStartsFromTheStartPointWhenTheLowestPointIsInside) {
    // The walk begins at the circle's lowest point (300, 300), inside the window of these ends, with
    // 6 steps a degree.
    core::TraceArc arc;
    arc.segments = core::WalkArc(300, 200, 100, 250, 350, 350, 250);
    const Lines segments = Draw(arc);
    ASSERT_FALSE(segments.empty());
    EXPECT_TRUE(segments.front().starts_with("120.000 50.000 170.291 100.000")) << segments.front();
    EXPECT_EQ(testsupport::ScreenPixel(250, 350), Colour);
    EXPECT_EQ(testsupport::ScreenPixel(275, 325), Colour);
}

}  // namespace
}  // namespace postscript
