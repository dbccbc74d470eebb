/*
 * Checks the PostScript text of whole pages, from the fixed page start to the last digit of a
 * coordinate. The first four tests make a working directory, write a page through the library and
 * read its lines back from PS; the last two build pages in strings and need no files. Expected
 * page starts are put together from Prolog and a time stamp, so a test that compares those lines
 * must set the headless clock before the stamp is taken. Other tests find or count lines by their
 * endings, and the final one compares two ways of writing numbers byte for byte.
 */
#include "postscript/page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/indexing.hpp"
#include "core/run_session.hpp"
#include "core/run_values.hpp"
#include "page_files.hpp"
#include "platform/headless/headless.hpp"
#include "postscript/plot/pattern_plot.hpp"
#include "postscript/ps_writer.hpp"
#include "report/run_files.hpp"
#include "support/session.hpp"
#include "ui/time_stamp.hpp"

namespace postscript {
namespace {

using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Each procedure takes its operands off the stack last one first, so the definitions read
// backwards from the calls. "484.000  0.000  1.500  0.000 fdisc" gives col 0, radius 1.5, y 0 and
// x 484. The sg procedure sets neither gray nor width: it strokes with whatever pen was set before
// it.
const Lines Prolog = {
    "/disc",
    "{/col  exch def",
    " /radius exch def",
    " /y      exch def",
    " /x      exch def",
    "col setgray x y radius 0 360 arc fill",
    "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
    "/fdisc",
    "{/col    exch def",
    " /radius exch def",
    " /y      exch def",
    " /x      exch def",
    " /r2 radius 1 add def",
    "col setgray x y radius 0 360 arc fill",
    "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke",
    "0.3 setlinewidth 1 setgray x y r2 0 360 arc stroke} def",
    "/edisc",
    "{/col    exch def",
    " /radius exch def",
    " /y      exch def",
    " /x      exch def",
    "1 setgray x y radius 0 360 arc fill",
    "0.5 setlinewidth 0 setgray x y radius 0 360 arc stroke} def",
    "/circle",
    "{/width  exch def",
    " /radius exch def",
    " /y      exch def",
    " /x      exch def",
    " /c      exch def",
    "c setgray width setlinewidth x y radius 0 360 arc stroke } def",
    "/rectangle",
    "{/width  exch def",
    " /col    exch def",
    " /y2     exch def",
    " /x2     exch def",
    " /y1     exch def",
    " /x1     exch def",
    "width setlinewidth col setgray newpath  x1 y1 moveto",
    "x2 y1 lineto x2 y2 lineto x1 y2 lineto x1 y1 lineto closepath stroke } def",
    "/doline",
    "{/gray   exch def",
    " /width  exch def",
    " /y2     exch def",
    " /x2     exch def",
    " /y1     exch def",
    " /x1     exch def",
    "gray setgray width setlinewidth",
    "newpath x1 y1 moveto x2 y2 lineto stroke} def",
    "/sg",
    "{/y2     exch def",
    " /x2     exch def",
    " /y1     exch def",
    " /x1     exch def",
    "newpath x1 y1 moveto x2 y2 lineto stroke} def",
};

// Everything a page holds before the plot, for a time stamp.
Lines PageStartLines(const std::string& stamp) {
    // The stamp comes with its own parentheses, as "(09:05/3.11.1997)". Inside a PostScript string
    // the balanced inner pair needs no escape and is printed with the text.
    Lines lines = {"%!   PELORANTIS v1.0 ", "%   " + stamp, "%%BoundingBox 0 0 598 840"};
    lines.insert(lines.end(), Prolog.begin(), Prolog.end());
    // The title is shown repeatedly from light gray to black, each pass moving the origin 2 left
    // and 0.5 up, and the 0.96 copy goes on top; gsave and grestore undo these moves. The stamp is
    // centred by the printer itself: (598 - 0 - string width) / 2 is left on the stack as the x of
    // the moveto.
    const Lines rest = {
        "/Times-BoldItalic findfont 20.00 scalefont setfont",
        "gsave",
        "/printZip",
        "{0 0 moveto (PELORANTIS 1.0) show} def",
        "100.000 760.000 translate",
        ".95 -.05 0",
        "{setgray printZip -2.000  0.500 translate} for",
        "0.96 setgray printZip",
        "grestore",
        "/Times-BoldItalic findfont 9.00 scalefont setfont",
        "/Times-Roman findfont 5.00 scalefont setfont",
        "gsave",
        "/LM   0.00 def",
        "/RM 598.00 def",
        "RM LM sub",
        "(" + stamp + ") stringwidth pop sub",
        "2 div ",
        " 50.00 moveto",
        "0.00 setgray",
        "(" + stamp + ") show",
        "grestore",
        "50.000 200.000 translate",
        "gsave",
        " 1.000  1.000 scale",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// The index of the first line equal to `line`, or the end.
std::size_t Find(const Lines& lines, const std::string& line, std::size_t from = 0) {
    // A missing line gives lines.size(), so callers must compare the result with the size before
    // they use it as an index.
    return std::find(lines.begin() + from, lines.end(), line) - lines.begin();
}

// Counts calls of a procedure whatever their operands. The blanks at the front of an ending
// matter: " fdisc" matches the calls but not the definition line "/fdisc".
std::size_t CountEnding(const Lines& lines, const std::string& ending) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        // The length is tested first because the subtraction is unsigned: for a line shorter than
        // the ending it would wrap round and compare would throw.
        return line.size() >= ending.size() &&
               line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    });
}

// The page of a run of the session's parameters.
Lines RunAndReadPage(const pagetest::WorkDir& dir, core::RunSession& session) {
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    return testsupport::ReadDosLines(dir.root / "PS" / session.psFileName);
}

TEST(Page, OpenPageWritesHeaderPrologTitleDateAndPlotSpaceInOrder) {
    pagetest::WorkDir dir;
    // Year, month, day, hour, minute: the stamp puts the day before the month and pads the hour
    // and minute, but not the day, to two digits.
    headless::SetDateTime({1997, 11, 3, 9, 5, 0, 0});
    OpenPage(dir.ps, "start.ps", ui::TimeStampNow());
    Close(dir.ps);
    const Lines page = testsupport::ReadDosLines(dir.root / "PS/start.ps");
    Lines expected = PageStartLines("(09:05/3.11.1997)");
    // With nothing plotted between OpenPage and Close, the line that Close adds follows the page
    // start directly.
    expected.push_back("showpage");
    EXPECT_THAT(page, ElementsAreArray(expected));
}

TEST(Page, DefaultRunHasMarkerParametersTriangleSpotsAndTraces) {
    pagetest::WorkDir dir;
    headless::SetDateTime({2024, 2, 29, 23, 59, 0, 0});
    core::RunSession session = testsupport::NewSession();
    const Lines page = RunAndReadPage(dir, session);
    const Lines start = PageStartLines("(23:59/29.2.2024)");
    // Stops the test before the ranges below could run past the end of a short page.
    ASSERT_GT(page.size(), start.size());
    EXPECT_THAT(Lines(page.begin(), page.begin() + start.size()), ElementsAreArray(start));

    // The marker's vertices lie on a circle of radius 10, 36 degrees apart: 10 cos 36 = 8.090 and
    // 10 sin 36 = 5.878. The arc's centre and radius put corner H at 1936 - 1452 = 484 on the x
    // axis. The last entry sets the pen for the trace segments, as sg sets none.
    const Lines plot = {
        // marker of the ten-fold axis; its last vertex is a hair below the axis
        "newpath", "0 setgray 10.000  0.000 moveto", "10.000  0.000 lineto", " 8.090  5.878 lineto",
        " 3.090  9.511 lineto", "-3.090  9.511 lineto", "-8.090  5.878 lineto", "-10.000  0.000 lineto",
        "-8.090 -5.878 lineto", "-3.090 -9.511 lineto", " 3.090 -9.511 lineto", " 8.090 -5.878 lineto",
        "10.000 -0.000 lineto", "closepath fill",
        // parameter block
        "/Times-Roman findfont 15.00 scalefont setfont", "0.00 setgray", "gsave",
        "50.000 500.000 moveto (phase  : T2) show", "grestore", "0.00 setgray", "gsave",
        "50.000 480.000 moveto (vectors: 1 ) show", "grestore", "0.00 setgray", "gsave",
        "50.000 460.000 moveto (c/a    : 4.236 ) show", "grestore",
        "/Times-Roman findfont 5.00 scalefont setfont",
        // triangle: edge G-H as an arc, then A-H (R(90) is a hair below 484) and A-G
        "0.10 setlinewidth ", "0.00 setgray", "-1452.000  0.000 1936.000  0.000  9.000 arc stroke",
        " 0.000  0.000 484.000  0.000 0.1 0.000  doline", " 0.000  0.000 460.311 299.128 0.1 0.000  doline",
        // spots on edge A-G (kinds 1, 2, 3), then on edge A-H (kinds 4 to 7)
        "131.217 85.270  1.500  0.000 fdisc", "85.243 55.394  1.500  0.000 fdisc",
        "460.311 299.128  1.500  0.000 fdisc", "484.000  0.000  1.500  0.000 fdisc",
        "224.300  0.000  1.500  0.000 fdisc", "104.064  0.000  1.500  0.000 fdisc",
        "85.514  0.000  1.500  0.000 fdisc", "0 setgray 0.50 setlinewidth"};
    ASSERT_GE(page.size(), start.size() + plot.size());
    EXPECT_THAT(Lines(page.begin() + start.size(), page.begin() + start.size() + plot.size()),
                ElementsAreArray(plot));

    // The rest is trace segments, and the page ends.
    const Lines traces(page.begin() + start.size() + plot.size(), page.end() - 1);
    // Without this bound the next check would also pass for a page with no traces, as 0 equals 0.
    EXPECT_GT(traces.size(), 50u);
    EXPECT_EQ(CountEnding(traces, "  sg"), traces.size());
    EXPECT_EQ(page.back(), "showpage");
}

TEST(Page, ParameterBlockNamesThePhaseAndItsStandardAxialRatio) {
    pagetest::WorkDir dir;
    core::RunSession session = testsupport::NewSession();
    session.parameters.phase = 5;
    session.parameters.axialRatio = 1.5f;  // typed in; the run uses the phase's own value
    const Lines page = RunAndReadPage(dir, session);
    const std::size_t phaseLine = Find(page, "50.000 500.000 moveto (phase  : T10) show");
    ASSERT_LT(phaseLine, page.size());
    // Each entry of the block takes four lines (setgray, gsave, text, grestore), so the axial
    // ratio stands two entries, or 8 lines, after the phase.
    EXPECT_EQ(page[phaseLine + 8], "50.000 460.000 moveto (c/a    : 21.180 ) show");
}

TEST(Page, NineVectorsShareOneTriangleAndSixtyThreeSpots) {
    pagetest::WorkDir dir;
    core::RunSession session = testsupport::NewSession();
    session.parameters.vectorCount = 9;
    // Vectors are numbered from 1. The first value runs through 1, 2, 3, 4 and starts again, while
    // the second is i itself, so no two vectors are equal: the ninth is {1, 9}.
    for (int i = 1; i <= 9; ++i)
        session.parameters.vectors[i] = {static_cast<std::uint8_t>(1 + (i - 1) % 4),
                                         static_cast<std::uint8_t>(i)};
    const Lines page = RunAndReadPage(dir, session);
    EXPECT_EQ(CountEnding(page, "  9.000 arc stroke"), 1u);
    EXPECT_EQ(CountEnding(page, "  doline"), 2u);
    // Seven spots for each of the nine vectors, as in the default run: 9 * 7 = 63.
    EXPECT_EQ(CountEnding(page, " fdisc"), 63u);
    EXPECT_EQ(CountEnding(page, "0 setgray 0.50 setlinewidth"), 9u);
    ASSERT_EQ(session.lastRun->vectors.size(), 9u);
    // Spot numbers run on from vector to vector instead of starting again at 1.
    EXPECT_EQ(session.lastRun->vectors.back().spots.back().number, 63);
    EXPECT_LT(Find(page, "50.000 480.000 moveto (vectors: 9 ) show"), page.size());

    // A second run replaces the page rather than adding to it.
    const Lines again = RunAndReadPage(dir, session);
    EXPECT_EQ(CountEnding(again, "showpage"), 1u);
    EXPECT_EQ(again.size(), page.size());
}

// Where two pages part: the first line that differs in each, rather than both whole pages.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const auto lineAt = [](const std::string& text, std::size_t start) {
        // Without a '\r' the count becomes a huge unsigned number, which substr cuts to the end of
        // the text. The test of start is needed because substr throws beyond the size; a text that
        // has ended yields an empty line.
        return start <= text.size() ? text.substr(start, text.find('\r', start) - start) : std::string();
    };
    std::size_t start = 0;
    for (int number = 1; start < a.size() || start < b.size(); ++number) {
        const std::string lineA = lineAt(a, start);
        const std::string lineB = lineAt(b, start);
        if (lineA != lineB)
            return "line " + std::to_string(number) + ": \"" + lineA + "\" against \"" + lineB + '"';
        // One offset serves both texts because every line up to here was equal; the 2 steps over
        // "\r\n".
        start += lineA.size() + 2;
    }
    return "no line";
}

// Random runs written with stored reals on the formatter's single-precision path and again through
// the general path: the same page, byte for byte.
// Runs whose spots land on a rounding edge of the page's three decimals: a change of how the
// computation is compiled (a helper's inlining once moved 438.101 to 438.100) shows here.
TEST(Page, SpotsOnARoundingEdgeKeepTheirLastDigit) {
    struct Case {
        int phase;
        std::vector<core::ReciprocalVector> vectors;
        const char* line;
    };
    const Case cases[] = {
        {7, {{1, 228}}, "438.101 284.695  1.500  0.000 fdisc\r\n"},
        {5, {{4, 86}, {2, 249}}, "466.131  0.000  1.500  0.000 fdisc\r\n"},
    };
    for (const Case& c : cases) {
        // A new carry for each case keeps the result independent of the cases before it.
        core::RunCarry carry;
        const core::RunResult result =
            core::ComputeRun({c.phase, core::DefaultAxialRatio[c.phase], c.vectors}, carry);
        std::string text;
        postscript::PageText(result, "(12:00/1.1.2000)", text);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
    }
}

TEST(Page, RandomRunsWriteTheSameBytesOnBothNumberPaths) {
    // The fixed seed lets a failing run number be found again with the same standard library. All
    // draws share this engine, so adding or removing one changes every run after it.
    std::mt19937_64 random(1215);
    std::uniform_int_distribution<int> phase(1, 8);
    std::uniform_int_distribution<int> count(1, core::MaxVectors);
    std::uniform_int_distribution<int> q(1, 4);
    std::uniform_int_distribution<int> smallP(1, 12);
    std::uniform_int_distribution<int> anyP(1, 255);
    core::RunCarry carry;  // shared, as the program's runs share it
    std::string single;
    std::string general;
    std::size_t segments = 0;
    for (int run = 0; run < 300; ++run) {
        core::Parameters parameters;
        parameters.phase = phase(random);
        parameters.vectorCount = count(random);
        for (int i = 1; i <= parameters.vectorCount; ++i) {
            // About one vector in eight draws from the whole range 1 to 255, the others from 1 to
            // 12.
            const int pValue = random() % 8 == 0 ? anyP(random) : smallP(random);
            parameters.vectors[i] = {static_cast<std::uint8_t>(q(random)), static_cast<std::uint8_t>(pValue)};
        }
        const core::RunResult result = core::ComputeRun(core::InputOf(parameters), carry);
        PageText(result, "(12:00/1.1.2024)", single);
        // The page as PageText writes it, by a writer that takes the general path.
        Writer reference;
        // Set before OpenText, ahead of the first number on the page. The calls below must keep to
        // the steps and order of PageText, or the pages differ for reasons other than number
        // formatting.
        reference.generalNumbers = true;
        OpenText(reference, general, " PELORANTIS v1.0 ", "(12:00/1.1.2024)");
        WritePageStart(reference, "(12:00/1.1.2024)");
        WritePoleMarker(reference);
        WriteParameterBlock(reference, result.phase, static_cast<int>(result.vectors.size()),
                            result.axialRatio);
        int number = 0;
        for (const core::VectorResult& vector : result.vectors) PlotVectorOnPage(reference, vector, ++number);
        // Close adds the showpage line, so the text is complete for the comparison only after it.
        Close(reference);
        ASSERT_TRUE(single == general)
            << "run " << run << ", phase " << parameters.phase << ", " << FirstDifference(single, general);
        for (std::size_t at = single.find("  sg\r\n"); at != std::string::npos;
             at = single.find("  sg\r\n", at + 1))
            ++segments;
    }
    // Shows that the comparison covered plenty of trace coordinates: over 300 runs this asks for
    // more than 333 segments a run on average.
    EXPECT_GT(segments, 100000u);
}

}  // namespace
}  // namespace postscript
