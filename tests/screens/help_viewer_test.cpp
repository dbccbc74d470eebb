#include "screens/help_viewer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/text_file.hpp"
#include "platform/headless/headless.hpp"
#include "screens/screen_test_support.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"

namespace {

using testsupport::DosLines;
using testsupport::TextAt;

// Screen points of the four buttons and of the rows of a page.
constexpr int ButtonY = 420;
constexpr int HelpBackwardX = 95;
constexpr int HelpForwardX = 255;
constexpr int HelpGotoX = 415;
constexpr int HelpQuitX = 545;
constexpr int RowX = 30;
int RowY(int row) {
    return 60 + 10 * row;
}

class HelpViewer : public screentest::ScreenTest {
protected:
    void WriteHelp(const std::vector<std::string>& lines) { dir->Write("SYSTEM/test.hlp", DosLines(lines)); }
    static screens::HelpPage Page(int page) { return screens::ReadHelpPage("system\\test.hlp", page); }
    // The page whose label stands at the top right of the panel.
    static bool Showing(int page) { return TextAt(550, 50, ui::Cyan, "page " + std::to_string(page) + " "); }
};

std::vector<std::string> Texts(const screens::HelpPage& page) {
    std::vector<std::string> texts;
    for (const auto& row : page.rows) texts.push_back(row.text);
    return texts;
}

TEST(HelpColourMark, ReadsAWholeNumberFrom0To15) {
    struct Case {
        const char* mark;
        int colour;
    };
    const Case cases[] = {
        {"12", 12}, {"0", 0},  {"15", 15}, {"  7", 7}, {"+3", 3},    {"12 ", 0},      {"", 0},
        {"x", 0},   {"16", 0}, {"-1", 0},  {"1 2", 0}, {"14abc", 0}, {"0001412", 14},  // only the five
                                                                                       // characters 00014 are
                                                                                       // read
    };
    for (const Case& c : cases) EXPECT_EQ(screens::HelpColourMark(c.mark), c.colour) << '"' << c.mark << '"';
}

TEST_F(HelpViewer, MarkersMatchWholePageNumbers) {
    std::vector<std::string> lines = {"10"};
    for (int page = 10; page >= 1; --page) {
        lines.push_back("page " + std::to_string(page));
        lines.push_back("Title " + std::to_string(page));
        lines.push_back("------");
    }
    WriteHelp(lines);
    for (int page : {1, 2, 10}) {
        const screens::HelpPage content = Page(page);
        EXPECT_TRUE(content.markerFound);
        EXPECT_EQ(content.pageCount, 10);
        EXPECT_EQ(Texts(content), std::vector<std::string>{"Title " + std::to_string(page)})
            << "page " << page;
    }
}

TEST_F(HelpViewer, MarkerMayStandInsideALineAndTheFirstMatchWins) {
    WriteHelp({"  3  pages in this file", "page 1", "Intro", "see page 2 for more", "also page 3", "------",
               "-- page 2", "Second", "------", "some text", "page 3", "Third", "------"});
    EXPECT_EQ(Page(1).pageCount, 3);
    EXPECT_EQ(Texts(Page(1)), (std::vector<std::string>{"Intro", "see page 2 for more", "also page 3"}));
    // The body line of page 1 is taken as the marker of page 2; "also page 3" ends with the page
    // number, and the appended blank makes it a marker of page 3 too.
    EXPECT_EQ(Texts(Page(2)), (std::vector<std::string>{"also page 3"}));
    EXPECT_EQ(Texts(Page(3)), std::vector<std::string>{});
    EXPECT_EQ(Page(3).lastRow, 0);  // "------" follows the marker at once
    EXPECT_FALSE(Page(4).markerFound);
}

TEST_F(HelpViewer, MarkerIsCaseSensitive) {
    WriteHelp({"2", "Page 2", "wrong", "------", "page 2", "right", "------"});
    EXPECT_EQ(Texts(Page(2)), std::vector<std::string>{"right"});
}

TEST_F(HelpViewer, RowsColoursAndTheTitleRule) {
    struct Case {
        std::vector<std::string> body;
        std::vector<screens::HelpRow> rows;
        int lastRow;
    };
    const Case cases[] = {
        // A plain title on row 1 in light magenta, an empty row 2, the rest from row 3 in light grey.
        {{"Title", "Commands#14", "*", "The phase.", "Result#12", "Result#12 "},
         {{1, 13, "Title"}, {3, 14, "Commands"}, {5, 7, "The phase."}, {6, 12, "Result"}, {7, 0, "Result"}},
         7},
        // A title with a colour mark lands on row 2; row 1 stays empty.
        {{"Title#14", "next"}, {{2, 14, "Title"}, {3, 7, "next"}}, 3},
        // A starred title leaves rows 1 and 2 empty.
        {{"* title", "next"}, {{3, 7, "next"}}, 3},
        // A star with a hash shows its text before the hash, star included.
        {{"T", "*note#10", "* no hash"}, {{1, 13, "T"}, {3, 10, "*note"}}, 4},
        // Only the first hash counts, and all five characters after it: 11#3 is no colour.
        {{"T", "a#11#3", "b#", "c#1234567"}, {{1, 13, "T"}, {3, 0, "a"}, {4, 0, "b"}, {5, 0, "c"}}, 5},
        // A line holding six hyphens anywhere ends the page.
        {{"T", "x", "text ------ more", "hidden"}, {{1, 13, "T"}, {3, 7, "x"}}, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"1", "page 1"};
        lines.insert(lines.end(), c.body.begin(), c.body.end());
        lines.push_back("------");
        WriteHelp(lines);
        const screens::HelpPage page = Page(1);
        ASSERT_EQ(page.rows.size(), c.rows.size()) << c.body.front();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(page.rows[i].row, c.rows[i].row) << c.body.front() << " row " << i;
            EXPECT_EQ(page.rows[i].colour, c.rows[i].colour) << c.body.front() << " row " << i;
            EXPECT_EQ(page.rows[i].text, c.rows[i].text) << c.body.front() << " row " << i;
        }
        EXPECT_EQ(page.lastRow, c.lastRow) << c.body.front();
    }
}

TEST_F(HelpViewer, TruncatedFilesStopAtTheirEnd) {
    // A last page without its end line, and no line end after its last line.
    dir->Write("SYSTEM/test.hlp", "5\r\npage 1\r\nOne\r\n------\r\npage 2\r\nTwo\r\nlast");
    EXPECT_EQ(Texts(Page(2)), (std::vector<std::string>{"Two", "last"}));
    const screens::HelpPage missing = Page(5);  // counted on line 1 but not in the file
    EXPECT_FALSE(missing.markerFound);
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_EQ(missing.marker, "page 5 ");

    WriteHelp({"4"});
    EXPECT_FALSE(Page(1).markerFound);
    WriteHelp({"2", "page 1"});
    EXPECT_TRUE(Page(1).markerFound);
    EXPECT_TRUE(Page(1).rows.empty());
}

TEST_F(HelpViewer, LongLinesAreReadTo255Characters) {
    const std::string longLine(300, 'x');
    WriteHelp({"1", "page 1", "T", longLine, "after", "------"});
    EXPECT_EQ(Texts(Page(1)), (std::vector<std::string>{"T", std::string(255, 'x'), "after"}));
}

TEST_F(HelpViewer, PageCountThatIsNoWholeNumberIsTheFilesProblem) {
    for (const char* first : {"three", "", "3x", "99999"}) {
        WriteHelp({first, "page 1", "T", "------"});
        const screens::HelpPage content = Page(1);
        EXPECT_EQ(content.problem.osError, 106) << first;
        EXPECT_EQ(content.problem.file, "system\\test.hlp") << first;
        EXPECT_TRUE(content.rows.empty()) << first;
    }
}

TEST_F(HelpViewer, ShippedHelpFitsItsPanel) {
    const std::string name = "system\\pelor.hlp";
    const int pages = screens::ReadHelpPage(name, 1).pageCount;
    ASSERT_GE(pages, 10);
    for (int page = 1; page <= pages; ++page) {
        const screens::HelpPage content = screens::ReadHelpPage(name, page);
        ASSERT_TRUE(content.markerFound) << "page " << page;
        ASSERT_FALSE(content.rows.empty()) << "page " << page;
        EXPECT_EQ(content.rows.front().row, 1) << "page " << page << " has no plain title";
        EXPECT_LE(content.lastRow, 30) << "page " << page;
        for (const auto& row : content.rows) {
            EXPECT_LE(row.text.size(), 73u) << "page " << page << ": " << row.text;
            EXPECT_EQ(row.text.find('\t'), std::string::npos) << "page " << page << ": " << row.text;
        }
    }
    // Every line that could be taken for a marker is the marker of its own page, in order, so no
    // body text hijacks a page.
    base::TextFile file;
    base::OpenTextFile(file, name);
    base::ReadLine(file);
    const std::regex markerLike("(^|.*[^0-9A-Za-z])page -?[0-9]+( .*|$)");
    int expected = 1;
    while (!base::AtEndOfFile(file)) {
        const std::string line = base::ReadLine(file);
        if (std::regex_match(line, markerLike)) {
            EXPECT_EQ(line, "page " + std::to_string(expected++));
        }
    }
    base::CloseTextFile(file);
    EXPECT_EQ(expected, pages + 1);
}

TEST_F(HelpViewer, ScrollsThroughThePagesAndBeepsAtTheEnds) {
    WriteHelp({"3", "page 1", "First", "------", "page 2", "Second", "------", "page 3", "Third", "------"});
    headless::Script()
        .Click(HelpBackwardX, ButtonY)  // page 1: beep
        .Click(HelpForwardX, ButtonY)
        .Click(HelpForwardX, ButtonY)
        .Click(HelpForwardX, ButtonY)  // page 3: beep
        .Click(300, 200)               // not a button: ignored
        .Click(HelpBackwardX, ButtonY);
    ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ShowHelp("test.hlp"); }));
    EXPECT_EQ(testsupport::BeepCount(), 2);
    EXPECT_TRUE(Showing(2));
    EXPECT_TRUE(TextAt(RowX, RowY(1), ui::LightMagenta, "Second"));
}

TEST_F(HelpViewer, DrawsRowsWhereTheTitleRulePutsThem) {
    WriteHelp({"2", "page 1", "Plain title", "Commands#14", "*", "body", "------", "page 2", "Title#14",
               "next", "------"});
    ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ShowHelp("test.hlp"); }));
    EXPECT_TRUE(Showing(1));
    EXPECT_TRUE(TextAt(RowX, RowY(1), ui::LightMagenta, "Plain title"));
    EXPECT_TRUE(TextAt(RowX, RowY(3), ui::Yellow, "Commands"));
    EXPECT_TRUE(TextAt(RowX, RowY(5), ui::LightGray, "body"));
    EXPECT_EQ(testsupport::CountPixels(ui::LightGray, RowX, RowY(4), 600, RowY(4) + 7),
              0);  // the starred row
    testsupport::KeepScreenshot("help_test_page");

    headless::Script().Click(HelpForwardX, ButtonY);
    ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ShowHelp("test.hlp"); }));
    EXPECT_TRUE(TextAt(RowX, RowY(2), ui::Yellow, "Title"));
    EXPECT_EQ(testsupport::CountPixels(ui::Yellow, RowX, RowY(1), 600, RowY(1) + 7), 0);
    EXPECT_TRUE(TextAt(RowX, RowY(3), ui::LightGray, "next"));
}

TEST_F(HelpViewer, GotoPageClampsTheAnswer) {
    WriteHelp({"3", "page 1", "First", "------", "page 2", "Second", "------", "page 3", "Third", "------"});
    struct Case {
        const char* typed;
        int page;
    };
    const Case cases[] = {{"", 2}, {"0", 1}, {"-4", 1}, {"3", 3}, {"7", 3}, {"x", 2}};
    for (const Case& c : cases) {
        // From page 2; "x" is not an accepted character, so the answer is empty.
        headless::Script().Click(HelpForwardX, ButtonY).Click(HelpGotoX, ButtonY).Type(c.typed).Enter();
        ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ShowHelp("test.hlp"); }));
        EXPECT_TRUE(Showing(c.page)) << "typed \"" << c.typed << '"';
    }
}

TEST_F(HelpViewer, TruncatedHelpFileNeitherHangsNorCrashes) {
    dir->Write("SYSTEM/test.hlp", "4\r\npage 1\r\nOne\r\n------\r\npage 2\r\nTwo");
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    headless::Script()
        .Click(HelpForwardX, ButtonY)
        .Click(HelpForwardX, ButtonY)  // page 3 is missing: an empty page
        .Click(HelpForwardX, ButtonY)
        .Click(HelpGotoX, ButtonY)
        .Type("2")
        .Enter()
        .Click(HelpQuitX, ButtonY);
    screens::ShowHelp("test.hlp");
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_EQ(testsupport::Screen(), before);
}

TEST_F(HelpViewer, QuitRestoresTheScreenAndRemovesItsFiles) {
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    headless::Script()
        .Click(HelpForwardX, ButtonY)
        .Click(HelpGotoX, ButtonY)
        .Type("5")
        .Enter()
        .Click(HelpQuitX, ButtonY);
    screens::ShowHelp("pelor.hlp");
    EXPECT_EQ(testsupport::Screen(), before);
    const ui::ViewPortSettings view = ui::GetViewSettings();
    EXPECT_EQ(view.x1, 0);
    EXPECT_EQ(view.y1, 20);
    EXPECT_EQ(view.x2, 639);
    EXPECT_EQ(view.y2, 479);
    EXPECT_TRUE(headless::Pointer().visible);
    for (const char* strip : {"TMP/hlp_1", "TMP/hlp_2", "TMP/hlp_3"})
        EXPECT_FALSE(std::filesystem::exists(dir->root / strip)) << strip;
}

TEST_F(HelpViewer, AHelpFileThatCannotBeShownIsANoticeAndTheHelpCloses) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing.hlp", [] {}},
        {"malformed.hlp",
         [this] {
             dir->Write("SYSTEM/malformed.hlp", DosLines({"three", "page 1", "T", "------"}));
         }},
        {"folder.hlp", [this] { std::filesystem::create_directory(dir->root / "SYSTEM/folder.hlp"); }},
    };
    for (const Case& c : cases) {
        c.make();
        headless::Script().Wait(1000);
        ASSERT_TRUE(testsupport::RunUntilScriptEnds([&] { screens::ShowHelp(c.name); })) << c.name;
        EXPECT_GT(testsupport::CountPixels(ui::LightCyan, 0, 20, 639, 479), 0)
            << c.name << ": no notice waits";

        testsupport::PaintTestPattern();
        const testsupport::ScreenImage before = testsupport::Screen();
        headless::Script().Wait(1000).Click(10, 10);  // closes the notice
        screens::ShowHelp(c.name);
        EXPECT_EQ(testsupport::Screen(), before) << c.name;
        EXPECT_EQ(dir->Leftovers(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(HelpViewer, ShippedPagesAsTheUserSeesThem) {
    const int pages = screens::ReadHelpPage("system\\pelor.hlp", 1).pageCount;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) headless::Script().Click(HelpGotoX, ButtonY).Type(std::to_string(page)).Enter();
        ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ShowHelp("pelor.hlp"); }));
        EXPECT_TRUE(Showing(page));
        testsupport::KeepScreenshot("help_page_" + std::to_string(page));
    }
}

}  // namespace
