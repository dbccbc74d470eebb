// The pattern of a run on the screen (mainscreen/run_pattern.hpp), drawn by the execute button's
// run, and the plot space it shares with the page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/plot_space.hpp"
#include "core/run_session.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/run_pattern.hpp"
#include "mainscreen/screen_state.hpp"
#include "page_files.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"

namespace postscript {
namespace {

using testsupport::ScreenPixel;

constexpr int Black = 0;
constexpr int Grey = 7;  // the drawing area

// Spot n (1..) of a run, numbered across its vectors.
const core::Spot& SpotOf(const core::RunResult& result, int number) {
    const auto vector = static_cast<std::size_t>((number - 1) / 7);
    const core::Spot& spot = result.vectors.at(vector).spots.at(static_cast<std::size_t>((number - 1) % 7));
    EXPECT_EQ(spot.number, number);
    return spot;
}

int SpotCount(const core::RunResult& result) {
    return 7 * static_cast<int>(result.vectors.size());
}

// Colours found in a screen rectangle.
std::string ColoursIn(int x1, int y1, int x2, int y2) {
    bool seen[16] = {};
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) seen[ScreenPixel(x, y)] = true;
    std::string colours;
    for (int c = 0; c < 16; ++c)
        if (seen[c]) colours += std::to_string(c) + " ";
    return colours;
}

TEST(ProjectedRadius, OfNinetyDegreesIsAHairBelow484) {
    EXPECT_NEAR(core::ProjectedRadius(90.0f), 483.99991345, 5e-6);
    const core::PlotPoint g = core::PointOnEdgeAG(90.0f);
    EXPECT_EQ(core::ScreenXOf(g.x), 590);
    EXPECT_EQ(core::ScreenYOf(g.y), 101);
    EXPECT_EQ(core::ScreenXOf(core::PointOnEdgeAH(90.0f).x), 614);
    EXPECT_EQ(core::ScreenYOf(core::MirroredPointOnEdgeAG(90.0f).y), 699);
}

TEST(PlotVector, DefaultRunDrawsTriangleMarkerLabelsAndSpots) {
    pagetest::WorkDir dir;
    core::RunSession session = testsupport::NewSession();
    mainscreen::ScreenState screen;
    const core::RunResult& result = mainscreen::ExecuteRun(session, screen);

    // Corners A (the marker), H and G.
    EXPECT_EQ(ScreenPixel(130, 400), Black);
    EXPECT_EQ(ScreenPixel(137, 396), Black);  // the decagon is filled
    EXPECT_EQ(ScreenPixel(141, 395), Grey);
    EXPECT_EQ(SpotOf(result, 3).screenX, 590);
    EXPECT_EQ(SpotOf(result, 3).screenY, 101);
    EXPECT_EQ(SpotOf(result, 4).screenX, 614);
    EXPECT_EQ(SpotOf(result, 4).screenY, 400);

    // Edge A-H ends at H; edge A-G runs to G; edge G-H is the arc of radius 1936 about (-1322, 400).
    EXPECT_EQ(ScreenPixel(500, 400), Black);
    EXPECT_EQ(ScreenPixel(620, 400), Grey);
    EXPECT_EQ(ColoursIn(400, 400, 400, 400), "0 ");
    EXPECT_EQ(ColoursIn(580, 107, 580, 108).find('0'), 0u);
    EXPECT_EQ(ColoursIn(400, 224, 400, 225).find('0'), 0u);
    EXPECT_EQ(ScreenPixel(608, 250), Black);
    EXPECT_EQ(ScreenPixel(604, 250), Grey);

    // Labels of the three axes and the phase heading, centred between 115 and 630 at y 450.
    EXPECT_EQ(ColoursIn(120, 415, 191, 422), "0 7 ");
    EXPECT_EQ(ColoursIn(545, 85, 624, 92), "0 7 ");
    EXPECT_EQ(ColoursIn(545, 415, 624, 422), "0 7 ");
    EXPECT_EQ(ColoursIn(301, 450, 444, 457), "4 7 ");
    EXPECT_EQ(ColoursIn(118, 450, 300, 457), "7 ");
    EXPECT_EQ(ColoursIn(445, 450, 630, 457), "7 ");
}

TEST(PlotVector, SpotsTakeTheVectorsColourUnlessMonochrome) {
    for (const bool monochrome : {false, true}) {
        pagetest::WorkDir dir;
        core::RunSession session = testsupport::NewSession();
        mainscreen::ScreenState screen;
        screen.monochrome = monochrome;
        session.parameters.vectorCount = 2;
        session.parameters.vectors[2] = {2, 3};
        const core::RunResult& result = mainscreen::ExecuteRun(session, screen);
        ASSERT_EQ(SpotCount(result), 14);
        for (int m = 8; m <= 14; ++m) {
            const core::Spot& spot = SpotOf(result, m);
            if (m == 10 || m == 11) continue;  // G and H, covered by later dots of the same vector
            EXPECT_EQ(ScreenPixel(spot.screenX, spot.screenY), monochrome ? Black : 1) << "spot " << m;
            // The black rim, on the side the vector's traces do not leave from.
            const int rimY = m <= 9 ? spot.screenY - 3 : spot.screenY + 3;
            EXPECT_EQ(ScreenPixel(spot.screenX, rimY), Black) << "rim of spot " << m;
        }
    }
}

TEST(PlotVector, NineVectorsStackTheirCornerSpotsOnGAndH) {
    pagetest::WorkDir dir;
    core::RunSession session = testsupport::NewSession();
    mainscreen::ScreenState screen;
    session.parameters.vectorCount = 9;
    for (int i = 1; i <= 9; ++i)
        session.parameters.vectors[i] = {static_cast<std::uint8_t>(1 + (i - 1) % 4),
                                         static_cast<std::uint8_t>(i)};
    const core::RunResult& result = mainscreen::ExecuteRun(session, screen);
    ASSERT_EQ(SpotCount(result), 63);
    for (int v = 0; v < 9; ++v) {
        EXPECT_EQ(SpotOf(result, 7 * v + 3).screenX, 590);
        EXPECT_EQ(SpotOf(result, 7 * v + 3).screenY, 101);
        EXPECT_EQ(SpotOf(result, 7 * v + 4).screenX, 614);
        EXPECT_EQ(SpotOf(result, 7 * v + 4).screenY, 400);
    }
    EXPECT_EQ(ScreenPixel(590, 101), 14);  // the dot of vector 9 (yellow) is drawn last
}

}  // namespace
}  // namespace postscript
