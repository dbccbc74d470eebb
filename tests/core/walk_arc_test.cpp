// The walk of a trace arc against the walk it replaced (kept here as the reference), which went once
// round the whole circle: the same segments, in the same order, to the last bit of every page point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/indexing.hpp"
#include "core/plot_space.hpp"
#include "core/run_values.hpp"

namespace {

using core::TraceSegment;

// The replaced walk, unchanged: every step of the circle, kept when its pixel lies in the window.
std::vector<TraceSegment> ReferenceWalkArc(float xc, float yc, float r, int x1, int y1, int x2, int y2) {
    const double fourthRoot = std::sqrt(std::sqrt(static_cast<double>(r)));
    const long long stepsPerDegree = std::max(2 * static_cast<long long>(std::nearbyint(fourthRoot)), 1LL);
    const long long lastStep = 360 * stepsPerDegree;
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    const int left = std::min(x1, x2) - 5;
    const int right = std::max(x1, x2) + 5;

    std::vector<TraceSegment> segments;
    TraceSegment pen{x1, y1, x1, y1, core::PlotPointOfPixel(x1, y1), core::PlotPointOfPixel(x1, y1)};
    for (long long k = 1; k <= lastStep; ++k) {
        const double a = static_cast<double>(k) * base::DegreeFactor / static_cast<double>(stepsPerDegree);
        const double px = xc + r * std::sin(a);
        const double py = yc + r * std::cos(a);
        const int x = base::Pixel(px);
        const int y = base::Pixel(py);
        const core::PlotPoint page{px - core::PlotOriginX, core::PlotOriginY - py};
        if (top < y && y < bottom && left < x && x < right)
            segments.push_back({pen.x2, pen.y2, x, y, pen.to, page});
        pen.x2 = x;
        pen.y2 = y;
        pen.to = page;
    }
    return segments;
}

bool SamePoint(const core::PlotPoint& a, const core::PlotPoint& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

// Empty when the walks agree, else where they part.
std::string Difference(const std::vector<TraceSegment>& actual, const std::vector<TraceSegment>& expected) {
    std::ostringstream out;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        const TraceSegment& a = actual[i];
        const TraceSegment& e = expected[i];
        if (a.x1 != e.x1 || a.y1 != e.y1 || a.x2 != e.x2 || a.y2 != e.y2 || !SamePoint(a.from, e.from) ||
            !SamePoint(a.to, e.to)) {
            out << "segment " << i << ": (" << a.x1 << "," << a.y1 << ")-(" << a.x2 << "," << a.y2
                << "), reference (" << e.x1 << "," << e.y1 << ")-(" << e.x2 << "," << e.y2 << ")";
            return out.str();
        }
    }
    if (actual.size() != expected.size()) out << actual.size() << " segments, reference " << expected.size();
    return out.str();
}

struct Arc {
    float xc, yc, r;
    int x1, y1, x2, y2;
};

std::string Describe(const Arc& a) {
    std::ostringstream out;
    out.precision(9);
    out << "centre (" << a.xc << ", " << a.yc << ") radius " << a.r << ", ends (" << a.x1 << ", " << a.y1
        << ") (" << a.x2 << ", " << a.y2 << ")";
    return out.str();
}

// Compares one arc; returns false after reporting a difference.
bool Agrees(const Arc& a, long& segmentsSeen) {
    const auto expected = ReferenceWalkArc(a.xc, a.yc, a.r, a.x1, a.y1, a.x2, a.y2);
    const std::string difference =
        Difference(core::WalkArc(a.xc, a.yc, a.r, a.x1, a.y1, a.x2, a.y2), expected);
    segmentsSeen += static_cast<long>(expected.size());
    if (difference.empty()) return true;
    ADD_FAILURE() << Describe(a) << ": " << difference;
    return false;
}

TEST(WalkArc, RandomArcsGiveTheSegmentsOfTheFullWalk) {
    std::mt19937_64 random(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> centre(-3000.0, 3000.0);
    std::uniform_int_distribution<int> screen(-100, 800);
    const auto angle = [&] { return unit(random) * 2.0 * std::numbers::pi; };
    long segmentsSeen = 0;
    int failures = 0;
    for (int i = 0; i < 5000 && failures < 5; ++i) {
        Arc a{};
        a.xc = static_cast<float>(centre(random));
        a.yc = static_cast<float>(centre(random));
        a.r = static_cast<float>(std::pow(10.0, 5.0 * unit(random)));  // 1 to 100000
        const auto onCircle = [&](double t, int& x, int& y) {
            x = static_cast<int>(std::lround(a.xc + a.r * std::sin(t)));
            y = static_cast<int>(std::lround(a.yc + a.r * std::cos(t)));
        };
        switch (i % 4) {
            case 0:  // both ends on the circle
                onCircle(angle(), a.x1, a.y1);
                onCircle(angle(), a.x2, a.y2);
                break;
            case 1: {  // a short arc across the bottom of the circle, where the walk starts and ends
                const double half = unit(random) * 0.3;
                onCircle(-half, a.x1, a.y1);
                onCircle(half, a.x2, a.y2);
                break;
            }
            case 2:  // one end on the circle, one beside it
                onCircle(angle(), a.x1, a.y1);
                onCircle(angle(), a.x2, a.y2);
                a.x2 += screen(random) / 20;
                a.y2 += screen(random) / 20;
                break;
            default:  // anywhere
                a.x1 = screen(random);
                a.y1 = screen(random);
                a.x2 = screen(random);
                a.y2 = screen(random);
                break;
        }
        if (!Agrees(a, segmentsSeen)) ++failures;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(segmentsSeen, 100000);  // the windows held enough of the circles to compare
}

TEST(WalkArc, TinyHugeAndDegenerateCircles) {
    long segmentsSeen = 0;
    const Arc arcs[] = {
        {300, 200, 0, 300, 200, 300, 200},            // no radius: every step on the centre
        {300, 200, 0, 290, 190, 310, 210},            // the centre inside the window
        {300, 200, 0.4f, 299, 199, 301, 201},         // below a pixel
        {300, 200, 1, 299, 201, 301, 201},            // one pixel
        {300, 200, 2.5f, 298, 198, 302, 203},         // a few pixels, window round all of it
        {-1322, 400, 1936, 590, 101, 614, 400},       // the edge G-H of every page
        {300, 200, 100, 250, 350, 350, 250},          // a quarter
        {300, 200, 100, 0, 0, 640, 480},              // the whole circle inside the window
        {300.5f, 200.5f, 99.5f, 200, 200, 400, 201},  // a window one row high: nothing inside
        {0, 1e6f, 999600, 100, 400, 500, 420},        // almost straight
        {-3e6f, 240, 3e6f + 300, 300, 10, 300, 470},  // almost straight and upright
        {320, 240, 1e7f, 0, 0, 639, 479},             // a circle far larger than the screen
    };
    for (const Arc& a : arcs) Agrees(a, segmentsSeen);
}

TEST(WalkArc, EveryArcOfManyRunsMatchesTheFullWalk) {
    std::mt19937_64 random(77);
    long segmentsSeen = 0;
    int arcsSeen = 0;
    int failures = 0;
    for (int phase = 1; phase <= 8 && failures < 5; ++phase) {
        core::RunCarry carry;  // carried from run to run, as the program does
        for (int run = 0; run < 12 && failures < 5; ++run) {
            core::RunInput input{phase, core::DefaultAxialRatio[phase], {}};
            const int vectors = 1 + static_cast<int>(random() % 9);
            for (int v = 0; v < vectors; ++v)
                input.vectors.push_back({static_cast<std::uint8_t>(1 + random() % 4),
                                         static_cast<std::uint8_t>(1 + random() % (run < 3 ? 4 : 40))});
            const core::RunResult result = core::ComputeRun(input, carry);
            for (const core::VectorResult& vector : result.vectors) {
                for (const core::TraceArc& arc : vector.arcs) {
                    if (arc.straight) continue;
                    ++arcsSeen;
                    const Arc a{arc.centreX,   arc.centreY,   arc.radius,   arc.points[0],
                                arc.points[1], arc.points[2], arc.points[3]};
                    if (!Agrees(a, segmentsSeen)) ++failures;
                    // The run kept what the walk gives.
                    EXPECT_EQ(
                        Difference(arc.segments, core::WalkArc(a.xc, a.yc, a.r, a.x1, a.y1, a.x2, a.y2)), "");
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(arcsSeen, 500);
    EXPECT_GT(segmentsSeen, 10000);
}

}  // namespace
