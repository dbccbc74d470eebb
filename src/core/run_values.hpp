// The values a run takes, their names and their ranges, and the one check of them that the
// parameter files, the batch tool's options, the Python module and the computation all use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/indexed_array.hpp"
#include "core/run_result.hpp"

namespace core {

using base::IndexedArray;

constexpr int MaxVectors = 9;  // V1..V9 on the screen; the tables keep a tenth slot

extern const IndexedArray<const char*, 1, 8> PhaseNames;
extern const IndexedArray<const char*, 1, 4> QLabelTable;
extern const IndexedArray<float, 1, 8> DefaultAxialRatio;

// A whole-number value of a run and the range it must lie in.
struct ValueRange {
    const char* name;
    std::int64_t low;
    std::int64_t high;

    constexpr bool Contains(std::int64_t value) const { return value >= low && value <= high; }
    // "<name> <value> is not in <low>..<high>"
    std::string Refusal(std::int64_t value) const;
};

constexpr ValueRange PhaseRange{"phase", 1, 8};
constexpr ValueRange VectorCountRange{"number of vectors", 1, MaxVectors};
constexpr ValueRange QRange{"q", 1, 4};
constexpr ValueRange PRange{"p", 1, 255};
// The largest P the window's stepper reaches for a phase: P runs 1..4 times the phase number. The
// measure ranking and the sweep try the same range unless told otherwise.
constexpr int MaxWindowP(int phase) {
    return 4 * phase;
}

constexpr bool IsValidPhase(long phase) {
    return PhaseRange.Contains(phase);
}
constexpr bool IsValidQ(long q) {
    return QRange.Contains(q);
}

// Why a run cannot take `input` (a value out of its range, a c/a that is no finite positive
// number), or empty when it can.
std::string RunInputProblem(const RunInput& input);

// A whole number as the parameter files write it: an optional sign, decimal digits, within 64 bits,
// so that a value out of its range is refused with the value as written. False when the text is
// not one (the empty text included).
bool ParseWholeNumber(std::string_view word, std::int64_t& value);

// The number 1..8 of a phase name T2..T16 (any letter case), or 0.
int PhaseNumberOf(const std::string& name);

// A phase as a person types one (the batch tool's --phase and --sweep, the Python module): its name
// exactly as the program writes it, T2..T16. Its number, which only the parameter files write, and
// another letter case are refused, with the spelling that was meant.
struct PhaseOrRefusal {
    int phase = 0;        // 1..8; 0 when refused
    std::string refusal;  // e.g. phase "t4" is not a phase: write one of T2, ..., T16 (...); or empty
};
PhaseOrRefusal PhaseOfName(std::string_view text);

// The number 1..4 of a Q symbol t, 1, 1/t, 1/tt, or 0.
int QNumberOf(const std::string& symbol);

// A run's values given without a file, already converted by the caller (the Python module): each
// a whole number, a text, or a value that is neither (a truth value, a real, a whole number beyond
// 64 bits), kept only as the text that shows it and always refused.
struct ShownValue {
    std::string text;
};
using GivenValue = std::variant<std::int64_t, std::string, ShownValue>;
struct GivenPair {
    GivenValue q;
    GivenValue p;
};

// The phase as its name (T2..T16) or its number 1..8, each vector as Q (its symbol t, 1, 1/t, 1/tt,
// or its number 1..4) and P (1..255), one to nine vectors; a number may come as its text, except Q,
// whose symbol "1" is its number 2. c/a is the phase's standard value, as in every run. Returns the
// reason the values are refused, or empty with `input` set. A value the reason shows has its
// unprintable bytes written \xNN: it may come from anywhere and goes to a terminal.
std::string RunInputFromGiven(const GivenValue& phase, const std::vector<GivenPair>& vectors,
                              RunInput& input);

// The same for values given as texts (the batch tool's --phase and --vector).
struct GivenVector {
    std::string q;
    std::string p;
};
std::string RunInputFromValues(const std::string& phase, const std::vector<GivenVector>& vectors,
                               RunInput& input);

}  // namespace core
