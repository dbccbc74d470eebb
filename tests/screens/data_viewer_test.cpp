/*
 * Drives the text file viewer and editor with scripted clicks and keys, and checks both its screen
 * and the files it leaves. A test writes a report into OUTPUT, queues its input and only then
 * starts the viewer, which takes the input in order. Tests of what is displayed stop the viewer
 * when the script runs out; tests of saved files click Quit and let it return. Edits go to a
 * working copy, and the report itself changes only on Save, so many tests compare the report's
 * bytes before and after. Failing writes are produced with a file size limit.
 */
#include "screens/data_viewer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "screens/screen_test_support.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"

namespace {

using testsupport::DosLines;
using testsupport::FileSizeLimit;
using testsupport::SplitLines;
using testsupport::TextAt;

// Screen points of the controls.
constexpr int BackwardX = 95, ForwardX = 255, GotoX = 415, UpperButtonY = 427;
constexpr int OpenX = 415, SaveX = 530, SaveAsX = 568, LowerButtonY = 450;
constexpr int QuitX = 545, QuitY = 425;
constexpr int ArrowX = 606, UpArrowY = 418, DownArrowY = 447;
// A row is clicked ten pixels below the top of its text: row 3 is drawn at y 70 and clicked at y
// 80. Use this for clicks and RowTextY for reading text.
int RowClickY(int row) {
    return 50 + 10 * row;
}
int RowTextY(int row) {
    return 40 + 10 * row;
}
// Swatches are 22 pixels apart and start with colour 1, so colour 12 is at 55 + 22 * 11 = 297.
int SwatchY(int colour) {
    return 55 + 22 * (colour - 1);
}

// Each line names its own number from 1, so the text found in a row tells which line of the file
// the viewer put there.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
    return lines;
}

class DataViewer : public screentest::ScreenTest {
protected:
    void WriteReport(const std::vector<std::string>& lines, const std::string& name = "pelor.dat") {
        dir->Write("OUTPUT/" + name, DosLines(lines));
    }
    std::vector<std::string> Report(const std::string& name = "pelor.dat") {
        return SplitLines(dir->Read("OUTPUT/" + name));
    }
    bool Exists(const std::string& relativePath) { return std::filesystem::exists(dir->root / relativePath); }

    static void View(const std::string& path = "OUTPUT\\pelor.dat") { screens::ViewDataFile(path); }
    // Runs the viewer until the script is used up, leaving its screen to look at.
    static void ViewUntilScriptEnds(const std::string& path = "OUTPUT\\pelor.dat") {
        ASSERT_TRUE(testsupport::RunUntilScriptEnds([&] { View(path); })) << "the viewer returned";
    }
    static bool PageLabel(int page, int pages) {
        return TextAt(18, 400, ui::LightGray,
                      "page " + std::to_string(page) + " of " + std::to_string(pages) + " ");
    }
    // The label is centred in 315 pixels at 8 pixels a character. For OUTPUT\pelor.dat it has 23
    // characters, so the offset is (315 - 184) / 2 = 65.5, which nearbyint takes to the even 66,
    // and the text starts at x 85.
    static bool FileLabel(const std::string& path) {
        const std::string text = "File:  " + path;
        const int offset = static_cast<int>(std::nearbyint((315 - 8.0 * text.size()) / 2));
        return TextAt(18 + offset + 1, 443, ui::LightGray, text);
    }
    static bool RowShows(int row, const std::string& text, int colour = ui::LightGreen) {
        return TextAt(30, RowTextY(row), colour, text);
    }
    // No text at all in the black text panel.
    static bool PanelEmpty() {
        // Colour 0 is left out because it is the panel's own black. The area covers the 34 text
        // rows, from y 50 to 387.
        for (int colour = 1; colour <= 15; ++colour)
            if (testsupport::CountPixels(colour, 24, 49, 606, 389) > 0) return false;
        return true;
    }
};

// The cut counts a tab as one character and comes before the widening, so the shown text can be
// longer than 72: 70 letters, a tab and "z" fill the 72 and become 74 characters. A tab turns into
// three blanks wherever it stands.
TEST(ViewerLineText, CutsAt72ThenWidensTabs) {
    struct Case {
        std::string line;
        std::string shown;
    };
    const std::string seventy(70, 'x');
    const Case cases[] = {
        {"a\tb", "a   b"},
        {"\t\t", "      "},
        {std::string(100, 'y'), std::string(72, 'y')},
        {seventy + "\tz" + std::string(10, 'w'), seventy + "   z"},  // the tab inside 72 still widens
        {std::string(72, 'v') + "\t", std::string(72, 'v')},         // a tab past 72 is cut away
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(screens::ViewerLineText(c.line), c.shown) << c.line;
}

// A page holds 34 lines. The division drops the remainder, so a file that fills its pages exactly
// gets an empty page at the end: 34 / 34 + 1 = 2.
TEST(ViewerPageCount, IsLinesDividedBy34PlusOne) {
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {33, 1}, {34, 2}, {67, 2}, {68, 3}};
    for (const auto& [lines, pages] : cases) EXPECT_EQ(screens::ViewerPageCount(lines), pages) << lines;
}

// Both greens, 10 and 2, get light red (12), since light green would not stand out from them;
// other text colours get light green (10).
TEST(ViewerHighlightColour, IsLightRedOnGreenTextElseLightGreen) {
    const std::pair<int, int> cases[] = {{10, 12}, {2, 12}, {12, 10}, {1, 10}, {15, 10}, {11, 10}};
    for (const auto& [text, highlight] : cases)
        EXPECT_EQ(screens::ViewerHighlightColour(text), highlight) << text;
}

TEST_F(DataViewer, PagesOfA34LineFileAndOfAnEmptyFile) {
    WriteReport(NumberedLines(34));
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(1, 2));
    EXPECT_TRUE(FileLabel("OUTPUT\\pelor.dat"));
    EXPECT_TRUE(RowShows(1, "L1"));
    EXPECT_TRUE(RowShows(34, "L34"));
    testsupport::KeepScreenshot("viewer_page_1");

    headless::Script().Click(ForwardX, UpperButtonY);
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(2, 2));
    // The 34 lines fill page 1, which leaves the second page blank but still reachable.
    EXPECT_TRUE(PanelEmpty());

    WriteReport({});
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(1, 1));
    EXPECT_TRUE(PanelEmpty());
}

TEST_F(DataViewer, ShowsTabsAsBlanksAndCutsLongLines) {
    WriteReport({"a\tb\tc", std::string(60, 'x') + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"});
    ViewUntilScriptEnds();
    EXPECT_TRUE(RowShows(1, "a   b   c"));
    EXPECT_TRUE(RowShows(2, std::string(60, 'x') + "ABCDEFGHIJKL"));
    // 72 characters of 8 pixels starting at x 30 end just before x 606, so text pixels from there
    // on would mean that the cut failed.
    EXPECT_EQ(testsupport::CountPixels(ui::LightGreen, 606, RowTextY(2), 639, RowTextY(2) + 7), 0);
}

// An edit starts from the text as shown and stores that text. The line of 100 letters is cut to
// 72, Backspace leaves 71 and "Z" is added, so the other 28 are gone. The second line's tab
// becomes three blanks, while the untouched third line keeps its tab.
TEST_F(DataViewer, EditedLinesLoseWhatWasNotShown) {
    const std::string longLine(100, 'q');
    WriteReport({longLine, "a\tb", "kept\tas is"});
    headless::Script()
        .Click(100, RowClickY(1))
        .Backspace()
        .Type("Z")
        .Enter()
        .Click(100, RowClickY(2))
        .Type("c")
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(Report(), (std::vector<std::string>{std::string(71, 'q') + "Z", "a   bc", "kept\tas is"}));
}

TEST_F(DataViewer, ThirtyFiveClicksOnTheUpArrowTurnBackOnePage) {
    WriteReport(NumberedLines(40));
    headless::Script().Click(ForwardX, UpperButtonY);
    for (int i = 0; i < 34; ++i) headless::Script().Click(ArrowX, UpArrowY);
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(2, 2));  // offset -34: the lines of page 1, still labelled page 2
    EXPECT_TRUE(RowShows(1, "L1"));

    headless::Script().Click(ForwardX, UpperButtonY);
    for (int i = 0; i < 35; ++i) headless::Script().Click(ArrowX, UpArrowY);
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(1, 2));
    EXPECT_TRUE(RowShows(1, "L1"));

    // On page 1 at offset 0 the up arrow does nothing; the down arrow scrolls.
    headless::Script().Click(ArrowX, UpArrowY).Click(ArrowX, DownArrowY).Click(ArrowX, DownArrowY);
    ViewUntilScriptEnds();
    EXPECT_TRUE(PageLabel(1, 2));
    EXPECT_TRUE(RowShows(1, "L3"));
    EXPECT_TRUE(RowShows(34, ""));  // past the last line
}

TEST_F(DataViewer, AnEditedRowIsTheLineItShows) {
    // Twenty lines up from page 2, then back a page: the offset stays -20 on page 1, where the
    // page starts at line 1.
    WriteReport(NumberedLines(40));
    headless::Script().Click(ForwardX, UpperButtonY);
    for (int i = 0; i < 20; ++i) headless::Script().Click(ArrowX, UpArrowY);
    headless::Script()
        .Click(BackwardX, UpperButtonY)
        .Click(100, RowClickY(25))
        .Type("!")
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    std::vector<std::string> expected = NumberedLines(40);
    expected[24] += "!";
    EXPECT_EQ(Report(), expected);
}

// Edits live in view.tmp, so saving onto it would overwrite the viewer's own source. The name is
// typed in capitals, so the check has to ignore case. After the refusal, editing and Save work as
// before.
TEST_F(DataViewer, SaveAsRefusesTheWorkingCopyItself) {
    WriteReport({"one"});
    headless::Script()
        .Click(SaveAsX, LowerButtonY)
        .Type("VIEW.TMP")
        .Enter()
        .Click(100, RowClickY(1))
        .Type("2")
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(Report(), std::vector<std::string>{"one2"});
    EXPECT_EQ(testsupport::BeepCount(), 2);  // the refusal and the Save
}

TEST_F(DataViewer, ATargetThatCannotBeWrittenIsANoticeAndNothingIsLost) {
    struct Case {
        const char* name;
        const char* typedTarget;  // for "to"; none: Save
        bool fullDisk;
    };
    const Case cases[] = {
        {"to a missing directory", "NODIR\\X.DAT", false},
        {"to a directory", "OUTPUT", false},
        {"to an existing file on a full disk", "OUTPUT\\COPY.DAT", true},
        {"Save on a full disk", nullptr, true},
    };
    // Each case runs twice: once stopping at the notice to see that it is there, and once closing
    // it to see that the edits survived.
    for (const Case& c : cases) {
        // The files are written anew for each case and before any limit is set, because the limit
        // would stop these writes too.
        WriteReport({"one", "two", "three"});
        dir->Write("OUTPUT/COPY.DAT", "old copy\r\n");
        const std::string report = dir->Read("OUTPUT/pelor.dat");
        std::optional<FileSizeLimit> limit;
        const auto editThenFailingSave = [&] {
            headless::Script().Click(100, RowClickY(2)).Type("!").Enter();
            // The limit of 8 bytes is set by the script after the edit, so the edit still reaches
            // the working copy and just the save fails; the edited text needs 18 bytes.
            if (c.fullDisk) headless::Script().Do([&] { limit.emplace(8); });
            if (c.typedTarget) {
                headless::Script().Click(SaveAsX, LowerButtonY).Type(c.typedTarget).Enter();
            } else {
                headless::Script().Click(SaveX, LowerButtonY);
            }
            headless::Script().Wait(1000);
        };

        editThenFailingSave();
        ViewUntilScriptEnds();
        // The run was stopped at the notice, so the limit is still in force and has to be lifted
        // before the second run.
        limit.reset();
        EXPECT_GT(testsupport::CountPixels(ui::LightCyan, 0, 20, 610, 479), 0)
            << c.name << ": no notice waits";

        // After the notice the viewer goes on with its edits.
        const int beeps = testsupport::BeepCount();
        editThenFailingSave();
        headless::Script()
            .Click(10, 10)  // closes the notice
            .Do([&] { limit.reset(); })
            .Click(SaveAsX, LowerButtonY)
            .Type("OUTPUT\\KEPT.DAT")
            .Enter()
            .Click(QuitX, QuitY);
        View();
        EXPECT_EQ(testsupport::BeepCount() - beeps, 1) << c.name << ": only the second save beeps";
        // The edit can be saved elsewhere after the failure, so the failed save did not harm the
        // working copy.
        EXPECT_EQ(SplitLines(dir->Read("OUTPUT/KEPT.DAT")),
                  (std::vector<std::string>{"one", "two!", "three"}))
            << c.name;
        EXPECT_EQ(dir->Read("OUTPUT/pelor.dat"), report) << c.name;
        // The old copy is whole, so a failed save neither empties nor shortens an existing target,
        // and no partly written file is left behind.
        EXPECT_EQ(dir->Read("OUTPUT/COPY.DAT"), "old copy\r\n") << c.name;
        EXPECT_EQ(dir->Leftovers(), std::vector<std::string>{}) << c.name;
    }
}

// When view.tmp cannot be written the text moves to memory, and later edits must build on it
// there. Once the limit is lifted, Save has to write the edits made before and after the move.
TEST_F(DataViewer, AWorkingCopyTheDiskCannotTakeKeepsEveryEditInMemory) {
    struct Case {
        const char* name;
        bool fullFromTheStart;  // else the disk fills after the first edit
    };
    for (const Case c : {Case{"full from the start", true}, Case{"full after an edit", false}}) {
        SCOPED_TRACE(c.name);
        WriteReport({"one", "two", "three"});
        testsupport::PaintTestPattern();
        const testsupport::ScreenImage before = testsupport::Screen();
        std::optional<FileSizeLimit> limit;
        int notices = 0;
        // Gives the notice time to appear, counts it if its light cyan text is on the screen, then
        // clicks to close it. It queues script items, so the count changes only while the viewer
        // runs.
        const auto closeNotice = [&] {
            headless::Script().Wait(600).Do(
                [&] { notices += testsupport::CountPixels(ui::LightCyan, 0, 20, 610, 479) > 0; });
            headless::Script().Click(10, 10).Wait(600);
        };
        if (c.fullFromTheStart) {
            // Set after WriteReport, so the report itself is complete and only the viewer's own
            // files fail.
            limit.emplace(8);  // view.tmp and the screen copy cannot be written
            closeNotice();
        } else {
            headless::Script().Click(100, RowClickY(2)).Type("!").Enter();
            headless::Script().Do([&] { limit.emplace(8); }).Click(SaveX, LowerButtonY);  // fails: a notice
            closeNotice();
        }
        // This edit cannot be written to view.tmp: from here the text is in memory (a notice says so
        // the first time).
        headless::Script().Click(100, RowClickY(3)).Type("?").Enter();
        if (!c.fullFromTheStart) closeNotice();
        // No notice is expected for this edit: the text is already in memory, so no write to
        // view.tmp is tried.
        headless::Script().Click(100, RowClickY(1)).Type("#").Enter();
        headless::Script()
            .Do([&] { limit.reset(); })
            .Click(SaveX, LowerButtonY)
            .Wait(600)
            .Click(QuitX, QuitY);
        // A stop code of 0 means that the failed writes did not end the program.
        ASSERT_EQ(testsupport::StopCode([] { View(); }), 0);
        const std::vector<std::string> expected{"one#", c.fullFromTheStart ? "two" : "two!", "three?"};
        EXPECT_EQ(Report(), expected);
        // Full from the start gives one notice, for the working copy. Otherwise there are two, for
        // the failed Save and for the first edit that view.tmp could not take.
        EXPECT_EQ(notices, c.fullFromTheStart ? 1 : 2) << "each failed write said so";
        EXPECT_TRUE(testsupport::Screen() == before) << "Quit puts the screen back";
        EXPECT_EQ(dir->Leftovers(), std::vector<std::string>{});
    }
}

// The picture is taken by the script once the viewer has settled, and compared after Enter has
// closed the editor with the line unchanged.
TEST_F(DataViewer, ALineEditThatChangesNothingLeavesNoLabel) {
    WriteReport({"one", "two", "three"});
    testsupport::ScreenImage before;
    headless::Script().Wait(600).Do([&] { before = testsupport::Screen(); });
    headless::Script().Click(100, RowClickY(2)).Enter().Wait(600);
    ViewUntilScriptEnds();
    EXPECT_TRUE(testsupport::Screen() == before) << "no edit line 2 under the text";
}

TEST_F(DataViewer, DownArrowDoesNothingOnTheLastPage) {
    WriteReport(NumberedLines(10));
    headless::Script().Click(ArrowX, DownArrowY).Click(ForwardX, UpperButtonY).Click(BackwardX, UpperButtonY);
    ViewUntilScriptEnds();
    EXPECT_TRUE(RowShows(1, "L1"));
    EXPECT_EQ(testsupport::BeepCount(), 2);
}

TEST_F(DataViewer, GotoPageClampsTheAnswer) {
    WriteReport(NumberedLines(100));  // 3 pages
    struct Case {
        const char* typed;
        int page;
    };
    // Page numbers are whole numbers of any size, not 16 bits: 65538 is no page 2.
    for (const Case& c : {Case{"", 2}, Case{"0", 1}, Case{"-3", 1}, Case{"3", 3}, Case{"9", 3},
                          Case{"65538", 3}, Case{"99999999999999999999999", 3}}) {
        // Moving to page 2 first makes the empty answer telling: it has to stay on page 2, which
        // neither clamping to 1 nor to 3 would give.
        headless::Script().Click(ForwardX, UpperButtonY).Click(GotoX, UpperButtonY).Type(c.typed).Enter();
        ViewUntilScriptEnds();
        EXPECT_TRUE(PageLabel(c.page, 3)) << "typed \"" << c.typed << '"';
        EXPECT_TRUE(RowShows(1, "L" + std::to_string(34 * (c.page - 1) + 1))) << c.typed;
    }
}

TEST_F(DataViewer, EditsGoToTheRealFileOnlyBySave) {
    WriteReport({"one", "two", "three"});
    const std::string original = dir->Read("OUTPUT/pelor.dat");

    // Quit without Save loses the edit.
    headless::Script().Click(100, RowClickY(2)).Type("!").Enter().Click(QuitX, QuitY);
    // The working copy is dropped on Quit. The last run below depends on this too: it finds "two"
    // without the "!".
    View();
    EXPECT_EQ(dir->Read("OUTPUT/pelor.dat"), original);

    // Save-as writes the other file and stays with this one.
    headless::Script()
        .Click(100, RowClickY(2))
        .Type("!")
        .Enter()
        .Click(SaveAsX, LowerButtonY)
        .Type("output\\copy.dat")
        .Enter();
    ViewUntilScriptEnds();
    EXPECT_EQ(SplitLines(dir->Read("OUTPUT/COPY.DAT")), (std::vector<std::string>{"one", "two!", "three"}));
    EXPECT_EQ(dir->Read("OUTPUT/pelor.dat"), original);
    // The label still names the first file, so a later Save would go there and not to the copy.
    EXPECT_TRUE(FileLabel("OUTPUT\\pelor.dat"));

    // Save writes the file named in the label, with CR LF line ends.
    headless::Script()
        .Click(100, RowClickY(1))
        .Backspace()
        .Backspace()
        .Backspace()
        .Type("1")
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(dir->Read("OUTPUT/pelor.dat"), "1\r\ntwo\r\nthree\r\n");
}

// Row 5 has no line behind it in a file of one line. The typed text is dropped, and no blank lines
// are added to reach it.
TEST_F(DataViewer, EditingBeyondTheEndWritesNothing) {
    WriteReport({"only"});
    headless::Script()
        .Click(100, RowClickY(5))
        .Type("ghost")
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(Report(), std::vector<std::string>{"only"});
}

// The press over row 2 ends the edit of row 1 and keeps the "+". It is held for 300 ms, long
// enough to be read a second time as a click on row 2, which must not happen.
TEST_F(DataViewer, ALeftClickThatEndsAnEditDoesNotStartAnother) {
    WriteReport({"first", "second"});
    headless::Script()
        .Click(100, RowClickY(1))
        .Type("+")
        .Move(100, RowClickY(2))
        .Press()
        .Hold(300)
        .Release()
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(Report(), (std::vector<std::string>{"first+", "second"}));
}

TEST_F(DataViewer, HighlightColourFollowsTheTextColour) {
    WriteReport({"a", "b", "c"});
    headless::Script().Click(100, RowClickY(3));
    ViewUntilScriptEnds();  // in the line editor
    // The two points lie on the highlight around row 3, whose text is at y 70 to 77. The text is
    // light green here, so the highlight and the line being edited are light red.
    EXPECT_EQ(testsupport::ScreenPixel(23, 68), ui::LightRed);
    EXPECT_EQ(testsupport::ScreenPixel(300, 79), ui::LightRed);
    EXPECT_TRUE(RowShows(3, "c", ui::LightRed));
    testsupport::KeepScreenshot("viewer_editing");

    // Swatch 12 makes the text light red, and the highlight has to change to light green to stay
    // visible.
    headless::Script().Click(620, SwatchY(12)).Click(100, RowClickY(3));
    ViewUntilScriptEnds();
    EXPECT_TRUE(RowShows(1, "a", ui::LightRed));  // the text now in light red
    EXPECT_EQ(testsupport::ScreenPixel(23, 68), ui::LightGreen);
    EXPECT_TRUE(RowShows(3, "c", ui::LightGreen));
}

// The test pattern makes a pixel that was not put back show up. Paging, recolouring and editing
// come first, so that the viewer has redrawn its screen and written its working files before Quit.
TEST_F(DataViewer, QuitRestoresTheScreenAndRemovesTheWorkingCopy) {
    WriteReport(NumberedLines(50));
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    headless::Script()
        .Click(ForwardX, UpperButtonY)
        .Click(620, SwatchY(14))
        .Click(100, RowClickY(1))
        .Type("x")
        .Enter()
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(testsupport::Screen(), before);
    const ui::ViewPortSettings view = ui::GetViewSettings();
    EXPECT_EQ(view.y1, 20);
    EXPECT_EQ(view.y2, 479);
    EXPECT_TRUE(headless::Pointer().visible);
    for (const char* file : {"view.tmp", "tmp.tmp", "TMP/vf_1", "TMP/vf_2", "TMP/vf_3"})
        EXPECT_FALSE(Exists(file)) << file;
}

TEST_F(DataViewer, AMissingReportIsNamedAsItIs) {
    headless::Script().Wait(1000);  // past the flashed notice, into the one that waits
    ViewUntilScriptEnds("OUTPUT\\nothere.dat");
    const std::string notice = "OUTPUT\\nothere.dat does not exist";
    // The notice is centred in 400 pixels from x 120: its 33 characters take 264, so it starts at
    // 120 + 68 + 1 = 189.
    const int x = 120 + static_cast<int>(std::nearbyint((400 - 8.0 * notice.size()) / 2)) + 1;
    EXPECT_TRUE(TextAt(x, 335, ui::LightCyan, notice));
    testsupport::KeepScreenshot("viewer_missing_report");
}

// A view.tmp left from earlier must not be taken for the report. The viewer closes after the
// notice, puts the screen back and removes the old copy as well.
TEST_F(DataViewer, AMissingReportClosesTheViewerWithoutShowingAnOldWorkingCopy) {
    dir->Write("view.tmp", "stale\r\n");
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    headless::Script().Wait(1000).Click(300, 300);  // closes the notice
    View("OUTPUT\\nothere.dat");
    EXPECT_EQ(testsupport::Screen(), before);
    for (const char* file : {"view.tmp", "TMP/vf_1", "TMP/vf_2", "TMP/vf_3"})
        EXPECT_FALSE(Exists(file)) << file;
}

// The label shows the full OUTPUT path, not the bare name, so Save goes to the file that was
// found.
TEST_F(DataViewer, ABareNameIsLookedForInOutput) {
    WriteReport({"found"});
    headless::Script().Wait(1000);
    ViewUntilScriptEnds("pelor.dat");
    EXPECT_TRUE(FileLabel("OUTPUT\\pelor.dat"));
    EXPECT_TRUE(RowShows(1, "found"));
}

// Clicking beside the names ends the file list without a choice. The edit made before it must
// still be in the working copy, as the Save that follows shows.
TEST_F(DataViewer, OpenFileWithoutAChoiceKeepsTheFileAndItsEdits) {
    WriteReport({"one"});
    headless::Script()
        .Click(100, RowClickY(1))
        .Type("1")
        .Enter()
        .Click(OpenX, LowerButtonY)
        .Click(250, 98)  // beside the only name
        .Click(SaveX, LowerButtonY)
        .Click(QuitX, QuitY);
    View();
    EXPECT_EQ(Report(), std::vector<std::string>{"one1"});
    // Save must not put the directory in front of a path that already has it.
    EXPECT_FALSE(Exists("OUTPUT/OUTPUT"));
}

TEST_F(DataViewer, OpenFileShowsThePickedReport) {
    WriteReport({"current"});
    WriteReport({"other", "report"}, "a.dat");
    // Two names stand side by side: a.dat in column 1, pelor.dat in column 2.
    headless::Script().Click(ForwardX, UpperButtonY).Click(OpenX, LowerButtonY).Click(100, 98);
    ViewUntilScriptEnds();
    // The label, the page count and the rows have to change together; the page is counted from the
    // new file's two lines.
    EXPECT_TRUE(FileLabel("OUTPUT\\a.dat"));
    EXPECT_TRUE(PageLabel(1, 1));
    EXPECT_TRUE(RowShows(2, "report"));
}

}  // namespace
