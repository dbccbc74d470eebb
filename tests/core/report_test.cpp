#include <gtest/gtest.h>

#include <map>

#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/execute_run.hpp"
#include "support/work_dir.hpp"

namespace {

using core::state;
using testsupport::SplitLines;
using testsupport::WorkDir;

std::vector<std::string> RunAndReadReport(const WorkDir& work) {
    mainscreen::ExecuteRun();
    return SplitLines(work.Read("OUTPUT/pelor.dat"));
}

TEST(Report, DefaultRunWritesBannerTraceTableAndCandidatesByteForByte) {
    WorkDir work;
    const std::string text = [&] {
        mainscreen::ExecuteRun();
        return work.Read("OUTPUT/pelor.dat");
    }();
    const std::string hyphens(63, '-');
    const std::vector<std::string> expected = {
        "         _____________________________________ ",
        "        |                                     |",
        "        |           PELORANTIS v1.0           |",
        "        |                                     |",
        "        |                                     |",
        "        |_____________________________________|",
        "",
        "",
        "                *  DECAGONAL PHASE T2  *",
        "",
        "",
        "number of reciprocal vectors:   1",
        "",
        "",
        hyphens,
        "TRACE V1,   Q=1.61803,   P=1,  alpha=20.0395,   c/a=  4.2360",
        hyphens,
        "",
        "angle to decagonal axis        angle between vectors",
        "",
        "1:   49.729                         26.687",
        "2:   31.822                         40.533",
        "3:   24.269                         56.482",
        "4:   20.983                         73.124",
        "5:   20.039                         90.000",
        "",
        "",
        "         indices              angle    delta           xyz",
        "",
        "2:   2  -2  -3   0   3   3   32.377   0.555     4.74  -6.52   3.00",
        "2:   3  -3  -5   0   5   5   31.614  -0.207     7.66 -10.55   5.00",
        "2:   5  -5  -8   0   8   8   31.902   0.080    12.40 -17.07   8.00",
    };
    const auto lines = SplitLines(text);
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // CR LF after every line, nothing after the last one.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(Report, EachKindReportsTwelveCandidatesInItsGroup) {
    WorkDir work;
    const auto lines = RunAndReadReport(work);
    // After the candidate heading: groups of kind 1 (row 2), 2 (row 4), 5 (row 1), 6 (row 3), 7 (row 5).
    std::size_t i = 28;
    for (const char* row : {"2:", "4:", "1:", "3:", "5:"}) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], "") << "group " << row;
        ++i;
        int count = 0;
        while (i < lines.size() && lines[i].rfind(row, 0) == 0) {
            ++count;
            ++i;
        }
        EXPECT_EQ(count, 12) << "group " << row;
    }
    EXPECT_EQ(i, lines.size());
    // The report ends with the last candidate; its y field fills its width, so x and y touch.
    EXPECT_EQ(lines.back(), "5:  18 -47 -47  18  58  94   20.031  -0.008    44.86-138.07  94.00");
}

TEST(Report, TraceRowsAndTheResultTables) {
    WorkDir work;
    mainscreen::ExecuteRun();
    const float expectedAngles[] = {49.729f, 31.822f, 24.269f, 20.983f, 20.039f};
    for (int n = 1; n <= 5; ++n)
        EXPECT_NEAR(state.carry.traceAngles[n - 1], expectedAngles[n - 1], 0.0005f) << n;
    EXPECT_EQ(state.spotCount, 7);
    // Spot 1 is kind 1 on edge A-G; its first candidate is 2 -2 -3 0 3 3 with 0.555.
    EXPECT_EQ(state.candidateLabels[1][1], "2 -2 -3 0 3 3");
    EXPECT_NEAR(state.candidateDeltas[1][1], 0.555f, 0.0005f);
    EXPECT_NEAR(state.candidateTraceAngles[1][1], 31.822f, 0.0005f);
    // Kinds 3 and 4 (spots 3 and 4, on G and H) are recorded but never labelled.
    for (int spot : {3, 4}) {
        EXPECT_NE(state.spots[spot].x, 0);
        for (int k = 1; k <= core::MaxCandidates; ++k) EXPECT_EQ(state.candidateLabels[spot][k], "");
    }
    EXPECT_EQ(state.spots[3].x, 590);
    EXPECT_EQ(state.spots[3].y, 101);
    EXPECT_EQ(state.spots[4].x, 614);
    EXPECT_EQ(state.spots[4].y, 400);
}

TEST(Report, PhaseT16WithQ4P32FindsNoCandidate) {
    WorkDir work;
    state.phase = 8;
    state.vectors[1] = {4, 32};
    const auto lines = RunAndReadReport(work);
    EXPECT_EQ(lines[8], "                *  DECAGONAL PHASE T16  *");
    EXPECT_EQ(lines[15], "TRACE V1,   Q=0.38197,   P=32,  alpha=80.8092,   c/a= 33.8880");
    EXPECT_EQ(lines[20], "1:   87.138                         81.263");
    EXPECT_EQ(lines[24], "5:   80.809                         90.000");
    // The block ends with the candidate heading: no reference row passes.
    EXPECT_EQ(lines.back(), "         indices              angle    delta           xyz");
    for (int m = 1; m <= state.spotCount; ++m)
        for (int k = 1; k <= core::MaxCandidates; ++k) EXPECT_EQ(state.candidateDeltas[m][k], 0.0f);
}

TEST(Report, NineVectorsGiveNineBlocksAnd63Spots) {
    WorkDir work;
    state.vectorCount = 9;
    for (int i = 1; i <= 9; ++i)
        state.vectors[i] = {static_cast<std::uint8_t>(1 + i % 4), static_cast<std::uint8_t>(i % 4 + 1)};
    const auto lines = RunAndReadReport(work);
    int blocks = 0;
    for (const auto& line : lines) blocks += line.rfind("TRACE V", 0) == 0;
    EXPECT_EQ(blocks, 9);
    EXPECT_EQ(lines[11], "number of reciprocal vectors:   9");
    EXPECT_EQ(state.spotCount, 63);
    EXPECT_EQ(state.spots[64].x, 0);
}

TEST(Report, TypedAxialRatioIsReplacedByThePhaseValue) {
    WorkDir work;
    state.axialRatio = 7.5f;
    const auto lines = RunAndReadReport(work);
    EXPECT_EQ(lines[15], "TRACE V1,   Q=1.61803,   P=1,  alpha=20.0395,   c/a=  4.2360");
    EXPECT_FLOAT_EQ(state.axialRatio, 4.236f);
}

TEST(Report, ReferenceTableFile) {
    WorkDir work;
    mainscreen::ExecuteRun();
    const auto first = work.Read("SYSTEM/table1.dat");
    const auto lines = SplitLines(first);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "TABLE1 of PAPER [2] (extended)");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " 1:     1   -1   -1    1    0    0    1   -1    0    0    0    0");
    EXPECT_EQ(lines[19], "18:    29  -76  -76   29   94    0   29  -29  -47    0   47    0");
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u);
    // The same after every run, whatever the parameters.
    state.phase = 5;
    state.vectors[1] = {3, 7};
    mainscreen::ExecuteRun();
    EXPECT_EQ(work.Read("SYSTEM/table1.dat"), first);
}

}  // namespace
