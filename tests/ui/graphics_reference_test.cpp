// Bars, lines, arcs and flood fills against the pixel-by-pixel drawing they replaced (kept here as
// the reference, setting every pixel through PutPixel, which clips as the toolkit does): the same
// screen for random viewports, clipping, colours, line styles and thicknesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/ui_test_support.hpp"

namespace {

// Read from bit 15 down, one bit per step along the line: 0xFC78 sets steps 0 to 5 and 9 to 12 of
// every sixteen.
constexpr unsigned LinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// The drawing state a reference call needs, which the toolkit does not report.
struct Pen {
    // The toolkit gets these values through Apply, while the reference functions read them
    // straight from here, so both draw with the same state.
    int colour = ui::White;
    int fillPattern = ui::SolidFill;
    int fillColour = ui::White;
    int lineStyle = ui::SolidLn;
    unsigned userPattern = 0xFFFF;
    int thickness = ui::NormWidth;

    void Apply() const {
        ui::SetColor(colour);
        ui::SetFillStyle(fillPattern, fillColour);
        ui::SetLineStyle(lineStyle, userPattern, thickness);
    }
};

// A thick line is three pixels across its minor axis: above and below for a mostly horizontal one,
// left and right for a steep one.
void ReferencePlotWide(const Pen& pen, int x, int y, bool xMajor) {
    ui::PutPixel(x, y, pen.colour);
    if (pen.thickness == ui::ThickWidth) {
        if (xMajor) {
            ui::PutPixel(x, y - 1, pen.colour);
            ui::PutPixel(x, y + 1, pen.colour);
        } else {
            ui::PutPixel(x - 1, y, pen.colour);
            ui::PutPixel(x + 1, y, pen.colour);
        }
    }
}

void ReferenceLine(const Pen& pen, int x1, int y1, int x2, int y2) {
    const long dx = std::labs(static_cast<long>(x2) - x1);
    const long dy = std::labs(static_cast<long>(y2) - y1);
    const bool xMajor = dx >= dy;
    // Walks towards the larger major coordinate, so the pattern starts at the same end whichever
    // way the line was given: (10, 5)-(4, 3) is drawn from (4, 3).
    if ((xMajor && x2 < x1) || (!xMajor && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // A user pattern keeps its low 16 bits; other styles are clamped so that the index stays
    // inside the table.
    const unsigned pattern = pen.lineStyle == ui::UserBitLn ? pen.userPattern & 0xFFFF
                                                            : LinePatterns[std::clamp(pen.lineStyle, 0, 3)];
    const long major = xMajor ? dx : dy;
    const long minor = xMajor ? dy : dx;
    const int minorStep = xMajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
    // Integer stepping that compares without fractions. From (0, 0) to (4, 1) the error starts at
    // -2, and y steps once, after x = 2, giving rows 0, 0, 0, 1, 1. An error of zero does not
    // step.
    long error = 2 * minor - major;
    int x = x1;
    int y = y1;
    for (long i = 0; i <= major; ++i) {
        if (pattern & (0x8000u >> (i % 16))) ReferencePlotWide(pen, x, y, xMajor);
        if (error > 0) {
            if (xMajor) {
                y += minorStep;
            } else {
                x += minorStep;
            }
            error -= 2 * major;
        }
        error += 2 * minor;
        if (xMajor) {
            ++x;
        } else {
            ++y;
        }
    }
}

int ReferenceFillColour(const Pen& pen) {
    return pen.fillPattern == ui::EmptyFill ? 0 : pen.fillColour;
}

void ReferenceBar(const Pen& pen, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const ui::ViewPortSettings view = ui::GetViewSettings();
    // Cutting to the screen merely shortens the loops; PutPixel still clips to the viewport. A bar
    // wholly off the screen gives left > right or top > bottom and paints nothing.
    const int left = std::max(x1, -view.x1);
    const int right = std::min(x2, ui::GetMaxX() - view.x1);
    const int top = std::max(y1, -view.y1);
    const int bottom = std::min(y2, ui::GetMaxY() - view.y1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) ui::PutPixel(x, y, ReferenceFillColour(pen));
    }
}

// An offset from the centre in one quadrant, with xMajor telling ReferencePlotWide which way a
// thick curve widens there.
struct QuadrantPoint {
    int dx;
    int dy;
    bool xMajor;
};

std::vector<QuadrantPoint> ReferenceEllipseQuadrant(int rx, int ry) {
    std::vector<QuadrantPoint> points;
    // A zero radius degenerates into a straight run of points, or a single point at the centre
    // when both are zero; resize also supplies that point when both are negative.
    if (rx <= 0 || ry <= 0) {
        for (int d = 0; d <= std::max(rx, ry); ++d) {
            points.push_back(rx <= 0 ? QuadrantPoint{0, ry - d, false} : QuadrantPoint{d, 0, true});
        }
        if (rx <= 0 && ry <= 0) points.resize(1);
        return points;
    }
    // 64 bits are needed: the radius 1936 used below makes 4 * a2 * b2 about 5.6e13.
    const long long a2 = static_cast<long long>(rx) * rx;
    const long long b2 = static_cast<long long>(ry) * ry;
    long long x = 0;
    long long y = ry;
    // The decision value is scaled by four to stay whole. This part steps x each time, along the
    // flatter stretch of the curve. For radius 3 it gives (0, 3) and (1, 3) and stops at x = y =
    // 2.
    long long d1 = 4 * b2 - 4 * a2 * ry + a2;
    while (b2 * x < a2 * y) {
        points.push_back({static_cast<int>(x), static_cast<int>(y), true});
        if (d1 < 0) {
            ++x;
            d1 += 4 * (2 * b2 * x + b2);
        } else {
            ++x;
            --y;
            d1 += 4 * (2 * b2 * x - 2 * a2 * y + b2);
        }
    }
    // Restarts the decision from the point where the first loop stopped, now stepping y each time
    // down to and including 0. Radius 3 adds (2, 2), (3, 1) and (3, 0).
    long long d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        points.push_back({static_cast<int>(x), static_cast<int>(y), false});
        if (d2 > 0) {
            --y;
            d2 += 4 * (a2 - 2 * a2 * y);
        } else {
            --y;
            ++x;
            d2 += 4 * (2 * b2 * x - 2 * a2 * y + a2);
        }
    }
    return points;
}

double ReferenceAngleOf(int dx, int dy) {
    // Degrees from 0 to below 360, counterclockwise from three o'clock, for a dy that grows
    // downwards: (0, -5) is 90. With dy 0 the negated zero makes a point on the left -180, which
    // the next step turns into 180.
    double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
    if (a < 0) a += 360.0;
    return a;
}

void ReferenceArc(const Pen& pen, int cx, int cy, int startAngle, int endAngle, int radius) {
    // Brought into 0 to 359, as % keeps the sign: -400 becomes -40, then 320.
    const int start = ((startAngle % 360) + 360) % 360;
    // 360 degrees or more means the whole circle and must not be wrapped, or it would shrink;
    // smaller or negative spans wrap: from 300 to 30 is -270, so 90.
    int span = endAngle - startAngle;
    if (span < 360) span = ((span % 360) + 360) % 360;
    const std::vector<QuadrantPoint> quadrant = ReferenceEllipseQuadrant(radius, radius);
    const bool whole = span >= 360;
    auto inArc = [&](int dx, int dy) {
        if (whole) return true;
        // Measured from the start angle, so an arc across zero needs no special case: with start
        // 320 and span 60, a pixel at 10 degrees gives -310, then 50, and is in. Both ends count
        // as inside.
        double a = ReferenceAngleOf(dx, dy) - start;
        if (a < 0) a += 360.0;
        return a <= span;
    };
    for (const QuadrantPoint& p : quadrant) {
        const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int k = 0; k < 4; ++k) {
            const int dx = p.dx * signs[k][0];
            const int dy = p.dy * signs[k][1];
            // Points on an axis are their own mirror image and would otherwise be plotted twice.
            if ((p.dx == 0 && signs[k][0] < 0) || (p.dy == 0 && signs[k][1] < 0)) continue;
            // Here dy counts upwards while screen rows grow downwards, hence the two sign changes.
            if (inArc(dx, -dy)) ReferencePlotWide(pen, cx + dx, cy - dy, p.xMajor);
        }
    }
}

void ReferenceFloodFill(const Pen& pen, int x, int y, int border) {
    border &= 15;
    const ui::ViewPortSettings view = ui::GetViewSettings();
    const bool inside = !view.clip || (x >= 0 && y >= 0 && x <= view.x2 - view.x1 && y <= view.y2 - view.y1);
    if (!inside || ui::GetPixel(x, y) == border) return;
    const int ox = view.x1;
    const int oy = view.y1;
    const int minX = view.clip ? 0 : -ox;
    const int minY = view.clip ? 0 : -oy;
    const int maxX = view.clip ? view.x2 - ox : ui::GetMaxX() - ox;
    const int maxY = view.clip ? view.y2 - oy : ui::GetMaxY() - oy;
    const int width = maxX - minX + 1;
    const int height = maxY - minY + 1;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width) * height, 0);
    auto index = [&](int px, int py) { return static_cast<std::size_t>(py - minY) * width + (px - minX); };
    auto open = [&](int px, int py) {
        // The limits have to be tested before index is used, which would otherwise address outside
        // the buffer.
        return px >= minX && px <= maxX && py >= minY && py <= maxY && !seen[index(px, py)] &&
               ui::GetPixel(px, py) != border;
    };
    std::vector<std::pair<int, int>> stack{{x, y}};
    // Pixels are marked when pushed, not when painted, so each enters the stack once at most and
    // the loop ends whatever the fill colour.
    seen[index(x, y)] = 1;
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        ui::PutPixel(px, py, ReferenceFillColour(pen));
        const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& n : next) {
            if (open(n[0], n[1])) {
                seen[index(n[0], n[1])] = 1;
                stack.push_back({n[0], n[1]});
            }
        }
    }
}

constexpr std::uint8_t FontGlyphs[256][8] = {
#include "ui/font8x8_data.inc"
};

void ReferenceOutTextXY(const Pen& pen, int x, int y, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Through unsigned char, or codes above 127 would become negative indexes where char is
        // signed.
        const std::uint8_t* glyph = FontGlyphs[static_cast<unsigned char>(text[i])];
        const int left = x + 8 * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (glyph[row] & (0x80 >> col)) ui::PutPixel(left + col, y + row, pen.colour);
            }
        }
    }
}

// A random drawing state: viewport (clipping or not), colours, line style and thickness.
struct Scene {
    Pen pen;
    int view[4];
    bool clip;
};

// The order of the draws is part of the scene: a new one inserted here changes the scenes that
// follow, in each test that uses them. The distributions may also give other numbers with another
// standard library.
Scene RandomScene(std::mt19937_64& random) {
    Scene s;
    std::uniform_int_distribution<int> colour(0, 15);
    std::uniform_int_distribution<int> x(0, 639);
    std::uniform_int_distribution<int> y(0, 479);
    s.pen.colour = colour(random);
    s.pen.fillPattern = random() % 5 == 0 ? ui::EmptyFill : ui::SolidFill;
    s.pen.fillColour = colour(random);
    s.pen.lineStyle = static_cast<int>(random() % 5);
    s.pen.userPattern = static_cast<unsigned>(random() & 0xFFFF);
    s.pen.thickness = random() % 2 ? ui::ThickWidth : ui::NormWidth;
    if (random() % 4 == 0) {
        s.view[0] = 0;
        s.view[1] = 0;
        s.view[2] = 639;
        s.view[3] = 479;
    } else {
        const int ax = x(random), bx = x(random), ay = y(random), by = y(random);
        s.view[0] = std::min(ax, bx);
        s.view[1] = std::min(ay, by);
        s.view[2] = std::max(ax, bx);
        s.view[3] = std::max(ay, by);
    }
    s.clip = random() % 3 != 0;
    return s;
}

// The test pattern of all sixteen colours, painted once and copied in for every scene.
const std::vector<std::uint8_t>& Pattern() {
    // The first call paints over the screen, so it must not come between a drawing and its
    // comparison; Prepare, called before either drawing, meets that.
    static const std::vector<std::uint8_t> pattern = [] {
        testsupport::PaintTestPattern();
        return testsupport::Screen();
    }();
    return pattern;
}

void Prepare(const Scene& s) {
    // Copied straight to the framebuffer, so the viewport left by the scene before cannot clip it;
    // viewport and pen follow.
    std::memcpy(platform::Framebuffer(), Pattern().data(), Pattern().size());
    ui::SetViewPort(s.view[0], s.view[1], s.view[2], s.view[3], s.clip);
    s.pen.Apply();
}

class GraphicsReference : public ::testing::Test {
protected:
    void SetUp() override { ui::InitGraph(); }
    void TearDown() override { ui::InitGraph(); }

    // Runs the toolkit's drawing and the reference on the same scene; false (and a failure) when
    // the screens differ.
    template <typename Draw, typename Reference>
    bool Same(const Scene& s, Draw draw, Reference reference, const char* what) {
        Prepare(s);
        draw();
        std::memcpy(actual.data(), platform::Framebuffer(), actual.size());
        Prepare(s);
        reference();
        if (std::memcmp(actual.data(), platform::Framebuffer(), actual.size()) == 0) return true;
        const std::uint8_t* expected = platform::Framebuffer();
        // No bounds test is needed in the loop below, as memcmp has just found a difference.
        std::size_t first = 0;
        while (actual[first] == expected[first]) ++first;
        ADD_FAILURE() << what << ": pixel (" << first % platform::ScreenWidth << ", "
                      << first / platform::ScreenWidth << ") is " << int{actual[first]} << ", reference "
                      << int{expected[first]} << "; viewport " << s.view[0] << "," << s.view[1] << ","
                      << s.view[2] << "," << s.view[3] << (s.clip ? " clipped" : " unclipped")
                      << ", thickness " << s.pen.thickness;
        return false;
    }

    std::vector<std::uint8_t> actual =
        std::vector<std::uint8_t>(platform::ScreenWidth * platform::ScreenHeight);
};

TEST_F(GraphicsReference, BarsSetThePixelsOfThePixelByPixelFill) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> coordinate(-700, 1300);
    int failures = 0;
    for (int i = 0; i < 600 && failures < 3; ++i) {
        const Scene s = RandomScene(random);
        const int x1 = coordinate(random) / 2, y1 = coordinate(random) / 2;
        const int x2 = coordinate(random) / 2, y2 = coordinate(random) / 2;
        if (!Same(
                s, [&] { ui::Bar(x1, y1, x2, y2); }, [&] { ReferenceBar(s.pen, x1, y1, x2, y2); }, "bar"))
            ++failures;
    }
}

TEST_F(GraphicsReference, LinesAlongAnAxisAndSlantedSetTheSamePixels) {
    std::mt19937_64 random(6);
    std::uniform_int_distribution<int> coordinate(-100, 740);
    int failures = 0;
    for (int i = 0; i < 4000 && failures < 3; ++i) {
        const Scene s = RandomScene(random);
        int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
            y2 = coordinate(random);
        // Random ends hardly ever share a row or column, so three scenes in four are forced onto
        // an axis or a point.
        switch (i % 4) {
            case 0:  // horizontal
                y2 = y1;
                break;
            case 1:  // vertical
                x2 = x1;
                break;
            case 2:  // a single pixel
                x2 = x1;
                y2 = y1;
                break;
            default:
                break;
        }
        if (!Same(
                s, [&] { ui::Line(x1, y1, x2, y2); }, [&] { ReferenceLine(s.pen, x1, y1, x2, y2); }, "line"))
            ++failures;
    }
    // Rectangles and relative lines go the same way.
    for (int i = 0; i < 1000 && failures < 3; ++i) {
        const Scene s = RandomScene(random);
        const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
                  y2 = coordinate(random);
        // The sides share their corner pixels, which does no harm as they have one colour. Dashes
        // start at the left or top end of each side, because ReferenceLine sorts the ends.
        const auto reference = [&] {
            ReferenceLine(s.pen, x1, y1, x2, y1);
            ReferenceLine(s.pen, x2, y1, x2, y2);
            ReferenceLine(s.pen, x2, y2, x1, y2);
            ReferenceLine(s.pen, x1, y2, x1, y1);
        };
        if (!Same(
                s, [&] { ui::Rectangle(x1, y1, x2, y2); }, reference, "rectangle"))
            ++failures;
    }
}

TEST_F(GraphicsReference, ArcsSetThePixelsTheirAnglesSelect) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> centre(-200, 840);
    std::uniform_int_distribution<int> angle(-400, 800);
    int failures = 0;
    for (int i = 0; i < 4000 && failures < 3; ++i) {
        const Scene s = RandomScene(random);
        const int cx = centre(random), cy = centre(random);
        // One scene in ten gets a radius of 0 to 3, where the quadrant has few points or just the
        // centre.
        const int radius = i % 10 == 0 ? static_cast<int>(random() % 4) : static_cast<int>(random() % 400);
        int start = angle(random);
        int end = angle(random);
        switch (i % 5) {
            case 0:  // ends on the axes, where the quadrants meet
                // Starts from -360 to 360 in quarter turns and spans from 0 to a full 360, which
                // takes the whole-circle branch.
                start = 90 * static_cast<int>(random() % 9) - 360;
                end = start + 90 * static_cast<int>(random() % 5);
                break;
            case 1:  // short, as the triangle's edge G-H
                end = start + static_cast<int>(random() % 12);
                break;
            default:
                break;
        }
        if (!Same(
                s, [&] { ui::Arc(cx, cy, start, end, radius); },
                [&] { ReferenceArc(s.pen, cx, cy, start, end, radius); }, "arc"))
            ++failures;
    }
    // The edge G-H of the pattern, in every thickness.
    for (const int thickness : {ui::NormWidth, ui::ThickWidth}) {
        Scene s{};
        s.pen.colour = ui::Black;
        s.pen.thickness = thickness;
        s.view[0] = 0;
        s.view[1] = 0;
        s.view[2] = 639;
        s.view[3] = 479;
        s.clip = true;
        // The centre lies far left of the screen; the visible arc climbs from (614, 400) to about
        // (590, 97), a long curve that drifts by some 24 columns.
        Same(
            s, [&] { ui::Arc(-1322, 400, 0, 9, 1936); }, [&] { ReferenceArc(s.pen, -1322, 400, 0, 9, 1936); },
            "edge G-H");
    }
}

TEST_F(GraphicsReference, FloodFillsReachTheSameRegion) {
    std::mt19937_64 random(8);
    std::uniform_int_distribution<int> coordinate(-50, 690);
    int failures = 0;
    for (int i = 0; i < 60 && failures < 3; ++i) {
        Scene s = RandomScene(random);
        // A dashed wall would let the fill through its gaps.
        s.pen.lineStyle = ui::SolidLn;
        const int border = static_cast<int>(random() % 16);
        // Walls: a few lines and circles in the border colour, drawn the same way for both.
        std::vector<std::array<int, 4>> walls;
        for (int w = 0; w < 6; ++w)
            walls.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
        // A seed on the screen (the replaced fill wrote outside its bookkeeping for one off it).
        const int x = static_cast<int>(random() % 640) - s.view[0];
        const int y = static_cast<int>(random() % 480) - s.view[1];
        const bool plainBackground = i % 2 == 0;  // else the test pattern, a maze of all colours
        // Runs inside both callbacks, because Same restores the test pattern before each. The
        // plain background is the colour after the border's, 15 wrapping to 0, so it is never a
        // wall itself.
        const auto drawWalls = [&] {
            if (plainBackground)
                std::fill_n(platform::Framebuffer(), platform::ScreenWidth * platform::ScreenHeight,
                            static_cast<std::uint8_t>((border + 1) % 16));
            ui::SetColor(border);
            for (const auto& w : walls) {
                if (w[0] % 2 == 0) {
                    ui::Line(w[0], w[1], w[2], w[3]);
                } else {
                    ui::Circle(w[0], w[1], std::abs(w[2]) % 200);
                }
            }
            ui::SetColor(s.pen.colour);
        };
        if (!Same(
                s,
                [&] {
                    drawWalls();
                    ui::FloodFill(x, y, border);
                },
                [&] {
                    drawWalls();
                    ReferenceFloodFill(s.pen, x, y, border);
                },
                "flood fill"))
            ++failures;
    }
}

TEST_F(GraphicsReference, TextsSetTheBitsOfTheirGlyphs) {
    std::mt19937_64 random(9);
    std::uniform_int_distribution<int> coordinate(-120, 700);
    int failures = 0;
    for (int i = 0; i < 1500 && failures < 3; ++i) {
        const Scene s = RandomScene(random);
        // Lengths from 0 to 11 and any byte value, zero included, so the text must be taken by its
        // length and not up to a terminator.
        std::string text(random() % 12, ' ');
        for (char& c : text) c = static_cast<char>(random() % 256);
        const int x = coordinate(random), y = coordinate(random);
        if (!Same(
                s, [&] { ui::OutTextXY(x, y, text); }, [&] { ReferenceOutTextXY(s.pen, x, y, text); },
                "text"))
            ++failures;
    }
}

}  // namespace
