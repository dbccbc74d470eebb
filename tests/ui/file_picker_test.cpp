#include "ui/file_picker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "ui/file_utils.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using headless::Right;
using testsupport::PixelsOf;
using testsupport::TextPixels;
namespace fs = std::filesystem;

class FilePicker : public uitest::UiFileTest {
protected:
    void SetUp() override {
        UiFileTest::SetUp();
        SetViewPort(0, 20, 639, 479, true);  // as both callers open it
    }
    // n files f01.inp .. in INPUT.
    void MakeFiles(int n) {
        fs::create_directory("INPUT");
        for (int i = 1; i <= n; ++i)
            scratch.Write("INPUT/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".inp", "");
    }
    // The screen point that picks column c, row r.
    static std::pair<int, int> CellPoint(int c, int r) { return {40 + 150 * (c - 1) + 30, 85 + 10 * r + 4}; }
    std::string Pick(int c, int r, headless::Button button = headless::Left) {
        const auto [x, y] = CellPoint(c, r);
        headless::Script().Move(x, y).Click(x, y, button);
        // As the callers do: a click on no name keeps the name they had.
        const std::string picked = PickFile("INPUT\\*.inp");
        return picked.empty() ? "unchanged" : picked;
    }
};

TEST_F(FilePicker, RowsAreAQuarterRoundedHalfToEvenPlusOne) {
    struct Case {
        int n;
        int rows;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{6, 3}, Case{10, 3},
                          Case{14, 5}, Case{100, 26}}) {
        EXPECT_EQ(PickerRows(c.n), c.rows) << c.n;
    }
}

TEST_F(FilePicker, PicksTheNameUnderThePointerFillingColumnsTopToBottom) {
    MakeFiles(10);  // three rows: columns of 3, 3, 3 and 1
    EXPECT_EQ(Pick(1, 1), "f01.inp");
    EXPECT_EQ(Pick(1, 3), "f03.inp");
    EXPECT_EQ(Pick(2, 1), "f04.inp");
    EXPECT_EQ(Pick(3, 2, Right), "f08.inp");  // either button picks
    EXPECT_EQ(Pick(4, 1), "f10.inp");
    EXPECT_EQ(Pick(4, 2), "unchanged");  // an empty cell of the last column
    EXPECT_FALSE(fs::exists("v_1") || fs::exists("v_2") || fs::exists("v_3"));
    EXPECT_EQ(RegionsHeld(), 0u);
}

TEST_F(FilePicker, TwoFilesStandSideBySide) {
    MakeFiles(2);
    EXPECT_EQ(Pick(2, 1), "f02.inp");
    EXPECT_EQ(Pick(3, 1), "unchanged");
}

TEST_F(FilePicker, SixFilesFillTwoColumnsOfThree) {
    MakeFiles(6);
    EXPECT_EQ(Pick(2, 3), "f06.inp");
    EXPECT_EQ(Pick(3, 1), "unchanged");
}

TEST_F(FilePicker, NoFileLeavesTheNameAsItWas) {
    EXPECT_EQ(Pick(1, 1), "unchanged");  // not even an INPUT directory
    fs::create_directory("INPUT");
    EXPECT_EQ(Pick(1, 1), "unchanged");
}

TEST_F(FilePicker, PuttingTheScreenBackAndTheRangeFree) {
    MakeFiles(3);
    testsupport::PaintTestPattern();
    const auto before = testsupport::Screen();
    EXPECT_EQ(Pick(1, 2), "f02.inp");
    EXPECT_EQ(testsupport::Screen(), before);
    // The pointer may go anywhere again.
    headless::Script().Click(5, 470);
    const auto [x, y, buttons] = WaitClick();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 470));
    EXPECT_TRUE(headless::Pointer().visible);
}

// Opens the picker and stops it where it waits for the click, so that the panel can be looked at.
void OpenPickerWithoutClick(const std::string& mask) {
    headless::SetIdlePollLimit(3);
    EXPECT_THROW(PickFile(mask), headless::ScriptExhausted);
}

TEST_F(FilePicker, PanelShowsTheCountAndTheNamesInLightGrey) {
    MakeFiles(10);
    const auto [x, y] = CellPoint(1, 1);
    headless::Script().Move(x, y);
    OpenPickerWithoutClick("INPUT\\*.inp");
    // Heading in yellow at (50, 52) of the viewport; the panel's outer frame is yellow too.
    EXPECT_EQ(PixelsOf(Yellow, 45, 64, 595, 89), TextPixels(50, 72, "10 files"));
    // Name i in column c, row r at (50 + 150 (c - 1), 60 + 10 r), 20 rows lower on the screen.
    EXPECT_EQ(PixelsOf(LightGray, 45, 90, 595, 117), [] {
        testsupport::Pixels all;
        for (int i = 1; i <= 10; ++i) {
            const int c = (i - 1) / 3 + 1;
            const int r = (i - 1) % 3 + 1;
            const std::string name = "f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".inp";
            const testsupport::Pixels text = TextPixels(50 + 150 * (c - 1), 80 + 10 * r, name);
            all.insert(text.begin(), text.end());
        }
        return all;
    }());
    EXPECT_TRUE(PixelsOf(LightGreen).empty());  // entry 1, under the pointer, is not highlighted yet
}

TEST_F(FilePicker, HeadingSaysZeroFilesAndOneFiles) {
    OpenPickerWithoutClick("INPUT\\*.inp");
    EXPECT_EQ(PixelsOf(Yellow, 45, 64, 595, 89), TextPixels(50, 72, "0 files"));
    MakeFiles(1);
    UiFileTest::UiTest::SetUp();
    SetViewPort(0, 20, 639, 479, true);
    OpenPickerWithoutClick("INPUT\\*.inp");
    EXPECT_EQ(PixelsOf(Yellow, 45, 64, 595, 89), TextPixels(50, 72, "1 files"));
}

// The panel lists at most 100 names; the count line says when more files match.
TEST_F(FilePicker, CountLineSaysHowManyWereLeftOut) {
    struct Case {
        int files;
        const char* countLine;
    };
    for (const Case& c :
         {Case{100, "100 files"}, Case{101, "100 of 101 files"}, Case{120, "100 of 120 files"}}) {
        fs::remove_all("INPUT");
        MakeFiles(c.files);
        UiFileTest::UiTest::SetUp();
        SetViewPort(0, 20, 639, 479, true);
        headless::Script().Move(100, 100);
        OpenPickerWithoutClick("INPUT\\*.inp");
        EXPECT_EQ(PixelsOf(Yellow, 45, 64, 595, 89), TextPixels(50, 72, c.countLine)) << c.files;
        // The 100 names still fill 26 rows of four columns, the last one at column 4, row 22.
        EXPECT_FALSE(PixelsOf(LightGray, 500, 80 + 10 * 22, 595, 87 + 10 * 22).empty()) << c.files;
        EXPECT_TRUE(PixelsOf(LightGray, 500, 80 + 10 * 23, 595, 87 + 10 * 23).empty()) << c.files;
    }
}

TEST_F(FilePicker, HighlightFollowsThePointerAndEntryOneOnlyAfterAnother) {
    MakeFiles(6);
    const auto [x11, y11] = CellPoint(1, 1);
    const auto [x22, y22] = CellPoint(2, 2);
    headless::Script().Move(x11, y11).Move(x22, y22).Move(x11, y11);
    OpenPickerWithoutClick("INPUT\\*.inp");
    // After visiting entry 5 and coming back, entry 1 is light green and entry 5 light grey again.
    EXPECT_EQ(PixelsOf(LightGreen), TextPixels(50, 90, "f01.inp"));
    EXPECT_EQ(PixelsOf(LightGray, 200, 100, 330, 107), TextPixels(200, 100, "f05.inp"));
}

TEST_F(FilePicker, LongNamesAreShownCutButPickedWhole) {
    fs::create_directory("OUTPUT");
    scratch.Write("OUTPUT/a-report-with-a-long-name.dat", "");
    headless::Script().Move(100, 100);
    OpenPickerWithoutClick("OUTPUT\\*.dat");
    EXPECT_EQ(PixelsOf(LightGray, 45, 90, 595, 97), TextPixels(50, 90, "a-report-with-a-lo"));

    UiFileTest::UiTest::SetUp();
    SetViewPort(0, 20, 639, 479, true);
    const auto [x, y] = CellPoint(1, 1);
    headless::Script().Click(x, y);
    const std::string fileName = PickFile("OUTPUT\\*.dat");
    EXPECT_EQ(fileName, "a-report-with-a-long-name.dat");
}

TEST_F(FilePicker, NamesTheSystemGaveInUtf8ShowInTheFontsCodePage) {
    fs::create_directory("OUTPUT");
    // "Über-α.dat" in UTF-8, and a name with a byte that is no UTF-8 at all.
    scratch.Write(
        "OUTPUT/\xC3\x9C"
        "ber-\xCE\xB1.dat",
        "");
    scratch.Write("OUTPUT/z\xFF.dat", "");
    headless::Script().Move(100, 300);
    OpenPickerWithoutClick("OUTPUT\\*.dat");
    // Sorted by their bytes, z (7A) before Ü (C3 9C), side by side.
    EXPECT_EQ(PixelsOf(LightGray, 45, 90, 195, 97), TextPixels(50, 90, "z?.dat"));
    EXPECT_EQ(PixelsOf(LightGray, 196, 90, 595, 97), TextPixels(200, 90,
                                                                "\x9A"
                                                                "ber-?.dat"))
        << "Ü is 154";

    UiFileTest::UiTest::SetUp();
    SetViewPort(0, 20, 639, 479, true);
    const auto [x, y] = CellPoint(2, 1);
    headless::Script().Click(x, y);
    EXPECT_EQ(PickFile("OUTPUT\\*.dat"),
              "\xC3\x9C"
              "ber-\xCE\xB1.dat")
        << "picked by its own name";
}

TEST(FontText, MapsUtf8ToTheCodePageAndKeepsOrReplacesOtherBytes) {
    struct Case {
        std::string text;
        std::string lenient;
        std::string strict;
    };
    const Case cases[] = {
        {"plain.inp", "plain.inp", "plain.inp"},
        {"\xC3\xA4\xC3\x9F", "\x84\xE1", "\x84\xE1"},  // ä ß
        {"\xE2\x82\xAC", "?", "?"},                    // € has no code
        {"\xF0\x9F\x98\x80x", "?x", "?x"},             // four bytes, no code
        {"\x84", "\x84", "?"},                         // typed in the program: ä
        {"\xC3", "\xC3", "?"},                         // cut short
        {"\xC3(", "\xC3(", "?("},                      // not followed by a continuation
        {"\xC0\xAF", "\xC0\xAF", "??"},                // overlong
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontText(c.text), c.lenient) << c.text;
        EXPECT_EQ(FontText(c.text, true), c.strict) << c.text;
    }
}

}  // namespace
