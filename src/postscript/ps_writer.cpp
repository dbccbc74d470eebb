#include "postscript/ps_writer.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/text_conversions.hpp"

namespace postscript {

namespace {

// Coordinates, radii, angles, offsets and scale factors.
std::string Coord(float value) {
    return base::FormatFixed(value, 6, 3);
}

// value == std::trunc(value), without the rounding call: from 2^23 on every single is a whole
// number, below that its truncation fits an int. A NaN is no whole number, an infinity is.
bool IsWhole(float value) {
    if (!(std::fabs(value) < 8388608.0F)) return value == value;
    return static_cast<float>(static_cast<std::int32_t>(value)) == value;
}

// The writer's line buffer, emptied for the next line; it keeps its capacity.
std::string& NewLine(Writer& ps) {
    ps.line.clear();
    return ps.line;
}

// Numbers appended to a line being built, each after a blank unless the line is empty.
void AppendNumber(std::string& line, double value, int width, int decimals) {
    if (!line.empty()) line += ' ';
    base::AppendFixed(line, value, width, decimals);
}

// Stored reals, one blank between them, through the formatter's single-precision path: the same
// bytes as the general path, in one piece and without the wide arithmetic a double needs (a
// nine-vector page has thousands of trace segments).
[[gnu::always_inline]] inline void AppendSinglesHere(const Writer& ps, std::string& line, const float* values,
                                                     std::size_t count, int width, int decimals) {
    if (!ps.generalNumbers) {
        base::AppendFixedSingles(line, values, count, width, decimals);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        base::AppendFixed(line, values[i], width, decimals);
    }
}

// The same after a blank, unless the line is empty.
void AppendSingles(const Writer& ps, std::string& line, const float* values, std::size_t count, int width,
                   int decimals) {
    if (!line.empty()) line += ' ';
    AppendSinglesHere(ps, line, values, count, width, decimals);
}

void AppendCoord(const Writer& ps, std::string& line, float value) {
    AppendSingles(ps, line, &value, 1, 6, 3);
}

// The four coordinates of a straight line: 4:0 when all are whole numbers, else all 6:3. They
// start a line, which may be the end of a longer text (the page's).
[[gnu::always_inline]] inline void AppendLineCoordinates(Writer& ps, std::string& line, float x1, float y1,
                                                         float x2, float y2) {
    const bool whole = IsWhole(x1) && IsWhole(y1) && IsWhole(x2) && IsWhole(y2);
    const int width = whole ? 4 : 6;
    const int decimals = whole ? 0 : 3;
    // Bits, not values: -0 and 0 are written differently.
    const auto bits = [](float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);  // the web build's library has no std::bit_cast
        return word;
    };
    Writer::WrittenPoint& last = ps.lastEnd;
    if (last.valid && last.whole == whole && last.xBits == bits(x1) && last.yBits == bits(y1)) {
        line.append(last.inPage ? ps.text->data() + last.pageOffset : last.text, last.length);
    } else {
        const float start[] = {x1, y1};
        AppendSinglesHere(ps, line, start, 2, width, decimals);
    }
    const std::size_t end = line.size();
    line += ' ';
    const float finish[] = {x2, y2};
    AppendSinglesHere(ps, line, finish, 2, width, decimals);
    const std::size_t length = line.size() - (end + 1);  // without the blank before it
    last.xBits = bits(x2);
    last.yBits = bits(y2);
    last.whole = whole;
    // A line in the page's text stays there: the next segment takes its start from it.
    last.inPage = &line == ps.text;
    last.valid = length <= (last.inPage ? 255 : sizeof last.text);
    if (!last.valid) return;
    last.length = static_cast<std::uint8_t>(length);
    if (last.inPage) {
        last.pageOffset = end + 1;
    } else {
        std::memcpy(last.text, line.data() + end + 1, length);
    }
}

void WriteLines(Writer& ps, std::initializer_list<const char*> lines) {
    for (const char* line : lines) WriteLine(ps, line);
}

}  // namespace

void WriteLine(Writer& ps, std::string_view text) {
    // A writer with no page open writes nowhere.
    if (ps.text) {
        ps.text->append(text);
        ps.text->append("\r\n");
        return;
    }
    if (!base::IsOpen(ps.file)) return;
    base::WriteLine(ps.file, text);
}

namespace {

void WriteHeader(Writer& ps, std::string_view title, std::string_view comment) {
    WriteLine(ps, "%!  " + std::string(title));
    WriteLine(ps, "%   " + std::string(comment));
    WriteLine(ps, "%%BoundingBox 0 0 598 840");
}

}  // namespace

void Open(Writer& ps, std::string_view fileName, std::string_view title, std::string_view comment) {
    ps.lastEnd = {};
    ps.fileName = base::CutText(fileName);
    base::CreateTextFile(ps.file, ps.fileName);
    WriteHeader(ps, title, comment);
}

void OpenText(Writer& ps, std::string& text, std::string_view title, std::string_view comment) {
    Close(ps);
    ps.lastEnd = {};
    text.clear();
    ps.text = &text;
    WriteHeader(ps, title, comment);
}

void Close(Writer& ps) {
    if (!IsOpen(ps)) return;
    WriteLine(ps, "showpage");
    if (ps.text) {
        ps.text = nullptr;
        ps.lastEnd = {};
        return;
    }
    base::CloseTextFile(ps.file);
}

bool IsOpen(const Writer& ps) {
    return ps.text != nullptr || base::IsOpen(ps.file);
}

void DefineRectangle(Writer& ps) {
    WriteLines(ps, {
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

void DefineCircle(Writer& ps) {
    WriteLines(ps, {
                       "/circle",
                       "{/width  exch def",
                       " /radius exch def",
                       " /y      exch def",
                       " /x      exch def",
                       " /c      exch def",
                       "c setgray width setlinewidth x y radius 0 360 arc stroke } def",
                   });
}

void DefineDisc(Writer& ps) {
    WriteLines(ps, {
                       "/disc",
                       "{/col  exch def",
                       " /radius exch def",
                       " /y      exch def",
                       " /x      exch def",
                       "col setgray x y radius 0 360 arc fill",
                       "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
                   });
}

void DefineEDisc(Writer& ps) {
    WriteLines(ps, {
                       "/edisc",
                       "{/col    exch def",
                       " /radius exch def",
                       " /y      exch def",
                       " /x      exch def",
                       "1 setgray x y radius 0 360 arc fill",
                       "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
                   });
}

void DefineFDisc(Writer& ps) {
    WriteLines(ps, {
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

void DefineDoLine(Writer& ps) {
    WriteLines(ps, {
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

void DefineSg(Writer& ps) {
    WriteLines(ps, {
                       "/sg",
                       "{/y2     exch def",
                       " /x2     exch def",
                       " /y1     exch def",
                       " /x1     exch def",
                       "newpath x1 y1 moveto x2 y2 lineto stroke} def",
                   });
}

void NewPath(Writer& ps) {
    WriteLine(ps, "newpath");
}
void GSave(Writer& ps) {
    WriteLine(ps, "gsave");
}
void GRestore(Writer& ps) {
    WriteLine(ps, "grestore");
}

void SetGray(Writer& ps, float gray) {
    if (gray > 1.0f) return;
    std::string& line = NewLine(ps);
    AppendNumber(line, gray, 4, 2);
    line += " setgray";
    WriteLine(ps, line);
}

void SetLineWidth(Writer& ps, float width) {
    std::string& line = NewLine(ps);
    AppendNumber(line, width, 4, 2);
    line += " setlinewidth ";
    WriteLine(ps, line);
}

void Translate(Writer& ps, float dx, float dy) {
    WriteLine(ps, Coord(dx) + ' ' + Coord(dy) + " translate");
}

void Scale(Writer& ps, float sx, float sy) {
    WriteLine(ps, Coord(sx) + ' ' + Coord(sy) + " scale");
}

void SetFont(Writer& ps, std::string_view fontName, float size) {
    WriteLine(ps, "/" + std::string(fontName) + " findfont " + base::FormatFixed(size, 4, 2) +
                      " scalefont setfont");
}

void DefineName(Writer& ps, std::string_view text) {
    WriteLine(ps, "/" + std::string(text) + " def");
}

void Text(Writer& ps, float x, float y, float gray, std::string_view text) {
    SetGray(ps, gray);  // before the save, so that the grey stays in force after the text
    GSave(ps);
    WriteLine(ps, Coord(x) + ' ' + Coord(y) + " moveto (" + std::string(text) + ") show");
    GRestore(ps);
}

void CentredText(Writer& ps, float left, float right, float y, float gray, std::string_view text) {
    const std::string string = "(" + std::string(text) + ")";
    GSave(ps);
    DefineName(ps, "LM " + base::FormatFixed(left, 6, 2));
    DefineName(ps, "RM " + base::FormatFixed(right, 6, 2));
    WriteLine(ps, "RM LM sub");
    WriteLine(ps, string + " stringwidth pop sub");
    WriteLine(ps, "2 div ");
    WriteLine(ps, base::FormatFixed(y, 6, 2) + " moveto");
    SetGray(ps, gray);
    WriteLine(ps, string + " show");
    GRestore(ps);
}

void ShadowText(Writer& ps, float x, float y, float dx, float dy, float gray, std::string_view text) {
    GSave(ps);
    WriteLine(ps, "/printZip");
    WriteLine(ps, "{0 0 moveto (" + std::string(text) + ") show} def");
    WriteLine(ps, Coord(x) + ' ' + Coord(y) + " translate");
    WriteLine(ps, ".95 -.05 0");
    WriteLine(ps, "{setgray printZip " + Coord(dx) + ' ' + Coord(dy) + " translate} for");
    WriteLine(ps, base::FormatFixed(gray, 4, 2) + " setgray printZip");
    GRestore(ps);
}

void FDisc(Writer& ps, float x, float y, float radius, float gray) {
    std::string& line = NewLine(ps);
    for (const float value : {x, y, radius, gray}) AppendCoord(ps, line, value);
    line += " fdisc";
    WriteLine(ps, line);
}

void DoLine(Writer& ps, float x1, float y1, float x2, float y2, float width, float gray) {
    std::string& line = NewLine(ps);
    AppendLineCoordinates(ps, line, x1, y1, x2, y2);
    AppendNumber(line, width, 3, 1);
    AppendNumber(line, gray, 5, 3);
    line += "  doline";
    WriteLine(ps, line);
}

void Segment(Writer& ps, float x1, float y1, float x2, float y2) {
    // A page has thousands of segments: into a text, each is built where it ends up.
    if (ps.text) {
        AppendLineCoordinates(ps, *ps.text, x1, y1, x2, y2);
        ps.text->append("  sg\r\n");
        return;
    }
    std::string& line = NewLine(ps);
    AppendLineCoordinates(ps, line, x1, y1, x2, y2);
    line += "  sg";
    WriteLine(ps, line);
}

void Arc(Writer& ps, float x, float y, float radius, float angle1, float angle2, float dx, float dy,
         float gray, float width, int paint) {
    switch (paint) {
        case PaintStroke:
            ps.paintText = "stroke";
            break;
        case PaintFill:
            ps.paintText = "fill";
            break;
        case PaintNone:
            ps.paintText.clear();
            break;
        default:
            break;
    }
    if (paint == PaintStroke || paint == PaintFill) {
        SetLineWidth(ps, width);
        SetGray(ps, gray);
    }
    const double centreX = static_cast<double>(x) + dx;
    const double centreY = static_cast<double>(y) + dy;
    std::string& line = NewLine(ps);
    AppendNumber(line, centreX, 6, 3);
    AppendNumber(line, centreY, 6, 3);
    for (const float value : {radius, angle1, angle2}) AppendCoord(ps, line, value);
    line += " arc ";
    line += ps.paintText;
    WriteLine(ps, line);
}

}  // namespace postscript
