// The number formatter against the slow formatter it replaced (kept here as the reference): the same
// text for random singles and doubles, exact ties, values a hair beside a tie, large, tiny and
// negative values, and values that are not numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "base/text_conversions.hpp"

namespace {

// The replaced formatter, unchanged: a 41-digit expansion from the C library, rounded at digit 18,
// then at the decimals.
bool ReferenceIncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

std::string ReferencePadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string ReferenceScaledDigits(double magnitude, int decimals) {
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.40e", magnitude);
    std::string digits;
    int exponent = 0;
    for (const char* p = buffer; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits.push_back(*p);
        } else if (*p == 'e') {
            exponent = std::atoi(p + 1);
            break;
        }
    }
    const bool roundUp = digits[18] >= '5';
    digits.resize(18);
    if (roundUp && ReferenceIncrementDigits(digits)) {
        digits.pop_back();
        ++exponent;
    }
    const int shift = exponent - 17 + decimals;
    if (shift >= 0) return digits + std::string(shift, '0');
    const int dropped = -shift;
    if (dropped > 18) return "0";
    std::string kept = digits.substr(0, 18 - dropped);
    const bool up = digits[18 - dropped] >= '5';
    if (kept.empty()) kept = "0";
    if (up) ReferenceIncrementDigits(kept);
    const auto nonZero = kept.find_first_not_of('0');
    return nonZero == std::string::npos ? "0" : kept.substr(nonZero);
}

std::string ReferenceFormatFixed(double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    std::string digits = ReferenceScaledDigits(std::fabs(value), decimals);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    if (std::signbit(value)) digits.insert(0, 1, '-');
    return ReferencePadLeft(std::move(digits), width);
}

// Compares one value at the given decimals (and a width that pads or not); stops the caller's loop
// after a handful of differences so that a broken build does not flood the log.
struct Comparer {
    int failures = 0;
    long compared = 0;

    void Check(double value, int width, int decimals) {
        ++compared;
        const std::string expected = ReferenceFormatFixed(value, width, decimals);
        const std::string actual = base::FormatFixed(value, width, decimals);
        if (actual == expected) return;
        ++failures;
        char bits[32];
        std::snprintf(bits, sizeof bits, "%a", value);
        ADD_FAILURE() << bits << " (" << value << ") at " << width << ":" << decimals << ": got \"" << actual
                      << "\", reference \"" << expected << "\"";
    }
    bool TooMany() const { return failures >= 10; }
};

// Every decimals 0..5 (what the files use) and a width that sometimes pads.
void CheckUsualFormats(Comparer& c, double value, int width) {
    for (int decimals = 0; decimals <= 5 && !c.TooMany(); ++decimals) c.Check(value, width, decimals);
}

TEST(FormatFixedReference, RandomSinglesMatchTheReplacedFormatter) {
    std::mt19937_64 random(20240611);
    Comparer c;
    // Bit patterns of singles from about 2^-30 to 2^40, both signs: the page's coordinates and
    // everything around them.
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
    std::uniform_int_distribution<std::uint32_t> exponent(127 - 30, 127 + 40);
    std::uniform_int_distribution<int> width(0, 12);
    for (int i = 0; i < 25000 && !c.TooMany(); ++i) {
        const std::uint32_t bits =
            (static_cast<std::uint32_t>(random() & 1) << 31) | (exponent(random) << 23) | mantissa(random);
        CheckUsualFormats(c, std::bit_cast<float>(bits), width(random));
    }
    // Singles of the size of page coordinates, drawn as reals.
    std::uniform_real_distribution<float> page(-2000.0f, 2000.0f);
    for (int i = 0; i < 25000 && !c.TooMany(); ++i) CheckUsualFormats(c, page(random), width(random));
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatFixedReference, RandomDoublesMatchTheReplacedFormatter) {
    std::mt19937_64 random(7);
    Comparer c;
    std::uniform_int_distribution<std::uint64_t> mantissa(0, (1ULL << 52) - 1);
    std::uniform_int_distribution<std::uint64_t> usualExponent(1023 - 25, 1023 + 34);
    std::uniform_int_distribution<int> width(0, 12);
    for (int i = 0; i < 25000 && !c.TooMany(); ++i) {
        const std::uint64_t bits = ((random() & 1) << 63) | (usualExponent(random) << 52) | mantissa(random);
        CheckUsualFormats(c, std::bit_cast<double>(bits), width(random));
    }
    // Any finite double, any decimals up to 25: the general path.
    std::uniform_int_distribution<std::uint64_t> anyExponent(0, 2046);
    std::uniform_int_distribution<int> decimals(0, 25);
    for (int i = 0; i < 15000 && !c.TooMany(); ++i) {
        const std::uint64_t bits = ((random() & 1) << 63) | (anyExponent(random) << 52) | mantissa(random);
        c.Check(std::bit_cast<double>(bits), width(random), decimals(random));
    }
    // Angles, directions and ratios as the report computes them in double.
    std::uniform_real_distribution<double> report(-200.0, 200.0);
    for (int i = 0; i < 15000 && !c.TooMany(); ++i) CheckUsualFormats(c, report(random), width(random));
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatFixedReference, ExactTiesGoAwayFromZero) {
    std::mt19937_64 random(99);
    Comparer c;
    // k / 2^n: with n = d + 1 and odd k the value lies exactly halfway between two d-decimal
    // numbers (617.5625 at 3 decimals); smaller n gives exact values.
    std::uniform_int_distribution<std::int64_t> whole(-5000000, 5000000);
    for (int i = 0; i < 6000 && !c.TooMany(); ++i) {
        const std::int64_t k = whole(random);
        for (int n = 0; n <= 7; ++n) {
            const double value = std::ldexp(static_cast<double>(k), -n);
            CheckUsualFormats(c, value, 6);
        }
    }
    c.Check(617.5625, 6, 3);
    c.Check(-617.5625, 6, 3);
    c.Check(2.5, 0, 0);
    c.Check(0.5, 0, 0);
    c.Check(-0.5, 0, 0);
    EXPECT_EQ(base::FormatFixed(617.5625, 6, 3), "617.563");
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatFixedReference, ValuesBesideADecimalHalfRoundAtTheEighteenthDigitFirst) {
    // The double nearest to a written half (1.000005, 12.34565) is often within half a unit of the
    // 18th significant digit of it, and then rounds up although it lies below; its neighbours a few
    // units in the last place away do not.
    std::mt19937_64 random(3);
    Comparer c;
    std::uniform_int_distribution<int> decimals(0, 5);
    std::uniform_int_distribution<int> size(0, 10);
    // A whole number of `digits` digits at most, each length as likely (0 for none).
    const auto upTo = [&](int digits) {
        const int length = size(random) % (digits + 1);
        std::uniform_int_distribution<std::int64_t> value(
            length == 0 ? 0 : static_cast<std::int64_t>(std::pow(10, length - 1)),
            static_cast<std::int64_t>(std::pow(10, length)) - 1);
        return value(random);
    };
    for (int i = 0; i < 18000 && !c.TooMany(); ++i) {
        // Halfway between two numbers of d decimals: "wholepart.fraction5", the fraction d digits
        // long, from 0.000005 to 9999999999.999995.
        const int d = decimals(random);
        const std::string fraction = d > 0 ? std::to_string(upTo(d)) : "";
        const std::string text = std::to_string(upTo(10)) + "." +
                                 std::string(static_cast<std::size_t>(d) - fraction.size(), '0') + fraction +
                                 "5";
        double under = std::strtod(text.c_str(), nullptr);
        double over = under;
        for (int step = 0; step < 4; ++step) {
            c.Check(under, 0, d);
            c.Check(over, 0, d);
            c.Check(-under, 8, d);
            under = std::nextafter(under, 0.0);
            over = std::nextafter(over, 1e300);
        }
    }
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatFixedReference, LargeTinyAndSpecialValues) {
    std::mt19937_64 random(11);
    Comparer c;
    const double specials[] = {0.0,
                               -0.0,
                               1e-300,
                               -1e-300,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN(),
                               4294967295.0,
                               4294967295.5,
                               4294967296.0,
                               4294967296.5,
                               999999999999999999.0,
                               1e18,
                               0.1,
                               0.95,
                               9.9999949999,
                               0.0001,
                               -0.0001,
                               -0.0004999,
                               -0.0005,
                               -0.00001f,
                               0.00005,
                               0.000005,
                               0.0000025,
                               0.00000025,
                               std::ldexp(1.0, -14),
                               std::ldexp(1.0, -15),
                               std::ldexp(1.0, -16) * 3};
    for (const double value : specials)
        for (int decimals = 0; decimals <= 20; ++decimals)
            for (const int width : {0, 6, 30}) c.Check(value, width, decimals);
    EXPECT_EQ(base::FormatFixed(-0.0001, 6, 3), "-0.000");
    EXPECT_EQ(base::FormatFixed(-0.0, 0, 2), "-0.00");

    // Powers of two and of ten and their neighbours, both signs, over the whole range.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        for (const double value : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308)}) {
            c.Check(value, 0, static_cast<int>(random() % 8));
            c.Check(-value, 10, static_cast<int>(random() % 8));
        }
    }
    for (int e = -320; e <= 308; ++e) {
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        for (const double value : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308)})
            for (int decimals = 0; decimals <= 6; ++decimals) c.Check(value, 0, decimals);
    }
    // Tiny values that round to zero keep their sign; the ones just past a quarter or a half of the
    // last decimal are the edges of the shortcut for small values.
    std::uniform_real_distribution<double> tiny(0.0, 1.0);
    for (int i = 0; i < 20000 && !c.TooMany(); ++i) {
        const int decimals = static_cast<int>(random() % 6);
        const double scale = std::pow(10.0, -decimals) * (random() % 2 ? 1.0 : 0.01);
        const double value = tiny(random) * scale;
        c.Check(value, 6, decimals);
        c.Check(-value, 6, decimals);
    }
    EXPECT_EQ(c.failures, 0);
}

TEST(FormatIntReference, MatchesTheStandardTextPaddedLeft) {
    std::mt19937_64 random(13);
    const auto reference = [](long value, int width) {
        return ReferencePadLeft(std::to_string(value), width);
    };
    int failures = 0;
    const long edges[] = {0,
                          -1,
                          1,
                          9,
                          10,
                          -9,
                          -10,
                          99999,
                          -100000,
                          std::numeric_limits<long>::min(),
                          std::numeric_limits<long>::max()};
    for (const long value : edges)
        for (int width = 0; width <= 22; ++width)
            failures += base::FormatInt(value, width) != reference(value, width);
    for (int i = 0; i < 200000; ++i) {
        // Small numbers as often as large ones.
        const long value = static_cast<long>(random()) >> (random() % 64);
        const int width = static_cast<int>(random() % 12);
        if (base::FormatInt(value, width) != reference(value, width) && ++failures < 5)
            ADD_FAILURE() << value << " in " << width;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
