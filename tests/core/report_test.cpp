#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/run_session.hpp"
#include "report/run_files.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/time_stamp.hpp"

namespace {

using testsupport::SplitLines;
using testsupport::WorkDir;

// The path is fixed, so the session must still have its default report name. The run also fills
// session.lastRun, which callers read afterwards.
std::vector<std::string> RunAndReadReport(const WorkDir& work, core::RunSession& session) {
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    return SplitLines(work.Read("OUTPUT/pelor.dat"));
}

// The spots of a run in their numbers' order, as the readout finds them.
std::vector<const core::Spot*> SpotsOf(const core::RunResult& result) {
    std::vector<const core::Spot*> spots;
    // Both loops bind by reference because the pointers must reach into the result itself; copies
    // would leave them dangling. They are good only while that result lives unchanged, so take
    // them again after another run.
    for (const core::VectorResult& vector : result.vectors)
        for (const core::Spot& spot : vector.spots) spots.push_back(&spot);
    return spots;
}

int AcceptedCount(const core::Spot& spot) {
    int count = 0;
    // Refused candidates stay in the list with their flag unset, so the list's size would not give
    // this count.
    for (const core::Candidate& c : spot.candidates) count += c.accepted;
    return count;
}

TEST(Report, DefaultRunWritesBannerTraceTableAndCandidatesByteForByte) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    const std::string text = work.Read("OUTPUT/pelor.dat");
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
    // Stops the test before the loop can index past a short report. Only these leading lines are
    // compared; the rest of the candidates are counted in the next test.
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // CR LF after every line, nothing after the last one.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(Report, EachKindReportsTwelveCandidatesInItsGroup) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    const auto lines = RunAndReadReport(work, session);
    // After the candidate heading: groups of kind 1 (row 2), 2 (row 4), 5 (row 1), 6 (row 3), 7 (row 5).
    std::size_t i = 28;
    for (const char* row : {"2:", "4:", "1:", "3:", "5:"}) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], "") << "group " << row;
        ++i;
        int count = 0;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // The blank line before the next group ends the count.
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

TEST(Report, TraceRowsAndTheResultTheReadoutReads) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    const core::RunResult& result = report::ComputeAndWriteRun(session, ui::TimeStampNow());
    ASSERT_TRUE(session.lastRun.has_value());
    // Compares addresses, not values: the returned reference must be the object held in the
    // session, not an equal copy.
    EXPECT_EQ(&*session.lastRun, &result) << "the readout reads what the run returned";
    const float expectedAngles[] = {49.729f, 31.822f, 24.269f, 20.983f, 20.039f};
    for (int n = 1; n <= 5; ++n)
        EXPECT_NEAR(session.carry.traceAngles[n - 1], expectedAngles[n - 1], 0.0005f) << n;
    const auto spots = SpotsOf(result);
    // One vector gives seven spots, numbered from 1 without gaps, so spot n is at index n - 1
    // below.
    ASSERT_EQ(spots.size(), 7u);
    for (std::size_t i = 0; i < spots.size(); ++i) EXPECT_EQ(spots[i]->number, static_cast<int>(i) + 1);
    // Spot 1 is kind 1 on edge A-G; its first candidate is 2 -2 -3 0 3 3 with 0.555.
    const core::Candidate* first = nullptr;
    for (const core::Candidate& c : spots[0]->candidates)
        if (c.accepted && c.slot == 1) first = &c;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->indices, (std::array<int, 6>{2, -2, -3, 0, 3, 3}));
    EXPECT_NEAR(first->delta, 0.555f, 0.0005f);
    // traceRow counts from 1, the array from 0. Delta is the candidate's angle less this row's:
    // 32.377 - 31.822 = 0.555.
    EXPECT_NEAR(result.vectors[0].traceAngles[static_cast<std::size_t>(first->traceRow - 1)], 31.822f,
                0.0005f);
    // Kinds 3 and 4 (spots 3 and 4, on G and H) are placed but never labelled.
    for (int spot : {3, 4}) {
        EXPECT_NE(spots[spot - 1]->screenX, 0);
        EXPECT_EQ(AcceptedCount(*spots[spot - 1]), 0) << spot;
    }
    EXPECT_EQ(spots[2]->screenX, 590);
    EXPECT_EQ(spots[2]->screenY, 101);
    EXPECT_EQ(spots[3]->screenX, 614);
    EXPECT_EQ(spots[3]->screenY, 400);
}

TEST(Report, PhaseT16WithQ4P32FindsNoCandidate) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    // The printed T is twice the phase and c/a is 4.236 times it: phase 8 gives T16 and 33.888.
    session.parameters.phase = 8;
    // Vectors count from 1, so this replaces the first one. Its q is a code, not the value: 4
    // prints as Q=0.38197, while p prints as it is.
    session.parameters.vectors[1] = {4, 32};
    const auto lines = RunAndReadReport(work, session);
    EXPECT_EQ(lines[8], "                *  DECAGONAL PHASE T16  *");
    EXPECT_EQ(lines[15], "TRACE V1,   Q=0.38197,   P=32,  alpha=80.8092,   c/a= 33.8880");
    EXPECT_EQ(lines[20], "1:   87.138                         81.263");
    // Row 5 repeats the heading's alpha to three decimals, 80.8092 here, beside an angle between
    // vectors of 90.
    EXPECT_EQ(lines[24], "5:   80.809                         90.000");
    // The block ends with the candidate heading: no reference row passes.
    EXPECT_EQ(lines.back(), "         indices              angle    delta           xyz");
    for (const core::Spot* spot : SpotsOf(*session.lastRun))
        EXPECT_EQ(AcceptedCount(*spot), 0) << "spot " << spot->number;
}

TEST(Report, NineVectorsGiveNineBlocksAnd63Spots) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    session.parameters.vectorCount = 9;
    // The remainder takes q through all its codes 1 to 4, with p equal to it: i = 1 gives {2, 2},
    // i = 4 gives {1, 1}. The casts are needed because braces refuse a narrowing from int.
    for (int i = 1; i <= 9; ++i)
        session.parameters.vectors[i] = {static_cast<std::uint8_t>(1 + i % 4),
                                         static_cast<std::uint8_t>(i % 4 + 1)};
    const auto lines = RunAndReadReport(work, session);
    int blocks = 0;
    for (const auto& line : lines) blocks += line.rfind("TRACE V", 0) == 0;
    EXPECT_EQ(blocks, 9);
    EXPECT_EQ(lines[11], "number of reciprocal vectors:   9");
    const auto spots = SpotsOf(*session.lastRun);
    // Nine vectors of seven spots each; the numbering runs on across vectors, so the last spot is
    // 63 and not 7.
    ASSERT_EQ(spots.size(), 63u);
    EXPECT_EQ(spots.back()->number, 63);
}

TEST(Report, TypedAxialRatioIsReplacedByThePhaseValue) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    session.parameters.axialRatio = 7.5f;
    const auto lines = RunAndReadReport(work, session);
    EXPECT_EQ(lines[15], "TRACE V1,   Q=1.61803,   P=1,  alpha=20.0395,   c/a=  4.2360");
    // The run also writes the phase's value back into the parameters, so the typed 7.5 is gone
    // from the session too.
    EXPECT_FLOAT_EQ(session.parameters.axialRatio, 4.236f);
}

TEST(Report, ReferenceTableFile) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    const auto first = work.Read("SYSTEM/table1.dat");
    const auto lines = SplitLines(first);
    // A title, a blank line and 18 rows, so row n is at lines[n + 1].
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "TABLE1 of PAPER [2] (extended)");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " 1:     1   -1   -1    1    0    0    1   -1    0    0    0    0");
    EXPECT_EQ(lines[19], "18:    29  -76  -76   29   94    0   29  -29  -47    0   47    0");
    // A three-character label, one space and twelve fields five wide: 3 + 1 + 60 = 64. A number
    // too wide for its field would show up here.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u);
    // The same after every run, whatever the parameters.
    session.parameters.phase = 5;
    session.parameters.vectors[1] = {3, 7};
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    EXPECT_EQ(work.Read("SYSTEM/table1.dat"), first);
}

}  // namespace
