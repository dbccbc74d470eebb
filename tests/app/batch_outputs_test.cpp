// The batch tool's outputs as a user meets them: the paths named on the command line are the
// user's (every kind of target), no output takes the place of an input or of another output, a
// failed write fails, signals and killed tools leave nothing behind, memory stays flat over any
// number of runs, and tools sharing a folder write one run's files at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_tool.hpp"
#include "support/work_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::WorkDir;

// Every temporary file the program names: hidden, with its process number.
std::vector<std::string> Temporaries(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().rfind(".pelorantis-", 0) == 0) found.push_back(entry.path());
    return found;
}

// Starts the batch tool in the working directory with `arguments`; its output goes nowhere.
pid_t StartBatch(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(PELORANTIS_BATCH)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(PELORANTIS_BATCH, argv.data());
        ::_exit(127);
    }
    return child;
}

// The exit status, or 128 + the signal that ended it; its peak memory in kilobytes.
int Wait(pid_t child, long* peakKb = nullptr) {
    int raw = 0;
    rusage usage{};
    ::wait4(child, &raw, 0, &usage);
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST(BatchOutputs, EachKindOfTargetIsWrittenAsItsUserMeantOrRefused) {
    struct Case {
        const char* kind;
        const char* prepare;  // shell commands run first in the working directory
        const char* target;   // the path given
        int status;
        const char* check;     // a shell test that must hold afterwards
        bool refused = false;  // before the first run
    };
    const Case cases[] = {
        {"a new name", "", "new.out", 0, "test -s new.out"},
        {"a regular file", "echo old > old.out", "old.out", 0, "! grep -q '^old$' old.out"},
        {"a private file stays private, and so do the run's files it replaces",
         "echo old > mine.out; echo old > OUTPUT/pelor.dat; chmod 600 mine.out OUTPUT/pelor.dat", "mine.out",
         0,
         "test $(stat -c %a mine.out) = 600 && test $(stat -c %a OUTPUT/pelor.dat) = 600 && "
         "! grep -q '^old$' mine.out && ! grep -q '^old$' OUTPUT/pelor.dat"},
        {"an other-case twin is another file", "echo old > twin.out", "TWIN.out", 0,
         "grep -q '^old$' twin.out && test -s TWIN.out"},
        {"a backslash is part of the name", "mkdir -p sub", "'sub\\x.out'", 0,
         "test -s 'sub\\x.out' && test -z \"$(ls sub)\""},
        {"a symbolic link: the file it points to is replaced, the link stays",
         "echo old > real.out; ln -s real.out link.out", "link.out", 0,
         "test -L link.out && ! grep -q '^old$' real.out"},
        {"a FIFO with a reader gets the text", "mkfifo fifo.out; (cat fifo.out > from-fifo &)", "fifo.out", 0,
         "sleep 0.2; test -s from-fifo && test -p fifo.out"},
        {"a full device fails", "", "/dev/full", 1, "true"},
        {"a directory is refused", "mkdir dir.out", "dir.out", 1, "test -d dir.out", true},
        {"a read-only file is refused and kept", "echo old > ro.out; chmod 444 ro.out", "ro.out", 1,
         "grep -q '^old$' ro.out", true},
        {"a folder that is not there is refused", "", "nodir/x.out", 1, "! test -e nodir", true},
    };
    for (const char* option : {"--json", "--csv", "--png"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + ": " + c.kind);
            WorkDir work;
            ASSERT_EQ(std::system(c.prepare), 0);
            const auto before = work.Files();
            const testsupport::BatchOutcome outcome =
                testsupport::RunBatchTool(std::string(option) + " " + c.target + " pelor.inp");
            EXPECT_EQ(outcome.status, c.status) << outcome.output;
            EXPECT_EQ(std::system(c.check), 0) << outcome.output;
            // A refused target costs no run: the working directory's files stay as they were.
            if (c.refused) {
                EXPECT_EQ(work.Files(), before);
            }
            EXPECT_EQ(Temporaries(work.root), std::vector<std::string>{});
        }
}

// Each clash is found before the first run: exit 2, naming both, and every file as it was.
TEST(BatchOutputs, NoOutputTakesThePlaceOfAnInputOrOfAnotherOutput) {
    struct Case {
        const char* kind;
        const char* prepare;
        const char* arguments;
        const char* named;  // what the message says
    };
    const Case cases[] = {
        {"the parameter file as --json", "", "--json INPUT/pelor.inp pelor.inp",
         "--json INPUT/pelor.inp and the parameter file INPUT\\pelor.inp are one file"},
        {"a parameter path as --csv, through a link", "ln -s INPUT/pelor.inp in.lnk",
         "--csv in.lnk ./INPUT/pelor.inp", "--csv in.lnk and the parameter file ./INPUT/pelor.inp"},
        {"two outputs on one name", "", "--json same.out --csv same.out pelor.inp",
         "--json same.out and --csv same.out are one file"},
        {"two outputs through a symbolic link", "echo old > real.out; ln -s real.out link.out",
         "--json link.out --png real.out", "--json link.out and --png real.out"},
        {"two outputs through a .. path", "mkdir -p sub", "--json x.out --csv sub/../x.out",
         "--json x.out and --csv sub/../x.out"},
        {"two outputs through a hard link", "echo old > a.out; ln a.out b.out", "--json a.out --csv b.out",
         "--json a.out and --csv b.out"},
        {"an output on a run's own report", "", "--json OUTPUT/pelor.dat",
         "--json OUTPUT/pelor.dat and the report OUTPUT\\pelor.dat of INPUT\\pelor.inp"},
        {"an output on the page of a later file", "", "--png PS/pelor.ps INPUT/pelor.inp pelor.inp",
         "--png PS/pelor.ps and the page PS\\pelor.ps of INPUT/pelor.inp"},
        {"an output on the values' report", "", "--phase T4 --vector t,1 --name v --csv OUTPUT/v.dat",
         "--csv OUTPUT/v.dat and the report OUTPUT\\v.dat of the values given"},
        {"two outputs of a sweep", "", "--sweep T2 --json s.out --csv ./s.out",
         "--json s.out and --csv ./s.out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WorkDir work;
        ASSERT_EQ(std::system(c.prepare), 0);
        const auto before = work.Files();
        const testsupport::BatchOutcome outcome = testsupport::RunBatchTool(c.arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
        EXPECT_EQ(work.Files(), before) << outcome.output;
        EXPECT_EQ(Temporaries(work.root), std::vector<std::string>{});
    }
    // What is no clash: files of different runs of one name (a later run replaces them, as in the
    // window), an input given twice, outputs thrown away together.
    WorkDir work;
    EXPECT_EQ(testsupport::RunBatchTool("--json /dev/null --csv /dev/null pelor.inp pelor.inp").status, 0);
}

// Every parameter file is read and checked before the first run: a bad third one costs no run.
TEST(BatchOutputs, ABadFileLaterInTheListCostsNoRun) {
    for (const char* bad : {"bad.inp", "'a b\\c'", "INPUT/notext.inp"}) {
        SCOPED_TRACE(bad);
        WorkDir work;
        work.Write("INPUT/bad.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 9\r\n");
        work.Write("INPUT/notext.inp", std::string(50000, '\0'));
        const auto before = work.Files();
        const testsupport::BatchOutcome outcome =
            testsupport::RunBatchTool(std::string("--json out.json pelor.inp pelor.inp ") + bad);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_EQ(work.Files(), before) << outcome.output;
    }
    WorkDir work;
    work.Write("INPUT/notext.inp", std::string(50000, '\0'));
    EXPECT_NE(
        testsupport::RunBatchTool("notext.inp").output.find("the file is not text: it holds a NUL byte"),
        std::string::npos);
}

// Data on standard output is only data: the names of the files written go to standard error.
TEST(BatchOutputs, StandardOutputCarriesOneOutputAndNothingElse) {
    WorkDir work;
    const testsupport::BatchOutcome png =
        testsupport::RunBatchTool("--png - pelor.inp | head -c 8 | od -An -tx1", false);
    EXPECT_EQ(png.output, " 89 50 4e 47 0d 0a 1a 0a\n");
    for (const char* json : {"-", "/dev/stdout", "/dev/fd/1"}) {
        const testsupport::BatchOutcome outcome = testsupport::RunBatchTool(
            std::string("--json ") + json +
                " pelor.inp | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))'",
            false);
        EXPECT_EQ(outcome.output, "1\n") << json;
    }
    for (const char* arguments : {"--json - --png -", "--json /dev/stdout --csv -",
                                  "--sweep T2 --json - --csv /dev/fd/1", "--json - --csv - --png -"}) {
        const testsupport::BatchOutcome outcome =
            testsupport::RunCommand(std::string(PELORANTIS_BATCH) + " " + arguments + " 2>&1 | cat");
        EXPECT_EQ(outcome.status, 0) << "cat's status";
        EXPECT_NE(outcome.output.find("go to standard output: one output at most may"), std::string::npos)
            << arguments << ": " << outcome.output;
    }
}

// A reader that goes away early (`| head`) is a failed write: status 1, the reason said, and no
// temporary file left, at a run, in a sweep and with a picture waiting.
TEST(BatchOutputs, AClosedPipeIsAFailedWriteAndLeavesNothingBehind) {
    WorkDir work;
    std::string files;
    for (int i = 0; i < 300; ++i) files += " pelor.inp";
    for (const std::string& arguments :
         {"--json - --csv out.csv --png out.png" + files, files, std::string("--sweep all --json -"),
          std::string("--sweep all --csv -")}) {
        SCOPED_TRACE(arguments.substr(0, 60));
        const testsupport::BatchOutcome outcome =
            testsupport::RunCommand("(" + std::string(PELORANTIS_BATCH) + " " + arguments +
                                    " 2>err.txt; echo $? >status.txt) | head -c 100 >/dev/null");
        EXPECT_EQ(work.Read("status.txt"), "1\n");
        EXPECT_NE(work.Read("err.txt").find("cannot write standard output: standard output was closed"),
                  std::string::npos)
            << work.Read("err.txt");
        EXPECT_FALSE(fs::exists(work.root / "out.csv"));
        EXPECT_EQ(Temporaries(work.root), std::vector<std::string>{});
    }
}

// The temporary files of a tool killed outright go at the next start; a living tool's stay, and
// that tool ends well.
TEST(BatchOutputs, AToolRemovesTheTemporaryFilesOfToolsThatAreGone) {
    WorkDir work;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    Wait(gone);
    const std::string stale = ".pelorantis-" + std::to_string(gone) + "-1";
    for (const char* folder : {"OUTPUT/", "PS/", "SYSTEM/", "TMP/", ""}) work.Write(folder + stale, "left");
    work.Write(".pelorantis-x-1", "not ours");
    // A living tool, writing its results while the other starts.
    std::vector<std::string> arguments = {"--json", "living.json"};
    for (int i = 0; i < 1500; ++i) arguments.push_back("pelor.inp");
    const pid_t living = StartBatch(arguments);
    const std::string livingTag = ".pelorantis-" + std::to_string(living) + "-";
    const auto livingTemporaries = [&] {
        int count = 0;
        for (const std::string& file : Temporaries(work.root))
            count += file.find(livingTag) != std::string::npos;
        return count;
    };
    while (livingTemporaries() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const testsupport::BatchOutcome outcome = testsupport::RunBatchTool("--json other.json pelor.inp");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_GE(livingTemporaries(), 1) << "the living tool's file is its own";
    EXPECT_EQ(Wait(living), 0);
    EXPECT_TRUE(fs::exists(work.root / "living.json"));
    for (const char* folder : {"OUTPUT/", "PS/", "SYSTEM/", "TMP/", ""})
        EXPECT_FALSE(fs::exists(work.root / (folder + stale))) << folder;
    EXPECT_TRUE(fs::exists(work.root / ".pelorantis-x-1")) << "a name that is not one of ours";
}

// A long value is cut where a message echoes it.
TEST(BatchOutputs, EchoedValuesAreCut) {
    WorkDir work;
    const std::string digits(100000, '7');
    for (const std::string& arguments :
         {"--phase T4 --vector t," + digits, "--phase " + digits + " --vector t,1", "--" + digits,
          "--sweep T2 --p " + digits + " --json -"}) {
        const testsupport::BatchOutcome outcome = testsupport::RunBatchTool(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_LT(outcome.output.size(), 400u) << outcome.output.substr(0, 400);
        EXPECT_NE(outcome.output.find("777..."), std::string::npos) << outcome.output.substr(0, 400);
    }
}

TEST(BatchOutputs, AFailedWriteToStandardOutputFails) {
    WorkDir work;
    for (const char* option : {"--json -", "--csv -", "", "--help", "--version"}) {
        const testsupport::BatchOutcome outcome =
            testsupport::RunBatchTool(std::string(option) + " 2>&1 >/dev/full", false);
        EXPECT_EQ(outcome.status, 1) << option << ": " << outcome.output;
        EXPECT_NE(outcome.output.find("cannot write standard output: No space left on device"),
                  std::string::npos)
            << outcome.output;
    }
}

TEST(BatchOutputs, SignalsLeaveNoTemporaryFile) {
    WorkDir work;
    std::vector<std::string> arguments = {"--json", "all.json", "--csv", "all.csv", "--png", "all.png"};
    for (int i = 0; i < 40; ++i) arguments.push_back("pelor.inp");
    std::mt19937 random(20);
    for (int round = 0; round < 100; ++round) {
        const int signal = round % 3 == 0 ? SIGTERM : round % 3 == 1 ? SIGINT : SIGHUP;
        const pid_t child = StartBatch(arguments);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(child, signal);
        const int status = Wait(child);
        EXPECT_TRUE(status == 0 || status == 128 + signal) << "round " << round << ": " << status;
        ASSERT_EQ(Temporaries(work.root), std::vector<std::string>{}) << "round " << round;
    }
}

TEST(BatchOutputs, MemoryStaysFlatOverManyRuns) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back (its quarantine): peaks say nothing here";
#endif
    WorkDir work;
    const auto peak = [](int runs) {
        std::vector<std::string> arguments = {"--json", "all.json", "--csv", "all.csv"};
        for (int i = 0; i < runs; ++i) arguments.push_back("pelor.inp");
        long kilobytes = 0;
        EXPECT_EQ(Wait(StartBatch(arguments), &kilobytes), 0);
        return kilobytes;
    };
    const long after100 = peak(100);
    const long after2000 = peak(2000);
    EXPECT_LT(after2000 - after100, 2048) << after100 << " KB after 100 runs, " << after2000 << " after 2000";
    // A sweep writes each run's text as it is taken: 32 runs or 8,160 (34 MB of JSON) alike.
    const auto sweepPeak = [](const char* phases, const char* p) {
        long kilobytes = 0;
        EXPECT_EQ(Wait(StartBatch({"--sweep", phases, "--p", p, "--json", "sweep.json"}), &kilobytes), 0);
        return kilobytes;
    };
    const long small = sweepPeak("T2", "1..8");
    const long large = sweepPeak("all", "1..255");
    EXPECT_LT(large - small, 8192) << small << " KB for 32 runs, " << large << " for 8,160";
}

// Tools of different phases write the same two names over and over; whenever the files are read
// under the run lock, the page and the report name one phase.
TEST(BatchOutputs, ToolsSharingAFolderWriteOneRunsFilesAtATime) {
    for (const int tools : {2, 4}) {
        SCOPED_TRACE(std::to_string(tools) + " tools");
        WorkDir work;
        std::vector<pid_t> children;
        for (int t = 1; t <= tools; ++t) {
            const std::string name = "t" + std::to_string(t) + ".inp";
            work.Write("INPUT/" + name, "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: " + std::to_string(t) +
                                            "\r\nnumber of vectors NV      [nv<10]: 2\r\n"
                                            "Q P components nv times          :   1  1  2  1\r\n"
                                            "data output file name            : shared.dat\r\n"
                                            "PostScript output  file          : shared.ps\r\n"
                                            "axial ratio c/a                  :  1.000\r\n");
            children.push_back(StartBatch(std::vector<std::string>(100, name)));
        }
        int rounds = 0;
        while (rounds < 100) {
            const int lock = ::open((work.root / "TMP/.pelorantis.lock").c_str(), O_RDWR | O_CREAT, 0666);
            ASSERT_GE(lock, 0);
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            const bool both =
                fs::exists(work.root / "PS/shared.ps") && fs::exists(work.root / "OUTPUT/shared.dat");
            const std::string page = both ? work.Read("PS/shared.ps") : "";
            const std::string report = both ? work.Read("OUTPUT/shared.dat") : "";
            ::close(lock);
            if (both) {
                const std::size_t at = page.find("(phase  : T");
                ASSERT_NE(at, std::string::npos);
                const std::string phase = page.substr(at + 10, page.find(')', at) - at - 10);
                EXPECT_NE(report.find("DECAGONAL PHASE " + phase + "  *"), std::string::npos)
                    << "round " << rounds << ": the page of " << phase << " beside another run's report";
                ++rounds;
            }
            std::this_thread::yield();
        }
        for (const pid_t child : children) EXPECT_EQ(Wait(child), 0);
        EXPECT_EQ(Temporaries(work.root), std::vector<std::string>{});
    }
}

}  // namespace
