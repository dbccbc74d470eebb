#include "screens/title_screen.hpp"

#include <cmath>
#include <string>

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace screens {
namespace {

// One spot of the schematic pattern, in pattern units of 7 pixels from the origin (220, 400).
struct PatternSpot {
    int q;
    int p;
    int r;
};

constexpr PatternSpot SpotTable[35] = {
    {0, 40, 10}, {0, 20, 5},  {0, 10, 1},  {0, 15, 1},  {0, 25, 1},  {0, 45, 1},  {8, 0, 2},
    {8, 5, 1},   {14, 5, 1},  {22, 5, 1},  {37, 5, 1},  {14, 0, 3},  {14, 15, 1}, {22, 15, 1},
    {37, 15, 2}, {22, 0, 5},  {8, 20, 1},  {14, 20, 3}, {22, 20, 5}, {28, 20, 1}, {37, 20, 7},
    {28, 0, 1},  {14, 25, 1}, {22, 25, 2}, {37, 25, 2}, {37, 0, 3},  {14, 35, 1}, {22, 35, 2},
    {37, 35, 1}, {8, 40, 1},  {14, 40, 3}, {22, 40, 5}, {28, 40, 1}, {37, 40, 3}, {22, 45, 1},
};

// The two-fold axis at 18 * index degrees: G at even indices, H at odd ones.
const char* const AxisLabels[20] = {
    "G [001-100]", "H [0000-10]", "G [-110000]", "H [001000]",  "G [0001-10]", "H [-100000]", "G [0-11000]",
    "H [000100]",  "G [-100010]", "H [0-10000]", "G [00-1100]", "H [000010]",  "G [1-10000]", "H [00-1000]",
    "G [000-110]", "H [100000]",  "G [01-1000]", "H [000-100]", "G [1000-10]", "H [010000]",
};

using base::DegreeFactor;
using base::Pixel;

void DrawBlankArea() {
    ui::DrawShadowBox(117, 25, 515, 445, 1, ui::White, ui::Black);
}

// The schematic two-fold pattern with its layer lines, axes, vector V and spots.
void DrawSchematicPattern(const std::string& heading) {
    ui::HidePointer();
    DrawBlankArea();
    ui::SetColor(ui::Blue);
    ui::SetLineStyle(ui::DottedLn, 0, ui::NormWidth);
    for (int i = 0; i <= 9; ++i) {
        ui::DrawText(195, 397 - 35 * i, ui::Blue, base::IntToText(i));
        ui::Line(220, 400 - 35 * i, 500, 400 - 35 * i);
    }
    ui::DrawText(514, 410, ui::Blue, "t");
    ui::DrawText(476, 410, ui::Blue, "1");
    ui::DrawText(364, 410, ui::Blue, "1/t");
    ui::DrawText(303, 410, ui::Blue, "1/tt");
    ui::SetLineStyle(ui::SolidLn, 0, ui::NormWidth);
    ui::SetColor(ui::Blue);
    ui::Line(220, 400, 220, 78);
    ui::Line(220, 400, 535, 400);
    ui::Line(220, 400, 479, 225);
    ui::DrawText(479, 211, ui::LightMagenta, "V(Q,P)");
    ui::DrawText(535, 405, ui::LightMagenta, "Q");
    ui::DrawText(205, 78, ui::LightMagenta, "P");
    ui::DrawText(195, 64, ui::Blue, "10fold");
    for (const PatternSpot& spot : SpotTable) {
        ui::SetColor(ui::White);
        ui::SetFillStyle(ui::SolidFill, ui::White);
        ui::FillEllipse(220 + 7 * spot.q, 400 - 7 * spot.p, spot.r, spot.r);
    }
    ui::DrawCentredText(117, 632, 40, ui::LightBlue, heading);
}

void Finish() {
    ui::ShowPointer();
    ui::ShortPause();
}

}  // namespace

void DrawTitleScreen() {
    DrawSchematicPattern("INDEXING OF ZONE AXES OF DECAGONAL QUASICRYSTALS");
    ui::DrawText(150, 455, ui::Cyan, "PELORANTIS 1.0: zone axes of the phases T2 to T16");
    Finish();
}

void DrawFigure2() {
    DrawSchematicPattern("Figure 2");
    ui::DrawText(140, 430, ui::Cyan, "Schematic of a two-fold zone axis G diffraction pattern ");
    ui::DrawText(140, 442, ui::Cyan, "for a T8 phase. This demonstrates the designation of the");
    ui::DrawText(140, 454, ui::Cyan, "vectors V with their components Q and P.");
    Finish();
}

void DrawFigure1() {
    constexpr int cx = 370;
    constexpr int cy = 240;
    ui::HidePointer();
    DrawBlankArea();
    ui::SetColor(ui::Cyan);
    ui::Circle(cx, cy, 150);
    const auto diameter = [&](int i, int step) {
        const double a = step * i * DegreeFactor;
        const int d = Pixel(150 * std::cos(a));
        const int f = Pixel(150 * std::sin(a));
        ui::Line(cx + d, cy + f, cx - d, cy - f);
    };
    for (int i = 0; i <= 9; ++i) diameter(i, 18);
    ui::SetFillStyle(ui::SolidFill, ui::Red);
    ui::FloodFill(450, 200, ui::Cyan);
    ui::SetColor(ui::Black);
    ui::SetLineStyle(ui::DottedLn, 0, ui::NormWidth);
    for (int i = 0; i <= 4; ++i) diameter(i, 36);
    for (int i = 0; i <= 19; ++i) {
        const double a = 18 * i * DegreeFactor;
        const int d = Pixel(160 * std::cos(a));
        const int f = Pixel(160 * std::sin(a));
        const int shift = (i == 5 || i == 15) ? -40 : (i >= 6 && i <= 14) ? -85 : 0;
        ui::DrawText(cx + d + shift, cy - f, ui::LightMagenta, AxisLabels[i]);
    }
    ui::DrawShadowText(365, 235, ui::LightMagenta, "A");
    ui::DrawCentredText(117, 632, 40, ui::LightBlue, "Figure 1");
    ui::DrawText(140, 430, ui::Cyan, "Position of the two types of two-fold axes G and H.");
    ui::DrawText(140, 442, ui::Cyan, "The red triangle is used here for finding the indices.");
    ui::DrawText(140, 454, ui::Cyan, "The 10-fold axis A [000001] is in the center.");
    Finish();
}

}  // namespace screens
