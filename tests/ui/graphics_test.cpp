#include "ui/graphics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "support/screen.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using testsupport::Pixels;
using testsupport::PixelsOf;
using testsupport::Screen;
using testsupport::ScreenPixel;

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshProgram();
        InitGraph();
    }
};

TEST_F(Graphics, StartsWithTheClassicStateOnABlackScreen) {
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_EQ(GetColor(), White);
    EXPECT_EQ(PixelsOf(0).size(), 640u * 480u);
    Bar(0, 0, 0, 0);  // solid white fill
    EXPECT_EQ(ScreenPixel(0, 0), White);
}

TEST_F(Graphics, BarFillsBothCornersWithoutOutlineWhicheverWayTheCornersAreGiven) {
    SetColor(Red);
    SetFillStyle(SolidFill, Blue);
    Bar(10, 20, 14, 23);
    Pixels expected;
    for (int y = 20; y <= 23; ++y) {
        for (int x = 10; x <= 14; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(PixelsOf(Blue), expected);
    EXPECT_TRUE(PixelsOf(Red).empty());

    InitGraph();
    SetFillStyle(SolidFill, Blue);
    Bar(14, 23, 10, 20);
    EXPECT_EQ(PixelsOf(Blue), expected);
}

TEST_F(Graphics, ThinRectangleIsFourLinesWithItsCorners) {
    SetColor(Yellow);
    Rectangle(10, 10, 13, 12);
    const Pixels expected{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11},
                          {13, 11}, {10, 12}, {11, 12}, {12, 12}, {13, 12}};
    EXPECT_EQ(PixelsOf(Yellow), expected);
}

TEST_F(Graphics, ThickRectangleSidesAreThreeWideCentredWithNotchedOuterCorners) {
    SetColor(Yellow);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(20, 30, 40, 50);
    // Each side covers its line and one pixel either side of it.
    for (int d = -1; d <= 1; ++d) {
        EXPECT_EQ(ScreenPixel(30, 30 + d), Yellow);  // top
        EXPECT_EQ(ScreenPixel(30, 50 + d), Yellow);  // bottom
        EXPECT_EQ(ScreenPixel(20 + d, 40), Yellow);  // left
        EXPECT_EQ(ScreenPixel(40 + d, 40), Yellow);  // right
    }
    EXPECT_EQ(ScreenPixel(30, 28), Black);
    EXPECT_EQ(ScreenPixel(30, 32), Black);
    // The outer corner pixel belongs to neither side; the sides reach one past the corner.
    EXPECT_EQ(ScreenPixel(19, 29), Black);
    EXPECT_EQ(ScreenPixel(41, 51), Black);
    EXPECT_EQ(ScreenPixel(19, 30), Yellow);
    EXPECT_EQ(ScreenPixel(20, 29), Yellow);
    // A bar one pixel inside covers exactly the inner third, as buttons draw it.
    SetFillStyle(SolidFill, Blue);
    Bar(21, 31, 39, 49);
    EXPECT_EQ(ScreenPixel(21, 40), Blue);
    EXPECT_EQ(ScreenPixel(20, 40), Yellow);
    EXPECT_EQ(ScreenPixel(30, 31), Blue);
    EXPECT_EQ(ScreenPixel(30, 30), Yellow);
}

TEST_F(Graphics, ViewportMovesTheOriginAndClipsDrawing) {
    SetViewPort(101, 1, 537, 13, true);
    EXPECT_EQ(GetX(), 0);
    SetFillStyle(SolidFill, Green);
    Bar(-50, -50, 1000, 1000);
    EXPECT_EQ(PixelsOf(Green), PixelsOf(Green, 101, 1, 537, 13));
    EXPECT_EQ(PixelsOf(Green).size(), 437u * 13u);

    PutPixel(0, 0, Red);
    EXPECT_EQ(ScreenPixel(101, 1), Red);
    EXPECT_EQ(GetPixel(0, 0), Red);
    SetColor(Red);
    Line(-10, 5, 900, 5);
    EXPECT_EQ(PixelsOf(Red, 0, 6, 639, 6).size(), 437u);
    OutTextXY(432, 0, "W");  // the glyph's right half falls outside
    EXPECT_TRUE(PixelsOf(Red, 538, 0, 639, 479).empty());

    SetViewPort(0, 20, 639, 479, false);  // clipping off: only the screen's edges clip
    SetFillStyle(SolidFill, Cyan);
    Bar(0, -5, 3, -1);
    EXPECT_EQ(PixelsOf(Cyan).size(), 20u);
    EXPECT_EQ(ScreenPixel(0, 15), Cyan);
}

TEST_F(Graphics, ViewportOffTheScreenIsRefused) {
    SetViewPort(0, 20, 639, 479, true);
    SetViewPort(0, 0, 640, 479, true);
    SetViewPort(10, 10, 5, 20, true);
    const ViewPortSettings view = GetViewSettings();
    EXPECT_EQ(view.y1, 20);
    EXPECT_EQ(view.x2, 639);
}

TEST_F(Graphics, LinesAreBresenhamWithBothEndsAndTheSamePixelsEitherWay) {
    SetColor(White);
    Line(0, 0, 4, 2);
    EXPECT_EQ(PixelsOf(White), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));

    const int cases[][4] = {
        {3, 7, 60, 19}, {50, 2, 9, 40}, {100, 100, 101, 140}, {7, 7, 7, 7}, {5, 9, 30, 9}};
    for (const auto& c : cases) {
        InitGraph();
        Line(c[0], c[1], c[2], c[3]);
        const Pixels forward = PixelsOf(White);
        InitGraph();
        Line(c[2], c[3], c[0], c[1]);
        EXPECT_EQ(PixelsOf(White), forward) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        EXPECT_TRUE(forward.count({c[0], c[1]}) && forward.count({c[2], c[3]}));
        const std::size_t length = std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1])) + 1;
        EXPECT_EQ(forward.size(), length);  // one pixel per step of the major axis
    }
}

TEST_F(Graphics, MoveToLineToAndLineRelFollowTheCurrentPosition) {
    SetColor(Green);
    MoveTo(10, 10);
    LineRel(5, 0);
    LineRel(0, 3);
    EXPECT_EQ(GetX(), 15);
    EXPECT_EQ(GetY(), 13);
    LineTo(10, 13);
    Line(0, 0, 2, 0);  // Line leaves the current position alone
    EXPECT_EQ(GetX(), 10);
    EXPECT_EQ(PixelsOf(Green).size(), 6u + 3u + 5u + 3u);
}

TEST_F(Graphics, ThickLinesWidenAcrossTheirMajorAxis) {
    SetColor(White);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(10, 20, 30, 25);  // mostly horizontal: three rows
    for (const auto& [x, y] : PixelsOf(White)) {
        EXPECT_TRUE(ScreenPixel(x, y - 1) == White || ScreenPixel(x, y + 1) == White);
    }
    EXPECT_EQ(PixelsOf(White).size(), 21u * 3u);
    EXPECT_EQ(ScreenPixel(10, 19), White);
    EXPECT_EQ(ScreenPixel(10, 21), White);
    EXPECT_EQ(ScreenPixel(9, 20), Black);

    InitGraph();
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(50, 10, 52, 30);  // mostly vertical: three columns
    EXPECT_EQ(PixelsOf(White).size(), 21u * 3u);
    EXPECT_EQ(ScreenPixel(49, 10), White);
    EXPECT_EQ(ScreenPixel(51, 10), White);
    EXPECT_EQ(ScreenPixel(50, 9), Black);
}

TEST_F(Graphics, DottedLinesUseTwoOnTwoOffRestartingAtEveryLine) {
    SetColor(White);
    SetLineStyle(DottedLn, 0, NormWidth);
    Line(10, 5, 27, 5);
    for (int i = 0; i <= 17; ++i) {
        EXPECT_EQ(ScreenPixel(10 + i, 5), (i % 4 < 2) ? White : Black) << i;
    }
    // Drawn backwards the pattern still starts at the left end.
    InitGraph();
    SetLineStyle(DottedLn, 0, NormWidth);
    Line(27, 5, 10, 5);
    EXPECT_EQ(ScreenPixel(10, 5), White);
    EXPECT_EQ(ScreenPixel(12, 5), Black);
    // Two joined lines: the second restarts its pattern at its own first pixel.
    InitGraph();
    SetLineStyle(DottedLn, 0, NormWidth);
    MoveTo(0, 0);
    LineRel(6, 0);  // pixels 0,1 on, 2,3 off, 4,5 on, 6 off
    LineRel(0, 6);  // starts again at (6, 0): on
    EXPECT_EQ(ScreenPixel(6, 0), White);
    EXPECT_EQ(ScreenPixel(6, 1), White);
    EXPECT_EQ(ScreenPixel(6, 2), Black);
    // A thick dotted line is three dotted lines side by side.
    InitGraph();
    SetLineStyle(DottedLn, 0, ThickWidth);
    Line(10, 50, 20, 50);
    EXPECT_EQ(PixelsOf(White).size(), 3u * 6u);
    EXPECT_EQ(ScreenPixel(12, 49), Black);
    EXPECT_EQ(ScreenPixel(14, 51), White);
}

TEST_F(Graphics, DottedRectangleRestartsThePatternOnEachSide) {
    SetColor(White);
    SetLineStyle(DottedLn, 0, NormWidth);
    Rectangle(0, 0, 10, 10);
    // Every side starts on at its top or left end; (10, 10) is pixel 10 of the right and bottom
    // sides, which is off in both.
    EXPECT_EQ(ScreenPixel(0, 0), White);
    EXPECT_EQ(ScreenPixel(10, 0), White);   // pixel 0 of the right side
    EXPECT_EQ(ScreenPixel(0, 10), White);   // pixel 0 of the bottom side
    EXPECT_EQ(ScreenPixel(10, 10), Black);  // pixel 10 of the right and bottom sides
}

// Distance of every set pixel from the centre stays within half a pixel of the radius.
void ExpectOnCircle(const Pixels& pixels, int cx, int cy, int r) {
    for (const auto& [x, y] : pixels) {
        EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 0.75) << x << "," << y;
    }
}

TEST_F(Graphics, CircleIsRoundSymmetricAndIgnoresTheDottedStyle) {
    SetColor(Cyan);
    SetLineStyle(DottedLn, 0, NormWidth);
    Circle(370, 240, 150);
    const Pixels pixels = PixelsOf(Cyan);
    ExpectOnCircle(pixels, 370, 240, 150);
    for (const auto& [x, y] : pixels) {
        const int dx = x - 370;
        const int dy = y - 240;
        EXPECT_TRUE(pixels.count({370 + dy, 240 + dx}) && pixels.count({370 - dx, 240 + dy}));
    }
    for (const auto& p : {std::pair{520, 240}, {220, 240}, {370, 90}, {370, 390}}) {
        EXPECT_TRUE(pixels.count(p));
    }
    // Solid, gap-free: every column of the upper half has a pixel.
    for (int x = 220; x <= 520; ++x) EXPECT_FALSE(PixelsOf(Cyan, x, 90, x, 240).empty()) << x;
}

TEST_F(Graphics, SmallCirclesHaveTheirClassicShapes) {
    SetColor(White);
    Circle(10, 10, 0);
    EXPECT_EQ(PixelsOf(White), (Pixels{{10, 10}}));
    InitGraph();
    Circle(10, 10, 1);
    EXPECT_EQ(PixelsOf(White), (Pixels{{9, 10}, {11, 10}, {10, 9}, {10, 11}}));
    InitGraph();
    Circle(10, 10, 3);
    EXPECT_EQ(PixelsOf(White), (Pixels{{9, 7},
                                       {10, 7},
                                       {11, 7},
                                       {8, 8},
                                       {12, 8},
                                       {7, 9},
                                       {13, 9},
                                       {7, 10},
                                       {13, 10},
                                       {7, 11},
                                       {13, 11},
                                       {8, 12},
                                       {12, 12},
                                       {9, 13},
                                       {10, 13},
                                       {11, 13}}));
}

TEST_F(Graphics, ArcRunsCounterClockwiseFromThreeOClock) {
    SetColor(Yellow);
    Arc(100, 100, 0, 90, 40);
    const Pixels quarter = PixelsOf(Yellow);
    EXPECT_TRUE(quarter.count({140, 100}));
    EXPECT_TRUE(quarter.count({100, 60}));
    for (const auto& [x, y] : quarter) {
        EXPECT_GE(x, 100);
        EXPECT_LE(y, 100);
    }
    ExpectOnCircle(quarter, 100, 100, 40);

    // Start above end crosses three o'clock.
    InitGraph();
    SetColor(Yellow);
    Arc(100, 100, 350, 10, 40);
    const Pixels crossing = PixelsOf(Yellow);
    EXPECT_TRUE(crossing.count({140, 100}));
    for (const auto& [x, y] : crossing) {
        EXPECT_GT(x, 138);
        EXPECT_NEAR(std::atan2(100.0 - y, x - 100.0) * 180 / std::numbers::pi, 0, 10.0);
    }
    // About 10 degrees either side: rows 94 to 106, and the last pixel inside 10 degrees.
    EXPECT_EQ(crossing, PixelsOf(Yellow, 140, 94, 140, 106));
    EXPECT_EQ(crossing.size(), 13u);

    // 0 to 360 is the whole circle.
    InitGraph();
    SetColor(Yellow);
    Arc(100, 100, 0, 360, 40);
    const Pixels whole = PixelsOf(Yellow);
    InitGraph();
    SetColor(Yellow);
    Circle(100, 100, 40);
    EXPECT_EQ(PixelsOf(Yellow), whole);
}

TEST_F(Graphics, LargeArcOfTheTriangleEdgeRunsFromHToJustAboveG) {
    SetColor(White);
    SetFillStyle(SolidFill, Black);
    Arc(-1322, 400, 0, 9, 1936);
    const Pixels arc = PixelsOf(White);
    EXPECT_TRUE(arc.count({614, 400}));
    // It reaches row 98 near x = 590 and stops there, and every row between has a pixel.
    EXPECT_FALSE(PixelsOf(White, 585, 97, 595, 98).empty());
    EXPECT_TRUE(PixelsOf(White, 0, 0, 639, 95).empty());
    for (int y = 98; y <= 400; ++y) EXPECT_FALSE(PixelsOf(White, 560, y, 620, y).empty()) << y;
    EXPECT_TRUE(PixelsOf(White, 0, 401, 639, 479).empty());
}

TEST_F(Graphics, FillEllipseFillsInTheFillColourWithAnOutlineInTheCurrentColour) {
    SetFillStyle(SolidFill, White);
    Bar(0, 0, 40, 40);
    // The dot of a pattern spot: a disc of radius 3 in the colour with a black rim.
    SetColor(Black);
    SetFillStyle(SolidFill, LightRed);
    FillEllipse(20, 20, 3, 3);
    EXPECT_EQ(PixelsOf(LightRed).size(), 21u);
    EXPECT_EQ(PixelsOf(Black, 0, 0, 40, 40).size(), 16u);
    EXPECT_EQ(ScreenPixel(20, 20), LightRed);
    EXPECT_EQ(ScreenPixel(20, 17), Black);
    EXPECT_EQ(ScreenPixel(23, 20), Black);
    EXPECT_EQ(ScreenPixel(23, 23), White);
    EXPECT_EQ(ScreenPixel(20, 16), White);

    // Radii 4 and 2: nine columns by five rows.
    InitGraph();
    SetColor(LightCyan);
    SetFillStyle(SolidFill, Cyan);
    FillEllipse(100, 100, 4, 2);
    EXPECT_EQ(ScreenPixel(96, 100), LightCyan);
    EXPECT_EQ(ScreenPixel(104, 100), LightCyan);
    EXPECT_EQ(ScreenPixel(100, 98), LightCyan);
    EXPECT_EQ(ScreenPixel(100, 102), LightCyan);
    EXPECT_EQ(ScreenPixel(100, 100), Cyan);
    EXPECT_EQ(ScreenPixel(95, 100), Black);
    EXPECT_EQ(ScreenPixel(100, 97), Black);
    EXPECT_EQ(PixelsOf(Cyan).size(), 5u + 7u + 5u);
}

TEST_F(Graphics, FloodFillStopsAtTheBorderColourOnly) {
    SetColor(Cyan);
    Rectangle(10, 10, 50, 40);
    // Inside: another colour, which is filled over, and a pixel already in the fill colour,
    // which must not stop the fill.
    PutPixel(20, 20, Yellow);
    PutPixel(30, 20, Red);
    SetColor(Red);
    Line(11, 30, 49, 30);
    SetColor(Cyan);
    SetFillStyle(SolidFill, Red);
    ui::FloodFill(25, 25, Cyan);
    for (int y = 11; y <= 39; ++y) {
        for (int x = 11; x <= 49; ++x) ASSERT_EQ(ScreenPixel(x, y), Red) << x << "," << y;
    }
    EXPECT_EQ(PixelsOf(Cyan).size(), 2u * 41u + 2u * 29u);
    EXPECT_EQ(ScreenPixel(9, 25), Black);
    EXPECT_EQ(ScreenPixel(51, 25), Black);
}

TEST_F(Graphics, FloodFillDoesNotLeakThroughDiagonalLines) {
    SetColor(Cyan);
    MoveTo(100, 100);
    LineRel(40, 23);
    LineRel(-17, 30);
    LineRel(-23, -53);
    SetFillStyle(SolidFill, Red);
    ui::FloodFill(120, 120, Cyan);
    EXPECT_GT(PixelsOf(Red).size(), 100u);
    for (const auto& [x, y] : PixelsOf(Red)) {
        EXPECT_TRUE(x > 100 && x < 140 && y > 100 && y < 153) << x << "," << y;
    }
    EXPECT_EQ(ScreenPixel(0, 0), Black);

    // A seed on the border colour fills nothing.
    const auto before = Screen();
    ui::FloodFill(100, 100, Cyan);
    EXPECT_EQ(Screen(), before);
}

TEST_F(Graphics, FloodFillStaysInsideTheViewport) {
    SetViewPort(385, 135, 495, 245, true);
    SetFillStyle(SolidFill, Green);
    ui::FloodFill(5, 5, Cyan);  // no border at all: the clip rectangle bounds it
    EXPECT_EQ(PixelsOf(Green), PixelsOf(Green, 385, 135, 495, 245));
    EXPECT_EQ(PixelsOf(Green).size(), 111u * 111u);
}

TEST_F(Graphics, TextSetsOnlyItsGlyphPixelsInTheCurrentColour) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 100, 20);
    SetColor(Yellow);
    OutTextXY(10, 5, "HI");
    const Pixels yellow = PixelsOf(Yellow);
    ASSERT_FALSE(yellow.empty());
    for (const auto& [x, y] : yellow) {
        EXPECT_TRUE(x >= 10 && x < 26 && y >= 5 && y < 13) << x << "," << y;
    }
    // What the glyphs leave is the blue background, not black.
    EXPECT_EQ(PixelsOf(Yellow).size() + PixelsOf(Blue, 10, 5, 25, 12).size(), 16u * 8u);
    EXPECT_TRUE(PixelsOf(Black, 0, 0, 100, 20).empty());
    // "HI" is "H" and then "I" eight pixels to the right.
    InitGraph();
    OutTextXY(0, 0, "H");
    OutTextXY(8, 0, "I");
    EXPECT_EQ(PixelsOf(White), [] {
        InitGraph();
        OutTextXY(0, 0, "HI");
        return PixelsOf(White);
    }());
}

TEST_F(Graphics, FontHasTheCodePageGlyphsTheProgramTypes) {
    // The section sign of the text fields, printable ASCII and the accented letters up to 175.
    std::vector<int> codes{21};
    for (int c = 33; c <= 175; ++c) codes.push_back(c);
    for (int code : codes) {
        InitGraph();
        OutTextXY(0, 0, std::string(1, static_cast<char>(code)));
        EXPECT_FALSE(PixelsOf(White, 0, 0, 7, 7).empty()) << code;
    }
    InitGraph();
    OutTextXY(0, 0, " ");
    EXPECT_TRUE(PixelsOf(White).empty());
    // Distinct glyphs where look-alikes are easy to mix up.
    auto glyph = [](char c) {
        InitGraph();
        OutTextXY(0, 0, std::string(1, c));
        return PixelsOf(White);
    };
    EXPECT_NE(glyph('0'), glyph('O'));
    EXPECT_NE(glyph('l'), glyph('1'));
}

TEST_F(Graphics, ImageRoundTripRestoresARectanglePixelForPixel) {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) PutPixel(x, y, (x * 7 + y * 3 + x * y) % 16);
    }
    const auto original = Screen();
    const unsigned size = ImageSize(115, 215, 525, 265);
    std::vector<std::uint8_t> block(size);
    GetImage(115, 215, 525, 265, block.data());
    SetFillStyle(SolidFill, Black);
    Bar(0, 0, 639, 479);
    PutImage(115, 215, block.data(), CopyPut);
    EXPECT_EQ(PixelsOf(Black).size() - PixelsOf(Black, 115, 215, 525, 265).size(), 640u * 480u - 411u * 51u);
    for (int y = 215; y <= 265; ++y) {
        for (int x = 115; x <= 525; ++x) ASSERT_EQ(ScreenPixel(x, y), original[y * 640 + x]);
    }

    // Put elsewhere: its top left corner goes to the point.
    PutImage(0, 0, block.data(), CopyPut);
    EXPECT_EQ(ScreenPixel(0, 0), original[215 * 640 + 115]);
    EXPECT_EQ(ScreenPixel(410, 50), original[265 * 640 + 525]);
}

TEST_F(Graphics, WholeScreenStripFitsOneBlockAndRowsOffTheScreenReadAsBlack) {
    EXPECT_LE(ImageSize(0, 0, 639, 160), 65535u);
    EXPECT_EQ(ImageSize(0, 0, 639, 479), 65535u);  // too large: the classic "does not fit"

    SetFillStyle(SolidFill, White);
    Bar(0, 0, 639, 479);
    SetViewPort(0, 20, 639, 479, true);
    std::vector<std::uint8_t> strip(ImageSize(0, 321, 639, 479));
    GetImage(0, 321, 639, 479, strip.data());  // reaches 20 rows below the screen
    SetFillStyle(SolidFill, Red);
    Bar(0, 0, 639, 459);
    PutImage(0, 321, strip.data(), CopyPut);  // the rows below the screen are clipped away
    EXPECT_EQ(PixelsOf(White, 0, 20, 639, 479), PixelsOf(White, 0, 341, 639, 479));
    EXPECT_EQ(PixelsOf(White, 0, 20, 639, 479).size(), 640u * 139u);
    // The rows read from below the screen came back as black, and were not put anywhere.
    EXPECT_EQ(strip.back(), 0);
    EXPECT_EQ(PixelsOf(White, 0, 0, 639, 19).size(), 640u * 20u);
}

TEST_F(Graphics, PutImageIsClippedToTheViewport) {
    SetFillStyle(SolidFill, Magenta);
    Bar(0, 0, 20, 20);
    std::vector<std::uint8_t> block(ImageSize(0, 0, 20, 20));
    GetImage(0, 0, 20, 20, block.data());
    SetViewPort(100, 100, 110, 110, true);
    PutImage(5, 5, block.data(), CopyPut);
    EXPECT_EQ(PixelsOf(Magenta, 100, 100, 639, 479), PixelsOf(Magenta, 105, 105, 110, 110));
    EXPECT_EQ(PixelsOf(Magenta, 100, 100, 639, 479).size(), 36u);
}

}  // namespace
