#include "mainscreen/main_screen.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/text_conversions.hpp"
#include "core/run_values.hpp"
#include "screens/title_screen.hpp"
#include "ui/file_utils.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace mainscreen {
namespace {

// The stars come from an unseeded generator, so the title bar looks the same at every start.
struct StarGenerator {
    std::uint32_t seed = 0;
    int Next(int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(range)) >> 32);
    }
};

int RowTop(int i) {
    return 245 + 20 * i;
}

// The caption stands 7 pixels below the box's top, but execute's at 5, as the layout has it.
void DrawMenuButton(int y, const char* caption, int captionOffset = 7) {
    ui::DrawShadowBox(5, y, 100, 20, 1, ui::LightCyan, ui::Cyan);
    ui::DrawCentredShadowText(5, 105, y + captionOffset, ui::LightCyan, caption);
}

void DrawVectorBoxes(int i) {
    ui::DrawShadowBox(20, RowTop(i), 35, 15, 1, ui::LightGray, ui::DarkGray);
    ui::DrawShadowBox(55, RowTop(i), 35, 15, 1, ui::LightGray, ui::DarkGray);
}

constexpr int FieldLeft = 5;
constexpr int FieldWidth = 100;
constexpr int FieldHeight = 17;

// Runs `draw` with drawing clipped to the field whose top is y, in coordinates relative to the
// field, so that a value too wide for the field is cut at its edge instead of running over what
// lies beside it. The viewport and current position are put back afterwards.
template <typename Draw>
void ClippedToField(int y, Draw draw) {
    const ui::ViewPortSettings view = ui::GetViewSettings();
    const int cpX = ui::GetX();
    const int cpY = ui::GetY();
    ui::SetViewPort(view.x1 + FieldLeft, view.y1 + y, view.x1 + FieldLeft + FieldWidth,
                    view.y1 + y + FieldHeight, true);
    draw();
    ui::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.clip);
    ui::MoveTo(cpX, cpY);
}

void DrawFieldValue(int x, int y, const std::string& value) {
    ClippedToField(y - 5, [&] { ui::DrawShadowText(x - FieldLeft, 5, ui::LightMagenta, value); });
}

void DrawFileNameField(const std::string& fileName) {
    const std::string name = ui::FontText(fileName, true);
    ui::DrawBevelPanel(FieldLeft, 165, FieldWidth, FieldHeight, ui::Black, ui::LightGray);
    // A name wider than the field starts at its left edge, so that its beginning shows.
    const int right = std::max(FieldWidth, 8 * static_cast<int>(name.size()));
    ClippedToField(165, [&] { ui::DrawCentredShadowText(0, right, 5, ui::LightMagenta, name); });
}

void DrawLabelledField(int y, const char* label) {
    ui::DrawBevelPanel(FieldLeft, y, FieldWidth, FieldHeight, ui::Black, ui::LightGray);
    ui::DrawShadowText(10, y + 5, ui::LightGray, label);
}

}  // namespace

const VectorColours DefaultColours{{ui::Black, ui::Blue, ui::Green, ui::DarkGray, ui::Red, ui::Magenta,
                                    ui::Brown, ui::LightBlue, ui::Yellow, ui::LightMagenta}};

void ResetColours(ScreenState& screen) {
    for (int i = 1; i <= 10; ++i)
        screen.vectorColours[i] = screen.monochrome ? std::uint8_t{ui::Black} : DefaultColours[i];
}

void ResetGrid(ScreenState& screen, const core::Parameters& parameters) {
    ResetColours(screen);
    screen.qLabels.Fill({});
    screen.pLabels.Fill({});
    const int shown = std::min(parameters.vectorCount, 10);
    for (int i = 1; i <= shown; ++i) {
        screen.pLabels[i] = base::IntToText(parameters.vectors[i].p);
        if (core::IsValidQ(parameters.vectors[i].q))
            screen.qLabels[i] = core::QLabelTable[parameters.vectors[i].q];
    }
}

void DrawMainScreen(const core::RunSession& session, const ScreenState& screen) {
    ui::SetFillStyle(ui::SolidFill, ui::DarkGray);
    ui::FloodFill(5, 5, ui::LightGray);

    // The credits box goes first: the title bar then covers the part of its shadow that falls on it.
    DrawCreditsBox();
    ui::DrawShadowBox(100, 0, 439, 15, 1, ui::Green, ui::Black);
    ui::DrawShadowBox(539, 0, 100, 15, 1, ui::Green, ui::Black);
    ui::DrawCentredShadowText(540, 640, 4, ui::Green, "EXIT");
    DrawTitleStars();
    ui::DrawCentredShadowText(100, 540, 4, ui::White, "PELORANTIS 1.0");
    ui::DrawShadowText(125, 4, ui::Green, "Fig.1");
    ui::DrawShadowText(470, 4, ui::Green, "Fig.2");
    screens::DrawTitleScreen();

    DrawMenuButton(45, "help");
    DrawMenuButton(65, "clock");
    DrawMenuButton(95, "view *.dat");
    DrawMenuButton(115, "load *.inp");
    DrawMenuButton(135, "save *.inp");
    DrawFileNameField(session.paramFileName);
    DrawLabelledField(185, "phase:");
    DrawLabelledField(205, "c/a  :");
    DrawLabelledField(225, "nVect:");
    ui::DrawShadowText(7, 253, ui::Cyan, "   Q    P");
    ui::DrawDot(99, 257, ui::LightCyan);
    for (int i = 1; i <= 9; ++i) ui::DrawShadowText(2, 249 + 20 * i, ui::Cyan, "V" + base::IntToText(i));
    for (int i = 1; i <= 9; ++i) DrawVectorBoxes(i);
    for (int i = 1; i <= 9; ++i) ui::DrawShadowBox(95, RowTop(i), 7, 15, 1, ui::LightGray, DefaultColours[i]);
    DrawMenuButton(450, "execute", 5);
    RedrawVectorGrid(session.parameters, screen);
    RedrawParameterPanel(session);

    ui::ShowPointer();
}

void DrawCreditsBox() {
    // No shadow: it would fall on pixels of the screen that have always been there.
    ui::DrawFramedBox(0, 0, 100, 15, 1, ui::Green, ui::Black);
    ui::DrawCentredShadowText(0, 100, 4, ui::Green, "about");
}

void DrawTitleStars() {
    StarGenerator random;
    ui::SetViewPort(101, 1, 537, 13, true);
    for (int n = 0; n < 300; ++n) {
        const int x = random.Next(437);
        const int y = random.Next(13);
        const int colour = ui::Blue + random.Next(14);  // blue to yellow: neither black nor white
        ui::PutPixel(x, y, colour);
    }
    ui::SetViewPort(0, 0, 639, 479, true);
}

void RedrawVectorGrid(const core::Parameters& parameters, const ScreenState& screen) {
    ui::HidePointer();
    for (int i = 1; i <= 9; ++i) {
        DrawVectorBoxes(i);
        if (i <= parameters.vectorCount) {
            ui::DrawCentredText(20, 55, 250 + 20 * i, ui::LightGray, screen.qLabels[i]);
            ui::DrawCentredText(55, 90, 250 + 20 * i, ui::LightGray, screen.pLabels[i]);
        }
    }
    ui::ShowPointer();
}

void RedrawParameterPanel(const core::RunSession& session) {
    const core::Parameters& parameters = session.parameters;
    ui::HidePointer();
    DrawFileNameField(session.paramFileName);
    DrawLabelledField(185, "phase:");
    if (core::IsValidPhase(parameters.phase)) DrawFieldValue(60, 190, core::PhaseNames[parameters.phase]);
    DrawLabelledField(205, "c/a  :");
    DrawFieldValue(60, 210, base::RealToText(parameters.axialRatio, 4, 2));
    DrawLabelledField(225, "nVect:");
    DrawFieldValue(60, 230, base::IntToText(parameters.vectorCount));
    ui::ShowPointer();
}

void RedrawFileNameField(const std::string& paramFileName) {
    ui::HidePointer();
    DrawFileNameField(paramFileName);
    ui::ShowPointer();
}

void RedrawColourSwatches(const ScreenState& screen) {
    for (int i = 1; i <= 9; ++i)
        ui::DrawShadowBox(95, RowTop(i), 7, 15, 1, ui::LightGray, screen.vectorColours[i]);
}

void ClearDrawingArea() {
    ui::DrawShadowBox(117, 25, 515, 445, 1, ui::Cyan, ui::LightGray);
}

}  // namespace mainscreen
