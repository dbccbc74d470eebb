#include "mainscreen/command_loop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text_file.hpp"
#include "core/run_values.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"

namespace {

using headless::Script;
using testsupport::FileSizeLimit;
using testsupport::RunCommands;
using testsupport::StartMainScreen;
using testsupport::WorkDir;

constexpr int PhaseX = 60, PhaseY = 190;

std::size_t Beeps() {
    std::size_t n = 0;
    for (const auto& event : headless::SoundLog()) n += event.frequencyHz == 5000;
    return n;
}

TEST(CommandLoop, PhaseClicksCycleAndSetTheStandardAxialRatio) {
    WorkDir work;
    StartMainScreen();
    for (int click = 1; click <= 8; ++click) {
        Script().Click(PhaseX, PhaseY);
        RunCommands();
        const int expected = click % 8 + 1;
        EXPECT_EQ(testsupport::WindowParameters().phase, expected);
        EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, core::DefaultAxialRatio[expected]);
    }
    EXPECT_EQ(testsupport::WindowParameters().phase, 1);
    EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, 4.236f);
    EXPECT_EQ(Beeps(), 8u);
}

TEST(CommandLoop, PCyclesUpToFourTimesThePhase) {
    WorkDir work;
    StartMainScreen();
    for (int expected : {2, 3, 4, 1}) {
        Script().Click(70, 270);
        RunCommands();
        EXPECT_EQ(testsupport::WindowParameters().vectors[1].p, expected);
        EXPECT_EQ(testsupport::WindowScreen().pLabels[1], std::to_string(expected));
    }
    testsupport::WindowParameters().vectors[1].p = 7;  // left over from T4
    Script().Click(70, 270);
    RunCommands();
    EXPECT_EQ(testsupport::WindowParameters().vectors[1].p, 1);
}

TEST(CommandLoop, QCyclesAndVectorsAboveTheCountDoNothing) {
    WorkDir work;
    StartMainScreen();
    Script().Click(30, 270);
    RunCommands();
    EXPECT_EQ(testsupport::WindowParameters().vectors[1].q, 2);
    EXPECT_EQ(testsupport::WindowScreen().qLabels[1], "1");

    testsupport::WindowParameters().vectorCount = 3;
    const auto beeps = Beeps();
    Script().Click(30, 270 + 4 * 20);  // V5's Q box
    RunCommands();
    EXPECT_EQ(testsupport::WindowParameters().vectors[5].q, 1);
    EXPECT_EQ(Beeps(), beeps) << "no beep for a vector above the count";
}

TEST(CommandLoop, VectorCountIsTypedAndClamped) {
    WorkDir work;
    StartMainScreen();
    struct Case {
        const char* typed;
        int expected;
    };
    for (const Case c : {Case{"0", 1}, Case{"12", 9}, Case{"3", 3}, Case{"", 3}}) {
        Script().Click(60, 230).Type(c.typed).Enter();
        RunCommands();
        EXPECT_EQ(testsupport::WindowParameters().vectorCount, c.expected) << c.typed;
    }
}

TEST(CommandLoop, ACaThatIsNoFinitePositiveNumberIsRefused) {
    struct Case {
        std::string typed;
        float kept;
    };
    // Forty nines are more than a stored real holds: infinite, shown as 0.00 and saved as 0.000.
    const Case cases[] = {{std::string(40, '9'), 4.236f}, {"0", 4.236f}, {"-3", 4.236f}, {"12.5", 12.5f}};
    for (const Case& c : cases) {
        WorkDir work;
        StartMainScreen();
        const auto beeps = Beeps();
        // Forty keys take the dialog a while to read: the next click waits for it.
        Script().Click(60, 210).Type(c.typed).Enter().Wait(1000);
        ASSERT_NO_THROW(RunCommands()) << c.typed;
        EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, c.kept) << c.typed;
        EXPECT_EQ(Beeps() - beeps, c.kept == 4.236f ? 2u : 1u) << c.typed << ": a refusal beeps once more";
    }
}

TEST(CommandLoop, TypedAxialRatioIsShownButTheRunUsesThePhaseValue) {
    WorkDir work;
    StartMainScreen();
    Script().Click(60, 210).Type("7.5").Enter();
    RunCommands();
    EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, 7.5f);
    Script().Click(60, 460);
    RunCommands();
    EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, 4.236f);
    const auto report = work.Read("OUTPUT/pelor.dat");
    EXPECT_NE(report.find("c/a=  4.2360"), std::string::npos);
}

TEST(CommandLoop, ExecuteWritesTheReportAndBeepsWithoutPause) {
    WorkDir work;
    StartMainScreen();
    Script().Click(60, 460);
    RunCommands();
    EXPECT_EQ(testsupport::SpotCount(), 7);
    EXPECT_EQ(testsupport::SplitLines(work.Read("OUTPUT/pelor.dat"))[29],
              "2:   2  -2  -3   0   3   3   32.377   0.555     4.74  -6.52   3.00");
}

// The web page's measure panel asks for a run of one (Q, P): the program sets it up as a loaded file
// would and runs it, as execute does; what the window could not have set up is refused with a beep.
TEST(CommandLoop, AHostRequestRunsItsVectorAlone) {
    WorkDir work;
    StartMainScreen();
    Script().Click(60, 460).Request({2, 1, 8});
    RunCommands();
    const core::Parameters& parameters = testsupport::WindowParameters();
    EXPECT_EQ(parameters.phase, 2);
    EXPECT_FLOAT_EQ(parameters.axialRatio, core::DefaultAxialRatio[2]);
    EXPECT_EQ(parameters.vectorCount, 1);
    EXPECT_EQ(parameters.vectors[1].q, 1);
    EXPECT_EQ(parameters.vectors[1].p, 8);
    EXPECT_EQ(testsupport::WindowScreen().pLabels[1], "8");
    const std::string report = work.Read("OUTPUT/pelor.dat");
    EXPECT_NE(report.find("c/a=  8.4720"), std::string::npos) << report;
    EXPECT_GT(testsupport::SpotCount(), 0);

    const std::size_t beeps = Beeps();
    for (const platform::HostRequest refused :
         {platform::HostRequest{0, 1, 1}, {9, 1, 1}, {2, 5, 1}, {2, 0, 1}, {2, 1, 0}, {2, 1, 9}})
        Script().Request(refused);
    RunCommands();
    EXPECT_EQ(parameters.phase, 2);
    EXPECT_EQ(parameters.vectors[1].p, 8);
    EXPECT_EQ(Beeps(), beeps + 6);
    EXPECT_EQ(work.Read("OUTPUT/pelor.dat"), report);
}

TEST(CommandLoop, HeldButtonRepeatsEvery400Ms) {
    WorkDir work;
    StartMainScreen();
    Script().Move(PhaseX, PhaseY).Press().Hold(1000).Release().Wait(200);
    RunCommands();
    // Down from 0 to 1000 ms: the command runs at the press and after each 400 ms pause.
    EXPECT_EQ(testsupport::WindowParameters().phase, 1 + 3);
}

TEST(CommandLoop, MonochromeToggle) {
    WorkDir work;
    StartMainScreen();
    Script().Click(99, 257);
    RunCommands();
    EXPECT_TRUE(testsupport::WindowScreen().monochrome);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(testsupport::WindowScreen().vectorColours[i], 0);
    EXPECT_EQ(headless::PixelIndex(98, 272), 0) << "swatch of V1 black";
    EXPECT_EQ(headless::PixelIndex(98, 292), 0) << "swatch of V2 black";
    Script().Click(99, 257);
    RunCommands();
    EXPECT_FALSE(testsupport::WindowScreen().monochrome);
    EXPECT_EQ(headless::PixelIndex(98, 292), mainscreen::DefaultColours[2]);
}

TEST(CommandLoop, SaveNames) {
    struct Case {
        const char* typed;
        const char* file;
        const char* shownName;
    };
    const Case cases[] = {
        {"test", "INPUT/TEST.inp", "TEST.inp"},
        {"test.xyz", "INPUT/TEST.XYZ", "TEST.XYZ"},
        {"a.b.c", "INPUT/A.B.C", "A.B.C"},
        {"", "INPUT/pelor.inp", "pelor.inp"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        StartMainScreen();
        Script().Click(60, 145).Type(c.typed).Enter();
        RunCommands();
        EXPECT_TRUE(std::filesystem::exists(work.root / c.file)) << c.typed;
        EXPECT_EQ(testsupport::WindowSession().paramFileName, c.shownName);
    }
}

TEST(CommandLoop, RefusedSaveNameIsReported) {
    WorkDir work;
    StartMainScreen();
    // ".." passes the dialog's character set but is no file name; the notice waits for a click.
    Script().Click(60, 145).Type("..").Enter().Wait(1000).Click(300, 300);
    RunCommands();
    EXPECT_EQ(testsupport::WindowSession().paramFileName, "pelor.inp");
    EXPECT_EQ(testsupport::WindowSession().reportFileName, "pelor.dat");
}

TEST(CommandLoop, ASaveThatCannotBeWrittenIsANoticeAndTheOldFileStays) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const WorkDir&);
        bool fullDisk;
    };
    const Case cases[] = {
        {"no INPUT directory", [](const WorkDir& w) { fs::remove_all(w.root / "INPUT"); }, false},
        {"TEST.inp is a directory", [](const WorkDir& w) { fs::create_directory(w.root / "INPUT/TEST.inp"); },
         false},
        {"a full disk", [](const WorkDir& w) { w.Write("INPUT/TEST.inp", "old\r\n"); }, true},
    };
    for (const Case& c : cases) {
        WorkDir work;
        StartMainScreen();
        c.make(work);
        {
            std::optional<FileSizeLimit> limit;
            if (c.fullDisk) limit.emplace(64);
            // The click closes the notice; the phase click shows the session going on.
            Script().Click(60, 145).Type("test").Enter().Wait(1000).Click(300, 300).Click(PhaseX, PhaseY);
            RunCommands();
        }
        EXPECT_EQ(testsupport::WindowParameters().phase, 2) << c.name;
        EXPECT_EQ(testsupport::WindowSession().paramFileName, "pelor.inp") << c.name;
        EXPECT_EQ(testsupport::WindowSession().reportFileName, "pelor.dat") << c.name;
        if (c.fullDisk) {
            EXPECT_EQ(work.Read("INPUT/TEST.inp"), "old\r\n") << c.name;
        }
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{}) << c.name;
    }
}

// A run whose files cannot be written ends nothing: a notice names the file and the reason, and
// the parameters as typed, the screen, the last run and every file stay as they were; once the
// fault is gone, execute writes the run.
TEST(CommandLoop, ARunThatCannotBeWrittenIsANoticeAndNothingIsLost) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* folder;  // not a folder, as a read-only one is to a user who is not the superuser
        rlim_t sizeLimit;    // 0: none
    };
    const Case cases[] = {
        {"a full disk", nullptr, 8192}, {"PS", "PS", 0}, {"OUTPUT", "OUTPUT", 0}, {"SYSTEM", "SYSTEM", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir work;
        StartMainScreen();
        testsupport::ExecuteRun();
        // Other parameters for the next run, and a c/a typed in.
        Script().Click(PhaseX, PhaseY).Wait(600).Click(70, 270).Wait(600);
        Script().Click(60, 210).Type("5.5").Enter().Wait(1000);
        testsupport::RunUntilScriptEnds(testsupport::CommandLoop);
        const core::Parameters parameters = testsupport::WindowParameters();
        const testsupport::ScreenImage before = testsupport::Screen();
        const int spots = testsupport::SpotCount();
        const std::string report = work.Read("OUTPUT/pelor.dat");
        if (c.folder) {
            // A table to write, so that SYSTEM is written to as well.
            fs::remove(work.root / "SYSTEM/table1.dat");
            fs::rename(work.root / c.folder, work.root / (std::string(c.folder) + ".kept"));
            work.Write(c.folder, "not a folder");
        }
        const auto files = work.Files();
        int noticeText = 0;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
            Script().Click(60, 460).Wait(1000).Do(
                [&] { noticeText = testsupport::CountPixels(ui::LightCyan, 120, 150, 520, 330); });
            Script().Click(300, 300).Wait(1000);
            ASSERT_EQ(
                testsupport::StopCode([] { testsupport::RunUntilScriptEnds(testsupport::CommandLoop); }), 0);
        }
        EXPECT_GT(noticeText, 0) << "a notice";
        EXPECT_TRUE(testsupport::Screen() == before) << "the screen as it was";
        EXPECT_EQ(work.Files(), files) << "every file as it was";
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
        const core::Parameters& kept = testsupport::WindowParameters();
        EXPECT_EQ(kept.phase, parameters.phase);
        EXPECT_EQ(kept.vectors[1].p, parameters.vectors[1].p);
        EXPECT_FLOAT_EQ(kept.axialRatio, 5.5f) << "as typed";
        EXPECT_EQ(testsupport::SpotCount(), spots) << "the readout still reads the run on the screen";

        // The fault mended, the session goes on: execute writes the run.
        if (c.folder) {
            fs::remove(work.root / c.folder);
            fs::rename(work.root / (std::string(c.folder) + ".kept"), work.root / c.folder);
        }
        Script().Click(60, 460).Wait(600);
        RunCommands();
        EXPECT_NE(work.Read("OUTPUT/pelor.dat"), report) << "the next run is written";
        EXPECT_TRUE(fs::exists(work.root / "SYSTEM/table1.dat"));
    }
}

const char* const T4File =
    "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\nnumber of vectors NV      [nv<10]: 2\r\n"
    "Q P components nv times          :   2  3  1  8\r\ndata output file name            : t4.dat\r\n"
    "PostScript output  file          : t4.ps\r\naxial ratio c/a                  :  1.000\r\n";

TEST(CommandLoop, LoadThroughThePickerSetsTheStandardAxialRatio) {
    WorkDir work;
    work.Write("INPUT/t4.inp", T4File);
    StartMainScreen();
    testsupport::ExecuteRun();
    // Two files side by side in one row: pelor.inp, t4.inp; the pointer is kept to rows 97..99.
    Script().Click(60, 125).Wait(500).Click(200, 98);
    RunCommands();
    EXPECT_EQ(testsupport::WindowSession().paramFileName, "t4.inp");
    EXPECT_EQ(testsupport::WindowParameters().phase, 2);
    EXPECT_EQ(testsupport::WindowParameters().vectorCount, 2);
    EXPECT_EQ(testsupport::WindowParameters().vectors[2].p, 8);
    EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, 8.472f);
    EXPECT_EQ(testsupport::SpotCount(), 0) << "the result tables are cleared";
    EXPECT_FALSE(std::filesystem::exists(work.root / "v_1")) << "the picker's strip files are gone";
}

TEST(CommandLoop, RefusedFileKeepsTheOldValues) {
    WorkDir work;
    work.Write("INPUT/bad.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 11\r\n");
    StartMainScreen();
    Script().Click(60, 125).Wait(500).Click(45, 98).Wait(1000).Click(300, 300);
    RunCommands();
    EXPECT_EQ(testsupport::WindowSession().paramFileName, "pelor.inp");
    EXPECT_EQ(testsupport::WindowParameters().phase, 1);
    EXPECT_FLOAT_EQ(testsupport::WindowParameters().axialRatio, 4.236f);
}

// The current file deleted behind the program's back: a cancelled pick (a click on no name) would
// load it again; the parameters stay, a notice says why, and the program goes on.
TEST(CommandLoop, ACancelledLoadOfAFileThatIsGoneKeepsTheParameters) {
    WorkDir work;
    StartMainScreen();
    Script().Click(60, 190);  // T4, so that a reload would show
    RunCommands();
    std::filesystem::remove(work.root / "INPUT/pelor.inp");
    work.Write("INPUT/other.inp", T4File);  // the picker has a name to list
    Script().Click(60, 125).Wait(500).Click(300, 400).Wait(1000).Click(300, 300).Wait(600).Click(PhaseX,
                                                                                                 PhaseY);
    EXPECT_EQ(testsupport::StopCode([] { RunCommands(); }), 0);
    EXPECT_EQ(testsupport::WindowSession().paramFileName, "pelor.inp");
    EXPECT_EQ(testsupport::WindowParameters().phase, 3) << "the phase click after the notice acted";
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
}

TEST(CommandLoop, RefusedStartFileIsReportedAndTheStartValuesStay) {
    WorkDir work;
    work.Write("INPUT/pelor.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: x\r\n");
    StartMainScreen([] { Script().Wait(1000).Click(300, 300); });  // the click closes the notice
    EXPECT_EQ(testsupport::WindowParameters().phase, 1);
    EXPECT_EQ(testsupport::WindowParameters().vectorCount, 1);
    EXPECT_EQ(testsupport::WindowSession().paramFileName, "pelor.inp");
}

TEST(CommandLoop, RightClickOnExitRunsTheReadoutFirst) {
    WorkDir work;
    StartMainScreen();
    testsupport::ExecuteRun();
    const core::Spot& spot = testsupport::SpotOf(1);  // kind 1, on edge A-G
    Script()
        .Click(560, 8, headless::Right)
        .Wait(600)
        .Click(spot.screenX + 2, spot.screenY + 2)  // the readout of the nearest spot
        .Wait(600)
        .Click(300, 300, headless::Right);  // ends the readout; then EXIT is carried out
    testsupport::CommandLoop();
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_FALSE(testsupport::WindowScreen().indexingMode);
    EXPECT_FALSE(testsupport::WindowScreen().readoutActive);
    EXPECT_EQ(headless::PixelIndex(125, 30), 7) << "the panel's grey rectangle stays after the readout";
    EXPECT_EQ(headless::PixelIndex(60, 30), 8) << "the indexing marker is gone";
}

TEST(CommandLoop, AuxiliaryScreensReturnToTheWholeScreenViewport) {
    WorkDir work;
    StartMainScreen();
    testsupport::ExecuteRun();
    std::vector<int> before;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) before.push_back(headless::PixelIndex(x, y));
    // Help, then Quit; the clock, closed by a key; the report viewer, then Quit.
    Script().Click(60, 55).Wait(600).Click(545, 420).Wait(600);
    Script().Click(60, 75).Wait(1500).Type("x").Wait(600);
    Script().Click(60, 105).Wait(1500).Click(545, 425).Wait(600);
    // Then a click on the phase field must land on the whole screen's coordinates again.
    Script().Click(PhaseX, PhaseY);
    RunCommands();
    EXPECT_EQ(testsupport::WindowParameters().phase, 2);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) changed += headless::PixelIndex(x, y) != before[y * 640 + x];
    EXPECT_LT(changed, 400) << "only the parameter panel changed";
    EXPECT_FALSE(std::filesystem::exists(work.root / "view.tmp"));
}

TEST(CommandLoop, ScreensOpenAndCloseWhenTheDiskCannotTakeTheirScreenCopies) {
    struct Fault {
        const char* name;
        rlim_t sizeLimit;  // 0: none
        bool tmpIsAFile;   // what a read-only TMP is to a user who is not the superuser
    };
    struct Screen {
        const char* name;
        std::function<void()> openAndClose;
    };
    const Screen screens[] = {
        {"help", [] { Script().Click(60, 55).Wait(600).Click(545, 420).Wait(600); }},
        {"report viewer", [] { Script().Click(60, 105).Wait(1500).Click(545, 425).Wait(600); }},
        {"load picker", [] { Script().Click(60, 125).Wait(600).Click(300, 420).Wait(600); }},
    };
    for (const Fault fault : {Fault{"a full disk", 8, false}, Fault{"TMP not a folder", 0, true}}) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + " with " + fault.name);
            WorkDir work;
            StartMainScreen();
            testsupport::ExecuteRun();
            const testsupport::ScreenImage before = testsupport::Screen();
            const auto files = work.Files();
            if (fault.tmpIsAFile) {
                std::filesystem::remove_all(work.root / "TMP");
                work.Write("TMP", "not a folder");
            }
            std::optional<FileSizeLimit> limit;
            if (fault.sizeLimit > 0) limit.emplace(fault.sizeLimit);
            // The viewer cannot write its working copy either: its notice is closed first.
            if (fault.sizeLimit > 0 && std::string(screen.name) == "report viewer")
                Script().Click(60, 105).Wait(1500).Click(10, 10).Wait(600).Click(545, 425).Wait(600);
            else
                screen.openAndClose();
            ASSERT_EQ(
                testsupport::StopCode([] { testsupport::RunUntilScriptEnds(testsupport::CommandLoop); }), 0);
            limit.reset();
            EXPECT_TRUE(testsupport::Screen() == before) << "the main screen as it was";
            if (fault.tmpIsAFile) {
                std::filesystem::remove(work.root / "TMP");
                std::filesystem::create_directory(work.root / "TMP");
                for (const auto& [name, content] : files)
                    if (name.rfind("TMP/", 0) == 0) work.Write(name, content);
            }
            EXPECT_EQ(work.Files(), files) << "nothing written, nothing left behind";
        }
    }
}

TEST(CommandLoop, AReportSavedOverTheHelpFileMakesTheHelpANotice) {
    WorkDir work;
    StartMainScreen();
    testsupport::ExecuteRun();
    // The viewer's "to" writes the report over the help file, then Quit.
    Script().Click(60, 105).Wait(1500).Click(568, 450).Type("SYSTEM\\pelor.hlp").Enter().Wait(1500);
    Script().Click(545, 425).Wait(600);
    // The help names the file in a notice; a click closes it and the help with it.
    Script().Click(60, 55).Wait(1000).Click(300, 300).Wait(600);
    Script().Click(PhaseX, PhaseY);
    RunCommands();
    EXPECT_EQ(work.Read("SYSTEM/pelor.hlp"), work.Read("OUTPUT/pelor.dat"));
    EXPECT_EQ(testsupport::WindowParameters().phase, 2);
    EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
}

TEST(CommandLoop, ClosingTheWindowOverAScreenLeavesNoTemporaryFiles) {
    struct Case {
        const char* screen;
        int x, y;
    };
    for (const Case& c : {Case{"help", 60, 55}, Case{"view *.dat", 60, 105}, Case{"load *.inp", 60, 125}}) {
        WorkDir work;
        StartMainScreen();
        testsupport::ExecuteRun();
        Script().Click(c.x, c.y).Wait(1500);
        EXPECT_THROW(testsupport::CommandLoop(), headless::ScriptExhausted) << c.screen;
        ASSERT_NE(work.Leftovers(), std::vector<std::string>{}) << c.screen << " made no files";
        base::RemoveTemporaryFiles();  // what the exit hook does when the window closes
        EXPECT_EQ(work.Leftovers(), std::vector<std::string>{}) << c.screen;
    }
}

}  // namespace
