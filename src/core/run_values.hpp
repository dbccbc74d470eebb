// The values a run takes, their names and their ranges, and the one check of them that the
// parameter files, the batch tool's options, the Python module and the computation all use.
#pragma once

#include <cstdint>
#include <string>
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
    long low;
    long high;

    constexpr bool Contains(long value) const { return value >= low && value <= high; }
    // "<name> <value> is not in <low>..<high>"
    std::string Refusal(long value) const;
};

constexpr ValueRange PhaseRange{"phase", 1, 8};
constexpr ValueRange VectorCountRange{"number of vectors", 1, MaxVectors};
constexpr ValueRange QRange{"q", 1, 4};
constexpr ValueRange PRange{"p", 1, 255};

constexpr bool IsValidPhase(long phase) {
    return PhaseRange.Contains(phase);
}
constexpr bool IsValidQ(long q) {
    return QRange.Contains(q);
}

// Why a run cannot take `input` (a value out of its range, a c/a that is no finite positive
// number), or empty when it can.
std::string RunInputProblem(const RunInput& input);

// A whole number as the parameter files write it: an optional "+", decimal digits, within 16 bits.
// False when the text is not one.
bool ParseWholeNumber(const std::string& word, long& value);

// The number 1..8 of a phase name T2..T16 (any letter case), or 0.
int PhaseNumberOf(const std::string& name);
// The number 1..4 of a Q symbol t, 1, 1/t, 1/tt, or 0.
int QNumberOf(const std::string& symbol);

// A run's values given without a file (the batch tool's options, the Python module): the phase as
// its name (T2..T16) or its number 1..8, each vector as Q (its symbol t, 1, 1/t, 1/tt) and P
// (1..255), one to nine vectors. c/a is the phase's standard value, as in every run. Returns the
// reason they are refused, or empty with `input` set.
struct GivenVector {
    std::string q;
    std::string p;
};
std::string RunInputFromValues(const std::string& phase, const std::vector<GivenVector>& vectors,
                               RunInput& input);

}  // namespace core
