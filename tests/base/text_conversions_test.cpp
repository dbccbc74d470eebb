#include "base/text_conversions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct FormatCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

TEST(FormatFixed, RoundsHalfAwayFromZeroPadsAndNeverCuts) {
    const FormatCase cases[] = {
        {5, 6, 3, " 5.000"},
        {760, 6, 3, "760.000"},
        {-2, 6, 3, "-2.000"},
        {0, 6, 2, "  0.00"},
        {484, 4, 0, " 484"},
        {0.1f, 3, 1, "0.1"},
        {-1452, 6, 3, "-1452.000"},
        {-0.0625f, 6, 3, "-0.063"},  // an exact tie goes away from zero
        {0.0625f, 0, 3, "0.063"},
        {2.5f, 4, 0, "   3"},
        {-2.5f, 0, 0, "-3"},
        {0.5f, 0, 0, "1"},
        {0.4f, 0, 0, "0"},
        {9.9996f, 0, 3, "10.000"},  // the carry adds a digit
        {0.00049f, 0, 3, "0.000"},
        {-0.0001f, 0, 3, "-0.000"},  // a negative value keeps its sign when it rounds to zero
        {44.86, 7, 2, "  44.86"},
        {-138.07, 7, 2, "-138.07"},  // fills the field exactly
        {483.99991345, 6, 3, "484.000"},
        // Rounded to 18 significant digits first: 2^60 = 1152921504606846976.
        {1152921504606846976.0, 0, 0, "1152921504606846980"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::FormatFixed(c.value, c.width, c.decimals), c.expected)
            << c.value << " " << c.width << ":" << c.decimals;
}

TEST(FormatFixed, FormatsTheExactSingleValue) {
    // 0.1 as a single is 0.100000001490116..., which shows at the ninth decimal.
    EXPECT_EQ(base::FormatFixed(0.1f, 0, 9), "0.100000001");
    EXPECT_EQ(base::FormatFixed(0.1, 0, 9), "0.100000000");
}

// A value that is no number is written as zero, however many decimals are asked for.
TEST(FormatFixed, ValuesThatAreNoNumberAreZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(base::FormatFixed(nan, 6, 3), " 0.000");
    EXPECT_EQ(base::FormatFixed(inf, 6, 3), " 0.000");
    EXPECT_EQ(base::FormatFixed(-inf, 6, 3), "-0.000");
    EXPECT_EQ(base::FormatFixed(inf, 0, 70), "0." + std::string(70, '0'));
}

TEST(TextConversions, WholeNumbersAndTexts) {
    EXPECT_EQ(base::IntToText(-32768), "-32768");
    EXPECT_EQ(base::IntToTextSpaced(12), "12 ");
    EXPECT_EQ(base::FormatInt(-5, 4), "  -5");
    EXPECT_EQ(base::FormatInt(12345, 2), "12345");
    EXPECT_EQ(base::RealToText(1.5f, 7, 3), "1.500");
    EXPECT_EQ(base::RealToText(-0.0625f, 6, 3), "-0.063");
    EXPECT_EQ(base::RealToText(2.5f, 4, 0), "3");
    EXPECT_EQ(base::RealToTextSpaced(123.456f, 4, 2), "123.46 ");
    EXPECT_EQ(base::RealToText(4.236f, 4, 2), "4.24");
    EXPECT_EQ(base::RealToText(33.888f, 4, 2), "33.89");
    EXPECT_EQ(base::TwoDigitText(7), "07");
    EXPECT_EQ(base::TwoDigitText(12), "12");
}

TEST(TextConversions, TrimTextRemovesBlanksOnly) {
    EXPECT_EQ(base::TrimText("  ab "), "ab");
    EXPECT_EQ(base::TrimText("\tab\t"), "\tab\t");
    EXPECT_EQ(base::TrimText("   "), "");
    EXPECT_EQ(base::TrimText(""), "");
    EXPECT_EQ(base::TrimText(" a b "), "a b");
}

TEST(TextConversions, ReplaceAll) {
    EXPECT_EQ(base::ReplaceAll("a\tb\tc", "\t", "   "), "a   b   c");
    EXPECT_EQ(base::ReplaceAll("abc", "", "x"), "abc");
    // Every search starts from the front again, so a replacement can form a new occurrence.
    EXPECT_EQ(base::ReplaceAll("aabb", "ab", ""), "");
    // A replacement holding the searched text must not loop for ever.
    EXPECT_EQ(base::ReplaceAll("a-b", "-", "--"), "a--b");
}

TEST(TextConversions, CutTextKeepsTheFieldLimit) {
    EXPECT_EQ(base::CutText(std::string(300, 'x')).size(), 255u);
    EXPECT_EQ(base::CutText("abcdef", 4), "abcd");
    EXPECT_EQ(base::CutText("ab", 4), "ab");
}

TEST(TextConversions, TimeStampHasTheFixedShape) {
    // (hh:mm/d.m.yyyy): two-digit time, day and month without leading zeros.
    EXPECT_EQ(base::TimeStampText(2026, 3, 7, 9, 5), "(09:05/7.3.2026)");
    EXPECT_EQ(base::TimeStampText(1999, 12, 31, 23, 59), "(23:59/31.12.1999)");
    EXPECT_EQ(base::TimeStampText(2000, 1, 1, 0, 0), "(00:00/1.1.2000)");
}

}  // namespace
