#include "mainscreen/simulated_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/run_values.hpp"
#include "core/simulate.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace mainscreen {
namespace {

constexpr int Escape = 27;

// Inside the drawing area's frame. One image block holds at most 65,535 bytes, so the area is
// kept in two halves.
constexpr int AreaLeft = 118, AreaTop = 26, AreaRight = 631, AreaBottom = 469;
constexpr int AreaMiddle = 247;
constexpr int SaveSlot = 4;

constexpr int TextX = 125;
// The pattern: the transmitted beam in the middle of the room the texts leave, |g| up to the
// pattern's largest at this radius.
constexpr int CentreX = 375, CentreY = 254;
constexpr double PatternRadius = 170;
constexpr int BeamRadius = 7;
// The strongest reflections a picture names.
constexpr std::size_t PictureLabels = 6;

std::string Number(double value, int decimals = 3) {
    return base::RealToTextSpaced(static_cast<float>(value), 7, decimals);
}

std::string IndicesText(const std::array<int, 6>& indices) {
    std::string text;
    for (std::size_t j = 0; j < indices.size(); ++j) text += (j ? " " : "") + base::IntToText(indices[j]);
    return text;
}

// A dot's radius from the reflection's share of the transmitted beam: one pixel at the weakest kept,
// a pixel and a bit more for each tenfold.
int DotRadius(double intensity, double weakest) {
    const double decades = std::log10(std::max(intensity, weakest) / weakest);
    return std::clamp(base::Pixel(1.0 + 1.2 * decades), 1, 6);
}

struct ScreenPoint {
    int x;
    int y;
};

ScreenPoint OnScreen(double x, double y, double scale) {
    // The pattern's y axis upwards, as a pattern is looked at.
    return {CentreX + base::Pixel(x * scale), CentreY - base::Pixel(y * scale)};
}

void DrawHeading(const ListedZoneAxes& listed, std::size_t index) {
    const ListedZoneAxis& axis = listed.axes[index];
    ui::DrawText(TextX, 30, ui::Black, "zone axis");
    ui::DrawText(TextX + 80, 30, ui::Blue, IndicesText(axis.indices));
    const std::string place = base::IntToText(static_cast<long>(index + 1)) + " of " +
                              base::IntToText(static_cast<long>(listed.axes.size()));
    ui::DrawText(AreaRight - 6 - 8 * static_cast<int>(place.size()), 30, ui::Red, place);
    std::string angles = "theta " + Number(axis.theta) + " delta " + Number(axis.delta);
    if (axis.traceRow > 0) angles += " row " + base::IntToText(axis.traceRow);
    ui::DrawText(TextX, 45, ui::LightBlue, angles);
}

void DrawFooter(const ListedZoneAxes& listed, const core::SimulationSettings& settings, bool keys) {
    ui::DrawText(TextX, 440, ui::DarkGray,
                 std::string(core::PhaseNames[listed.phase]) + "  " +
                     base::IntToText(std::lround(settings.kiloVolts)) + " kV  |g| up to " +
                     Number(settings.maxG, 2) + "1/\x8F  x: the ten-fold axis");
    if (keys) ui::DrawText(TextX, 455, ui::DarkGray, "arrows: another axis   click or Esc: back");
}

// `labelled`: the strongest reflections that get their indices beside them (a picture, where no
// pointer can ask).
void DrawPattern(const ListedZoneAxes& listed, const ListedZoneAxis& axis,
                 const core::SimulationSettings& settings, std::size_t labelled) {
    const std::string vName =
        listed.q == 0 ? std::string()
                      : std::string("V ") + core::QLabelTable[listed.q] + " " + base::IntToText(listed.p);
    core::SimulatedPattern pattern;
    core::VectorExcitation v;
    try {
        pattern = core::SimulatePattern(listed.phase, axis.indices, settings);
        if (listed.q != 0)
            v = core::VectorExcitationAt(listed.phase, listed.q, listed.p, axis.indices, settings);
    } catch (const std::invalid_argument& problem) {
        ui::DrawText(TextX, 75, ui::Red, base::CutText(problem.what(), 62));
        return;
    }
    const double scale = PatternRadius / settings.maxG;
    const ui::ViewPortSettings view = ui::GetViewSettings();
    ui::SetViewPort(AreaLeft, AreaTop, AreaRight, AreaBottom, true);
    // Viewport coordinates from here on.
    const auto local = [](ScreenPoint p) { return ScreenPoint{p.x - AreaLeft, p.y - AreaTop}; };

    ui::SetLineStyle(ui::SolidLn, 0, ui::NormWidth);
    ui::SetColor(ui::DarkGray);
    ui::Circle(CentreX - AreaLeft, CentreY - AreaTop, base::Pixel(PatternRadius));
    ui::SetColor(ui::Black);
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    ui::FillEllipse(CentreX - AreaLeft, CentreY - AreaTop, BeamRadius, BeamRadius);
    // The weakest first, so that a strong reflection is never hidden under a weak one.
    for (auto r = pattern.reflections.rbegin(); r != pattern.reflections.rend(); ++r) {
        const ScreenPoint p = local(OnScreen(r->x, r->y, scale));
        const int radius = DotRadius(r->intensity, settings.minIntensity);
        ui::FillEllipse(p.x, p.y, radius, radius);
    }
    // Numbered above and below in turn, so that neighbours' numbers do not run into each other; the
    // numbers' indices are listed beside the pattern.
    ui::SetColor(ui::Blue);
    for (std::size_t i = 0; i < std::min(labelled, pattern.reflections.size()); ++i) {
        const core::SimulatedReflection& r = pattern.reflections[i];
        const ScreenPoint p = local(OnScreen(r.x, r.y, scale));
        const int radius = DotRadius(r.intensity, settings.minIntensity);
        ui::OutTextXY(p.x - 3, i % 2 == 0 ? p.y - radius - 10 : p.y + radius + 3,
                      base::IntToText(static_cast<long>(i + 1)));
    }
    if (v.excited) {
        const ScreenPoint p = local(OnScreen(v.x, v.y, scale));
        const int radius = DotRadius(v.intensity, settings.minIntensity) + 4;
        ui::SetColor(ui::Red);
        ui::Circle(p.x, p.y, radius);
        ui::Circle(p.x, p.y, radius + 1);
        ui::SetColor(ui::Red);
        ui::OutTextXY(p.x + radius + 4, p.y - radius - 6, "V");
    }
    ui::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.clip);

    for (std::size_t i = 0; i < std::min(labelled, pattern.reflections.size()); ++i)
        ui::DrawText(
            TextX, 62 + 12 * static_cast<int>(i), ui::Blue,
            base::IntToText(static_cast<long>(i + 1)) + ": " + IndicesText(pattern.reflections[i].indices));
    if (listed.q == 0) {
        // A pattern asked for by its zone axis alone: no V to look for.
    } else if (v.excited) {
        ui::DrawText(
            TextX, 60, ui::Red,
            vName + " excited: " + IndicesText(v.indices) + "  s " + Number(v.excitationError, 4) + "1/\x8F");
    } else {
        ui::DrawText(TextX, 60, ui::Red,
                     vName + " not excited: |s| " + Number(std::fabs(v.excitationError), 4) + "1/\x8F");
    }
}

}  // namespace

bool IsSimulateKey(int key) {
    return key == 's' || key == 'S';
}

void DrawSimulatedPattern(const ListedZoneAxes& listed, std::size_t index) {
    const core::SimulationSettings settings;
    ui::HidePointer();
    ui::FillArea(AreaLeft, AreaTop, AreaRight, AreaBottom, ui::LightGray);
    DrawHeading(listed, index);
    DrawPattern(listed, listed.axes[index], settings, 0);
    DrawFooter(listed, settings, true);
    ui::ShowPointer();
}

void DrawSimulatedPicture(int phase, const std::array<int, 6>& zoneAxis,
                          const core::SimulationSettings& settings) {
    const ListedZoneAxes listed{phase, 0, 0, {{zoneAxis, 0, 0, 0}}};
    ui::HidePointer();
    ui::FillArea(AreaLeft, AreaTop, AreaRight, AreaBottom, ui::LightGray);
    ui::DrawText(TextX, 30, ui::Black, "zone axis");
    ui::DrawText(TextX + 80, 30, ui::Blue, IndicesText(zoneAxis));
    ui::DrawText(TextX, 45, ui::LightBlue, "the strongest reflections, k1 k2 k3 k4 k5 l:");
    DrawPattern(listed, listed.axes.front(), settings, PictureLabels);
    DrawFooter(listed, settings, false);
    ui::ShowPointer();
}

void ShowSimulatedPattern(const ListedZoneAxes& listed) {
    if (listed.axes.empty()) return;
    ui::DropArrowKeys();  // pressed before it opened: not for it
    ui::SaveRegion(AreaLeft, AreaTop, AreaRight, AreaMiddle, SaveSlot);
    ui::SaveRegion(AreaLeft, AreaMiddle + 1, AreaRight, AreaBottom, SaveSlot);
    std::size_t index = 0;
    DrawSimulatedPattern(listed, index);
    for (;;) {
        const ui::Click click = ui::WaitClickKeyOrArrow();
        if (click.buttons != 0) break;
        if (const int arrow = ui::TakeArrowKey(); arrow != 0) {
            const bool next = arrow == ui::ArrowRight || arrow == ui::ArrowDown;
            if (next ? index + 1 >= listed.axes.size() : index == 0) {
                ui::Beep();
                continue;
            }
            index = next ? index + 1 : index - 1;
            DrawSimulatedPattern(listed, index);
            continue;
        }
        if (ui::TakeWaitingKey() == Escape) break;
    }
    ui::DropArrowKeys();
    ui::HidePointer();
    ui::RestoreRegion(AreaLeft, AreaMiddle + 1, SaveSlot);
    ui::RestoreRegion(AreaLeft, AreaTop, SaveSlot);
    ui::ShowPointer();
}

}  // namespace mainscreen
