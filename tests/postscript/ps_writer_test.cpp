/*
 * Pins down the exact text the PostScript writer produces, down to field widths, trailing blanks
 * and line ends. Single operations run as a table of cases: each case's function draws on a fresh
 * page, the page is closed and read back, and the lines between header and showpage are compared
 * with the expected ones. Separate tests cover the life of a page: opening, replacing, failing to
 * open, and writing with nothing open. The last tests compare pages kept in a string with pages
 * written to a file, and check that what a writer remembers between calls stays within its own
 * page and its own object.
 */
#include "postscript/ps_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/error_stop.hpp"
#include "base/numeric.hpp"
#include "page_files.hpp"
#include "platform/platform.hpp"

namespace postscript {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

using Write = std::function<void(Writer&)>;

// The lines that `write` puts between the header and "showpage" of a page of its own.
Lines Written(const Write& write) {
    // A new directory and writer for each call, so no paint or line end remembered from one case
    // can reach the next.
    pagetest::WorkDir dir;
    Open(dir.ps, "PS\\t.ps", "title", "comment");
    write(dir.ps);
    // Closing comes before reading because it adds the final showpage. The page is opened by a DOS
    // path and read back by its path under the work directory.
    Close(dir.ps);
    Lines lines = testsupport::ReadDosLines(dir.root / "PS/t.ps");
    // Three header lines and showpage make four, the least a page can hold. With exactly four the
    // slice returned below is empty, which is what the case expecting no lines compares against.
    EXPECT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "showpage");
    return Lines(lines.begin() + 3, lines.end() - 1);
}

// One row of the table. The text in `what` is shown on failure and also becomes the test's name,
// so two rows must still differ once punctuation and capitals are evened out by TestName:
// GoogleTest refuses duplicate names.
struct Case {
    const char* what;
    Write write;
    Lines expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// "grey of exactly 1" -> "GreyOfExactly1"
std::string TestName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // Other characters are dropped and make the next kept one a capital, so "R(90) as" gives
        // "R90As". The cast is needed because the character functions are undefined for negative
        // char values.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

class WriterLines : public ::testing::TestWithParam<Case> {};

// The matcher compares count, order and full text of the lines, so a lost trailing blank, as in "2
// div ", fails the case.
TEST_P(WriterLines, AreWrittenCharacterForCharacter) {
    EXPECT_THAT(Written(GetParam().write), ElementsAreArray(GetParam().expected)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WriterLines,
    ::testing::Values(
        Case{"grey above 1 keeps the grey in force", [](Writer& ps) { SetGray(ps, 1.01f); }, {}},
        Case{"grey of exactly 1 is still written", [](Writer& ps) { SetGray(ps, 1.0f); }, {"1.00 setgray"}},
        Case{"grey below 1", [](Writer& ps) { SetGray(ps, 0.96f); }, {"0.96 setgray"}},
        Case{"whole coordinates take 4:0",
             [](Writer& ps) { DoLine(ps, 0, 0, 484, 0, 0.1f, 0); },
             {"   0    0  484    0 0.1 0.000  doline"}},
        Case{"one coordinate off a whole number switches all four to 6:3",
             [](Writer& ps) { DoLine(ps, 0, 0, 484, 0.25f, 0.1f, 0); },
             {" 0.000  0.000 484.000  0.250 0.1 0.000  doline"}},
        Case{"R(90) as the page computes it is not whole",
             [](Writer& ps) { DoLine(ps, 0, 0, base::Single(483.99991345), 0, 0.1f, 0); },
             {" 0.000  0.000 484.000  0.000 0.1 0.000  doline"}},
        Case{"segment in 4:0, a field that grows",
             [](Writer& ps) { Segment(ps, -1452, 0, 13, -299); },
             {"-1452    0   13 -299  sg"}},
        // The end of the last line is reused as the next start only in the same form.
        Case{"a segment from where the last one ended keeps its own form",
             [](Writer& ps) {
                 // The point 1,1 ends this line in 4:0 but must start the next one as 1.000, since
                 // the 1.5 there calls for 6:3. The point 3,4 goes the other way, from 6:3 back to
                 // 4:0, and the closing doline starts from a segment's end.
                 Segment(ps, 0, 0, 1, 1);
                 Segment(ps, 1, 1, 1.5f, 2);
                 Segment(ps, 1.5f, 2, 3, 4);
                 Segment(ps, 3, 4, 5, 6);
                 DoLine(ps, 5, 6, 7, 8, 0.1f, 0);
             },
             {"   0    0    1    1  sg", " 1.000  1.000  1.500  2.000  sg", " 1.500  2.000  3.000  4.000  sg",
              "   3    4    5    6  sg", "   5    6    7    8 0.1 0.000  doline"}},
        Case{"segment in 6:3",
             [](Writer& ps) { Segment(ps, 224.355f, 0.352f, 225.972f, 1.957f); },
             {"224.355  0.352 225.972  1.957  sg"}},
        Case{"a value wider than its field is written whole",
             [](Writer& ps) { Arc(ps, -1452, 0, 1936, 0, 9, 0, 0, 0, 0.1f, PaintStroke); },
             {"0.10 setlinewidth ", "0.00 setgray", "-1452.000  0.000 1936.000  0.000  9.000 arc stroke"}},
        Case{"arc centre is moved by the offsets; fill",
             [](Writer& ps) { Arc(ps, 1, 2, 3, 0, 360, 10, -20, 0.5f, 2, PaintFill); },
             {"2.00 setlinewidth ", "0.50 setgray", "11.000 -18.000  3.000  0.000 360.000 arc fill"}},
        Case{"paint 2: no set-up and nothing after arc",
             [](Writer& ps) { Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, PaintNone); },
             {" 1.000  2.000  3.000  4.000  5.000 arc "}},
        Case{"paint above 2 repeats the paint of the call before",
             [](Writer& ps) {
                 // The second call repeats the fill without writing width and grey again.
                 // PaintNone is remembered as well, so the last call, with 7, leaves nothing after
                 // arc instead of going back to fill.
                 Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, PaintFill);
                 Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, 3);
                 Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, PaintNone);
                 Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, 7);
             },
             {"1.00 setlinewidth ", "0.00 setgray", " 1.000  2.000  3.000  4.000  5.000 arc fill",
              " 1.000  2.000  3.000  4.000  5.000 arc fill", " 1.000  2.000  3.000  4.000  5.000 arc ",
              " 1.000  2.000  3.000  4.000  5.000 arc "}},
        Case{"grey above 1 in an arc writes no grey line",
             [](Writer& ps) { Arc(ps, 0, 0, 1, 0, 9, 0, 0, 2, 0.1f, PaintStroke); },
             {"0.10 setlinewidth ", " 0.000  0.000  1.000  0.000  9.000 arc stroke"}},
        Case{"values are taken at single precision on the way in",
             [](Writer& ps) {
                 // The nearest single to 0.3004999999 rounds up at three decimals, where the
                 // double rounds down. The second value rounds to zero but keeps its minus sign.
                 FDisc(ps, base::Single(0.3004999999), base::Single(-0.0001), 1.5f, 0);
             },  // as a double: 0.300
             {" 0.301 -0.000  1.500  0.000 fdisc"}},
        Case{"plain statements",
             [](Writer& ps) {
                 // Checks the fixed text of each statement, including the blank after
                 // setlinewidth. DefineName gets name and value in one string and only puts the
                 // slash before it and def after it.
                 NewPath(ps);
                 GSave(ps);
                 GRestore(ps);
                 SetLineWidth(ps, 0.5f);
                 Translate(ps, 50, 200);
                 Scale(ps, 1, 1);
                 SetFont(ps, "Times-Roman", 5);
                 DefineName(ps, "LM   0.00");
             },
             {"newpath", "gsave", "grestore", "0.50 setlinewidth ", "50.000 200.000 translate",
              " 1.000  1.000 scale", "/Times-Roman findfont 5.00 scalefont setfont", "/LM   0.00 def"}},
        Case{"text sets its grey before the save",
             [](Writer& ps) { Text(ps, 50, 460, 0, "c/a    : 4.236 "); },
             {"0.00 setgray", "gsave", "50.000 460.000 moveto (c/a    : 4.236 ) show", "grestore"}},
        Case{"centred text with a bracketed text",
             [](Writer& ps) { CentredText(ps, 0, 598, 50, 0, "(09:05/3.11.1997)"); },
             {"gsave", "/LM   0.00 def", "/RM 598.00 def", "RM LM sub",
              "((09:05/3.11.1997)) stringwidth pop sub", "2 div ", " 50.00 moveto", "0.00 setgray",
              "((09:05/3.11.1997)) show", "grestore"}},
        Case{"shadow text",
             [](Writer& ps) { ShadowText(ps, 100, 760, -2, 0.5f, 0.96f, "PELORANTIS 1.0"); },
             {"gsave", "/printZip", "{0 0 moveto (PELORANTIS 1.0) show} def", "100.000 760.000 translate",
              ".95 -.05 0", "{setgray printZip -2.000  0.500 translate} for", "0.96 setgray printZip",
              "grestore"}}),
    TestName);

TEST(PostScriptWriter, PageWithOnlyTheHeaderStillEndsWithShowpage) {
    pagetest::WorkDir dir;
    // The lower-case directory must lead to the existing PS. The title's own leading blank is kept
    // after the two that the header writes, hence three blanks after "%!". Raw bytes are compared
    // here so that the CR LF ends are checked too.
    Open(dir.ps, "ps\\empty.ps", " PELORANTIS v1.0 ", "(09:05/3.11.1997)");
    Close(dir.ps);
    EXPECT_FALSE(IsOpen(dir.ps));
    EXPECT_EQ(testsupport::ReadBytes(dir.root / "PS/empty.ps"),
              "%!   PELORANTIS v1.0 \r\n%   (09:05/3.11.1997)\r\n%%BoundingBox 0 0 598 840\r\nshowpage\r\n");
}

TEST(PostScriptWriter, OpeningAgainReplacesThePage) {
    pagetest::WorkDir dir;
    Open(dir.ps, "PS\\p.ps", "first", "x");
    // Leaves a line in the first page that must be gone after the second opening; appending, or
    // overwriting without cutting the length, would show up below.
    NewPath(dir.ps);
    Close(dir.ps);
    Open(dir.ps, "PS\\p.ps", "second", "y");
    Close(dir.ps);
    EXPECT_THAT(testsupport::ReadDosLines(dir.root / "PS/p.ps"),
                ElementsAre("%!  second", "%   y", "%%BoundingBox 0 0 598 840", "showpage"));
}

TEST(PostScriptWriter, MissingDirectoryStopsWithTheSystemErrorCode) {
    pagetest::WorkDir dir;
    // With the directory gone the file can't be created. Open has to throw a Stop that carries the
    // system's ENOENT and names the path as the caller gave it, and the writer must not count as
    // open afterwards.
    std::filesystem::remove_all(dir.root / "PS");
    try {
        Open(dir.ps, "PS\\pelor.ps", "t", "c");
        FAIL() << "the page was created without its directory";
    } catch (const base::Stop& stop) {
        EXPECT_EQ(stop.code, ENOENT);
        EXPECT_THAT(std::string(stop.what()), ::testing::HasSubstr("PS\\pelor.ps"));
    }
    EXPECT_FALSE(IsOpen(dir.ps));
}

TEST(PostScriptWriter, LinesWithoutAnOpenPageGoNowhere) {
    // A writer that was never opened has no target. Drawing and closing must both return quietly
    // and leave it closed.
    Writer ps;
    ASSERT_FALSE(IsOpen(ps));
    DoLine(ps, 0, 0, 1, 1, 0.1f, 0);
    Close(ps);
    EXPECT_FALSE(IsOpen(ps));
}

TEST(PostScriptWriter, ATextPageHoldsTheBytesOfTheFilePage) {
    const Write write = [](Writer& ps) {
        SetGray(ps, 0.5f);
        Segment(ps, 1, 2, 3.5f, 4);
        Arc(ps, 1, 2, 3, 4, 5, 0, 0, 0, 1, PaintFill);
    };
    pagetest::WorkDir dir;
    Open(dir.ps, "PS\\file.ps", "t", "c");
    write(dir.ps);
    Close(dir.ps);
    // Starts with text in it to show that OpenText replaces the string's contents and doesn't
    // append to them.
    std::string text = "left over from an earlier page";
    Writer ps;
    OpenText(ps, text, "t", "c");
    write(ps);
    // A page in a string counts as open although no file stands behind it. The comparison waits
    // for Close, which completes the string with showpage.
    EXPECT_TRUE(IsOpen(ps));
    Close(ps);
    EXPECT_FALSE(IsOpen(ps));
    EXPECT_EQ(text, testsupport::ReadBytes(dir.root / "PS/file.ps"));
}

// A segment written into a page's text takes its start from the text of the line before, where a
// file's page keeps a copy: chains of segments and lines (whole and not, -0 against 0, a point
// too wide to keep, a line that starts where a segment ended) come out the same, and a writer
// opened again starts its first line afresh.
TEST(PostScriptWriter, ChainedLinesInATextPageHoldTheBytesOfTheFilePage) {
    const Write write = [](Writer& ps) {
        Segment(ps, 1.5f, 2, 3.25f, 4);
        Segment(ps, 3.25f, 4, 5, 6.125f);
        Segment(ps, 5, 6.125f, 7, 8);  // the same point, now at the start
        Segment(ps, 7, 8, 9, 10);      // whole: the end before was written 6:3
        Segment(ps, 9, 10, 0.0f, -0.0f);
        // In C++ 0.0f == -0.0f holds, so comparing by value alone would take the last end for this
        // start and copy its text, sign included.
        Segment(ps, 0.0f, 0.0f, 1, 1);  // 0 is not -0
        DoLine(ps, 1, 1, 2.5f, 3, 0.5f, 0);
        Segment(ps, 2.5f, 3, 1e30f, -1e30f);  // too wide to keep
        Segment(ps, 1e30f, -1e30f, 4, 4);
        Segment(ps, 4, 4, 4, 4);
        DoLine(ps, 4, 4, 6, 6, 1, 0.5f);
        Segment(ps, 6, 6, 7.5f, 7.5f);
    };
    pagetest::WorkDir dir;
    Open(dir.ps, "PS\\file.ps", "t", "c");
    write(dir.ps);
    Close(dir.ps);
    std::string text;
    Writer ps;
    // The same writer twice: what its first page ended with is no start for the second.
    std::string before;
    OpenText(ps, before, "t", "c");
    // Ends at 1.5, 2, the very point where the first segment of `write` starts. An end kept past
    // OpenText would therefore match by value and point into the text of the wrong page.
    Segment(ps, 0, 0, 1.5f, 2);
    Close(ps);
    OpenText(ps, text, "t", "c");
    write(ps);
    Close(ps);
    EXPECT_EQ(text, testsupport::ReadBytes(dir.root / "PS/file.ps"));
}

// Pages are written on several threads at once: the paint one writer keeps for its next arc must
// not show on another's page.
TEST(PostScriptWriter, EachWriterKeepsItsOwnPaint) {
    std::string first;
    std::string second;
    Writer a;
    Writer b;
    OpenText(a, first, "a", "x");
    OpenText(b, second, "b", "y");
    // The calls are interleaved on purpose. With shared paint, b's first arc would come out as a
    // fill; with its own it writes a bare arc and no width or grey lines. The last call on a shows
    // that b's arc in between did not disturb a's fill.
    Arc(a, 1, 2, 3, 4, 5, 0, 0, 0, 1, PaintFill);
    Arc(b, 1, 2, 3, 4, 5, 0, 0, 0, 1, 3);  // repeats its own paint: none yet
    Arc(a, 1, 2, 3, 4, 5, 0, 0, 0, 1, 3);
    Close(a);
    Close(b);
    EXPECT_THAT(testsupport::SplitLines(first),
                ElementsAre("%!  a", "%   x", "%%BoundingBox 0 0 598 840", "1.00 setlinewidth ",
                            "0.00 setgray", " 1.000  2.000  3.000  4.000  5.000 arc fill",
                            " 1.000  2.000  3.000  4.000  5.000 arc fill", "showpage"));
    EXPECT_THAT(testsupport::SplitLines(second),
                ElementsAre("%!  b", "%   y", "%%BoundingBox 0 0 598 840",
                            " 1.000  2.000  3.000  4.000  5.000 arc ", "showpage"));
}

}  // namespace
}  // namespace postscript
