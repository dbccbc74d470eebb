// The report's lines as the formatter writes their numbers.
#include "report/report_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "base/text_conversions.hpp"
#include "core/run_result.hpp"

namespace {

// The indices of a candidate line stand each in four columns, as base::FormatInt(index, 4) writes
// them, widened (never cut) when an index needs more: negative, several digits, the extremes.
TEST(ReportText, CandidateIndicesAreWrittenAsTheIntegerFormatterWritesThem) {
    const std::array<int, 6> cases[] = {
        {2, -2, -3, 0, 3, 3},
        {0, 0, 0, 0, 0, 0},
        {-999, 999, -1000, 1000, 9999, -9999},
        {12345, -12345, 7, -7, 10, -10},
        {INT_MAX, INT_MIN, 1, -1, 100, -100},
    };
    for (const std::array<int, 6>& indices : cases) {
        core::Candidate c;
        c.traceRow = 2;
        c.indices = indices;
        c.theta = 32.377;
        c.delta = 0.555f;
        c.x = 4.74;
        c.y = -6.52;
        c.z = 3;
        std::string expected = "2:";
        for (const int index : indices) expected += base::FormatInt(index, 4);
        expected += "   " + base::FormatFixed(c.theta, 6, 3) + "  " + base::FormatFixed(c.delta, 6, 3) +
                    "  " + base::FormatFixed(c.x, 7, 2) + base::FormatFixed(c.y, 7, 2) +
                    base::FormatFixed(c.z, 7, 2);
        EXPECT_EQ(report::CandidateLine(c), expected) << indices[0] << ' ' << indices[1];
    }
    core::Candidate known;
    known.traceRow = 2;
    known.indices = {2, -2, -3, 0, 3, 3};
    EXPECT_EQ(report::CandidateLine(known).substr(0, 26), "2:   2  -2  -3   0   3   3");
}

}  // namespace
