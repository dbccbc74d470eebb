// The single-precision path of the formatter against the double path: the same bytes for every
// single the page can hold and well beyond, at the page's 6:3 and 4:0 and at every decimals it takes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "base/text_conversions.hpp"

namespace {

// Compares both paths into reused buffers (millions of values), reporting the first few differences.
struct SingleComparer {
    std::string single;
    std::string general;
    int failures = 0;
    long checked = 0;

    void Check(float value, int width, int decimals) {
        single.clear();
        general.clear();
        base::AppendFixedSingle(single, value, width, decimals);
        base::AppendFixed(general, value, width, decimals);
        ++checked;
        if (single != general && ++failures <= 10) {
            ADD_FAILURE() << "value " << std::hexfloat << value << " width " << width << " decimals "
                          << decimals << ": single path \"" << single << "\", general \"" << general << '"';
        }
    }
    // Both signs, as the page writes them.
    void CheckPage(float value) {
        for (const float signed_ : {value, -value}) {
            Check(signed_, 6, 3);
            Check(signed_, 4, 0);
        }
    }
};

TEST(FormatFixedSingle, EdgeValuesMatchTheGeneralPath) {
    const float edges[] = {0.0f,
                           -0.0f,
                           -0.0001f,  // rounds to "-0.000"
                           0.0004999f,
                           0.0005f,  // a half as a single: just above or below it
                           0.0015f,
                           0.0625f,  // an exact tie: 62.5 thousandths
                           -1.1875f,
                           0.0025f,
                           1.0005f,
                           2.5f,
                           0.5f,
                           483.99991345f,
                           1452.0f,
                           99999.9995f,
                           99999.99f,
                           100000.0f,
                           8388607.5f,
                           16777215.0f,  // the last single the short path takes
                           16777216.0f,
                           16777218.0f,
                           1e10f,
                           3.4e38f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::epsilon(),
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           std::bit_cast<float>(0x3F7FFFFFu),   // the single below 1
                           std::bit_cast<float>(0x47C34FFFu)};  // many bits near 1e5
    SingleComparer c;
    for (const float value : edges) {
        for (int decimals = -1; decimals <= 12; ++decimals)
            for (const int width : {0, 4, 6, 30}) {
                c.Check(value, width, decimals);
                c.Check(-value, width, decimals);
            }
    }
    EXPECT_EQ(c.failures, 0);
}

// The singles on both sides of every half of the third decimal below 200, and of sampled halves up
// to 10^5: where a rounding error of either path would show first.
TEST(FormatFixedSingle, SinglesBesideHalvesOfTheThirdDecimalMatchTheGeneralPath) {
    SingleComparer c;
    const auto beside = [&c](double half) {
        float value = static_cast<float>(half);
        for (int i = 0; i < 2; ++i) value = std::nextafter(value, 0.0f);
        for (int i = 0; i < 5; ++i, value = std::nextafter(value, 1e30f)) c.CheckPage(value);
    };
    for (int k = 0; k < 200000; ++k) beside((k + 0.5) / 1000);
    std::mt19937_64 random(4711);
    std::uniform_int_distribution<int> half(0, 100000000 - 1);
    for (int i = 0; i < 100000; ++i) beside((half(random) + 0.5) / 1000);
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatFixedSingle, RandomSinglesMatchTheGeneralPath) {
    std::mt19937_64 random(20261215);
    SingleComparer c;
    // Bit patterns from the subnormals to past 2^24, so both the short path and its limits are met.
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
    std::uniform_int_distribution<std::uint32_t> anyExponent(0, 127 + 30);
    std::uniform_int_distribution<std::uint32_t> pageExponent(127 - 12, 127 + 16);
    for (int i = 0; i < 300000; ++i)
        c.CheckPage(std::bit_cast<float>((anyExponent(random) << 23) | mantissa(random)));
    for (int i = 0; i < 300000; ++i)
        c.CheckPage(std::bit_cast<float>((pageExponent(random) << 23) | mantissa(random)));
    // Reals of the page's range, and whole numbers, which the page writes 4:0.
    std::uniform_real_distribution<float> page(-100000.0f, 100000.0f);
    for (int i = 0; i < 300000; ++i) c.CheckPage(page(random));
    std::uniform_int_distribution<int> whole(-100000, 100000);
    for (int i = 0; i < 100000; ++i) c.CheckPage(static_cast<float>(whole(random)));
    // Every decimals the short path takes, and past it.
    std::uniform_int_distribution<int> decimals(0, 11);
    std::uniform_int_distribution<int> width(0, 20);
    for (int i = 0; i < 300000; ++i) {
        const float value = std::bit_cast<float>((pageExponent(random) << 23) | mantissa(random));
        c.Check((random() & 1) != 0 ? value : -value, width(random), decimals(random));
    }
    EXPECT_GT(c.checked, 4000000);
    EXPECT_EQ(c.failures, 0);
}

// Lines of several values, in one piece: each value as the general path writes it, one blank
// between them, after what the line already holds; values the short path cannot take among them.
TEST(FormatFixedSingle, LinesOfSinglesMatchTheGeneralPathValueByValue) {
    std::mt19937_64 random(31);
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
    std::uniform_int_distribution<std::uint32_t> exponent(127 - 12, 127 + 16);
    const float awkward[] = {1e30f, -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), 16777216.0f};
    int failures = 0;
    for (int i = 0; i < 100000; ++i) {
        float values[6];
        const auto count = static_cast<std::size_t>(random() % 7);
        for (std::size_t k = 0; k < count; ++k) {
            const float value = random() % 16 == 0
                                    ? awkward[random() % 4]
                                    : std::bit_cast<float>((exponent(random) << 23) | mantissa(random));
            values[k] = (random() & 1) != 0 ? value : -value;
        }
        const int width = static_cast<int>(random() % 50);
        const int decimals = static_cast<int>(random() % 12) - 1;
        std::string line = "x";
        base::AppendFixedSingles(line, values, count, width, decimals);
        std::string expected = "x";
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) expected += ' ';
            base::AppendFixed(expected, values[k], width, decimals);
        }
        if (line != expected && ++failures <= 10)
            ADD_FAILURE() << "count " << count << " width " << width << " decimals " << decimals << ": \""
                          << line << "\", expected \"" << expected << '"';
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
