#include "mainscreen/simulated_pattern.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/numeric.hpp"
#include "core/simulate.hpp"
#include "mainscreen/readout.hpp"
#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"

namespace mainscreen {
namespace {

using headless::Right;
using headless::Script;
using testsupport::ScreenImage;
using testsupport::TextAt;
using testsupport::WindowScreen;
using testsupport::WindowSession;

// The pattern's place in the drawing area: the transmitted beam, and pixels per 1/A.
constexpr int CentreX = 375, CentreY = 254;
constexpr double Scale = 170 / 1.25;
constexpr int Escape = 27;

struct Point {
    int x, y;
};

Point OnScreen(double x, double y) {
    return {CentreX + base::Pixel(x * Scale), CentreY - base::Pixel(y * Scale)};
}

// "n of m", right-aligned at the top right of the drawing area.
bool PlaceShown(const std::string& place) {
    return TextAt(625 - 8 * static_cast<int>(place.size()), 30, 4, place);
}

// The default run (T2, V1 = t 1), whose spot 1 lists twelve zone axes, 2 -2 -3 0 3 3 first.
class SimulatedPattern : public ::testing::Test {
protected:
    testsupport::WorkDir work;

    void SetUp() override {
        testsupport::StartMainScreen();
        testsupport::ExecuteRun();
        WindowScreen().readoutActive = true;
    }

    static Point Spot1() {
        const core::Spot& spot = testsupport::SpotOf(1);
        return {spot.screenX, spot.screenY};
    }

    // The readout after a left click on spot 1; `before` is the screen then.
    static void ClickSpot1(ScreenImage& before) {
        Script().Click(Spot1().x, Spot1().y).Wait(600).Do([&before] { before = testsupport::Screen(); });
    }

    // The readout loop over the script; true when it still waited when the script ran out.
    static bool Readout() {
        return testsupport::RunUntilScriptEnds([] { ReadoutLoop(WindowSession(), WindowScreen()); });
    }
};

TEST_F(SimulatedPattern, SAfterAReadoutDrawsThePatternOfTheFirstListedAxis) {
    ScreenImage readout;
    ClickSpot1(readout);
    Script().Key('s').Wait(300);
    ASSERT_TRUE(Readout()) << "the pattern waits for a click or a key";
    testsupport::KeepScreenshot("simulated_readout");

    EXPECT_TRUE(TextAt(125, 30, 0, "zone axis"));
    EXPECT_TRUE(TextAt(205, 30, 1, "2 -2 -3 0 3 3"));
    EXPECT_TRUE(PlaceShown("1 of 12"));
    EXPECT_TRUE(TextAt(125, 45, 9, "theta 32.377  delta 0.555  row 2"));
    EXPECT_TRUE(TextAt(125, 60, 4, "V t 1 excited: 0 0 1 1 0 1"));

    // Every reflection a dot, in black; the transmitted beam a large one; the grey around them.
    const core::SimulatedPattern pattern = core::SimulatePattern(1, {2, -2, -3, 0, 3, 3}, {});
    ASSERT_EQ(pattern.reflections.size(), 21u);
    for (const core::SimulatedReflection& r : pattern.reflections) {
        const Point p = OnScreen(r.x, r.y);
        EXPECT_EQ(testsupport::ScreenPixel(p.x, p.y), 0) << r.x << ", " << r.y;
    }
    EXPECT_EQ(testsupport::CountPixels(0, CentreX - 7, CentreY - 7, CentreX + 7, CentreY + 7) > 120, true);
    EXPECT_EQ(testsupport::ScreenPixel(CentreX + 100, CentreY - 4), 7);
    // The strongest pair at +-1.082 on y is larger than the weakest reflection.
    const Point strong = OnScreen(pattern.reflections.front().x, pattern.reflections.front().y);
    const Point weak = OnScreen(pattern.reflections.back().x, pattern.reflections.back().y);
    EXPECT_GT(testsupport::CountPixels(0, strong.x - 6, strong.y - 6, strong.x + 6, strong.y + 6),
              testsupport::CountPixels(0, weak.x - 6, weak.y - 6, weak.x + 6, weak.y + 6));
    // V, excited at (0.4625, 0.5410), is ringed in red.
    const Point v = OnScreen(0.4625, 0.5410);
    EXPECT_GT(testsupport::CountPixels(4, v.x - 12, v.y - 12, v.x + 12, v.y + 12), 20);
    EXPECT_EQ(testsupport::CountPixels(4, 118, 75, 631, 430) -
                  testsupport::CountPixels(4, v.x - 12, v.y - 20, v.x + 24, v.y + 12),
              0)
        << "nothing else in the pattern is red";
}

// Whatever closes it, the screen underneath comes back byte for byte, and the readout goes on: the
// press that closed the pattern picks no spot, nor does the rest of its gesture.
TEST_F(SimulatedPattern, AClickOrEscapePutsTheReadoutBackByteForByte) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Escape", [] { Script().Key(Escape); }},
        {"a click", [] { Script().Click(500, 400); }},
        {"a click held 100 ms", [] { Script().Move(500, 400).Press().Hold(100).Release(); }},
        {"a click held 2 s", [] { Script().Move(500, 400).Press().Hold(2000).Release(); }},
        {"a double click", [] { Script().Click(500, 400).Hold(80).Click(); }},
        {"a right click", [] { Script().Click(500, 400, Right); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ScreenImage readout;
        ScreenImage shown;
        ClickSpot1(readout);
        Script().Key('s').Wait(300).Do([&shown] { shown = testsupport::Screen(); });
        way.close();
        Script().Wait(600);
        ASSERT_TRUE(Readout()) << "the readout goes on";
        EXPECT_FALSE(shown == readout) << "the pattern showed";
        EXPECT_TRUE(testsupport::Screen() == readout);
    }
    // And a right click then ends the readout as always.
    Script().Click(Right);
    EXPECT_FALSE(Readout());
}

TEST_F(SimulatedPattern, ArrowsGoThroughTheListedAxesWithABeepAtEitherEnd) {
    struct Step {
        platform::ArrowKey arrow;
        int presses;
        const char* place;
        const char* indices;
        int beeps;
    };
    const Step steps[] = {
        {platform::ArrowLeft, 1, "1 of 12", "2 -2 -3 0 3 3", 1},
        {platform::ArrowUp, 1, "1 of 12", "2 -2 -3 0 3 3", 1},
        {platform::ArrowRight, 1, "2 of 12", "3 -3 -5 0 5 5", 0},
        {platform::ArrowDown, 1, "3 of 12", nullptr, 0},
        {platform::ArrowUp, 1, "2 of 12", "3 -3 -5 0 5 5", 0},
        {platform::ArrowLeft, 1, "1 of 12", "2 -2 -3 0 3 3", 0},
        {platform::ArrowRight, 11, "12 of 12", nullptr, 0},
        {platform::ArrowDown, 1, "12 of 12", nullptr, 1},
    };
    struct Seen {
        bool place = false;
        bool indices = true;
        int beeps = 0;
    };
    Seen seen[std::size(steps)];
    bool firstShown = false;
    ScreenImage readout;
    ClickSpot1(readout);
    // An arrow pressed before the pattern opened is not for it.
    Script().Arrow(platform::ArrowRight).Wait(200).Key('s').Wait(300).Do([&firstShown] {
        firstShown = PlaceShown("1 of 12");
    });
    int beepsBefore = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        Script().Do([&beepsBefore] { beepsBefore = testsupport::BeepCount(); });
        for (int k = 0; k < step.presses; ++k) Script().Arrow(step.arrow).Wait(50);
        Script().Wait(300).Do([&seen, &beepsBefore, i, step] {
            seen[i] = {PlaceShown(step.place), !step.indices || TextAt(205, 30, 1, step.indices),
                       testsupport::BeepCount() - beepsBefore};
        });
    }
    // Whichever axis shows, the screen underneath comes back.
    Script().Key(Escape).Wait(300);
    ASSERT_TRUE(Readout());
    EXPECT_TRUE(firstShown);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].place) << steps[i].place;
        EXPECT_TRUE(seen[i].indices) << steps[i].indices;
        EXPECT_EQ(seen[i].beeps, steps[i].beeps);
    }
    EXPECT_TRUE(testsupport::Screen() == readout);
}

TEST_F(SimulatedPattern, SDoesNothingWhereNoZoneAxesAreListed) {
    struct Case {
        const char* what;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"the readout before a spot is clicked", [] {}},
        {"a spot of kind 3, which lists none",
         [] {
             const core::Spot& spot = testsupport::SpotOf(3);
             Script().Click(spot.screenX, spot.screenY).Wait(600);
         }},
        {"after a load, which takes the run away",
         [] { Script().Do([] { WindowSession().lastRun.reset(); }).Click(Spot1().x, Spot1().y).Wait(600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ScreenImage before;
        Script().Do([&before] { before = testsupport::Screen(); }).Key('s').Wait(300).Key('S').Wait(300);
        const int beeps = testsupport::BeepCount();
        ASSERT_TRUE(Readout());
        EXPECT_TRUE(testsupport::Screen() == before);
        EXPECT_EQ(testsupport::BeepCount(), beeps);
    }
}

TEST_F(SimulatedPattern, TheMainScreenTakesNoS) {
    const ScreenImage before = testsupport::Screen();
    Script().Key('s').Wait(300).Key('S').Wait(300);
    testsupport::RunUntilScriptEnds(testsupport::CommandLoop);
    EXPECT_TRUE(testsupport::Screen() == before);
}

// Where V is not excited the pattern says so and rings nothing; an axis that is no direction is
// refused in words, not drawn.
TEST_F(SimulatedPattern, SaysWhenVIsNotExcitedOrTheAxisCannotBeSimulated) {
    // At the ten-fold axis V(t, 1), with l = 1, lies off the zero layer.
    const core::VectorExcitation atA = core::VectorExcitationAt(1, 1, 1, {0, 0, 0, 0, 0, 1}, {});
    ASSERT_FALSE(atA.excited);
    DrawSimulatedPattern({1, 1, 1, {{{0, 0, 0, 0, 0, 1}, 0, 0, 0}}}, 0);
    EXPECT_TRUE(TextAt(205, 30, 1, "0 0 0 0 0 1"));
    EXPECT_TRUE(TextAt(125, 60, 4, "V t 1 not excited"));
    EXPECT_EQ(testsupport::CountPixels(4, 118, 75, 631, 430), 0) << "no ring";
    EXPECT_GT(testsupport::CountPixels(0, 118, 75, 631, 430), 300) << "the ten-fold pattern's dots";

    DrawSimulatedPattern({1, 1, 1, {{{0, 0, 0, 0, 0, 0}, 0, 0, 0}}}, 0);
    EXPECT_GT(testsupport::CountPixels(4, 118, 72, 631, 84), 0) << "the reason, in red";
    EXPECT_EQ(testsupport::CountPixels(0, 118, 90, 631, 430), 0) << "no pattern";
}

// The measure screen's worked case (docs/measure.md) on T4: its first set, t 8, runs and shows its
// plan; S over the plan shows the plan's zone axes, and the plan comes back as it was.
TEST(SimulatedPatternOfThePlan, SOverThePlanShowsItsZoneAxesAndPutsThePlanBack) {
    constexpr int FieldX = 300, PsiY = 78, RhoY = 92, Tilt1Y = 120, Tilt2Y = 134, FirstSetX = 300,
                  FirstSetY = 259;
    testsupport::WorkDir work;
    testsupport::StartMainScreen();
    Script().Click(60, 190).Wait(600).Key('m').Wait(600);  // T2 -> T4, the measure screen
    const auto field = [](int y, const char* typed) {
        Script().Click(FieldX, y).Wait(600).Type(typed).Enter().Wait(600);
    };
    field(PsiY, "55.4");
    field(RhoY, "9.75");
    field(Tilt1Y, "2.1,-4.0");
    field(Tilt2Y, "22.6,-10.5");
    ScreenImage plan, shown, back;
    bool heading = false, vLine = false, first = false;
    Script().Click(FirstSetX, FirstSetY).Wait(1500).Do([&plan] { plan = testsupport::Screen(); });
    Script().Key('S').Wait(300).Do([&] {
        shown = testsupport::Screen();
        heading = TextAt(125, 30, 0, "zone axis");
        vLine = TextAt(125, 60, 4, "V t 8 ");
        // "1 of n", n the plan's zone axes: one or two digits.
        first = TextAt(625 - 8 * 6, 30, 4, "1 of ") || TextAt(625 - 8 * 7, 30, 4, "1 of ");
        testsupport::KeepScreenshot("simulated_plan");
    });
    Script().Arrow(platform::ArrowRight).Wait(300).Key(Escape).Wait(300).Do([&back] {
        back = testsupport::Screen();
    });
    Script().Click(400, 300).Wait(600);
    testsupport::RunUntilScriptEnds(testsupport::CommandLoop);
    EXPECT_EQ(testsupport::WindowParameters().vectors[1].p, 8) << "the set ran";
    EXPECT_TRUE(heading);
    EXPECT_TRUE(vLine);
    EXPECT_TRUE(first);
    EXPECT_FALSE(shown == plan);
    EXPECT_TRUE(back == plan) << "the plan as it was";
    EXPECT_FALSE(testsupport::Screen() == plan) << "the next click took the plan away";
}

}  // namespace
}  // namespace mainscreen
