// The PostScript page file: opening, the prolog procedures, one operation per drawing primitive.
// Every operation writes whole CR LF lines in a fixed format; numbers go through base::FormatFixed.
// Reals come in as stored reals (single precision) and are formatted from that single value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_file.hpp"

namespace postscript {

// A page writer and its sink: a file (Open) or a string (OpenText). Each page has its own, so
// pages can be written on several threads at once.
struct Writer {
    base::TextFile file;          // open between Open and Close
    std::string* text = nullptr;  // set between OpenText and Close
    std::string fileName;         // as given to Open
    std::string paintText;        // "stroke", "fill" or empty: what Arc paints with, kept between calls
    std::string line;             // the line being built by an operation, reused so that it allocates once
    // Stored reals through base::AppendFixed instead of its single-precision path: the same bytes,
    // slower; the reference a test compares the fast path with.
    bool generalNumbers = false;
    // The end point of the last straight line as written ("x y"): a trace's next segment starts
    // there, and the same point in the same form is the same text.
    struct WrittenPoint {
        std::uint32_t xBits = 0;
        std::uint32_t yBits = 0;
        bool whole = false;
        bool valid = false;
        // Where the text is: in the page's text at pageOffset (a segment written straight into
        // it), or else in place here rather than in a string, as it is copied for every line. A
        // page's points fit; a longer text is not kept.
        bool inPage = false;
        std::uint8_t length = 0;
        std::size_t pageOffset = 0;
        char text[46] = {};
    } lastEnd;
};

// The paint codes of Arc.
constexpr int PaintStroke = 0;
constexpr int PaintFill = 1;
constexpr int PaintNone = 2;

// Writes `text` as one line. Lines written while no page is open go nowhere.
void WriteLine(Writer& ps, std::string_view text);

// Creates (or empties) the file and writes the three header lines.
void Open(Writer& ps, std::string_view fileName, std::string_view title, std::string_view comment);
// The same, into `text` (emptied first) instead of a file.
void OpenText(Writer& ps, std::string& text, std::string_view title, std::string_view comment);
// Writes "showpage" and closes the page; does nothing when no page is open.
void Close(Writer& ps);
bool IsOpen(const Writer& ps);

// The prolog: one PostScript procedure each.
void DefineDisc(Writer& ps);
void DefineFDisc(Writer& ps);
void DefineEDisc(Writer& ps);
void DefineCircle(Writer& ps);
void DefineRectangle(Writer& ps);
void DefineDoLine(Writer& ps);
void DefineSg(Writer& ps);

void NewPath(Writer& ps);
void GSave(Writer& ps);
void GRestore(Writer& ps);
// A grey above 1 writes nothing: the grey in force stays.
void SetGray(Writer& ps, float gray);
void SetLineWidth(Writer& ps, float width);
void Translate(Writer& ps, float dx, float dy);
void Scale(Writer& ps, float sx, float sy);
void SetFont(Writer& ps, std::string_view fontName, float size);
void DefineName(Writer& ps, std::string_view text);

// Texts go into PostScript string brackets unchanged; callers pass balanced brackets, no backslash.
void Text(Writer& ps, float x, float y, float gray, std::string_view text);
// Centred between 0 and right - left of the current user space, baseline y.
void CentredText(Writer& ps, float left, float right, float y, float gray, std::string_view text);
// The text in darkening greys, each copy shifted by (dx, dy), with a last copy in `gray` on top.
void ShadowText(Writer& ps, float x, float y, float dx, float dy, float gray, std::string_view text);

void FDisc(Writer& ps, float x, float y, float radius, float gray);
// Whole-number coordinates take the short 4:0 form, otherwise all four are written 6:3.
void DoLine(Writer& ps, float x1, float y1, float x2, float y2, float width, float gray);
void Segment(Writer& ps, float x1, float y1, float x2, float y2);
// Counterclockwise arc of the circle at (x + dx, y + dy) from angle1 to angle2 (degrees), joining the
// current path. paint: PaintStroke, PaintFill or PaintNone; any other code repeats the last paint.
void Arc(Writer& ps, float x, float y, float radius, float angle1, float angle2, float dx, float dy,
         float gray, float width, int paint);

}  // namespace postscript
