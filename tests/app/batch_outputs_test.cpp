// The batch tool's outputs as a user meets them: the paths named on the command line are the
// user's (every kind of target), a failed write fails, signals leave nothing behind, memory stays
// flat over any number of runs, and tools sharing a folder write one run's files at a time.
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
