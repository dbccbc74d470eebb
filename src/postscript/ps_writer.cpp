#include "postscript/ps_writer.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/text_conversions.hpp"

namespace postscript {

PsWriter psWriter;

namespace {

// Coordinates, radii, angles, offsets and scale factors.
std::string Coord(float value) {
    return base::FormatFixed(value, 6, 3);
}

bool IsWhole(float value) {
    return value == std::trunc(value);
}

// The writer's line buffer, emptied for the next line; it keeps its capacity.
std::string& NewLine() {
    psWriter.line.clear();
    return psWriter.line;
}

// Numbers appended to a line being built, each after a blank unless the line is empty.
void AppendNumber(std::string& line, double value, int width, int decimals) {
    if (!line.empty()) line += ' ';
    base::AppendFixed(line, value, width, decimals);
}

void AppendCoord(std::string& line, float value) {
    AppendNumber(line, value, 6, 3);
}

// The four coordinates of a straight line: 4:0 when all are whole numbers, else all 6:3.
void AppendLineCoordinates(std::string& line, float x1, float y1, float x2, float y2) {
    const bool whole = IsWhole(x1) && IsWhole(y1) && IsWhole(x2) && IsWhole(y2);
    const int width = whole ? 4 : 6;
    const int decimals = whole ? 0 : 3;
    // Bits, not values: -0 and 0 are written differently.
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    PsWriter::WrittenPoint& last = psWriter.lastEnd;
    if (last.valid && last.whole == whole && last.xBits == bits(x1) && last.yBits == bits(y1)) {
        if (!line.empty()) line += ' ';
        line += last.text;
    } else {
        AppendNumber(line, x1, width, decimals);
        AppendNumber(line, y1, width, decimals);
    }
    const std::size_t end = line.size();
    AppendNumber(line, x2, width, decimals);
    AppendNumber(line, y2, width, decimals);
    last.xBits = bits(x2);
    last.yBits = bits(y2);
    last.whole = whole;
    last.valid = true;
    last.text.assign(line, end + 1);  // without the blank before it
}

void WriteLines(std::initializer_list<const char*> lines) {
    for (const char* line : lines) PsWriteLine(line);
}

}  // namespace

void PsWriteLine(std::string_view text) {
    // Screen-only callers (tests of the drawing, a run without a page) have nothing to write to.
    if (psWriter.text) {
        psWriter.text->append(text);
        psWriter.text->append("\r\n");
        return;
    }
    if (!base::IsOpen(psWriter.file)) return;
    base::WriteLine(psWriter.file, text);
}

namespace {

void WriteHeader(std::string_view title, std::string_view comment) {
    PsWriteLine("%!  " + std::string(title));
    PsWriteLine("%   " + std::string(comment));
    PsWriteLine("%%BoundingBox 0 0 598 840");
}

}  // namespace

void PsOpen(std::string_view fileName, std::string_view title, std::string_view comment) {
    psWriter.fileName = base::CutText(fileName);
    base::CreateTextFile(psWriter.file, psWriter.fileName);
    WriteHeader(title, comment);
}

void PsOpenText(std::string& text, std::string_view title, std::string_view comment) {
    PsClose();
    text.clear();
    psWriter.text = &text;
    WriteHeader(title, comment);
}

void PsClose() {
    if (!PsIsOpen()) return;
    PsWriteLine("showpage");
    if (psWriter.text) {
        psWriter.text = nullptr;
        return;
    }
    base::CloseTextFile(psWriter.file);
}

bool PsIsOpen() {
    return psWriter.text != nullptr || base::IsOpen(psWriter.file);
}

void PsDefineRectangle() {
    WriteLines({
        "/rectangle",
        "{/width  exch def",
        " /col    exch def",
        " /y2     exch def",
        " /x2     exch def",
        " /y1     exch def",
        " /x1     exch def",
        "width setlinewidth col setgray newpath  x1 y1 moveto",
        "x2 y1 lineto x2 y2 lineto x1 y2 lineto x1 y1 lineto closepath stroke } def",
    });
}

void PsDefineCircle() {
    WriteLines({
        "/circle",
        "{/width  exch def",
        " /radius exch def",
        " /y      exch def",
        " /x      exch def",
        " /c      exch def",
        "c setgray width setlinewidth x y radius 0 360 arc stroke } def",
    });
}

void PsDefineDisc() {
    WriteLines({
        "/disc",
        "{/col  exch def",
        " /radius exch def",
        " /y      exch def",
        " /x      exch def",
        "col setgray x y radius 0 360 arc fill",
        "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
    });
}

void PsDefineEDisc() {
    WriteLines({
        "/edisc",
        "{/col    exch def",
        " /radius exch def",
        " /y      exch def",
        " /x      exch def",
        "1 setgray x y radius 0 360 arc fill",
        "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
    });
}

void PsDefineFDisc() {
    WriteLines({
        "/fdisc",
        "{/col    exch def",
        " /radius exch def",
        " /y      exch def",
        " /x      exch def",
        " /r2 radius 1 add def",
        "col setgray x y radius 0 360 arc fill",
        "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke",
        "0.3 setlinewidth 1 setgray x y r2 0 360 arc stroke} def",
    });
}

void PsDefineDoLine() {
    WriteLines({
        "/doline",
        "{/gray   exch def",
        " /width  exch def",
        " /y2     exch def",
        " /x2     exch def",
        " /y1     exch def",
        " /x1     exch def",
        "gray setgray width setlinewidth",
        "newpath x1 y1 moveto x2 y2 lineto stroke} def",
    });
}

void PsDefineSg() {
    WriteLines({
        "/sg",
        "{/y2     exch def",
        " /x2     exch def",
        " /y1     exch def",
        " /x1     exch def",
        "newpath x1 y1 moveto x2 y2 lineto stroke} def",
    });
}

void PsNewPath() {
    PsWriteLine("newpath");
}
void PsGSave() {
    PsWriteLine("gsave");
}
void PsGRestore() {
    PsWriteLine("grestore");
}

void PsSetGray(float gray) {
    if (gray > 1.0f) return;
    std::string& line = NewLine();
    AppendNumber(line, gray, 4, 2);
    line += " setgray";
    PsWriteLine(line);
}

void PsSetLineWidth(float width) {
    std::string& line = NewLine();
    AppendNumber(line, width, 4, 2);
    line += " setlinewidth ";
    PsWriteLine(line);
}

void PsTranslate(float dx, float dy) {
    PsWriteLine(Coord(dx) + ' ' + Coord(dy) + " translate");
}

void PsScale(float sx, float sy) {
    PsWriteLine(Coord(sx) + ' ' + Coord(sy) + " scale");
}

void PsSetFont(std::string_view fontName, float size) {
    PsWriteLine("/" + std::string(fontName) + " findfont " + base::FormatFixed(size, 4, 2) +
                " scalefont setfont");
}

void PsDefineName(std::string_view text) {
    PsWriteLine("/" + std::string(text) + " def");
}

void PsText(float x, float y, float gray, std::string_view text) {
    PsSetGray(gray);  // before the save, so that the grey stays in force after the text
    PsGSave();
    PsWriteLine(Coord(x) + ' ' + Coord(y) + " moveto (" + std::string(text) + ") show");
    PsGRestore();
}

void PsCentredText(float left, float right, float y, float gray, std::string_view text) {
    const std::string string = "(" + std::string(text) + ")";
    PsGSave();
    PsDefineName("LM " + base::FormatFixed(left, 6, 2));
    PsDefineName("RM " + base::FormatFixed(right, 6, 2));
    PsWriteLine("RM LM sub");
    PsWriteLine(string + " stringwidth pop sub");
    PsWriteLine("2 div ");
    PsWriteLine(base::FormatFixed(y, 6, 2) + " moveto");
    PsSetGray(gray);
    PsWriteLine(string + " show");
    PsGRestore();
}

void PsShadowText(float x, float y, float dx, float dy, float gray, std::string_view text) {
    PsGSave();
    PsWriteLine("/printZip");
    PsWriteLine("{0 0 moveto (" + std::string(text) + ") show} def");
    PsWriteLine(Coord(x) + ' ' + Coord(y) + " translate");
    PsWriteLine(".95 -.05 0");
    PsWriteLine("{setgray printZip " + Coord(dx) + ' ' + Coord(dy) + " translate} for");
    PsWriteLine(base::FormatFixed(gray, 4, 2) + " setgray printZip");
    PsGRestore();
}

void PsFDisc(float x, float y, float radius, float gray) {
    std::string& line = NewLine();
    for (const float value : {x, y, radius, gray}) AppendCoord(line, value);
    line += " fdisc";
    PsWriteLine(line);
}

void PsDoLine(float x1, float y1, float x2, float y2, float width, float gray) {
    std::string& line = NewLine();
    AppendLineCoordinates(line, x1, y1, x2, y2);
    AppendNumber(line, width, 3, 1);
    AppendNumber(line, gray, 5, 3);
    line += "  doline";
    PsWriteLine(line);
}

void PsSegment(float x1, float y1, float x2, float y2) {
    std::string& line = NewLine();
    AppendLineCoordinates(line, x1, y1, x2, y2);
    line += "  sg";
    PsWriteLine(line);
}

void PsArc(float x, float y, float radius, float angle1, float angle2, float dx, float dy, float gray,
           float width, int paint) {
    switch (paint) {
        case PaintStroke:
            psWriter.paintText = "stroke";
            break;
        case PaintFill:
            psWriter.paintText = "fill";
            break;
        case PaintNone:
            psWriter.paintText.clear();
            break;
        default:
            break;
    }
    if (paint == PaintStroke || paint == PaintFill) {
        PsSetLineWidth(width);
        PsSetGray(gray);
    }
    const double centreX = static_cast<double>(x) + dx;
    const double centreY = static_cast<double>(y) + dy;
    std::string& line = NewLine();
    AppendNumber(line, centreX, 6, 3);
    AppendNumber(line, centreY, 6, 3);
    for (const float value : {radius, angle1, angle2}) AppendCoord(line, value);
    line += " arc ";
    line += psWriter.paintText;
    PsWriteLine(line);
}

}  // namespace postscript
