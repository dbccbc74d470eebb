/*
 * Checks that a rectangle saved from the screen, or the whole screen saved as three strip files,
 * comes back exactly as it was. The round-trip tests share one path: paint a pattern, copy the
 * screen, save, draw over the saved area, restore, then compare all pixels with the copy.
 * Rectangles go into numbered slots in memory, whose contents the held-region and held-byte counts
 * follow. Strip files are saved, restored and deleted under one base name, and the last tests
 * cover a disk that refuses them and files that are absent or too short.
 */
#include "ui/region_save.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"
#include "ui/primitives.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using testsupport::PaintTestPattern;
using testsupport::Screen;
namespace fs = std::filesystem;

class RegionSave : public uitest::UiFileTest {};

TEST_F(RegionSave, RestoringAtTheSameCornerGivesBackTheScreenAndTheMemory) {
    PaintTestPattern();
    const auto before = Screen();
    // The heap as the C library counts it (all zero under the sanitizers' allocator).
    const std::size_t heapBefore = ::mallinfo2().uordblks;
    // The region extends 5 pixels past the panel, which spans x 120 to 520 and y 220 to 260. The
    // panel's outer frame starts at x 118 and its shadow runs to x 524, so a tighter region would
    // leave remnants after the restore.
    SaveRegion(115, 215, 525, 265, 3);
    const std::size_t heldWhileOpen = RegionBytesHeld();
    const std::size_t heapWhileOpen = ::mallinfo2().uordblks;
    DrawDialogPanel(120, 220, 400, 40, 13);
    const bool drawn = Screen() != before;
    RestoreRegion(115, 215, 3);
    const std::size_t heapAfter = ::mallinfo2().uordblks;
    // The checks wait until the last heap reading, so nothing the assertions allocate enters the
    // comparison.
    EXPECT_TRUE(drawn);
    EXPECT_EQ(heldWhileOpen, ImageSize(115, 215, 525, 265));
    EXPECT_GE(heapWhileOpen - heapBefore, heapBefore == 0 ? 0 : ImageSize(115, 215, 525, 265));
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(RegionBytesHeld(), 0u);
    EXPECT_EQ(heapAfter, heapBefore);
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(RegionSave, SavesOnOneSlotNestAndSlotsAreIndependent) {
    PaintTestPattern();
    const auto original = Screen();
    SaveRegion(100, 100, 300, 200, 3);
    FillArea(100, 100, 300, 200, Blue);
    const auto withOuter = Screen();
    SaveRegion(150, 120, 250, 180, 4);  // another slot in between
    SaveRegion(120, 110, 280, 190, 3);
    FillArea(120, 110, 280, 190, Red);
    RestoreRegion(120, 110, 3);  // the inner save of slot 3 comes back first
    // Slot 4 was saved while its area was plain Blue, so the screen returns to the state with only
    // the outer fill.
    RestoreRegion(150, 120, 4);
    EXPECT_EQ(Screen(), withOuter);
    RestoreRegion(100, 100, 3);
    EXPECT_EQ(Screen(), original);
    EXPECT_EQ(RegionsHeld(), 0u);
}

TEST_F(RegionSave, AHundredSavesAndRestoresHoldNoMoreThanOne) {
    PaintTestPattern();
    const auto before = Screen();
    for (int i = 0; i < 100; ++i) {
        SaveRegion(115, 215, 525, 265, 3);
        EXPECT_EQ(RegionsHeld(), 1u);
        EXPECT_EQ(RegionBytesHeld(), ImageSize(115, 215, 525, 265));
        DrawButton(120, 220, 400, 40, i % 16, 7, 8, 0, "");
        RestoreRegion(115, 215, 3);
        EXPECT_EQ(RegionBytesHeld(), 0u);
    }
    EXPECT_EQ(Screen(), before);
}

TEST_F(RegionSave, RestoringAnEmptySlotPutsNothingBack) {
    PaintTestPattern();
    const auto before = Screen();
    RestoreRegion(0, 0, 2);
    EXPECT_EQ(Screen(), before);
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(RegionSave, RegionsFollowTheViewport) {
    PaintTestPattern();
    const auto before = Screen();
    SetViewPort(0, 20, 639, 479, true);
    SaveRegion(120, 90, 520, 246, 3);
    // With the viewport's top at 20, row 90 here is screen row 110, the row checked below.
    FillArea(120, 90, 520, 246, Black);
    EXPECT_EQ(testsupport::ScreenPixel(120, 110), Black);
    // Shows that the pattern was not already black there, so the fill really changed the pixel.
    EXPECT_NE(before[110 * 640 + 120], Black);
    RestoreRegion(120, 90, 3);
    EXPECT_EQ(Screen(), before);
}

TEST_F(RegionSave, WholeScreenRoundTripsThroughThreeStripFiles) {
    std::filesystem::create_directory("TMP");
    PaintTestPattern();
    const auto before = Screen();
    SaveScreenToFiles("tmp\\hlp");  // the directory's letter case does not matter
    namespace fs = std::filesystem;
    // The strips take 161, 160 and 159 rows, together the 480 of the screen.
    EXPECT_EQ(fs::file_size("TMP/hlp_1"), ImageSize(0, 0, 639, 160));
    EXPECT_EQ(fs::file_size("TMP/hlp_2"), ImageSize(0, 161, 639, 320));
    EXPECT_EQ(fs::file_size("TMP/hlp_3"), ImageSize(0, 321, 639, 479));
    // A row of 640 pixels takes 320 bytes, so this strip is 4 + 51520 = 51524 bytes.
    EXPECT_EQ(fs::file_size("TMP/hlp_1"), 4u + 320u * 161u);  // 4 bits a pixel: within one block
    FillArea(0, 0, 639, 479, Brown);
    RestoreScreenFromFiles("TMP\\hlp");
    EXPECT_EQ(Screen(), before);
    DeleteScreenFiles("TMP\\hlp");
    EXPECT_TRUE(fs::is_empty("TMP"));
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(RegionSave, PickerStripsInTheLowerViewportKeepTheTitleBar) {
    PaintTestPattern();
    const auto before = Screen();
    SetViewPort(0, 20, 639, 479, true);
    SaveScreenToFiles("v");
    EXPECT_TRUE(std::filesystem::exists("v_1") && std::filesystem::exists("v_3"));
    // Covers screen rows 20 to 479 only. Rows 0 to 19 keep the pattern, so a restore that
    // disturbed them would fail the comparison.
    FillArea(0, 0, 639, 479, Brown);
    RestoreScreenFromFiles("v");
    DeleteScreenFiles("v");
    EXPECT_EQ(Screen(), before);
}

TEST_F(RegionSave, AScreenCopyTheDiskCannotTakeIsHeldInMemoryAndStillComesBack) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        rlim_t sizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"no TMP folder", [] { fs::remove_all("TMP"); }, 0},
        // What a read-only folder is to a user who is not the superuser, for every user.
        {"TMP a file",
         [] {
             // The directory has to go first, since a file cannot be created under its name.
             fs::remove_all("TMP");
             std::ofstream("TMP") << "x";
         },
         0},
        {"a full disk after the first strip", [] {}, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories("TMP");
        c.fault();
        PaintTestPattern();
        const auto before = Screen();
        {
            // The limit lasts only for this block, so the restore and the later copy run without
            // it.
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
            ASSERT_EQ(testsupport::StopCode([] { SaveScreenToFiles("TMP\\hlp"); }), 0);
        }
        FillArea(0, 0, 639, 479, Brown);
        RestoreScreenFromFiles("TMP\\hlp");
        DeleteScreenFiles("TMP\\hlp");
        EXPECT_EQ(Screen(), before);
        EXPECT_TRUE(!fs::is_directory("TMP") || fs::is_empty("TMP")) << "no strip left behind";
        // The next copy goes to the files again once they can be written.
        if (!fs::is_directory("TMP")) fs::remove("TMP");
        // TMP may be absent, a plain file or still a directory here. Removing an absent path is no
        // error, and an existing directory is kept.
        fs::create_directories("TMP");
        SaveScreenToFiles("TMP\\hlp");
        EXPECT_TRUE(fs::exists("TMP/hlp_3"));
        DeleteScreenFiles("TMP\\hlp");
    }
}

TEST_F(RegionSave, MissingStripFilesStopTheProgram) {
    // Nothing saved under this base: the files to delete are missing.
    EXPECT_EQ(testsupport::StopCode([] { DeleteScreenFiles("v"); }), ENOENT);
    EXPECT_EQ(testsupport::StopCode([] { RestoreScreenFromFiles("v"); }), ENOENT);
}

TEST_F(RegionSave, ShortStripFileStopsTheRestoreInsteadOfReadingPastIt) {
    SaveScreenToFiles("v");
    // The full second strip would be 4 + 320 * 160 = 51204 bytes; the first stays whole.
    std::filesystem::resize_file("v_2", 1000);
    EXPECT_EQ(testsupport::StopCode([] { RestoreScreenFromFiles("v"); }), 100);
}

}  // namespace
