// Every routine sets the drawing state it needs and leaves it changed; the steps run in a fixed
// order because later steps paint over earlier ones. Each routine but DrawDot keeps the pointer
// hidden while it draws, so the pointer never leaves marks in the picture.
#include "ui/primitives.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace ui {
namespace {

int CentringOffset(int x1, int x2, const std::string& text) {
    return base::Pixel((x2 - x1 - 8.0 * static_cast<double>(text.size())) / 2.0);
}

// Keeps the pointer hidden for the lifetime of one drawing routine.
struct PointerHidden {
    PointerHidden() { HidePointer(); }
    ~PointerHidden() { ShowPointer(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;
};

void SolidFillOf(int colour) {
    SetFillStyle(SolidFill, colour);
}
void LineOf(int thickness) {
    SetLineStyle(SolidLn, 0, thickness);
}

}  // namespace

void FillGreyArea(int x1, int y1, int x2, int y2) {
    PointerHidden hidden;
    SolidFillOf(DarkGray);
    Bar(x1, y1, x2, y2);
}

void FillArea(int x1, int y1, int x2, int y2, int colour) {
    PointerHidden hidden;
    SolidFillOf(colour);
    Bar(x1, y1, x2, y2);
}

void DrawShadowBox(int x, int y, int width, int height, int thickness, int frameColour, int fillColour) {
    PointerHidden hidden;
    LineOf(thickness);
    SolidFillOf(Black);
    Bar(x + 3, y + 3, x + width + 3, y + height + 3);
    DrawFramedBox(x, y, width, height, thickness, frameColour, fillColour);
}

void DrawFramedBox(int x, int y, int width, int height, int thickness, int frameColour, int fillColour) {
    PointerHidden hidden;
    LineOf(thickness);
    SetColor(frameColour);
    Rectangle(x, y, x + width, y + height);
    SolidFillOf(fillColour);
    Bar(x + 1, y + 1, x + width - 2, y + height - 2);
    SetColor(Black);
    MoveTo(x + 1, y + height - 1);
    LineRel(width - 2, 0);
    LineRel(0, 2 - height);
}

void DrawSunkenFrame(int x, int y, int width, int height, int thickness) {
    PointerHidden hidden;
    LineOf(thickness);
    SetColor(Black);
    MoveTo(x, y + height);
    LineRel(0, -height);
    LineRel(width, 0);
    SetColor(LightGray);
    LineRel(0, height);
    LineRel(-width, 0);
}

void DrawBevel(int x, int y, int width, int height, int topLeftColour, int bottomRightColour) {
    PointerHidden hidden;
    LineOf(NormWidth);
    SetColor(topLeftColour);
    MoveTo(x + 1, y + height - 1);
    LineRel(0, 2 - height);
    LineRel(width - 2, 0);
    SetColor(bottomRightColour);
    LineRel(0, height - 2);
    LineRel(2 - width, 0);
}

void DrawBevelPanel(int x, int y, int width, int height, int topLeftColour, int bottomRightColour) {
    PointerHidden hidden;
    SolidFillOf(DarkGray);
    Bar(x, y, x + width, y + height);
    DrawBevel(x, y, width, height, topLeftColour, bottomRightColour);
}

namespace {

// What buttons and dialog panels share: a black shadow 4 pixels right and below, the box filled
// inside a thick frame, and a thin outer frame 2 pixels out.
void DrawRaisedPanel(int x, int y, int width, int height, int fillColour, int frameColour, int outerColour) {
    SolidFillOf(Black);
    Bar(x + 1, y + 1, x + width + 4, y + height + 4);
    SolidFillOf(fillColour);
    LineOf(ThickWidth);
    SetColor(frameColour);
    Rectangle(x, y, x + width, y + height);
    Bar(x + 1, y + 1, x + width - 1, y + height - 1);
    LineOf(NormWidth);
    SetColor(outerColour);
    Rectangle(x - 2, y - 2, x + width + 2, y + height + 2);
}

}  // namespace

void DrawButton(int x, int y, int width, int height, int fillColour, int edgeColour, int frameColour,
                int textColour, const std::string& caption) {
    PointerHidden hidden;
    const int cy = base::Pixel(y + height / 2.0);
    DrawRaisedPanel(x, y, width, height, fillColour, frameColour, edgeColour);
    DrawCentredShadowText(x, x + width, cy - 3, textColour, caption);
    DrawBevel(x, y, width, height, edgeColour, Black);
}

void DrawDialogPanel(int x, int y, int width, int height, int outerColour) {
    PointerHidden hidden;
    DrawRaisedPanel(x, y, width, height, DarkGray, DarkGray, outerColour);
    DrawBevel(x, y, width, height, LightGray, Black);
    DrawSunkenFrame(x + 3, y + 3, width - 6, height - 6, NormWidth);
}

void DrawZoomPanel(int x, int y, int width, int height, int fillColour, int frameColour, int ringColour,
                   int textColour, const std::string& caption) {
    PointerHidden hidden;
    const int cy = base::Pixel(y + height / 2.0);
    const int step = height / 40;
    SolidFillOf(fillColour);
    LineOf(ThickWidth);
    SetColor(ringColour);
    // It grows from the middle line in 21 steps; the finished half-height is 21 steps, not height / 2.
    for (int i = 1; i <= 21; ++i) {
        const int m = i * step;
        Rectangle(x, cy - m, x + width, cy + m);
        Bar(x + 1, cy - m + 1, x + width - 1, cy + m - 1);
    }
    const int half = 21 * step;
    LineOf(NormWidth);
    SetColor(frameColour);
    Rectangle(x - 2, cy - half - 2, x + width + 2, cy + half + 2);
    Rectangle(x + 1, cy - half + 1, x + width - 1, cy + half - 1);
    SetColor(textColour);
    OutTextXY(x + 20, cy - 4, caption);
}

void DrawText(int x, int y, int colour, const std::string& text) {
    PointerHidden hidden;
    SetColor(colour);
    OutTextXY(x, y, text);
}

void DrawShadowText(int x, int y, int colour, const std::string& text) {
    PointerHidden hidden;
    SetColor(Black);
    OutTextXY(x + 1, y + 1, text);
    SetColor(colour);
    OutTextXY(x, y, text);
}

void DrawCentredShadowText(int x1, int x2, int y, int colour, const std::string& text) {
    PointerHidden hidden;
    const int off = CentringOffset(x1, x2, text);
    SetColor(Black);
    OutTextXY(x1 + off + 2, y + 1, text);
    SetColor(colour);
    OutTextXY(x1 + off + 1, y, text);
}

void DrawCentredText(int x1, int x2, int y, int colour, const std::string& text) {
    PointerHidden hidden;
    const int off = CentringOffset(x1, x2, text);
    SetColor(colour);
    OutTextXY(x1 + off, y, text);
}

void DrawDot(int x, int y, int colour) {
    SetColor(Black);
    SolidFillOf(colour);
    FillEllipse(x, y, 3, 3);
}

}  // namespace ui
