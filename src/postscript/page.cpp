#include "postscript/page.hpp"

#include <cmath>
#include <string>

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing_state.hpp"
#include "core/plot_space.hpp"
#include "postscript/plot/pattern_plot.hpp"
#include "postscript/ps_writer.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace postscript {
namespace {

constexpr const char* PageTitle = " PELORANTIS v1.0 ";

// Page lines built from stored reals: the value is taken at single precision, as the writer does.
std::string Coord(double value) {
    return base::FormatFixed(base::Single(value), 6, 3);
}

// The decagon of radius 10 around A; the eleventh vertex closes it (up to rounding).
core::PlotPoint MarkerVertex(int k) {
    const double a = 36.0 * k * base::DegreeFactor;
    return {10.0 * std::cos(a), 10.0 * std::sin(a)};
}

}  // namespace

void WritePageStart(std::string_view timeStamp) {
    PsDefineDisc();
    PsDefineFDisc();
    PsDefineEDisc();
    PsDefineCircle();
    PsDefineRectangle();
    PsDefineDoLine();
    PsDefineSg();

    PsSetFont("Times-BoldItalic", 20);
    PsShadowText(100, 760, -2, 0.5f, 0.96f, "PELORANTIS 1.0");
    PsSetFont("Times-BoldItalic", 9);
    // The credit line that once stood here in this font is left out: the page names nobody.
    PsSetFont("Times-Roman", 5);
    PsCentredText(0, 598, 50, 0, timeStamp);

    // Plot space (see core/plot_space.hpp) from here on. Never restored.
    PsTranslate(50, 200);
    PsGSave();
    PsScale(1, 1);
}

void PsPageStart() {
    const std::string timeStamp = base::TimeStampText();
    PsOpen("PS\\" + core::state.psFileName, PageTitle, timeStamp);
    WritePageStart(timeStamp);
}

void PageText(const core::RunResult& result, std::string_view timeStamp, std::string& text) {
    PsOpenText(text, PageTitle, timeStamp);
    WritePageStart(timeStamp);
    PsPoleMarker();
    PsParameterBlock(result.phase, static_cast<int>(result.vectors.size()), result.axialRatio);
    int number = 0;
    for (const core::VectorResult& vector : result.vectors) PlotVectorOnPage(vector, ++number);
    PsClose();
}

void PsPoleMarker() {
    PsNewPath();
    PsWriteLine("0 setgray " + Coord(10) + ' ' + Coord(0) + " moveto");
    for (int k = 0; k <= 10; ++k) {
        const core::PlotPoint p = MarkerVertex(k);
        PsWriteLine(Coord(p.x) + ' ' + Coord(p.y) + " lineto");
    }
    PsWriteLine("closepath fill");
}

void DrawPoleMarker() {
    ui::HidePointer();
    ui::SetColor(ui::Black);
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    ui::MoveTo(140, core::PlotOriginY);
    for (int k = 0; k <= 10; ++k) {
        const core::PlotPoint p = MarkerVertex(k);
        ui::LineTo(core::ScreenXOf(p.x), core::ScreenYOf(p.y));
    }
    ui::FloodFill(core::PlotOriginX, core::PlotOriginY, ui::Black);
    ui::DrawText(120, 415, ui::Black, "A: 000001");
    ui::DrawText(545, 85, ui::Black, "G: -110000");
    ui::DrawText(545, 415, ui::Black, "H: 0000-10");
    ui::ShowPointer();
}

void DrawPhaseHeading(int phase) {
    if (!core::IsValidPhase(phase)) return;
    ui::DrawCentredText(115, 630, 450, ui::Red, std::string("DECAGONAL PHASE ") + core::PhaseNames[phase]);
}

void PsParameterBlock(int phase, int vectorCount, float axialRatio) {
    const std::string phaseName = core::IsValidPhase(phase) ? core::PhaseNames[phase] : "";
    PsSetFont("Times-Roman", 15);
    PsText(50, 500, 0, "phase  : " + phaseName);
    PsText(50, 480, 0, "vectors: " + base::IntToTextSpaced(vectorCount));
    PsText(50, 460, 0, "c/a    : " + base::RealToTextSpaced(axialRatio, 6, 3));
    PsSetFont("Times-Roman", 5);
}

}  // namespace postscript
