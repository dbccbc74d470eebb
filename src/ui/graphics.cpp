// The classic graphics operations on the platform framebuffer. Pixel rules the screens rely on:
// lines are Bresenham with both end points, drawn from the end with the smaller major coordinate so
// that a line and its reverse set the same pixels; thick lines add the two neighbours across the
// major axis; circles, arcs and ellipses are midpoint ellipses with square pixels.
#include "ui/graphics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/platform.hpp"

namespace ui {
namespace {

constexpr std::uint8_t FontGlyphs[256][8] = {
#include "ui/font8x8_data.inc"
};

constexpr unsigned LinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
constexpr unsigned MaxImageBytes = 0xFFFF;
constexpr unsigned ImageHeaderBytes = 4;

struct GraphState {
    ViewPortSettings view;
    int colour = White;
    int fillPattern = SolidFill;
    int fillColour = White;
    int lineStyle = SolidLn;
    unsigned linePattern = 0xFFFF;
    int thickness = NormWidth;
    int cpX = 0;
    int cpY = 0;
};

GraphState state;

// Viewport-relative point to the framebuffer, honouring the clip rectangle and the screen edges.
void Plot(int x, int y, int colour) {
    if (state.view.clip &&
        (x < 0 || y < 0 || x > state.view.x2 - state.view.x1 || y > state.view.y2 - state.view.y1)) {
        return;
    }
    const int sx = x + state.view.x1;
    const int sy = y + state.view.y1;
    if (sx < 0 || sy < 0 || sx >= platform::ScreenWidth || sy >= platform::ScreenHeight) return;
    platform::Framebuffer()[sy * platform::ScreenWidth + sx] = static_cast<std::uint8_t>(colour & 15);
}

// The viewport-relative rectangle of the pixels Plot sets: inside the clip rectangle when clipping,
// and on the screen.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};

Area DrawableArea() {
    const ViewPortSettings& v = state.view;
    Area a{-v.x1, -v.y1, platform::ScreenWidth - 1 - v.x1, platform::ScreenHeight - 1 - v.y1};
    if (v.clip) {
        a.left = std::max(a.left, 0);
        a.top = std::max(a.top, 0);
        a.right = std::min(a.right, v.x2 - v.x1);
        a.bottom = std::min(a.bottom, v.y2 - v.y1);
    }
    return a;
}

// What Plot does for every pixel from (left, y) to (right, y), in one piece.
void PlotRow(const Area& area, int y, int left, int right, int colour) {
    if (y < area.top || y > area.bottom) return;
    left = std::max(left, area.left);
    right = std::min(right, area.right);
    if (left > right) return;
    std::fill_n(platform::Framebuffer() + (y + state.view.y1) * platform::ScreenWidth + left + state.view.x1,
                right - left + 1, static_cast<std::uint8_t>(colour & 15));
}

// The same for the pixels from (x, top) to (x, bottom).
void PlotColumn(const Area& area, int x, int top, int bottom, int colour) {
    if (x < area.left || x > area.right) return;
    top = std::max(top, area.top);
    bottom = std::min(bottom, area.bottom);
    if (top > bottom) return;
    std::uint8_t* pixel =
        platform::Framebuffer() + (top + state.view.y1) * platform::ScreenWidth + x + state.view.x1;
    for (int y = top; y <= bottom; ++y, pixel += platform::ScreenWidth)
        *pixel = static_cast<std::uint8_t>(colour & 15);
}

int CurrentFillColour() {
    return state.fillPattern == EmptyFill ? 0 : state.fillColour;
}

// One pixel of a line or outline, widened across the major axis when lines are thick.
void PlotWide(int x, int y, bool xMajor) {
    Plot(x, y, state.colour);
    if (state.thickness == ThickWidth) {
        if (xMajor) {
            Plot(x, y - 1, state.colour);
            Plot(x, y + 1, state.colour);
        } else {
            Plot(x - 1, y, state.colour);
            Plot(x + 1, y, state.colour);
        }
    }
}

void DrawLine(int x1, int y1, int x2, int y2) {
    const long dx = std::labs(static_cast<long>(x2) - x1);
    const long dy = std::labs(static_cast<long>(y2) - y1);
    const bool xMajor = dx >= dy;
    // Start from the end with the smaller major coordinate: the pattern starts there, and ties in
    // the error term fall the same way whichever end the caller named first.
    if ((xMajor && x2 < x1) || (!xMajor && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const unsigned pattern =
        state.lineStyle == UserBitLn ? state.linePattern : LinePatterns[std::clamp(state.lineStyle, 0, 3)];
    // A solid line along an axis sets whole runs of pixels (three when thick), as the loop below would.
    if (pattern == 0xFFFF && (dx == 0 || dy == 0)) {
        const Area area = DrawableArea();
        const int wide = state.thickness == ThickWidth ? 1 : 0;
        for (int side = -wide; side <= wide; ++side) {
            if (xMajor) {
                PlotRow(area, y1 + side, x1, x2, state.colour);
            } else {
                PlotColumn(area, x1 + side, y1, y2, state.colour);
            }
        }
        return;
    }
    // PlotWide for every pixel, with the drawable area worked out once.
    const Area area = DrawableArea();
    std::uint8_t* const origin =
        platform::Framebuffer() + state.view.y1 * platform::ScreenWidth + state.view.x1;
    const auto colour = static_cast<std::uint8_t>(state.colour & 15);
    const bool thick = state.thickness == ThickWidth;
    const auto put = [&](int px, int py) {
        if (px >= area.left && px <= area.right && py >= area.top && py <= area.bottom)
            origin[py * platform::ScreenWidth + px] = colour;
    };
    const long major = xMajor ? dx : dy;
    const long minor = xMajor ? dy : dx;
    const int minorStep = xMajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
    long error = 2 * minor - major;
    int x = x1;
    int y = y1;
    for (long i = 0; i <= major; ++i) {
        if (pattern & (0x8000u >> (i % 16))) {
            put(x, y);
            if (thick) {
                put(xMajor ? x : x - 1, xMajor ? y - 1 : y);
                put(xMajor ? x : x + 1, xMajor ? y + 1 : y);
            }
        }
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

// A point of the first quadrant of an ellipse outline, and whether the outline runs more
// horizontally than vertically there (which way a thick outline widens).
struct QuadrantPoint {
    int dx;
    int dy;
    bool xMajor;
};

// Midpoint ellipse, first quadrant, from (0, ry) to (rx, 0). Arithmetic in fourths so that it
// stays in integers.
std::vector<QuadrantPoint> EllipseQuadrant(int rx, int ry) {
    std::vector<QuadrantPoint> points;
    if (rx <= 0 || ry <= 0) {
        for (int d = 0; d <= std::max(rx, ry); ++d) {
            points.push_back(rx <= 0 ? QuadrantPoint{0, ry - d, false} : QuadrantPoint{d, 0, true});
        }
        if (rx <= 0 && ry <= 0) points.resize(1);
        return points;
    }
    // Every step moves by one in x or in y (or both).
    points.reserve(static_cast<std::size_t>(rx) + static_cast<std::size_t>(ry) + 2);
    const long long a2 = static_cast<long long>(rx) * rx;
    const long long b2 = static_cast<long long>(ry) * ry;
    long long x = 0;
    long long y = ry;
    // 4 * (b2 - a2 * ry + a2 / 4)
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
    // 4 * (b2 * (x + 1/2)^2 + a2 * (y - 1)^2 - a2 * b2)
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

// Angle of the offset (dx, dy) (screen y downwards) in degrees, 0 at three o'clock, counter-clockwise,
// in [0, 360).
double AngleOf(int dx, int dy) {
    double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
    if (a < 0) a += 360.0;
    return a;
}

// Draws the outline of an ellipse in the current colour and thickness, only the points whose angle
// lies from start to start + span degrees (span 360 or more: all of it).
void DrawEllipseOutline(int cx, int cy, int rx, int ry, int start, int span) {
    const std::vector<QuadrantPoint> quadrant = EllipseQuadrant(rx, ry);
    const bool whole = span >= 360;
    // The range's ends as directions: a point clearly off both end directions lies inside or outside
    // by the signs of two cross products. Near an end (within far more than the rounding of the
    // angle) the angle decides, as it always has.
    const double startRadians = start * std::numbers::pi / 180.0;
    const double endRadians = (start + span) * std::numbers::pi / 180.0;
    const double startX = std::cos(startRadians);
    const double startY = std::sin(startRadians);
    const double endX = std::cos(endRadians);
    const double endY = std::sin(endRadians);
    auto inArc = [&](int dx, int dy) {
        if (whole) return true;
        const double vx = dx;
        const double vy = -dy;  // upwards
        const double margin = 1e-9 * (std::fabs(vx) + std::fabs(vy));
        const double fromStart = startX * vy - startY * vx;  // |v| sin(angle past the start)
        const double toEnd = vx * endY - vy * endX;          // |v| sin(angle short of the end)
        if (std::fabs(fromStart) > margin && std::fabs(toEnd) > margin) {
            // Up to a half turn the range is where both sines are positive; beyond, it is all but
            // where both are negative.
            return span <= 180 ? fromStart > 0 && toEnd > 0 : !(fromStart < 0 && toEnd < 0);
        }
        double a = AngleOf(dx, dy) - start;
        if (a < 0) a += 360.0;
        return a <= span;
    };
    const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // Quadrant k holds the angles from 90k to 90(k + 1) (up to the rounding of the angle, hence the
    // slack); a quadrant the range does not reach has no point to draw.
    bool reached[4];
    for (int k = 0; k < 4; ++k) {
        constexpr double Slack = 1e-6;
        const double low = std::max(0.0, 90.0 * k - Slack);
        const double high = std::min(360.0, 90.0 * (k + 1) + Slack);
        // The smallest distance past the start, counter-clockwise, of an angle in the quadrant.
        const double nearest =
            high >= start ? std::max(low, static_cast<double>(start)) - start : low - start + 360.0;
        reached[k] = whole || nearest <= span;
    }
    // Quadrant by quadrant: every pixel takes the one colour, so the order does not show.
    for (int k = 0; k < 4; ++k) {
        if (!reached[k]) continue;
        for (const QuadrantPoint& p : quadrant) {
            const int dx = p.dx * signs[k][0];
            const int dy = p.dy * signs[k][1];
            // Skip the mirror images that coincide with the point itself on an axis.
            if ((p.dx == 0 && signs[k][0] < 0) || (p.dy == 0 && signs[k][1] < 0)) continue;
            if (inArc(dx, -dy)) PlotWide(cx + dx, cy - dy, p.xMajor);
        }
    }
}

bool ViewportHas(int x, int y) {
    if (!state.view.clip) return true;
    return x >= 0 && y >= 0 && x <= state.view.x2 - state.view.x1 && y <= state.view.y2 - state.view.y1;
}

// A pixel of a flood fill's region is marked as reached by setting it to the border colour plus
// Reached: the framebuffer holds palette indices (0 to 15) only, so a reached pixel differs from one that
// merely had the fill colour already, and one comparison (the pixel with the Reached bit set against the
// mark) tells a pixel the fill may not enter, border or reached. The marks live only inside FloodFill.
constexpr std::uint8_t Reached = 0x10;
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;
// Eight pixels at a time on little-endian machines, where the first pixel is the lowest byte.
constexpr bool WordScan = std::endian::native == std::endian::little;

bool Closed(std::uint8_t pixel, std::uint8_t mark) {
    return (pixel | Reached) == mark;
}

// Per byte of the eight pixels at `pixels`: zero where the pixel is closed.
std::uint64_t OpenBytes(const std::uint8_t* pixels, std::uint8_t mark) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return (word | EveryByte * Reached) ^ EveryByte * mark;
}

// The high bit of every zero byte, exactly (no borrow from one byte into the next).
std::uint64_t ZeroBytes(std::uint64_t word) {
    return ~(((word & ~HighBits) + ~HighBits) | word) & HighBits;
}

// The first x from `from` to `to` whose pixel is closed; to + 1 when there is none.
int FirstClosed(const std::uint8_t* row, int from, int to, std::uint8_t mark) {
    int x = from;
    if constexpr (WordScan) {
        for (; x + 7 <= to; x += 8) {
            const std::uint64_t closed = ZeroBytes(OpenBytes(row + x, mark));
            if (closed) return x + std::countr_zero(closed) / 8;
        }
    }
    while (x <= to && !Closed(row[x], mark)) ++x;
    return x;
}

// The last x from `to` down to `from` whose pixel is closed; from - 1 when there is none.
int LastClosed(const std::uint8_t* row, int from, int to, std::uint8_t mark) {
    int x = to;
    if constexpr (WordScan) {
        for (; x - 7 >= from; x -= 8) {
            const std::uint64_t closed = ZeroBytes(OpenBytes(row + x - 7, mark));
            if (closed) return x - 7 + (63 - std::countl_zero(closed)) / 8;
        }
    }
    while (x >= from && !Closed(row[x], mark)) --x;
    return x;
}

// The first x from `from` to `to` whose pixel is open; to + 1 when there is none.
int FirstOpen(const std::uint8_t* row, int from, int to, std::uint8_t mark) {
    int x = from;
    if constexpr (WordScan) {
        for (; x + 7 <= to; x += 8) {
            const std::uint64_t open = OpenBytes(row + x, mark);
            if (open) return x + std::countr_zero(open) / 8;
        }
    }
    while (x <= to && Closed(row[x], mark)) ++x;
    return x;
}

}  // namespace

void InitGraph() {
    platform::OpenScreen();
    state = GraphState{};
    std::fill_n(platform::Framebuffer(), platform::ScreenWidth * platform::ScreenHeight, 0);
}

void CloseGraph() {
    platform::CloseScreen();
}

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) return;
    state.view = {x1, y1, x2, y2, clip};
    state.cpX = 0;
    state.cpY = 0;
}

ViewPortSettings GetViewSettings() {
    return state.view;
}

void SetColor(int colour) {
    state.colour = colour & 15;
}
int GetColor() {
    return state.colour;
}

void SetFillStyle(int pattern, int colour) {
    state.fillPattern = pattern;
    state.fillColour = colour & 15;
}

void SetLineStyle(int style, unsigned pattern, int thickness) {
    state.lineStyle = std::clamp(style, 0, 4);
    state.linePattern = pattern & 0xFFFF;
    state.thickness = thickness == ThickWidth ? ThickWidth : NormWidth;
}

void Bar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int colour = CurrentFillColour();
    // Whole rows at once, cut to what Plot would set.
    const Area area = DrawableArea();
    for (int y = std::max(y1, area.top); y <= std::min(y2, area.bottom); ++y)
        PlotRow(area, y, x1, x2, colour);
}

void Rectangle(int x1, int y1, int x2, int y2) {
    DrawLine(x1, y1, x2, y1);
    DrawLine(x2, y1, x2, y2);
    DrawLine(x2, y2, x1, y2);
    DrawLine(x1, y2, x1, y1);
}

void Line(int x1, int y1, int x2, int y2) {
    DrawLine(x1, y1, x2, y2);
}

void MoveTo(int x, int y) {
    state.cpX = x;
    state.cpY = y;
}

void LineTo(int x, int y) {
    DrawLine(state.cpX, state.cpY, x, y);
    MoveTo(x, y);
}

void LineRel(int dx, int dy) {
    LineTo(state.cpX + dx, state.cpY + dy);
}

int GetX() {
    return state.cpX;
}
int GetY() {
    return state.cpY;
}

void Circle(int x, int y, int radius) {
    DrawEllipseOutline(x, y, radius, radius, 0, 360);
}

void Arc(int x, int y, int startAngle, int endAngle, int radius) {
    int start = ((startAngle % 360) + 360) % 360;
    int span = endAngle - startAngle;
    if (span < 360) span = ((span % 360) + 360) % 360;
    DrawEllipseOutline(x, y, radius, radius, start, span);
}

void FillEllipse(int x, int y, int xRadius, int yRadius) {
    const int rx = std::abs(xRadius);
    const int ry = std::abs(yRadius);
    const std::vector<QuadrantPoint> quadrant = EllipseQuadrant(rx, ry);
    // Widest outline point of each row, then the rows filled from the left to the right outline.
    std::vector<int> halfWidth(ry + 1, 0);
    for (const QuadrantPoint& p : quadrant) halfWidth[p.dy] = std::max(halfWidth[p.dy], p.dx);
    const int colour = CurrentFillColour();
    for (int dy = 0; dy <= ry; ++dy) {
        for (int dx = -halfWidth[dy]; dx <= halfWidth[dy]; ++dx) {
            Plot(x + dx, y - dy, colour);
            if (dy != 0) Plot(x + dx, y + dy, colour);
        }
    }
    DrawEllipseOutline(x, y, rx, ry, 0, 360);
}

void FloodFill(int x, int y, int border) {
    border &= 15;
    if (!ViewportHas(x, y) || GetPixel(x, y) == border) return;
    const int ox = state.view.x1;
    const int oy = state.view.y1;
    // The region is bounded by the border colour, the clip rectangle and the screen.
    const int minX = state.view.clip ? 0 : -ox;
    const int minY = state.view.clip ? 0 : -oy;
    const int maxX = state.view.clip ? state.view.x2 - ox : GetMaxX() - ox;
    const int maxY = state.view.clip ? state.view.y2 - oy : GetMaxY() - oy;
    // A seed off the screen (possible without clipping) has no pixel to start from.
    if (x < minX || x > maxX || y < minY || y > maxY) return;
    // The region is the four-connected set of pixels around the seed that are not of the border
    // colour (a one-pixel Bresenham line is a wall, also where it steps diagonally); every pixel of
    // it lies on the screen, so Plot would set each one. It is found a row run at a time, each run
    // marked as reached at once so that no pixel is looked at as open twice, and coloured once the
    // whole region is known: the colours the region had decide it, never the fill colour.
    const auto mark = static_cast<std::uint8_t>(border | Reached);
    std::uint8_t* const origin = platform::Framebuffer() + oy * platform::ScreenWidth + ox;
    const auto row = [&](int py) { return origin + py * platform::ScreenWidth; };
    struct Run {
        int y;
        int left;
        int right;
    };
    std::vector<Run> runs;
    // Rows still to search: row y from left to right, next to the run left..right of row y - dy,
    // which is reached already.
    struct Pending {
        int y;
        int left;
        int right;
        int dy;
    };
    std::vector<Pending> pending;
    const auto reach = [&](int py, int left, int right) {
        std::fill_n(row(py) + left, right - left + 1, mark);
        runs.push_back({py, left, right});
    };
    const auto search = [&](int py, int left, int right, int dy) {
        if (py >= minY && py <= maxY) pending.push_back({py, left, right, dy});
    };
    {
        const int left = LastClosed(row(y), minX, x - 1, mark) + 1;
        const int right = FirstClosed(row(y), x, maxX, mark) - 1;
        reach(y, left, right);
        search(y - 1, left, right, -1);
        search(y + 1, left, right, 1);
    }
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        std::uint8_t* const pixels = row(p.y);
        int px = p.left;
        while (px <= p.right) {
            if (Closed(pixels[px], mark)) {
                px = FirstOpen(pixels, px + 1, p.right, mark);
                continue;
            }
            // Only a run open at the stretch's left end can go on to the left of it: any other
            // starts just after a closed pixel.
            const int left = px == p.left ? LastClosed(pixels, minX, px - 1, mark) + 1 : px;
            const int right = FirstClosed(pixels, px + 1, maxX, mark) - 1;
            reach(p.y, left, right);
            search(p.y + p.dy, left, right, p.dy);
            // Where the run reaches past an end of the run it was found from, the row it came
            // from has not been searched there yet.
            if (left < p.left) search(p.y - p.dy, left, p.left - 1, -p.dy);
            if (right > p.right) search(p.y - p.dy, p.right + 1, right, -p.dy);
            px = right + 2;  // right + 1 is closed or beyond the region
        }
    }
    const auto colour = static_cast<std::uint8_t>(CurrentFillColour() & 15);
    for (const Run& r : runs) std::fill_n(row(r.y) + r.left, r.right - r.left + 1, colour);
}

void PutPixel(int x, int y, int colour) {
    Plot(x, y, colour);
}

int GetPixel(int x, int y) {
    const int sx = x + state.view.x1;
    const int sy = y + state.view.y1;
    if (sx < 0 || sy < 0 || sx >= platform::ScreenWidth || sy >= platform::ScreenHeight) return 0;
    return platform::Framebuffer()[sy * platform::ScreenWidth + sx];
}

void OutTextXY(int x, int y, const std::string& text) {
    // Plot for every set bit of the glyphs, with the drawable area worked out once.
    const Area area = DrawableArea();
    std::uint8_t* const origin =
        platform::Framebuffer() + state.view.y1 * platform::ScreenWidth + state.view.x1;
    const auto colour = static_cast<std::uint8_t>(state.colour & 15);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = FontGlyphs[static_cast<unsigned char>(text[i])];
        const int left = x + 8 * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            const int py = y + row;
            if (glyph[row] == 0 || py < area.top || py > area.bottom) continue;
            for (int col = 0; col < 8; ++col) {
                const int px = left + col;
                if ((glyph[row] & (0x80 >> col)) && px >= area.left && px <= area.right)
                    origin[py * platform::ScreenWidth + px] = colour;
            }
        }
    }
}

unsigned ImageSize(int x1, int y1, int x2, int y2) {
    const long width = std::labs(static_cast<long>(x2) - x1) + 1;
    const long height = std::labs(static_cast<long>(y2) - y1) + 1;
    const long bytes = ImageHeaderBytes + (width + 1) / 2 * height;
    return bytes > static_cast<long>(MaxImageBytes) ? MaxImageBytes : static_cast<unsigned>(bytes);
}

void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* bitmap) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const long width = static_cast<long>(x2) - x1 + 1;
    const long height = static_cast<long>(y2) - y1 + 1;
    if (ImageHeaderBytes + (width + 1) / 2 * height > MaxImageBytes) return;
    bitmap[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    bitmap[1] = static_cast<std::uint8_t>((width - 1) >> 8);
    bitmap[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    bitmap[3] = static_cast<std::uint8_t>((height - 1) >> 8);
    const long stride = (width + 1) / 2;
    std::uint8_t* data = bitmap + ImageHeaderBytes;
    std::fill_n(data, stride * height, 0);
    for (long row = 0; row < height; ++row) {
        for (long col = 0; col < width; ++col) {
            const int pixel = GetPixel(x1 + static_cast<int>(col), y1 + static_cast<int>(row));
            data[row * stride + col / 2] |= static_cast<std::uint8_t>(col % 2 == 0 ? pixel << 4 : pixel);
        }
    }
}

void PutImage(int x, int y, const std::uint8_t* bitmap, int op) {
    const int width = (bitmap[0] | (bitmap[1] << 8)) + 1;
    const int height = (bitmap[2] | (bitmap[3] << 8)) + 1;
    const int stride = (width + 1) / 2;
    const std::uint8_t* data = bitmap + ImageHeaderBytes;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const std::uint8_t packed = data[row * stride + col / 2];
            const int pixel = col % 2 == 0 ? packed >> 4 : packed & 15;
            const int px = x + col;
            const int py = y + row;
            if (op == CopyPut) {
                Plot(px, py, pixel);
                continue;
            }
            const int old = GetPixel(px, py);
            switch (op) {
                case XorPut:
                    Plot(px, py, old ^ pixel);
                    break;
                case OrPut:
                    Plot(px, py, old | pixel);
                    break;
                case AndPut:
                    Plot(px, py, old & pixel);
                    break;
                case NotPut:
                    Plot(px, py, ~pixel & 15);
                    break;
                default:
                    Plot(px, py, pixel);
                    break;
            }
        }
    }
}

int GetMaxX() {
    return platform::ScreenWidth - 1;
}
int GetMaxY() {
    return platform::ScreenHeight - 1;
}

}  // namespace ui
