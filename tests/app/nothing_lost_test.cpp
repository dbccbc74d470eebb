// Faults a user meets with the files of a run: a disk that fills up, two batch runs at once, names
// and files that are not what they seem. Nothing may be lost, mixed or hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error_stop.hpp"
#include "base/text_file.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/platform.hpp"
#include "report/parameter_file.hpp"
#include "screens/help_viewer.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"
#include "ui/region_save.hpp"

namespace {

using testsupport::WorkDir;

std::string ParameterFile(int phase, int q, int p, const std::string& stem) {
    return "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: " + std::to_string(phase) +
           "\r\nnumber of vectors NV      [nv<10]: 1\r\nQ P components nv times          :   " +
           std::to_string(q) + " " + std::to_string(p) + "\r\ndata output file name            : " + stem +
           ".dat\r\nPostScript output  file          : " + stem +
           ".ps\r\naxial ratio c/a                  :  4.236\r\n";
}

// The page without its two dated lines, which differ from one minute to the next.
std::string Undated(const std::string& page) {
    std::string kept;
    std::size_t from = 0;
    for (std::size_t end; (end = page.find("\r\n", from)) != std::string::npos; from = end + 2) {
        const std::string line = page.substr(from, end - from);
        if (line.rfind("%   (", 0) == 0 || line.rfind("((", 0) == 0) continue;
        kept += line + "\n";
    }
    return kept;
}

TEST(NothingLost, ARunThatCannotWriteLeavesTheOldFilesAsTheyWere) {
    WorkDir work;
    ui::InitGraph();
    testsupport::ExecuteRun();
    const auto before = work.Files();
    testsupport::WindowParameters().vectorCount =
        9;  // a longer report and page, which the limit below cuts short
    for (const std::size_t limit : {std::size_t{0}, std::size_t{100}, std::size_t{5000}}) {
        SCOPED_TRACE(limit);
        int code = 0;
        {
            testsupport::FileSizeLimit full(limit);
            code = testsupport::StopCode([] { testsupport::ExecuteRun(); });
        }
        EXPECT_EQ(code, EFBIG);
        EXPECT_EQ(work.Files(), before) << "every file of the last run byte for byte";
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
    }
}

TEST(NothingLost, TheFileSizeLimitIsAFailedWriteNotAKilledProgram) {
    WorkDir work;
    const std::string run =
        std::string(PELORANTIS_BATCH) + " --phase T2 --vector 1,1 --vector t,2 --vector 1/t,3";
    ASSERT_EQ(std::system((run + " >/dev/null").c_str()), 0);
    const auto before = work.Files();
    // A shell of its own, so that the limit and the signal's default action are the user's.
    const int raw = std::system(("sh -c 'ulimit -f 20; exec " + run + "' >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by a signal";
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "a file that could not be written";
    EXPECT_EQ(work.Files(), before);
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
}

TEST(NothingLost, TwoBatchRunsAtOnceLeaveOneRunsWholeFiles) {
    WorkDir work;
    work.Write("INPUT/a.inp", ParameterFile(1, 1, 1, "same"));
    work.Write("INPUT/b.inp", ParameterFile(8, 4, 32, "same"));
    const std::string batch = PELORANTIS_BATCH;
    const auto solo = [&](const char* name) {
        EXPECT_EQ(std::system((batch + " " + name + " >/dev/null").c_str()), 0);
        return std::pair{work.Read("OUTPUT/same.dat"), Undated(work.Read("PS/same.ps"))};
    };
    const auto a = solo("a.inp");
    const auto b = solo("b.inp");
    ASSERT_NE(a.first, b.first);
    for (int round = 0; round < 50; ++round) {
        const int status =
            std::system((batch + " a.inp >/dev/null & " + batch + " b.inp >/dev/null; wait").c_str());
        ASSERT_EQ(status, 0);
        const std::string report = work.Read("OUTPUT/same.dat");
        const std::string page = Undated(work.Read("PS/same.ps"));
        EXPECT_TRUE(report == a.first || report == b.first) << "round " << round << ": a mixed report";
        EXPECT_TRUE(page == a.second || page == b.second) << "round " << round << ": a mixed page";
    }
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
}

TEST(NothingLost, FilesThatAreNotRegularAreRefusedWithoutBeingRead) {
    WorkDir work;
    ASSERT_EQ(::mkfifo((work.root / "INPUT/fifo.inp").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", work.root / "INPUT/zero.inp");
    for (const char* name : {"fifo.inp", "zero.inp"}) {
        testsupport::WindowSession().paramFileName = name;
        std::string message;
        try {
            report::LoadParameters(testsupport::WindowSession());
        } catch (const base::Stop& stop) {
            message = std::string(stop.what());
        }
        EXPECT_EQ(message, "pelorantis: runtime error 22: cannot open INPUT\\" + std::string(name) +
                               ": not a regular file");
    }

    // A screen strip replaced by an endless device is refused before it is read.
    ui::InitGraph();
    ui::SaveScreenToFiles("TMP\\hlp");
    std::filesystem::remove(work.root / "TMP/hlp_2");
    std::filesystem::create_symlink("/dev/zero", work.root / "TMP/hlp_2");
    EXPECT_EQ(testsupport::StopCode([] { ui::RestoreScreenFromFiles("TMP\\hlp"); }), EINVAL);
}

TEST(NothingLost, AHelpPageOfAMillionLinesKeepsOnlyTheRowsTheScreenShows) {
    WorkDir work;
    {
        std::FILE* file = std::fopen((work.root / "SYSTEM/long.hlp").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("1\r\npage 1\r\nTitle\r\n", file);
        for (int i = 0; i < 1000000; ++i) std::fputs("a line of the one long page\r\n", file);
        std::fputs("------\r\n", file);
        std::fclose(file);
    }
    const screens::HelpPage page = screens::ReadHelpPage("SYSTEM\\long.hlp", 1);
    EXPECT_FALSE(page.problem.Failed());
    EXPECT_EQ(page.lastRow, 1000002);
    EXPECT_LE(page.rows.size(), 41u);
    EXPECT_EQ(page.rows.back().row, 41);
}

}  // namespace
