// The flood fill against the row-run fill with a mark buffer that it replaced (kept here as the
// reference): the whole framebuffer after both, for a table of shapes and for random scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"

namespace {

// The replaced fill, unchanged but for the fill colour, which the toolkit does not report.
void ReferenceFloodFill(int x, int y, int border, int fillColour) {
    // Just the low four bits count, so a border given as Yellow + 16 stops at Yellow.
    border &= 15;
    const ui::ViewPortSettings view = ui::GetViewSettings();
    const bool inside = !view.clip || (x >= 0 && y >= 0 && x <= view.x2 - view.x1 && y <= view.y2 - view.y1);
    if (!inside || ui::GetPixel(x, y) == border) return;
    const int ox = view.x1;
    const int oy = view.y1;
    // The limits are inclusive and relative to the viewport. Unclipped they reach the screen's
    // edges: a viewport starting at column 200 of a 640-column screen gives minX -200 and maxX
    // 439.
    const int minX = view.clip ? 0 : -ox;
    const int minY = view.clip ? 0 : -oy;
    const int maxX = view.clip ? view.x2 - ox : ui::GetMaxX() - ox;
    const int maxY = view.clip ? view.y2 - oy : ui::GetMaxY() - oy;
    // This can refuse only an unclipped seed, as the clipped ones were tested above. It must come
    // before row() is used, which does no range check of its own.
    if (x < minX || x > maxX || y < minY || y > maxY) return;
    const int width = maxX - minX + 1;
    const int height = maxY - minY + 1;
    // One mark per reachable pixel. Painting alone does not close a pixel unless the fill colour
    // is the border, so without the marks the loop would find its own pixels open again and not
    // end.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width) * height, 0);
    std::uint8_t* const origin = platform::Framebuffer() + oy * platform::ScreenWidth + ox;
    // Shifted by minX so that the result is indexed with px itself, negative values included: with
    // minX -200, row(py)[-200] is the first mark of the row.
    const auto row = [&](int py) { return seen.data() + static_cast<std::size_t>(py - minY) * width - minX; };
    const auto open = [&](int px, int py) {
        return !row(py)[px] && origin[py * platform::ScreenWidth + px] != border;
    };
    const auto colour = static_cast<std::uint8_t>(fillColour & 15);
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // An earlier run may have covered this pixel after it was pushed.
        if (!open(sx, sy)) continue;
        std::uint8_t* const seenHere = row(sy);
        std::uint8_t* const pixelsHere = origin + sy * platform::ScreenWidth;
        // The run grows both ways from the seed to inclusive ends, stopping at a limit, a mark or
        // the border colour.
        int left = sx;
        int right = sx;
        while (left > minX && !seenHere[left - 1] && pixelsHere[left - 1] != border) --left;
        while (right < maxX && !seenHere[right + 1] && pixelsHere[right + 1] != border) ++right;
        std::fill_n(seenHere + left, right - left + 1, std::uint8_t{1});
        std::fill_n(pixelsHere + left, right - left + 1, colour);
        // Just the rows directly above and below, over the run's own columns, so the fill spreads
        // through the edges of pixels and not through their corners.
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < minY || ny > maxY) continue;
            const std::uint8_t* const seenThere = row(ny);
            const std::uint8_t* const pixelsThere = origin + ny * platform::ScreenWidth;
            // One seed for each stretch of open pixels: if 3 to 5 and 7 to 8 are open, the seeds
            // are 3 and 7. The popped seed finds the rest of its run, also beyond left and right.
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool isOpen = !seenThere[px] && pixelsThere[px] != border;
                if (isOpen && !inRun) seeds.push_back({px, ny});
                inRun = isOpen;
            }
        }
    }
}

struct View {
    int x1 = 0;
    int y1 = 0;
    int x2 = 639;
    int y2 = 479;
    bool clip = true;
};

// Filled by position in the table, so the order of the fields matters and those with defaults come
// last. The seed x, y is relative to the viewport.
struct FillCase {
    std::string name;
    std::function<void()> draw;  // the picture, in screen coordinates, before the viewport is set
    View view;
    int x;
    int y;
    int border;
    int fillPattern = ui::SolidFill;
    int fillColour = ui::Red;
};

// The empty pattern paints colour 0; any other pattern number is expected to paint solidly in the
// fill colour.
int FillColourOf(const FillCase& c) {
    return c.fillPattern == ui::EmptyFill ? 0 : c.fillColour;
}

// Draws the case's picture, sets its viewport and fill style and puts the current position and
// colour somewhere a fill must not move them.
void Prepare(const FillCase& c) {
    ui::InitGraph();
    // Drawn before SetViewPort, since a viewport would shift and cut the picture, and before the
    // colour and position are set, since the pictures change both.
    c.draw();
    ui::SetViewPort(c.view.x1, c.view.y1, c.view.x2, c.view.y2, c.view.clip);
    ui::SetFillStyle(c.fillPattern, c.fillColour);
    ui::SetColor(ui::LightMagenta);
    ui::MoveTo(17, 23);
}

// The whole screen and the reported drawing state after the fill and after the reference; false
// (and a failure naming the first differing pixel) when they differ.
bool FillsAsBefore(const FillCase& c) {
    Prepare(c);
    ui::FloodFill(c.x, c.y, c.border);
    const testsupport::ScreenImage actual = testsupport::Screen();
    // 17, 23 and LightMagenta are the values Prepare left. These checks report by themselves; the
    // return value depends on the pixels alone.
    EXPECT_EQ(ui::GetX(), 17) << c.name;
    EXPECT_EQ(ui::GetY(), 23) << c.name;
    EXPECT_EQ(ui::GetColor(), ui::LightMagenta) << c.name;
    const ui::ViewPortSettings v = ui::GetViewSettings();
    EXPECT_TRUE(v.x1 == c.view.x1 && v.y1 == c.view.y1 && v.x2 == c.view.x2 && v.y2 == c.view.y2 &&
                v.clip == c.view.clip)
        << c.name;
    Prepare(c);
    ReferenceFloodFill(c.x, c.y, c.border, FillColourOf(c));
    const testsupport::ScreenImage expected = testsupport::Screen();
    if (actual == expected) return true;
    const auto first = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin());
    ADD_FAILURE() << c.name << ": pixel (" << first % platform::ScreenWidth << ", "
                  << first / platform::ScreenWidth << ") is " << int{actual[first]} << ", reference "
                  << int{expected[first]};
    return false;
}

void Nothing() {}

void Walls(int colour, const std::function<void()>& draw) {
    ui::SetColor(colour);
    draw();
}

class FloodFill : public ::testing::Test {
protected:
    void SetUp() override { testsupport::FreshProgram(); }
    void TearDown() override { ui::InitGraph(); }
};

TEST_F(FloodFill, FillsThePixelsOfTheReplacedFill) {
    using namespace ui;
    const auto nested = [] {
        Walls(Cyan, [] {
            for (int i = 0; i < 6; ++i) Rectangle(100 + 12 * i, 80 + 10 * i, 400 - 12 * i, 300 - 10 * i);
        });
        PutPixel(150, 150, Red);  // already in the fill colour: must not stop the fill
        PutPixel(151, 150, Yellow);
    };
    // Seeds above the centre pick the region by distance: 80 lies between the circles, 130 between
    // the circle of 100 and the arc of 140, from where the fill escapes at three o'clock.
    const auto rings = [] {
        Walls(Cyan, [] {
            Circle(320, 240, 100);
            Circle(320, 240, 60);
            Arc(320, 240, 30, 330, 140);  // a gap at three o'clock
            Arc(320, 240, 100, 80, 180);  // a gap at twelve
        });
    };
    // The three steps add up to zero, so the outline closes at (100, 100), which also serves as
    // the seed on the border colour.
    const auto triangle = [] {
        Walls(Cyan, [] {
            MoveTo(100, 100);
            LineRel(40, 23);
            LineRel(-17, 30);
            LineRel(-23, -53);
        });
    };
    const auto diagonals = [] {
        // One-pixel lines of every slope up to one: a four-connected fill must not cross them.
        Walls(Green, [] {
            // Each line leans 50 + 20 * i columns over 479 rows, so a sideways step joins two
            // pixels by a corner alone. The last one runs to column 700, off the screen.
            for (int i = 0; i < 8; ++i) Line(20 + 70 * i, 0, 20 + 70 * i + 50 + 20 * i, 479);
            Line(0, 0, 479, 479);
            Line(639, 0, 160, 479);
        });
    };
    const auto pattern = [] { testsupport::PaintTestPattern(); };
    // The line at 250 is row 100 of the viewport that starts at row 150, so the seeds in rows 10
    // and 150 lie on either side of it.
    const auto crossing = [] {
        Walls(Yellow, [] {
            Rectangle(150, 100, 500, 400);
            Line(0, 250, 639, 250);
            Circle(200, 120, 70);
        });
    };
    // 251 by 181 pixels, so row 181 is the first below. Unclipped, column -201 is screen column
    // -1, while (-20, -20) is screen pixel (180, 130).
    const View small{200, 150, 450, 330, true};
    const View unclipped{200, 150, 450, 330, false};
    const FillCase cases[] = {
        {"the main screen's background at start", Nothing, {}, 5, 5, LightGray, SolidFill, DarkGray},
        {"nested rectangles, between two", nested, {}, 105, 85, Cyan},
        {"nested rectangles, innermost", nested, {}, 250, 190, Cyan},
        {"nested rectangles, outside", nested, {}, 5, 5, Cyan, SolidFill, Blue},
        {"rings, inside the inner circle", rings, {}, 320, 240, Cyan},
        {"rings, between the circles", rings, {}, 320, 160, Cyan},
        {"rings, through the gaps", rings, {}, 320, 110, Cyan},
        {"a triangle of one-pixel lines", triangle, {}, 120, 120, Cyan},
        {"outside a triangle of one-pixel lines", triangle, {}, 0, 0, Cyan},
        {"between diagonal lines", diagonals, {}, 60, 10, Green},
        {"between crossing diagonal lines", diagonals, {}, 300, 240, Green},
        {"a seed on the border colour", triangle, {}, 100, 100, Cyan},
        {"a seed left of a clipped viewport", crossing, small, -1, 10, Yellow},
        {"a seed below a clipped viewport", crossing, small, 10, 181, Yellow},
        {"a seed off the screen, unclipped", crossing, unclipped, -201, 10, Yellow},
        {"a seed off the viewport but on the screen, unclipped", crossing, unclipped, -20, -20, Yellow},
        {"a clipped viewport cutting the shapes", crossing, small, 10, 10, Yellow},
        {"a clipped viewport, other side of the line", crossing, small, 10, 150, Yellow},
        {"a viewport clipped at the screen's corner", crossing, {600, 440, 639, 479, true}, 3, 3, Yellow},
        {"a one-pixel viewport", crossing, {300, 300, 300, 300, true}, 0, 0, Yellow},
        {"an unclipped viewport, the whole screen", crossing, unclipped, 0, 0, Yellow},
        {"the empty fill pattern", crossing, {}, 5, 5, Yellow, EmptyFill, Red},
        {"another fill pattern", crossing, {}, 5, 5, Yellow, 7, LightBlue},
        {"the fill colour equal to the border", crossing, {}, 300, 200, Yellow, SolidFill, Yellow},
        {"a border colour above 15", crossing, {}, 300, 200, Yellow + 16, SolidFill, Blue},
        {"the test pattern, border 0", pattern, {}, 320, 240, Black},
        {"the test pattern, border 7", pattern, small, 20, 20, LightGray},
        {"the test pattern, unclipped", pattern, unclipped, 100, 100, White, SolidFill, White},
    };
    for (const FillCase& c : cases) FillsAsBefore(c);
}

// Random lines, rectangles and ellipses in random colours, the border colour among them more often,
// on a black screen or the test pattern; random viewports, seeds, borders and fill styles.
TEST_F(FloodFill, FillsAsTheReplacedFillInRandomScenes) {
    // A fixed seed, so the number in a failure's name finds the same scene again. Adding or
    // reordering draws changes the scenes after it.
    std::mt19937_64 random(20261215);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int failures = 0;
    for (int i = 0; i < 300 && failures < 3; ++i) {
        const int border = below(16);
        struct Shape {
            int kind, colour, a, b, c, d, thickness;
        };
        std::vector<Shape> shapes(static_cast<std::size_t>(1 + below(25)));
        for (Shape& s : shapes) {
            // Coordinates run from -60 to 699 and -60 to 539, so shapes may be cut by the screen's
            // edge. The braces evaluate in order, which keeps the draws repeatable.
            s = {below(4),
                 below(3) == 0 ? below(16) : border,
                 below(760) - 60,
                 below(600) - 60,
                 below(760) - 60,
                 below(600) - 60,
                 below(4) == 0 ? ui::ThickWidth : ui::NormWidth};
        }
        const bool onPattern = below(3) == 0;
        FillCase c;
        c.name = "random scene " + std::to_string(i);
        // Runs twice per case, once for each fill, so it must take no random numbers itself; they
        // were all drawn above.
        c.draw = [shapes, onPattern] {
            if (onPattern) testsupport::PaintTestPattern();
            for (const Shape& s : shapes) {
                ui::SetColor(s.colour);
                ui::SetLineStyle(ui::SolidLn, 0xFFFF, s.thickness);
                ui::SetFillStyle(ui::SolidFill, s.colour);
                switch (s.kind) {
                    case 0:
                        ui::Line(s.a, s.b, s.c, s.d);
                        break;
                    case 1:
                        ui::Rectangle(s.a, s.b, s.c, s.d);
                        break;
                    case 2:
                        ui::Circle(s.a, s.b, std::abs(s.c - s.a) / 3);
                        break;
                    default:
                        ui::FillEllipse(s.a, s.b, std::abs(s.c - s.a) / 4, std::abs(s.d - s.b) / 4);
                        break;
                }
            }
            // Prepare sets the colour and fill style afterwards but not the line style.
            ui::SetLineStyle(ui::SolidLn, 0xFFFF, ui::NormWidth);
        };
        if (below(4) != 0) {
            const int ax = below(640), bx = below(640), ay = below(480), by = below(480);
            c.view = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), below(3) != 0};
        }
        // Mostly inside the viewport, now and then off it or off the screen.
        c.x = below(c.view.x2 - c.view.x1 + 41) - 20;
        // From 20 pixels before the viewport to 20 past it: with y2 - y1 at 180, from -20 to 200.
        c.y = below(c.view.y2 - c.view.y1 + 41) - 20;
        if (below(8) == 0) {
            c.x = below(640) - c.view.x1;
            c.y = below(480) - c.view.y1;
        }
        c.border = border;
        c.fillPattern = below(5) == 0 ? ui::EmptyFill : ui::SolidFill;
        c.fillColour = below(4) == 0 ? border : below(16);
        if (!FillsAsBefore(c)) ++failures;
    }
}

}  // namespace
