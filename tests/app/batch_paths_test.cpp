// The batch tool's parameter files named by a path, and what both programs say outside a working
// directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/batch_tool.hpp"
#include "support/work_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::WorkDir;

using PathOutcome = testsupport::BatchOutcome;

// `command` through the shell, with standard error unless `withErrors` is false, under a time limit:
// a FIFO that blocked the open would otherwise hang the test.
PathOutcome RunWithLimit(const std::string& command, bool withErrors = true) {
    return testsupport::RunCommand("timeout 20 " + command + (withErrors ? " 2>&1" : " 2>/dev/null"));
}

PathOutcome RunBatchWithLimit(const std::string& arguments, bool withErrors = true) {
    return RunWithLimit(std::string(PELORANTIS_BATCH) + " " + arguments, withErrors);
}

// A parameter file of phase T4 with one vector whose outputs are <stem>.dat and <stem>.ps.
std::string ParameterFileOf(const std::string& stem) {
    return "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\nnumber of vectors NV      [nv<10]: 1\r\n"
           "Q P components nv times          :   2  3\r\ndata output file name            : " +
           stem + ".dat\r\nPostScript output  file          : " + stem +
           ".ps\r\naxial ratio c/a                  :  8.472\r\n";
}

// The working directory moved one level down, into wd/, made the current directory: beside it,
// runs/ holds parameter files that are not inside INPUT.
void WorkInSubfolder(const WorkDir& work) {
    fs::create_directories(work.root / "wd");
    for (const char* folder : {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"})
        fs::rename(work.root / folder, work.root / "wd" / folder);
    fs::create_directories(work.root / "runs");
    work.Write("runs/a.inp", ParameterFileOf("a"));
    fs::current_path(work.root / "wd");
}

TEST(BatchParameterPaths, APathIsReadAsGivenAndTheRunWritesInTheWorkingDirectory) {
    struct Case {
        const char* name;
        std::string arguments;
        void (*prepare)(const WorkDir&);
        int status;
        std::string expected;
        const char* made;  // a file the run must have written, under the current directory
    };
    const std::string absolute = "ABSOLUTE";  // stands for <work>/runs/a.inp, known only in the case
    const Case cases[] = {
        {"INPUT/ as a folder of the path", "INPUT/pelor.inp", nullptr, 0,
         "INPUT/pelor.inp:\n  wrote PS\\pelor.ps\n  wrote OUTPUT\\pelor.dat\n  wrote SYSTEM\\table1.dat\n",
         "OUTPUT/pelor.dat"},
        {"a folder beside the working directory", "../runs/a.inp", WorkInSubfolder, 0,
         "../runs/a.inp:\n  wrote PS\\a.ps\n  wrote OUTPUT\\a.dat\n", "OUTPUT/a.dat"},
        {"an absolute path", absolute, WorkInSubfolder, 0, "/runs/a.inp:\n  wrote PS\\a.ps\n", "PS/a.ps"},
        {"a hidden file, named by its path", "./.hidden.inp",
         [](const WorkDir& w) { w.Write(".hidden.inp", ParameterFileOf("hidden")); }, 0,
         "wrote OUTPUT\\hidden.dat", "OUTPUT/hidden.dat"},
        {"no letter-case matching", "input/PELOR.INP", nullptr, 1,
         "pelorantis-batch: cannot open input/PELOR.INP: No such file or directory (error 2)\n"
         "pelorantis-batch: no file was written; no result or picture was written\n",
         nullptr},
        {"a backslash is part of a name", "'./INPUT\\pelor.inp'", nullptr, 1,
         "cannot open ./INPUT\\pelor.inp: No such file or directory (error 2)", nullptr},
        {"a folder", "INPUT/", nullptr, 1, "pelorantis-batch: cannot open INPUT/: Is a directory (error 21)",
         nullptr},
        {"a FIFO is refused, not waited on", "./pipe.inp",
         [](const WorkDir& w) { ASSERT_EQ(::mkfifo((w.root / "pipe.inp").c_str(), 0600), 0); }, 1,
         "pelorantis-batch: cannot open ./pipe.inp: not a regular file (error 22)", nullptr},
        {"a device", "/dev/zero", nullptr, 1, "cannot open /dev/zero: not a regular file (error 22)",
         nullptr},
        {"refused, named by the path", "sub/bad.inp",
         [](const WorkDir& w) {
             fs::create_directories(w.root / "sub");
             w.Write("sub/bad.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 12\r\n");
         },
         2, "pelorantis-batch: refused sub/bad.inp line 1: phase 12 is not in 1..8", nullptr},
        {"a name without a slash stays a name inside INPUT", "'a\\b.inp'", nullptr, 2,
         "pelorantis-batch: \"a\\b.inp\" is not a plain file name (a name inside INPUT is expected, or a "
         "path with a /)\n",
         nullptr},
    };
    for (const Case& c : cases) {
        WorkDir work;
        if (c.prepare) c.prepare(work);
        const std::string arguments =
            c.arguments == absolute ? (work.root / "runs/a.inp").string() : c.arguments;
        const auto before = work.Files();
        const PathOutcome outcome = RunBatchWithLimit(arguments);
        EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.name << "\n" << outcome.output;
        if (c.made) {
            EXPECT_TRUE(fs::is_regular_file(fs::current_path() / c.made)) << c.name;
        } else {
            EXPECT_EQ(work.Files(), before) << c.name << ": nothing written";
        }
        EXPECT_FALSE(fs::exists(work.root / "runs/OUTPUT")) << c.name << ": nothing beside the file";
    }
}

TEST(BatchParameterPaths, TheResultsNameThePathAsValidText) {
    WorkDir work;
    fs::create_directories(work.root / "sub");
    // A name in UTF-8 stays as it is; a byte that is not UTF-8 is shown as \xNN, since JSON holds
    // UTF-8 only.
    work.Write("sub/caf\xC3\xA9.inp", ParameterFileOf("cafe"));
    work.Write("sub/\xFF.inp", ParameterFileOf("ff"));
    const PathOutcome outcome = RunBatchWithLimit(
        "--json - INPUT/pelor.inp \"$(printf 'sub/caf\\303\\251.inp')\" \"$(printf 'sub/\\377.inp')\"",
        false);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto runs = nlohmann::ordered_json::parse(outcome.output);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs.at(0).at("source"), "INPUT/pelor.inp");
    EXPECT_EQ(runs.at(1).at("source"), "sub/caf\xC3\xA9.inp");
    EXPECT_EQ(runs.at(2).at("source"), "sub/\\xFF.inp");
    EXPECT_TRUE(fs::exists(work.root / "OUTPUT/ff.dat"));
}

// The lines both programs print in a folder with none of the working directory's folders, run from
// the build tree: the template is the source tree's.
std::string OutsideMessage(const std::string& program) {
    return program +
           ": this folder is not a working directory: INPUT, OUTPUT, PS, SYSTEM and TMP are missing; make "
           "one "
           "from the template in the source tree and start " +
           program + " there:\n  cp -r " + PELORANTIS_SOURCE_DIR +
           "/workdir ~/pelorantis && cd ~/pelorantis\n";
}

TEST(WorkingDirectoryCheck, OutsideOneBothProgramsNameTheTemplateAndWriteNothing) {
    struct Case {
        std::string program;
        std::string command;
        int status;
    };
    std::vector<Case> cases = {
        {"pelorantis-batch", PELORANTIS_BATCH, 1},
        {"pelorantis-batch", std::string(PELORANTIS_BATCH) + " ../elsewhere/x.inp", 1}};
#ifdef PELORANTIS_WINDOW_PROGRAM
    // No display: a window program that went on would fail on its first file, or on the display.
    cases.push_back(
        {"pelorantis", std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PELORANTIS_WINDOW_PROGRAM, 2});
#endif
    for (const Case& c : cases) {
        testsupport::ScratchDirectory empty;
        const PathOutcome outcome = RunWithLimit(c.command);
        EXPECT_EQ(outcome.status, c.status) << c.command << "\n" << outcome.output;
        EXPECT_EQ(outcome.output, OutsideMessage(c.program)) << c.command;
        EXPECT_TRUE(fs::is_empty(empty.path)) << c.command;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::path(PELORANTIS_SOURCE_DIR) / "workdir/INPUT/pelor.inp"));
}

TEST(WorkingDirectoryCheck, TheFoldersCountInAnyLetterCase) {
    WorkDir work;
    for (const char* folder : {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"}) {
        std::string lower = folder;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::rename(work.root / folder, work.root / lower);
    }
    const PathOutcome outcome = RunBatchWithLimit("");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(fs::is_regular_file(work.root / "output/pelor.dat"));
}

}  // namespace
