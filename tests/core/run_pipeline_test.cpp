/*
 * Checks complete runs started by ExecuteRun, and the reset steps ResetRun and ClearCandidates on
 * their own. Unlike a session passed as an argument, the inputs and results here sit in the shared
 * core::state, which the tests change and read directly. A WorkDir is created first in each test
 * to hold the run's directories.
 */
#include "core/run_pipeline.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/indexing_state.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/platform.hpp"
#include "support/work_dir.hpp"

namespace {

using core::state;
using testsupport::WorkDir;

TEST(RunPipeline, MissingDirectoriesStopTheRunWithTheSystemError) {
    struct Case {
        const char* directory;
        const char* message;
    };
    // The run does not create a missing directory. The number in the message is also the exit
    // code.
    const Case cases[] = {
        {"OUTPUT", "pelorantis: runtime error 2: cannot create OUTPUT\\pelor.dat: No such file or directory"},
        {"SYSTEM",
         "pelorantis: runtime error 2: cannot create SYSTEM\\table1.dat: No such file or directory"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that only the directory under test is absent.
        WorkDir work;
        std::filesystem::remove_all(work.root / c.directory);
        try {
            mainscreen::ExecuteRun();
            // Reached only if ExecuteRun returns normally; without it such a run would pass
            // unnoticed.
            ADD_FAILURE() << c.directory << ": the run did not stop";
        } catch (const platform::Terminated& stop) {
            EXPECT_EQ(stop.exitCode, 2);
            EXPECT_EQ(stop.message, c.message);
        }
    }
}

TEST(RunPipeline, SecondRunReplacesTheReport) {
    WorkDir work;
    mainscreen::ExecuteRun();
    const auto first = work.Read("OUTPUT/pelor.dat");
    mainscreen::ExecuteRun();
    EXPECT_EQ(work.Read("OUTPUT/pelor.dat"), first) << "replaced, not appended";
}

TEST(RunPipeline, ResetRunRefreshesColoursLabelsAndTables) {
    WorkDir work;
    mainscreen::ExecuteRun();
    state.monochrome = true;
    state.vectorCount = 2;
    state.vectors[2] = {3, 4};
    // The reset derives colours and labels from the settings just changed: {3, 4} gives "1/t" and
    // "4", while entry 3 lies beyond vectorCount and stays empty.
    core::ResetRun();
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(state.vectorColours[i], 0) << i;
    EXPECT_EQ(state.qLabels[2], "1/t");
    EXPECT_EQ(state.pLabels[2], "4");
    EXPECT_EQ(state.qLabels[3], "");
    EXPECT_EQ(state.spotCount, 0);
    EXPECT_EQ(state.spots[1].x, 0);
    EXPECT_EQ(state.candidateTraceAngles[1][1], 0.0f);

    // Colours follow the flag at each reset, so the zeros of the monochrome pass must not remain.
    state.monochrome = false;
    core::ResetRun();
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(state.vectorColours[i], core::DefaultColours[i]) << i;
}

TEST(RunPipeline, ClearCandidatesPresetsTheTwoAxisLabels) {
    WorkDir work;
    // Dirty values come first, so that the checks below prove clearing rather than an untouched
    // cell.
    state.candidateLabels[5][3] = "x";
    state.candidateDeltas[5][3] = 1.0f;
    core::ClearCandidates();
    EXPECT_EQ(state.candidateLabels[1][1], "0 0 0 0 -1 0");
    EXPECT_EQ(state.candidateLabels[1][2], "-1 1 0 0 0 0");
    EXPECT_EQ(state.candidateLabels[5][3], "");
    EXPECT_EQ(state.candidateDeltas[5][3], 0.0f);
}

}  // namespace
