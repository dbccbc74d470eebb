#include "postscript/page.hpp"

#include <string>

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/plot_space.hpp"
#include "core/run_values.hpp"
#include "postscript/plot/pattern_plot.hpp"

namespace postscript {
namespace {

constexpr const char* PageTitle = " PELORANTIS v1.0 ";

// Page lines built from stored reals: the value is taken at single precision, as the writer does.
std::string Coord(double value) {
    return base::FormatFixed(base::Single(value), 6, 3);
}

}  // namespace

void WritePageStart(Writer& ps, std::string_view timeStamp) {
    DefineDisc(ps);
    DefineFDisc(ps);
    DefineEDisc(ps);
    DefineCircle(ps);
    DefineRectangle(ps);
    DefineDoLine(ps);
    DefineSg(ps);

    SetFont(ps, "Times-BoldItalic", 20);
    ShadowText(ps, 100, 760, -2, 0.5f, 0.96f, "PELORANTIS 1.0");
    SetFont(ps, "Times-BoldItalic", 9);
    // The credit line that once stood here in this font is left out: the page names nobody.
    SetFont(ps, "Times-Roman", 5);
    CentredText(ps, 0, 598, 50, 0, timeStamp);

    // Plot space (see core/plot_space.hpp) from here on. Never restored.
    Translate(ps, 50, 200);
    GSave(ps);
    Scale(ps, 1, 1);
}

void OpenPage(Writer& ps, std::string_view psFileName, std::string_view timeStamp) {
    Open(ps, "PS\\" + std::string(psFileName), PageTitle, timeStamp);
    WritePageStart(ps, timeStamp);
}

namespace {

// Room for a whole page, so that its text is made once and not moved as it grows: a trace segment
// takes some 36 bytes, a spot some 30, and the prolog, the title and the parameter block less than
// 4 KB. A page larger still only grows as any text does.
std::size_t PageSizeBound(const core::RunResult& result) {
    constexpr std::size_t Fixed = 4096;
    constexpr std::size_t PerVector = 64;
    constexpr std::size_t PerSpot = 48;
    constexpr std::size_t PerSegment = 48;
    std::size_t size = Fixed;
    for (const core::VectorResult& vector : result.vectors) {
        size += PerVector + vector.spots.size() * PerSpot;
        for (const core::TraceArc& arc : vector.arcs) size += arc.segments.size() * PerSegment;
    }
    return size;
}

}  // namespace

void PageText(const core::RunResult& result, std::string_view timeStamp, std::string& text) {
    Writer ps;
    OpenText(ps, text, PageTitle, timeStamp);
    text.reserve(PageSizeBound(result));
    WritePageStart(ps, timeStamp);
    WritePoleMarker(ps);
    WriteParameterBlock(ps, result.phase, static_cast<int>(result.vectors.size()), result.axialRatio);
    int number = 0;
    for (const core::VectorResult& vector : result.vectors) PlotVectorOnPage(ps, vector, ++number);
    Close(ps);
}

void WritePoleMarker(Writer& ps) {
    NewPath(ps);
    WriteLine(ps, "0 setgray " + Coord(10) + ' ' + Coord(0) + " moveto");
    for (int k = 0; k <= 10; ++k) {
        const core::PlotPoint p = core::PoleMarkerVertex(k);
        WriteLine(ps, Coord(p.x) + ' ' + Coord(p.y) + " lineto");
    }
    WriteLine(ps, "closepath fill");
}

void WriteParameterBlock(Writer& ps, int phase, int vectorCount, float axialRatio) {
    const std::string phaseName = core::IsValidPhase(phase) ? core::PhaseNames[phase] : "";
    SetFont(ps, "Times-Roman", 15);
    Text(ps, 50, 500, 0, "phase  : " + phaseName);
    Text(ps, 50, 480, 0, "vectors: " + base::IntToTextSpaced(vectorCount));
    Text(ps, 50, 460, 0, "c/a    : " + base::RealToTextSpaced(axialRatio, 6, 3));
    SetFont(ps, "Times-Roman", 5);
}

}  // namespace postscript
