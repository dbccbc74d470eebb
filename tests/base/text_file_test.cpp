#include "base/text_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "base/error_stop.hpp"
#include "base/user_output.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "support/work_dir.hpp"

namespace {

using testsupport::FileSizeLimit;
using testsupport::WorkDir;

TEST(TextFile, WritesCrLfAndReadsAnyLineEnd) {
    WorkDir work;
    base::TextFile file;
    base::CreateTextFile(file, "tmp\\lines.txt");
    base::WriteLine(file, "one");
    base::WriteLine(file);
    // WriteText adds no line end, so the file stops right after "three".
    base::WriteText(file, "three");
    base::CloseTextFile(file);
    EXPECT_EQ(work.Read("TMP/lines.txt"), "one\r\n\r\nthree");

    work.Write("TMP/mixed.txt", "a\nb\r\nc\rd");
    // A bare LF, a CR LF pair and a bare CR each end one line. The pair must not give an extra
    // empty line, and "d" counts as a line although nothing ends it.
    base::OpenTextFile(file, "TMP\\MIXED.TXT");
    std::vector<std::string> lines;
    while (!base::AtEndOfFile(file)) lines.push_back(base::ReadLine(file));
    base::CloseTextFile(file);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(TextFile, LongLinesAreReadCut) {
    WorkDir work;
    // Of the 300 characters 255 are returned and the other 45 dropped, so the next read starts at
    // the following line, not inside this one.
    work.Write("TMP/long.txt", std::string(300, 'x') + "\r\nnext\r\n");
    base::TextFile file;
    base::OpenTextFile(file, "TMP\\long.txt");
    EXPECT_EQ(base::ReadLine(file), std::string(255, 'x'));
    EXPECT_EQ(base::ReadLine(file), "next");
    EXPECT_TRUE(base::AtEndOfFile(file));
    EXPECT_EQ(base::ReadLine(file), "");  // reading past the end gives an empty line
    base::CloseTextFile(file);
}

TEST(TextFile, WordsSkipBlanksTabsAndLineEnds) {
    WorkDir work;
    work.Write("TMP/words.txt", "  12\t-3\r\n\r\n  +7 x");
    base::TextFile file;
    base::OpenTextFile(file, "TMP\\words.txt");
    EXPECT_EQ(base::ReadWord(file), "12");
    EXPECT_EQ(base::ReadWord(file), "-3");
    EXPECT_EQ(base::ReadWord(file), "+7");
    // Both line ends skipped on the way to "+7" count, including that of the empty line.
    EXPECT_EQ(base::LinesRead(file), 2);
    EXPECT_EQ(base::ReadWord(file), "x");
    EXPECT_EQ(base::ReadWord(file), "");
    base::CloseTextFile(file);
}

// The operation is a plain function pointer, so the lambda of a case can capture nothing and makes
// its own TextFile.
struct StopCase {
    const char* name;
    void (*operation)();
    const char* message;
};

TEST(TextFile, FailuresStopWithTheSystemErrorCode) {
    WorkDir work;
    const StopCase cases[] = {
        {"create in a missing directory",
         [] {
             base::TextFile f;
             base::CreateTextFile(f, "NOWHERE\\x.dat");
         },
         "pelorantis: runtime error 2: cannot create NOWHERE\\x.dat: No such file or directory"},
        {"open a missing file",
         [] {
             base::TextFile f;
             base::OpenTextFile(f, "INPUT\\none.inp");
         },
         "pelorantis: runtime error 2: cannot open INPUT\\none.inp: No such file or directory"},
        {"delete a missing file", [] { base::DeleteFileChecked("TMP\\none"); },
         "pelorantis: runtime error 2: cannot delete TMP\\none: No such file or directory"},
        {"read a missing binary file", [] { base::ReadBinaryFile("TMP\\none", 10); },
         "pelorantis: runtime error 2: cannot open TMP\\none: No such file or directory"},
        {"create over a directory",
         [] {
             base::TextFile f;
             base::CreateTextFile(f, "OUTPUT");
         },
         "pelorantis: runtime error 21: cannot create OUTPUT: Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            c.operation();
            ADD_FAILURE() << c.name << ": did not stop";
        } catch (const base::Stop& stop) {
            EXPECT_EQ(std::string(stop.what()), c.message) << c.name;
            EXPECT_EQ(stop.code, std::string(stop.what()).find("error 21") != std::string::npos ? 21 : 2)
                << c.name;
        }
    }
}

TEST(TextFile, ProbesAndBinaryRoundTrip) {
    WorkDir work;
    base::TextFile file;
    EXPECT_FALSE(base::TryOpenTextFile(file, "OUTPUT\\none.dat"));
    EXPECT_FALSE(base::TryOpenTextFile(file, "OUTPUT"));  // a directory is not a file
    EXPECT_TRUE(base::TryOpenTextFile(file, "input\\pelor.inp"));
    base::CloseTextFile(file);

    // The 13 and 10 would show any line-end translation, and the 0 any treatment as
    // zero-terminated text.
    const std::vector<std::uint8_t> bytes{0, 1, 2, 255, 13, 10};
    base::WriteBinaryFile("tmp\\vf_1", bytes.data(), bytes.size());
    EXPECT_EQ(base::ReadBinaryFile("TMP\\VF_1", bytes.size()), bytes);
    base::RenameFileChecked("TMP\\vf_1", "TMP\\vf_2");
    EXPECT_FALSE(base::FileExists("TMP\\vf_1"));
    EXPECT_TRUE(base::FileExists("tmp\\vf_2"));
    base::DeleteFileChecked("TMP\\vf_2");
    EXPECT_FALSE(base::FileExists("TMP\\vf_2"));
}

TEST(TextFile, AWholeFileReplacesItsTargetOnlyWhenAllOfItIsWritten) {
    struct Case {
        const char* target;
        int error;  // 0: written
        std::optional<rlim_t> sizeLimit;
        int lines = 4;  // of 62 bytes; the text is handed on in pieces of 64 KB
    };
    // Four lines make 248 bytes, already past the 100-byte limit; 3000 make 186000, so text is
    // handed on well before the finishing call.
    const Case cases[] = {
        {"output\\OLD.DAT", 0, {}},
        {"output\\OLD.DAT", 0, {}, 3000},
        {"NODIR\\x.dat", ENOENT, {}},
        {"OUTPUT", EISDIR, {}},
        {"OUTPUT\\old.dat", EFBIG, 100},           // a full disk, half-way through
        {"OUTPUT\\old.dat", EFBIG, 40000, 3000},   // in the first piece
        {"OUTPUT\\old.dat", EFBIG, 100000, 3000},  // in the last piece
    };
    const std::string old = "old\r\n";
    const std::string line(60, 'n');
    for (const Case& c : cases) {
        std::string written;
        for (int i = 0; i < c.lines; ++i) written += line + "\r\n";
        WorkDir work;
        work.Write("OUTPUT/old.dat", old);
        // Declared outside the block so that the result outlives the limit and the file object,
        // which are both gone before the checks below.
        base::FileProblem problem;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit) limit.emplace(*c.sizeLimit);
            base::TextFile file;
            base::CreateWholeFile(file, c.target);
            for (int i = 0; i < c.lines; ++i) base::WriteLine(file, line);
            // Errors surface here even when creating the file was what failed, as with the missing
            // directory; CreateWholeFile itself does not stop.
            problem = base::FinishWholeFile(file);
        }
        base::RemoveTemporaryFiles();  // as at exit: what was put in place stays
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{}) << c.target;
        if (c.error == 0) {
            EXPECT_FALSE(problem.Failed()) << problem.Text();
            EXPECT_EQ(work.Read("OUTPUT/old.dat"), written);
            continue;
        }
        EXPECT_EQ(problem.osError, c.error) << c.target;
        // The problem carries the name as the caller spelled it, not the host path.
        EXPECT_EQ(problem.file, c.target);
        EXPECT_EQ(work.Read("OUTPUT/old.dat"), old) << c.target;
        EXPECT_TRUE(std::filesystem::is_directory(work.root / "OUTPUT"));
        EXPECT_FALSE(std::filesystem::exists(work.root / "NODIR"));
    }
}

// Relies on Linux's /proc. The iterator's own descriptor is counted in every call, so it cancels
// out when two counts are compared.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Tells a file kept in place from one replaced by a new file under the same name, even when the
// bytes are equal. Gives 0 if the file cannot be examined.
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(TextFile, FilesWrittenFromMemoryReplaceTheOldOnesAndLetThemGo) {
    WorkDir work;
    // Taken before the first write, as the baseline for spotting descriptors that stay open.
    const std::size_t before = OpenDescriptors();
    // The files they replace are closed by a thread of their own: they must all be let go.
    for (int i = 0; i < 300; ++i) base::WriteWholeFile("PS\\page.ps", "run " + std::to_string(i) + "\r\n");
    EXPECT_EQ(work.Read("PS/page.ps"), "run 299\r\n");
    std::size_t open = OpenDescriptors();
    // Closing happens in the background, so the count is polled for up to 200 waits of 10 ms,
    // about two seconds, instead of being checked once.
    for (int wait = 0; wait < 200 && open > before + 1; ++wait) {  // the thread itself may hold one
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = OpenDescriptors();
    }
    EXPECT_LE(open, before + 1);

    // The size is claimed before the bytes are written: past the file-size limit nothing changes.
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(testsupport::StopCode([] { base::WriteWholeFile("PS\\page.ps", std::string(5000, 'x')); }),
                  EFBIG);
    }
    EXPECT_EQ(work.Read("PS/page.ps"), "run 299\r\n");
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});

    // A file that holds the bytes already is kept as it is; one that differs is replaced.
    const ino_t kept = InodeOf(work.root / "PS/page.ps");
    base::WriteWholeFileIfChanged("PS\\page.ps", "run 299\r\n");
    EXPECT_EQ(InodeOf(work.root / "PS/page.ps"), kept);
    // Each text differs from the one before it in its own way: "run 300" has the same length as
    // "run 299", so comparing sizes is not enough; the second is longer; and "run" is only the
    // beginning of what the file then holds, so a match over the new length alone would wrongly
    // keep the old file.
    for (const std::string bytes : {"run 300\r\n", "run 299\r\nand more\r\n", "run"}) {
        base::WriteWholeFileIfChanged("PS\\page.ps", bytes);
        EXPECT_EQ(work.Read("PS/page.ps"), bytes);
    }
}

// The descriptors this process has open, with what each points at (the listing's own left out).
std::map<int, std::string> DescriptorsOpen() {
    std::map<int, std::string> open;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("/proc/", 0) != 0) open[std::stoi(entry.path().filename().string())] = target;
    }
    return open;
}

// What the descriptors opened since `before` point at. The files a rename replaced are let go by a
// thread of their own, so it is given a while to close them.
std::vector<std::string> OpenedSince(const std::map<int, std::string>& before) {
    std::vector<std::string> opened;
    for (int wait = 0; wait < 200; ++wait) {
        opened.clear();
        for (const auto& [descriptor, target] : DescriptorsOpen())
            if (!before.count(descriptor)) opened.push_back(target);
        if (opened.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return opened;
}

// Files let go on the way out, by a stop or an early return: each closes itself, and one being
// written whole takes its temporary file with it and leaves its target as it was.
TEST(TextFile, FilesLetGoUnfinishedCloseAndLeaveNoTemporary) {
    struct Case {
        const char* name;
        void (*operation)();
        int stop;  // 0: returns early, without a stop
    };
    const Case cases[] = {
        {"a file written whole, then a missing file opened",
         [] {
             base::TextFile out;
             base::CreateTextFile(out, "OUTPUT\\old.dat");
             base::WriteLine(out, "new");
             base::TextFile in;
             base::OpenTextFile(in, "INPUT\\none.inp");
         },
         ENOENT},
        {"a file read, then a file created in a missing folder",
         [] {
             base::TextFile in;
             base::OpenTextFile(in, "INPUT\\pelor.inp");
             base::TextFile out;
             base::CreateTextFile(out, "NOWHERE\\x.dat");
         },
         ENOENT},
        {"a file read into one written whole past the file-size limit",
         [] {
             const FileSizeLimit limit(10);
             base::TextFile in;
             base::OpenTextFile(in, "INPUT\\pelor.inp");
             base::TextFile out;
             base::CreateTextFile(out, "OUTPUT\\old.dat");
             while (!base::AtEndOfFile(in)) base::WriteLine(out, base::ReadLine(in));
             base::CloseTextFile(out);
         },
         EFBIG},
        {"two files written whole, then a third over a directory",
         [] {
             base::TextFile first;
             base::CreateWholeFile(first, "OUTPUT\\old.dat");
             base::TextFile second;
             base::CreateTextFile(second, "PS\\new.ps");
             base::TextFile third;
             base::CreateTextFile(third, "OUTPUT");
         },
         EISDIR},
        {"a user's output and a device, then a missing file opened",
         [] {
             base::UserOutput file;
             base::OpenUserOutput(file, "OUTPUT/old.dat");
             base::WriteUserOutput(file, "new");
             base::UserOutput device;
             base::OpenUserOutput(device, "/dev/null");
             base::TextFile in;
             base::OpenTextFile(in, "INPUT\\none.inp");
         },
         ENOENT},
        {"a file written whole and a user's output, left without a stop",
         [] {
             base::TextFile out;
             base::CreateWholeFile(out, "OUTPUT\\old.dat");
             base::WriteLine(out, "new");
             base::UserOutput user;
             base::OpenUserOutput(user, "PS/new.ps");
             base::WriteUserOutput(user, "new");
         },
         0},
    };
    for (const Case& c : cases) {
        WorkDir work;
        work.Write("OUTPUT/old.dat", "old\r\n");
        const std::map<int, std::string> before = DescriptorsOpen();
        EXPECT_EQ(testsupport::StopCode(c.operation), c.stop) << c.name;
        EXPECT_EQ(OpenedSince(before), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(work.Read("OUTPUT/old.dat"), "old\r\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(work.root / "PS/new.ps")) << c.name;
    }
}

// A moved file is its new owner's: the old one neither closes it nor removes its temporary, and a
// file moved over another lets the other go.
// Files put in place together: a signal that ends the program before the renames leaves every old
// file, one that comes between the first and the last rename waits for the last. The program's
// ending is in a child, which ends as the tool would on SIGTERM.
TEST(TextFile, FilesPutInPlaceTogetherAreAllNewOrAllOld) {
    for (const bool betweenRenames : {false, true}) {
        SCOPED_TRACE(betweenRenames ? "the signal between the renames" : "the signal before them");
        WorkDir work;
        const char* const names[] = {"OUTPUT/a.out", "OUTPUT/b.out", "OUTPUT/c.out"};
        for (const char* name : names) work.Write(name, "old");
        const pid_t child = ::fork();
        if (child == 0) {
            base::RemoveTemporaryFilesOnSignals();
            base::TextFile files[3];
            std::vector<base::TextFile*> all;
            for (int i = 0; i < 3; ++i) {
                base::CreateWholeHostFile(files[i], names[i], names[i]);
                base::WriteText(files[i], "new");
                all.push_back(&files[i]);
            }
            const auto signalSelf = [] {
                ::kill(::getpid(), SIGTERM);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            };
            if (!betweenRenames) signalSelf();
            static bool signalled = false;
            base::PutInPlaceTogether(all, betweenRenames ? +[] {
                if (std::exchange(signalled, true)) return;
                ::kill(::getpid(), SIGTERM);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
                                                         : nullptr);
            std::this_thread::sleep_for(std::chrono::seconds(2));  // the signal ends it meanwhile
            ::_exit(0);
        }
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
        for (const char* name : names) EXPECT_EQ(work.Read(name), betweenRenames ? "new" : "old") << name;
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
    }
}

TEST(TextFile, AMovedFileBelongsToItsNewOwner) {
    WorkDir work;
    work.Write("OUTPUT/old.dat", "old\r\n");
    const std::map<int, std::string> before = DescriptorsOpen();
    {
        base::TextFile first;
        base::CreateWholeFile(first, "OUTPUT\\old.dat");
        base::WriteLine(first, "first");
        base::TextFile moved(std::move(first));
        base::TextFile second;
        base::CreateWholeFile(second, "PS\\new.ps");
        second = std::move(moved);
        EXPECT_FALSE(base::FinishWholeFile(second).Failed());
    }
    EXPECT_EQ(work.Read("OUTPUT/old.dat"), "first\r\n");
    EXPECT_FALSE(std::filesystem::exists(work.root / "PS/new.ps"));
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(OpenedSince(before), std::vector<std::string>{});
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
    return text;
}

// The permission bits of a file in octal ("600"), or empty when it is not there.
std::string ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? Octal(info.st_mode & 07777) : "";
}

// A file replaced whole keeps the permissions its user gave it (a report made private stays
// private), on every path that replaces one; a new file gets what the file-creation mask leaves.
TEST(TextFile, AReplacedFileKeepsItsPermissions) {
    struct Way {
        const char* name;
        void (*replace)();
    };
    const Way ways[] = {
        {"a run's file", [] { base::WriteWholeFile("OUTPUT\\old.dat", "new\r\n"); }},
        {"a file the user edits",
         [] {
             base::TextFile file;
             base::CreateWholeFile(file, "output\\OLD.DAT");
             base::WriteLine(file, "new");
             EXPECT_FALSE(base::FinishWholeFile(file).Failed());
         }},
        {"a user's output",
         [] {
             base::UserOutput out;
             EXPECT_EQ(base::OpenUserOutput(out, "OUTPUT/old.dat"), "");
             base::WriteUserOutput(out, "new\r\n");
             EXPECT_EQ(base::FinishUserOutput(out), "");
         }},
    };
    for (const Way& way : ways)
        for (const mode_t mode : {0600, 0640, 0604, 0644, 0755, 0666}) {
            WorkDir work;
            work.Write("OUTPUT/old.dat", "old\r\n");
            ASSERT_EQ(::chmod((work.root / "OUTPUT/old.dat").c_str(), mode), 0);
            way.replace();
            EXPECT_EQ(work.Read("OUTPUT/old.dat"), "new\r\n") << way.name;
            EXPECT_EQ(ModeOf(work.root / "OUTPUT/old.dat"), Octal(mode)) << way.name;
        }
    WorkDir work;
    std::ofstream(work.root / "OUTPUT/plain.dat") << "made by the C++ library";
    base::WriteWholeFile("OUTPUT\\new.dat", "new\r\n");
    EXPECT_EQ(ModeOf(work.root / "OUTPUT/new.dat"), ModeOf(work.root / "OUTPUT/plain.dat"));
}

}  // namespace
