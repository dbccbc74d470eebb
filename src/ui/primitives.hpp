// The boxes, frames, buttons and text styles every screen is built from.
#pragma once

#include <string>

namespace ui {

void FillGreyArea(int x1, int y1, int x2, int y2);
void FillArea(int x1, int y1, int x2, int y2, int colour);
void DrawShadowBox(int x, int y, int width, int height, int thickness, int frameColour, int fillColour);
// The same box without its shadow.
void DrawFramedBox(int x, int y, int width, int height, int thickness, int frameColour, int fillColour);
void DrawSunkenFrame(int x, int y, int width, int height, int thickness);
void DrawBevel(int x, int y, int width, int height, int topLeftColour, int bottomRightColour);
void DrawBevelPanel(int x, int y, int width, int height, int topLeftColour, int bottomRightColour);
void DrawButton(int x, int y, int width, int height, int fillColour, int edgeColour, int frameColour,
                int textColour, const std::string& caption);
void DrawDialogPanel(int x, int y, int width, int height, int outerColour);
void DrawZoomPanel(int x, int y, int width, int height, int fillColour, int frameColour, int ringColour,
                   int textColour, const std::string& caption);
void DrawText(int x, int y, int colour, const std::string& text);
void DrawShadowText(int x, int y, int colour, const std::string& text);
void DrawCentredShadowText(int x1, int x2, int y, int colour, const std::string& text);
void DrawCentredText(int x1, int x2, int y, int colour, const std::string& text);
// Does not hide the pointer itself: its callers have hidden it.
void DrawDot(int x, int y, int colour);

}  // namespace ui
