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
    ui::DrawShadowBox(117, 25, 515, 445, 1, 15, 0);
}

// The schematic two-fold pattern with its layer lines, axes, vector V and spots.
void DrawSchematicPattern(const std::string& heading) {
    ui::HidePointer();
    DrawBlankArea();
    ui::SetColor(1);
    ui::SetLineStyle(ui::DottedLn, 0, ui::NormWidth);
    for (int i = 0; i <= 9; ++i) {
        ui::DrawText(195, 397 - 35 * i, 1, base::IntToText(i));
        ui::Line(220, 400 - 35 * i, 500, 400 - 35 * i);
    }
    ui::DrawText(514, 410, 1, "t");
    ui::DrawText(476, 410, 1, "1");
    ui::DrawText(364, 410, 1, "1/t");
    ui::DrawText(303, 410, 1, "1/tt");
    ui::SetLineStyle(ui::SolidLn, 0, ui::NormWidth);
    ui::SetColor(1);
    ui::Line(220, 400, 220, 78);
    ui::Line(220, 400, 535, 400);
    ui::Line(220, 400, 479, 225);
    ui::DrawText(479, 211, 13, "V(Q,P)");
    ui::DrawText(535, 405, 13, "Q");
    ui::DrawText(205, 78, 13, "P");
    ui::DrawText(195, 64, 1, "10fold");
    for (const PatternSpot& spot : SpotTable) {
        ui::SetColor(15);
        ui::SetFillStyle(ui::SolidFill, 15);
        ui::FillEllipse(220 + 7 * spot.q, 400 - 7 * spot.p, spot.r, spot.r);
    }
    ui::DrawCentredText(117, 632, 40, 9, heading);
}

void Finish() {
    ui::ShowPointer();
    ui::ShortPause();
}

}  // namespace

void DrawTitleScreen() {
    DrawSchematicPattern("INDEXING OF ZONE AXES OF DECAGONAL QUASICRYSTALS");
    ui::DrawText(150, 455, 3, "PELORANTIS 1.0: zone axes of the phases T2 to T16");
    Finish();
}

void DrawFigure2() {
    DrawSchematicPattern("Figure 2");
    ui::DrawText(140, 430, 3, "Schematic of a two-fold zone axis G diffraction pattern ");
    ui::DrawText(140, 442, 3, "for a T8 phase. This demonstrates the designation of the");
    ui::DrawText(140, 454, 3, "vectors V with their components Q and P.");
    Finish();
}

void DrawFigure1() {
    constexpr int cx = 370;
    constexpr int cy = 240;
    ui::HidePointer();
    DrawBlankArea();
    ui::SetColor(3);
    ui::Circle(cx, cy, 150);
    const auto diameter = [&](int i, int step) {
        const double a = step * i * DegreeFactor;
        const int d = Pixel(150 * std::cos(a));
        const int f = Pixel(150 * std::sin(a));
        ui::Line(cx + d, cy + f, cx - d, cy - f);
    };
    for (int i = 0; i <= 9; ++i) diameter(i, 18);
    ui::SetFillStyle(ui::SolidFill, 4);
    ui::FloodFill(450, 200, 3);
    ui::SetColor(0);
    ui::SetLineStyle(ui::DottedLn, 0, ui::NormWidth);
    for (int i = 0; i <= 4; ++i) diameter(i, 36);
    for (int i = 0; i <= 19; ++i) {
        const double a = 18 * i * DegreeFactor;
        const int d = Pixel(160 * std::cos(a));
        const int f = Pixel(160 * std::sin(a));
        const int shift = (i == 5 || i == 15) ? -40 : (i >= 6 && i <= 14) ? -85 : 0;
        ui::DrawText(cx + d + shift, cy - f, 13, AxisLabels[i]);
    }
    ui::DrawShadowText(365, 235, 13, "A");
    ui::DrawCentredText(117, 632, 40, 9, "Figure 1");
    ui::DrawText(140, 430, 3, "Position of the two types of two-fold axes G and H.");
    ui::DrawText(140, 442, 3, "The red triangle is used here for finding the indices.");
    ui::DrawText(140, 454, 3, "The 10-fold axis A [000001] is in the center.");
    Finish();
}

}  // namespace screens
