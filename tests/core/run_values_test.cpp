// A run's values given without a file: as texts (the batch tool's --phase and --vector,
// core::RunInputFromValues) and as the Python module converts its arguments (core::RunInputFromGiven),
// and the whole numbers of both and of the parameter files (core::ParseWholeNumber).
#include "core/run_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using core::GivenPair;
using core::GivenValue;
using core::ShownValue;

constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();

TEST(ParseWholeNumber, AnOptionalSignAndDigitsWithin64Bits) {
    struct Case {
        std::string word;
        bool whole;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"+7", true, 7},
        {"-7", true, -7},
        {"-0", true, 0},
        {"007", true, 7},
        {"40000", true, 40000},
        {"9223372036854775807", true, Largest},
        {"-9223372036854775808", true, Smallest},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"99999999999999999999999999999999", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"++1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {std::string("1\0", 2), false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t value = -12345;
        EXPECT_EQ(core::ParseWholeNumber(c.word, value), c.whole) << '"' << c.word << '"';
        EXPECT_EQ(value, c.whole ? c.value : -12345)
            << '"' << c.word << "\": a refused word leaves the value";
    }
}

bool PrintableAscii(const std::string& text) {
    for (const char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

struct ValuesCase {
    const char* name;
    GivenValue phase;
    std::vector<GivenPair> vectors;
    std::string refusal;                       // empty: accepted, with these values
    int phaseTaken = 0;                        // the phase taken
    std::vector<std::pair<int, int>> taken{};  // (q, p) taken
};

std::vector<GivenPair> Texts(std::vector<std::pair<std::string, std::string>> pairs) {
    std::vector<GivenPair> given;
    for (auto& [q, p] : pairs) given.push_back({q, p});
    return given;
}

std::vector<GivenPair> One(GivenValue q, GivenValue p) {
    return {{std::move(q), std::move(p)}};
}

const std::vector<ValuesCase>& Cases() {
    static const std::vector<ValuesCase> cases = {
        // As texts, as the batch tool takes them.
        {"names and symbols",
         "T4",
         Texts({{"t", "1"}, {"1", "2"}, {"1/t", "3"}, {"1/tt", "255"}}),
         "",
         2,
         {{1, 1}, {2, 2}, {3, 3}, {4, 255}}},
        {"a phase name in any letter case", "t16", Texts({{"1/tt", "+7"}}), "", 8, {{4, 7}}},
        {"a phase by its number", "+3", Texts({{"t", "0009"}}), "", 3, {{1, 9}}},
        {"no phase", "T3", Texts({{"t", "1"}}), "phase is neither T2..T16 nor a whole number: \"T3\""},
        {"an empty phase", "", Texts({{"t", "1"}}), "phase is neither T2..T16 nor a whole number: \"\""},
        {"phase 0", "0", Texts({{"t", "1"}}), "phase 0 is not in 1..8"},
        {"phase 40000", "40000", Texts({{"t", "1"}}), "phase 40000 is not in 1..8"},
        {"a phase beyond 64 bits", "99999999999999999999", Texts({{"t", "1"}}),
         "phase is neither T2..T16 nor a whole number: \"99999999999999999999\""},
        {"no vectors", "T2", {}, "number of vectors 0 is not in 1..9"},
        {"ten vectors", "T2", std::vector<GivenPair>(10, {"t", "1"}), "number of vectors 10 is not in 1..9"},
        {"no symbol", "T2", Texts({{"x", "1"}}), "q \"x\" is not one of t, 1, 1/t, 1/tt"},
        {"a Q number as text is no symbol", "T2", Texts({{"3", "1"}}),
         "q \"3\" is not one of t, 1, 1/t, 1/tt"},
        {"p 40000", "T2", Texts({{"t", "40000"}}), "p 40000 is not in 1..255"},
        {"the smallest p", "T2", Texts({{"t", "-9223372036854775808"}}),
         "p -9223372036854775808 is not in 1..255"},
        {"p beyond 64 bits", "T2", Texts({{"t", "18446744073709551616"}}),
         "p is not a whole number: \"18446744073709551616\""},
        {"an empty p", "T2", Texts({{"t", ""}}), "p is not a whole number: \"\""},
        {"a real p", "T2", Texts({{"t", "1.5"}}), "p is not a whole number: \"1.5\""},
        {"the second vector", "T2", Texts({{"t", "1"}, {"t", "256"}}), "p 256 is not in 1..255"},
        {"the first refusal", "T3", Texts({{"x", "0"}}),
         "phase is neither T2..T16 nor a whole number: \"T3\""},
        // What reaches a terminal: no byte of a value goes raw, and nothing after a NUL is lost.
        {"an escape sequence as the phase", "\x1B[2J", Texts({{"t", "1"}}),
         "phase is neither T2..T16 nor a whole number: \"\\x1B[2J\""},
        {"a title sequence as Q", "T2", Texts({{"t\x1B]0;x\x07", "1"}}),
         "q \"t\\x1B]0;x\\x07\" is not one of t, 1, 1/t, 1/tt"},
        {"a NUL in P", "T2",
         Texts({{"t", std::string("1\0"
                                  "2",
                                  3)}}),
         "p is not a whole number: \"1\\x002\""},
        {"bytes beyond ASCII", "T2\xC3\xA9", Texts({{"t", "1"}}),
         "phase is neither T2..T16 nor a whole number: \"T2\\xC3\\xA9\""},
        // Numbers and other values, as the Python module hands them over.
        {"numbers",
         std::int64_t{8},
         {{std::int64_t{4}, std::int64_t{255}}, {std::int64_t{1}, std::int64_t{1}}},
         "",
         8,
         {{4, 255}, {1, 1}}},
        {"a number p given as text", std::int64_t{1}, One(std::int64_t{2}, "7"), "", 1, {{2, 7}}},
        {"phase 9", std::int64_t{9}, One("t", std::int64_t{1}), "phase 9 is not in 1..8"},
        {"the smallest phase", Smallest, One("t", std::int64_t{1}),
         "phase -9223372036854775808 is not in 1..8"},
        {"q 5", "T2", One(std::int64_t{5}, std::int64_t{1}), "q 5 is not in 1..4"},
        {"q 0", "T2", One(std::int64_t{0}, std::int64_t{1}), "q 0 is not in 1..4"},
        {"the largest p", "T2", One("t", Largest), "p 9223372036854775807 is not in 1..255"},
        {"p 40000 as a number", "T2", One("t", std::int64_t{40000}), "p 40000 is not in 1..255"},
        {"a truth value is no count", "T2", One("t", ShownValue{"True"}), "p is not a whole number: True"},
        {"a real is no count", "T2", One("t", ShownValue{"2.0"}), "p is not a whole number: 2.0"},
        {"a number beyond 64 bits", "T2", One("t", ShownValue{"100000000000000000000"}),
         "p is not a whole number: 100000000000000000000"},
        {"a truth value as the phase", ShownValue{"True"}, One("t", std::int64_t{1}),
         "phase is neither T2..T16 nor a whole number: True"},
        {"a truth value as Q", "T2", One(ShownValue{"True"}, std::int64_t{1}),
         "q True is not one of t, 1, 1/t, 1/tt"},
        {"a shown value escaped too", "T2", One("t", ShownValue{"\x1B[2J"}),
         "p is not a whole number: \\x1B[2J"},
    };
    return cases;
}

TEST(RunInputFromGiven, TakesValuesInRangeAndRefusesTheRestWithThePrintableReason) {
    for (const ValuesCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        core::RunInput input{5, 1.0f, {{2, 2}}};
        const std::string refusal = core::RunInputFromGiven(c.phase, c.vectors, input);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_TRUE(PrintableAscii(refusal)) << refusal;
        if (!c.refusal.empty()) {
            EXPECT_EQ(input.phase, 5) << "a refusal leaves the input alone";
            EXPECT_EQ(input.vectors.size(), 1u);
            continue;
        }
        EXPECT_EQ(input.phase, c.phaseTaken);
        EXPECT_FLOAT_EQ(input.axialRatio, core::DefaultAxialRatio[c.phaseTaken]) << "the phase's own c/a";
        std::vector<std::pair<int, int>> taken;
        for (const core::ReciprocalVector& v : input.vectors) taken.emplace_back(v.q, v.p);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(core::RunInputProblem(input), "") << "what the values give, a run takes";
    }
}

TEST(RunInputFromValues, TextsGoThroughTheSameCheck) {
    for (const ValuesCase& c : Cases()) {
        const auto* phase = std::get_if<std::string>(&c.phase);
        std::vector<core::GivenVector> texts;
        for (const GivenPair& v : c.vectors) {
            const auto* q = std::get_if<std::string>(&v.q);
            const auto* p = std::get_if<std::string>(&v.p);
            if (q != nullptr && p != nullptr) texts.push_back({*q, *p});
        }
        if (phase == nullptr || texts.size() != c.vectors.size()) continue;
        SCOPED_TRACE(c.name);
        core::RunInput fromTexts;
        core::RunInput fromGiven;
        EXPECT_EQ(core::RunInputFromValues(*phase, texts, fromTexts), c.refusal);
        core::RunInputFromGiven(c.phase, c.vectors, fromGiven);
        EXPECT_EQ(fromTexts.phase, fromGiven.phase);
        EXPECT_EQ(fromTexts.vectors.size(), fromGiven.vectors.size());
    }
}

}  // namespace
