// A session's run: the input its parameters ask for, the run computed with its carry and its files
// written, the result kept for the readout; and the grid the screen makes of the parameters.
#include "core/run_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error_stop.hpp"
#include "core/indexing.hpp"
#include "core/run_values.hpp"
#include "mainscreen/screen_state.hpp"
#include "platform/platform.hpp"
#include "report/run_files.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/time_stamp.hpp"

namespace {

using testsupport::WorkDir;

TEST(InputOf, TakesThePhaseItsStandardAxialRatioAndTheVectorsUpToTheCount) {
    core::Parameters parameters;
    parameters.phase = 3;
    parameters.axialRatio = 1.5f;  // typed in: no run uses it
    parameters.vectorCount = 2;
    parameters.vectors[1] = {2, 7};
    parameters.vectors[2] = {4, 255};
    parameters.vectors[3] = {3, 3};
    const core::RunInput input = core::InputOf(parameters);
    EXPECT_EQ(input.phase, 3);
    EXPECT_FLOAT_EQ(input.axialRatio, 12.708f);
    ASSERT_EQ(input.vectors.size(), 2u);
    EXPECT_EQ(input.vectors[1].q, 4);
    EXPECT_EQ(input.vectors[1].p, 255);

    // A count past nine takes nine: the tables' tenth slot never reaches a run.
    parameters.vectorCount = 10;
    EXPECT_EQ(core::InputOf(parameters).vectors.size(), 9u);
    EXPECT_EQ(core::RunInputProblem(core::InputOf(parameters)), "");
    // A phase out of range is no run's; the computation refuses it by its phase, not by its c/a.
    parameters.phase = 0;
    EXPECT_EQ(core::RunInputProblem(core::InputOf(parameters)), "phase 0 is not in 1..8");
}

TEST(ComputeAndWriteRun, KeepsTheResultHandsOnTheCarryAndShowsTheStandardAxialRatio) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    session.parameters.phase = 2;
    session.parameters.axialRatio = 1.0f;
    session.parameters.vectorCount = 2;
    session.parameters.vectors[2] = {3, 2};
    const core::RunResult& result = report::ComputeAndWriteRun(session, ui::TimeStampNow());

    core::RunCarry carry;
    const core::RunResult expected = core::ComputeRun(core::InputOf(session.parameters), carry);
    ASSERT_TRUE(session.lastRun.has_value());
    EXPECT_EQ(&*session.lastRun, &result);
    EXPECT_EQ(result.phase, 2);
    EXPECT_FLOAT_EQ(result.axialRatio, 8.472f);
    ASSERT_EQ(result.vectors.size(), 2u);
    EXPECT_EQ(result.vectors[1].spots[0].number, 8) << "spots are numbered across the vectors";
    EXPECT_EQ(session.carry.lastSpotKind, carry.lastSpotKind);
    EXPECT_EQ(session.carry.arcCentreX, carry.arcCentreX);
    EXPECT_EQ(session.carry.arcCentreY, carry.arcCentreY);
    EXPECT_EQ(session.carry.traceAngles, carry.traceAngles);
    EXPECT_FLOAT_EQ(session.parameters.axialRatio, 8.472f);
}

TEST(ComputeAndWriteRun, MissingDirectoriesStopTheRunWithTheSystemError) {
    struct Case {
        const char* directory;
        const char* message;
    };
    const Case cases[] = {
        {"PS", "pelorantis: runtime error 2: cannot create PS\\pelor.ps: No such file or directory"},
        {"OUTPUT", "pelorantis: runtime error 2: cannot create OUTPUT\\pelor.dat: No such file or directory"},
        {"SYSTEM",
         "pelorantis: runtime error 2: cannot create SYSTEM\\table1.dat: No such file or directory"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        core::RunSession session = testsupport::NewSession();
        std::filesystem::remove_all(work.root / c.directory);
        try {
            report::ComputeAndWriteRun(session, ui::TimeStampNow());
            ADD_FAILURE() << c.directory << ": the run did not stop";
        } catch (const base::Stop& stop) {
            EXPECT_EQ(stop.code, 2);
            EXPECT_EQ(std::string(stop.what()), c.message);
        }
    }
}

// Where a run's files cannot be written, as the disk or a user who is not the superuser finds it (the
// tests run as root, whom a read-only folder stops from nothing): nothing of the run is put in place,
// not even the files before the one that failed, and the session keeps its carry and its last run.
// The window's run says so; the batch tool's stops with the same problem.
TEST(ComputeAndWriteRun, FilesThatCannotBeWrittenLeaveEveryFileAndTheSessionAsTheyWere) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const WorkDir&);
        rlim_t sizeLimit;  // 0: none
        const char* problem;
    };
    const Case cases[] = {
        {"PS not a folder",
         [](const WorkDir& w) {
             fs::remove_all(w.root / "PS");
             w.Write("PS", "a file");
         },
         0, "PS\\pelor.ps: cannot create (Not a directory)"},
        {"the page's name taken by a folder",
         [](const WorkDir& w) {
             fs::remove(w.root / "PS/t4.ps");
             fs::create_directory(w.root / "PS/t4.ps");
         },
         0, "PS\\t4.ps: cannot create (Is a directory)"},
        {"the report's name taken by a folder",
         [](const WorkDir& w) {
             fs::remove(w.root / "OUTPUT/t4.dat");
             fs::create_directory(w.root / "OUTPUT/t4.dat");
         },
         0, "OUTPUT\\t4.dat: cannot create (Is a directory)"},
        {"the table's name taken by a folder",
         [](const WorkDir& w) {
             fs::remove(w.root / "SYSTEM/table1.dat");
             fs::create_directory(w.root / "SYSTEM/table1.dat");
         },
         0, "SYSTEM\\table1.dat: cannot create (Is a directory)"},
        {"a file size limit", [](const WorkDir&) {}, 8192, "PS\\t4.ps: cannot write (File too large)"},
    };
    for (const Case& c : cases) {
        for (const bool stops : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stops ? ", the run that stops" : ", the window's run"));
            WorkDir work;
            core::RunSession session = testsupport::NewSession();
            report::ComputeAndWriteRun(session, ui::TimeStampNow());
            // Then the next run, of other parameters, under other names where the fault is in place.
            session.parameters.phase = 2;
            session.parameters.vectorCount = 2;
            session.parameters.vectors[2] = {3, 5};
            if (std::string(c.name).find("name taken") != std::string::npos) {
                session.reportFileName = "t4.dat";
                session.psFileName = "t4.ps";
                work.Write("PS/t4.ps", "old page\r\n");
                work.Write("OUTPUT/t4.dat", "old report\r\n");
            }
            if (c.sizeLimit > 0) session.psFileName = "t4.ps";
            c.make(work);
            const auto files = work.Files();
            const core::RunSession before = session;
            std::string problem;
            {
                std::optional<testsupport::FileSizeLimit> limit;
                if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
                if (stops) {
                    try {
                        report::ComputeAndWriteRun(session, ui::TimeStampNow());
                    } catch (const base::Stop& stop) {
                        problem = stop.file + ": " + stop.operation + " (" + stop.reason + ")";
                    }
                } else {
                    problem = report::TryComputeAndWriteRun(session, ui::TimeStampNow()).Text();
                }
            }
            EXPECT_EQ(problem, c.problem);
            EXPECT_EQ(work.Files(), files) << "every file as it was";
            EXPECT_EQ(work.Leftovers(), std::vector<std::string>{});
            EXPECT_EQ(session.carry.lastSpotKind, before.carry.lastSpotKind);
            EXPECT_EQ(session.carry.traceAngles, before.carry.traceAngles);
            ASSERT_TRUE(session.lastRun.has_value());
            EXPECT_EQ(session.lastRun->vectors.size(), 1u) << "the last run is the one before";
            EXPECT_FLOAT_EQ(session.parameters.axialRatio, before.parameters.axialRatio);
        }
    }
}

TEST(ComputeAndWriteRun, SecondRunReplacesTheReport) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    const auto first = work.Read("OUTPUT/pelor.dat");
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    EXPECT_EQ(work.Read("OUTPUT/pelor.dat"), first) << "replaced, not appended";
}

TEST(ResetGrid, MakesTheColoursAndTheLabelsOfTheVectorsUpToTheCount) {
    core::Parameters parameters;
    parameters.vectorCount = 2;
    parameters.vectors[2] = {3, 4};
    parameters.vectors[3] = {4, 9};  // past the count: no label
    mainscreen::ScreenState screen;
    screen.qLabels[3] = "old";
    screen.monochrome = true;
    mainscreen::ResetGrid(screen, parameters);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(screen.vectorColours[i], 0) << i;
    EXPECT_EQ(screen.qLabels[1], "t");
    EXPECT_EQ(screen.pLabels[1], "1");
    EXPECT_EQ(screen.qLabels[2], "1/t");
    EXPECT_EQ(screen.pLabels[2], "4");
    EXPECT_EQ(screen.qLabels[3], "");
    EXPECT_EQ(screen.pLabels[3], "");

    screen.monochrome = false;
    mainscreen::ResetGrid(screen, parameters);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(screen.vectorColours[i], mainscreen::DefaultColours[i]) << i;
}

}  // namespace
