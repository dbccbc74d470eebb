#include "ui/file_utils.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/region_save.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
namespace fs = std::filesystem;

class FileUtils : public uitest::UiFileTest {};

const std::string LongLine = std::string(300, 'L');
const std::string Report = "first\r\nsecond\r\n" + LongLine + "\r\nlast\r\n";

TEST_F(FileUtils, ReplaceLineRewritesOnlyThatLine) {
    scratch.Write("OUTPUT/pelor.dat", Report);
    ReplaceLineInFile(2, "output\\PELOR.DAT", "changed");
    EXPECT_EQ(scratch.Read("OUTPUT/pelor.dat"), "first\r\nchanged\r\n" + LongLine + "\r\nlast\r\n");
    EXPECT_FALSE(fs::exists("tmp.tmp"));
    EXPECT_FALSE(fs::exists("OUTPUT/PELOR.DAT"));  // the file keeps its own spelling
}

TEST_F(FileUtils, ReplaceLineWithNoSuchLineGivesTheFileBackWithLongLinesWhole) {
    for (int n : {0, 5, 1000, -1}) {
        scratch.Write("OUTPUT/pelor.dat", Report);
        ReplaceLineInFile(n, "OUTPUT\\pelor.dat", "changed");
        EXPECT_EQ(scratch.Read("OUTPUT/pelor.dat"), Report) << n;
    }
    // Bare LF line ends and a last line without one come back as CR LF lines.
    scratch.Write("a.txt", "one\ntwo");
    ReplaceLineInFile(0, "a.txt", "x");
    EXPECT_EQ(scratch.Read("a.txt"), "one\r\ntwo\r\n");
}

TEST_F(FileUtils, ReplacingTheLongLineCutsNothingElse) {
    scratch.Write("r.dat", Report);
    ReplaceLineInFile(3, "r.dat", "short");
    EXPECT_EQ(scratch.Read("r.dat"), "first\r\nsecond\r\nshort\r\nlast\r\n");
}

TEST_F(FileUtils, ReplaceLineInAMissingFileStopsTheProgram) {
    EXPECT_EQ(testsupport::StopCode([] { ReplaceLineInFile(1, "OUTPUT\\none.dat", "x"); }), ENOENT);
}

TEST_F(FileUtils, ReadLineOfFileCountsFromOne) {
    scratch.Write("r.dat", Report);
    struct Case {
        int n;
        std::string expected;
    };
    for (const Case& c : {Case{0, "first"}, Case{1, "first"}, Case{2, "second"},
                          Case{3, std::string(255, 'L')}, Case{4, "last"}, Case{5, ""}, Case{99, ""}}) {
        EXPECT_EQ(ReadLineOfFile("R.DAT", c.n), c.expected) << c.n;
    }
}

TEST_F(FileUtils, CopyTextFileCopiesLineByLine) {
    scratch.Write("OUTPUT/pelor.dat", "a\nb\r\n" + LongLine);
    scratch.Write("view.tmp", "old content that is replaced\r\n");
    CopyTextFile("OUTPUT\\pelor.dat", "view.tmp");
    EXPECT_EQ(scratch.Read("view.tmp"), "a\r\nb\r\n" + LongLine + "\r\n");
}

TEST_F(FileUtils, CopyOfAMissingFileShowsANoticeAndLeavesTheTargetAlone) {
    scratch.Write("view.tmp", "kept");
    testsupport::PaintTestPattern();
    const auto before = testsupport::Screen();
    headless::Script().Click(300, 300);
    CopyTextFile("OUTPUT\\none.dat", "view.tmp");
    EXPECT_EQ(scratch.Read("view.tmp"), "kept");
    EXPECT_EQ(testsupport::Screen(), before);
    EXPECT_EQ(headless::PendingScriptItems(), 0u);  // the notice waited for the click
}

TEST_F(FileUtils, CopyNoticeNamesTheMissingFile) {
    headless::SetIdlePollLimit(0);
    EXPECT_THROW(CopyTextFile("OUTPUT\\none.dat", "view.tmp"), headless::ScriptExhausted);
    // Still open: the message, centred in the box.
    const std::string message = "OUTPUT\\none.dat does not exist";
    const int x = 120 + static_cast<int>(std::nearbyint((400 - 8.0 * message.size()) / 2)) + 1;
    EXPECT_EQ(testsupport::PixelsOf(LightCyan), testsupport::TextPixels(x, 315, message));
    EXPECT_FALSE(fs::exists("view.tmp"));
}

// The descriptors this process has open, with what each points at (the listing's own left out).
std::map<int, std::string> OpenDescriptors() {
    std::map<int, std::string> open;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind("/proc/", 0) != 0) open[std::stoi(entry.path().filename().string())] = target;
    }
    return open;
}

// What the descriptors opened since `before` point at.
std::vector<std::string> OpenedSince(const std::map<int, std::string>& before) {
    std::vector<std::string> opened;
    for (const auto& [descriptor, target] : OpenDescriptors())
        if (!before.count(descriptor)) opened.push_back(target);
    return opened;
}

// The files being written whole in `directory`.
std::vector<std::string> Temporaries(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().rfind(".pelorantis-", 0) == 0) found.push_back(entry.path());
    return found;
}

TEST_F(FileUtils, StoppedCopiesLeaveNoOpenFileAndNoTemporary) {
    fs::create_directory("OUTPUT");
    scratch.Write("OUTPUT/copy.dat", "kept\r\n");
    const std::map<int, std::string> before = OpenDescriptors();
    // Each copy has its target's temporary file open when the missing source stops it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(testsupport::StopCode([] { CopyTextFileWhole("INPUT\\none.inp", "OUTPUT\\copy.dat"); }),
                  ENOENT);
    EXPECT_EQ(OpenedSince(before), std::vector<std::string>{});
    EXPECT_EQ(Temporaries("OUTPUT"), std::vector<std::string>{});
    EXPECT_EQ(scratch.Read("OUTPUT/copy.dat"), "kept\r\n");
}

TEST_F(FileUtils, DeleteFileIfPresentDeletesOrDoesNothing) {
    scratch.Write("TMP/x.tmp", "x");
    DeleteFileIfPresent("tmp\\X.TMP");
    EXPECT_FALSE(fs::exists("TMP/x.tmp"));
    DeleteFileIfPresent("tmp\\X.TMP");
    DeleteFileIfPresent("NOWHERE\\x.tmp");
}

TEST_F(FileUtils, FindFilesListsMatchingRegularVisibleFilesSortedByName) {
    for (const char* name :
         {"b.inp", "A.INP", "c.inp", "notes.txt", ".hidden.inp", "a-very-long-name.inp", "x.inpx"}) {
        scratch.Write(std::string("INPUT/") + name, "");
    }
    fs::create_directory("INPUT/dir.inp");
    EXPECT_EQ(FindFiles("input\\*.inp"),
              (std::vector<std::string>{"a-very-long-name.inp", "A.INP", "b.inp", "c.inp"}));
    EXPECT_EQ(FindFiles("INPUT\\?.INP"), (std::vector<std::string>{"A.INP", "b.inp", "c.inp"}));
    EXPECT_EQ(FindFiles("INPUT\\*.*").size(), 6u);
    EXPECT_EQ(FindFiles("INPUT\\*.inp", 2), (std::vector<std::string>{"a-very-long-name.inp", "A.INP"}));
    EXPECT_TRUE(FindFiles("MISSING\\*.inp").empty());
    EXPECT_TRUE(FindFiles("INPUT\\*.dat").empty());
}

TEST_F(FileUtils, FindFilesKeepsTheFirstHundred) {
    for (int i = 0; i < 120; ++i) {
        scratch.Write("OUTPUT/r" +
                          std::string(i < 10    ? "00"
                                      : i < 100 ? "0"
                                                : "") +
                          std::to_string(i) + ".dat",
                      "");
    }
    std::size_t matched = 0;
    const std::vector<std::string> names = FindFiles("OUTPUT\\*.dat", MaxListedFiles, &matched);
    EXPECT_EQ(matched, 120u);
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "r000.dat");
    EXPECT_EQ(names.back(), "r099.dat");
}

TEST_F(FileUtils, FindFilesWithoutADirectorySearchesTheWorkingDirectory) {
    scratch.Write("pelor.inp", "");
    EXPECT_EQ(FindFiles("*.INP"), (std::vector<std::string>{"pelor.inp"}));
}

}  // namespace
