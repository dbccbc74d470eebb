#include "ui/primitives.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using testsupport::Pixels;
using testsupport::PixelsOf;
using testsupport::ScreenPixel;
using testsupport::TextPixels;

class Primitives : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetFillStyle(SolidFill, Green);  // a background none of the routines draws in
        Bar(0, 0, 639, 479);
    }
};

struct Expected {
    int x;
    int y;
    int colour;
};

void ExpectPixels(const std::vector<Expected>& table) {
    for (const Expected& e : table) EXPECT_EQ(ScreenPixel(e.x, e.y), e.colour) << "at " << e.x << "," << e.y;
}

TEST_F(Primitives, ShadowBoxDrawsShadowFrameFillAndBlackInnerEdgeInThatOrder) {
    DrawShadowBox(10, 10, 20, 10, 1, Yellow, LightGray);
    ExpectPixels({
        {10, 10, Yellow},
        {30, 20, Yellow},
        {30, 10, Yellow},  // frame
        {11, 11, LightGray},
        {28, 18, LightGray},  // fill to x+w-2, y+h-2
        {11, 19, Black},
        {29, 19, Black},
        {29, 11, Black},  // inner edge bottom and right
        {33, 23, Black},
        {31, 13, Black},
        {13, 21, Black},  // shadow 3 down and right
        {31, 12, Green},
        {12, 21, Green},
        {34, 23, Green},
    });
}

TEST_F(Primitives, SunkenFrameLeavesTheLightSidesOnTopAtTheirCorners) {
    DrawSunkenFrame(100, 100, 30, 20, 1);
    ExpectPixels({
        {100, 100, Black},
        {100, 110, Black},
        {115, 100, Black},  // left and top
        {130, 100, LightGray},
        {130, 110, LightGray},  // right side drawn after the top
        {100, 120, LightGray},
        {115, 120, LightGray},  // bottom drawn after the left
        {115, 110, Green},
    });
}

TEST_F(Primitives, BevelSitsOnePixelInsideTheBox) {
    DrawBevel(50, 50, 10, 8, White, Black);
    ExpectPixels({
        {51, 51, White},
        {51, 56, White},
        {55, 51, White},  // left and top
        {59, 51, Black},
        {59, 57, Black},
        {51, 57, Black},  // right and bottom, over the corners
        {50, 50, Green},
        {60, 58, Green},
        {55, 54, Green},
    });
}

TEST_F(Primitives, ButtonHasShadowThickFrameEdgeAndBevel) {
    DrawButton(120, 300, 400, 40, DarkGray, LightGray, DarkGray, Black, "");
    ExpectPixels({
        {118, 320, LightGray}, {119, 320, DarkGray},  {120, 320, DarkGray},  // edge, thick frame
        {121, 320, LightGray},                                               // bevel top-left
        {200, 320, DarkGray},                                                // fill
        {519, 320, Black},     {520, 320, DarkGray},  {521, 320, DarkGray},  // bevel bottom-right, frame
        {522, 320, LightGray}, {523, 320, Black},     {524, 320, Black},     // edge, shadow
        {525, 320, Green},     {320, 298, LightGray}, {320, 299, DarkGray},  {320, 301, LightGray},
        {320, 339, Black},     {320, 341, DarkGray},  {320, 342, LightGray}, {320, 344, Black},
        {320, 345, Green},     {119, 344, Green},
    });
}

TEST_F(Primitives, ButtonCaptionIsCentredWithShadowAroundTheMiddleLine) {
    DrawButton(100, 100, 100, 21, Blue, LightGray, DarkGray, Yellow, "OK");
    // cy = 110.5 rounds to 110; text at cy - 3, centred: off = (100 - 16) / 2 = 42, plus one.
    EXPECT_EQ(PixelsOf(Yellow), TextPixels(143, 107, "OK"));
}

TEST_F(Primitives, DialogPanelHasOuterFrameBevelAndSunkenFrame) {
    DrawDialogPanel(120, 220, 400, 40, LightMagenta);
    ExpectPixels({
        {118, 240, LightMagenta},
        {119, 240, DarkGray},
        {121, 240, LightGray},  // outer, frame, bevel
        {123, 240, Black},
        {320, 223, Black},  // sunken left and top
        {517, 240, LightGray},
        {320, 257, LightGray},  // sunken right and bottom
        {519, 240, Black},
        {522, 240, LightMagenta},
        {524, 240, Black},
        {300, 240, DarkGray},
    });
}

TEST_F(Primitives, ZoomPanelOfHeight320EndsWithHalfHeight168) {
    DrawZoomPanel(100, 30, 200, 320, Blue, White, Cyan, Yellow, "Title");
    // cy = 190, step 8, 21 steps: the panel spans 22 to 358, the outer frame 20 to 360.
    ExpectPixels({
        {200, 19, Green},
        {200, 20, White},
        {200, 21, Cyan},
        {200, 22, Cyan},
        {200, 23, White},
        {200, 24, Blue},
        {200, 356, Blue},
        {200, 357, White},
        {200, 358, Cyan},
        {200, 359, Cyan},
        {200, 360, White},
        {200, 361, Green},
        {98, 190, White},
        {99, 190, Cyan},
        {100, 190, Cyan},
        {101, 190, White},
        {102, 190, Blue},
    });
    EXPECT_EQ(PixelsOf(Yellow), TextPixels(120, 186, "Title"));
}

TEST_F(Primitives, ZoomPanelBelowHeight40CollapsesOntoItsMiddleLine) {
    DrawZoomPanel(100, 100, 200, 30, Blue, White, Cyan, Yellow, "Low");
    // Step 0: every ring and bar lies on the middle line 115; the outer frame spans 113 to 117 and
    // the inner frame lies on 114 and 116.
    ExpectPixels({
        {200, 112, Green},
        {200, 113, White},
        {200, 114, White},
        {200, 115, Blue},
        {200, 116, White},
        {200, 117, White},
        {200, 118, Green},
        {98, 113, White},
        {98, 117, White},
    });
    EXPECT_EQ(PixelsOf(Yellow), TextPixels(120, 111, "Low"));
}

TEST_F(Primitives, CentringRoundsHalvesToEven) {
    struct Case {
        int x2;
        const char* text;
        int expectedX;
    };
    // 13 - 8 = 5: offset 2.5 -> 2; 15 - 8 = 7: 3.5 -> 4; a text wider than the span starts left of x1.
    for (const Case& c : {Case{13, "X", 2}, Case{15, "X", 4}, Case{10, "ABC", -7}}) {
        SetUp();
        DrawCentredText(100, 100 + c.x2, 50, Yellow, c.text);
        EXPECT_EQ(PixelsOf(Yellow), TextPixels(100 + c.expectedX, 50, c.text)) << c.x2 << " " << c.text;
    }
}

TEST_F(Primitives, CentredShadowTextIsOnePixelRightOfCentredText) {
    DrawCentredShadowText(100, 113, 50, Yellow, "X");
    const Pixels yellow = PixelsOf(Yellow);
    EXPECT_EQ(yellow, TextPixels(103, 50, "X"));
    // The shadow shows only where the coloured copy does not cover it, one down and right.
    for (const auto& [x, y] : TextPixels(104, 51, "X")) {
        EXPECT_EQ(ScreenPixel(x, y), yellow.count({x, y}) ? Yellow : Black);
    }
}

TEST_F(Primitives, ShadowTextAndTextKeepTheBackground) {
    DrawShadowText(10, 10, White, "Aa");
    DrawText(10, 30, White, "Aa");
    EXPECT_EQ(PixelsOf(White, 0, 25, 639, 479), TextPixels(10, 30, "Aa"));
    EXPECT_EQ(PixelsOf(White, 0, 0, 639, 24), TextPixels(10, 10, "Aa"));
    EXPECT_FALSE(PixelsOf(Black, 11, 11, 27, 19).empty());
    EXPECT_TRUE(PixelsOf(Black, 0, 25, 639, 479).empty());
}

TEST_F(Primitives, DotIsADiscOfRadiusThreeWithABlackRim) {
    DrawDot(200, 200, LightRed);
    EXPECT_EQ(PixelsOf(LightRed).size(), 21u);
    EXPECT_EQ(PixelsOf(Black).size(), 16u);
    ExpectPixels({{200, 200, LightRed}, {200, 197, Black}, {197, 200, Black}, {203, 203, Green}});
}

TEST_F(Primitives, FillsUseTheirColoursAndCorners) {
    FillGreyArea(4, 20, 110, 43);
    FillArea(120, 26, 350, 250, LightGray);
    EXPECT_EQ(PixelsOf(DarkGray), PixelsOf(DarkGray, 4, 20, 110, 43));
    EXPECT_EQ(PixelsOf(DarkGray).size(), 107u * 24u);
    EXPECT_EQ(PixelsOf(LightGray).size(), 231u * 225u);
}

TEST_F(Primitives, EveryRoutineButTheDotLeavesThePointerAsItFoundIt) {
    const std::vector<std::function<void()>> routines{
        [] { FillGreyArea(0, 0, 5, 5); },
        [] { FillArea(0, 0, 5, 5, 1); },
        [] { DrawShadowBox(10, 10, 50, 50, 3, 1, 2); },
        [] { DrawSunkenFrame(10, 10, 50, 50, 1); },
        [] { DrawBevel(10, 10, 50, 50, 7, 0); },
        [] { DrawBevelPanel(10, 10, 50, 50, 7, 0); },
        [] { DrawButton(10, 10, 50, 50, 8, 7, 8, 0, "B"); },
        [] { DrawDialogPanel(10, 10, 50, 50, 13); },
        [] { DrawZoomPanel(10, 10, 50, 50, 1, 2, 3, 4, "Z"); },
        [] { DrawText(0, 0, 1, "t"); },
        [] { DrawShadowText(0, 0, 1, "t"); },
        [] { DrawCentredShadowText(0, 50, 0, 1, "t"); },
        [] { DrawCentredText(0, 50, 0, 1, "t"); },
    };
    for (const auto& routine : routines) {
        routine();
        EXPECT_TRUE(headless::Pointer().visible);
    }
    HidePointer();
    for (const auto& routine : routines) {
        routine();
        EXPECT_FALSE(headless::Pointer().visible);
    }
    DrawDot(100, 100, 4);  // its callers hide the pointer; it must not show it
    EXPECT_FALSE(headless::Pointer().visible);
    ShowPointer();
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(Primitives, RoutinesLeaveTheirDrawingStateChanged) {
    DrawShadowBox(10, 10, 50, 50, 3, Yellow, Blue);
    EXPECT_EQ(GetColor(), Black);
    // The thick line style stays: a later line is three pixels wide.
    SetColor(White);
    Line(200, 200, 220, 200);
    EXPECT_EQ(PixelsOf(White).size(), 63u);
}

}  // namespace
