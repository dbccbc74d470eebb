// The one global record of the window program: parameters, file names, working colours, what one
// run hands the next, and the last run's spots and zone axes as the pointer readout reads them.
// The screens and the batch tool share their data through it; the computation itself takes its
// input and carry as arguments and reads none of it.
#pragma once

#include <cstdint>
#include <string>

#include "base/indexed_array.hpp"
#include "core/run_result.hpp"

namespace core {

using base::IndexedArray;

struct SpotPosition {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

constexpr int MaxSpots = 100;
constexpr int MaxCandidates = 15;
constexpr int MaxVectors = 9;  // V1..V9 on the screen; the tables keep a tenth slot
constexpr std::size_t MaxNameLength = 255;
constexpr std::size_t MaxLabelLength = 20;

struct IndexingState {
    std::string psFileName;
    std::string reportFileName;
    std::int16_t phase = 0;
    float axialRatio = 0;
    IndexedArray<ReciprocalVector, 1, 10> vectors;
    std::int16_t vectorCount = 0;
    RunCarry carry;
    // The readout's store: the spots of the last run and, per spot, its candidates by slot.
    std::uint8_t spotCount = 0;
    IndexedArray<SpotPosition, 1, MaxSpots> spots;
    IndexedArray<IndexedArray<std::string, 1, MaxCandidates>, 1, MaxSpots> candidateLabels;
    IndexedArray<IndexedArray<float, 1, MaxCandidates>, 1, MaxSpots> candidateDeltas;
    IndexedArray<IndexedArray<float, 1, MaxCandidates>, 1, MaxSpots> candidateTraceAngles;
    IndexedArray<std::uint8_t, 1, 10> vectorColours;
    std::string paramFileName;
    IndexedArray<std::string, 1, 10> qLabels;
    IndexedArray<std::string, 1, 10> pLabels;
    bool monochrome = false;
    bool indexingMode = false;
    bool readoutActive = false;
};

extern IndexingState state;

extern const IndexedArray<const char*, 1, 8> PhaseNames;
extern const IndexedArray<const char*, 1, 4> QLabelTable;
extern const IndexedArray<std::uint8_t, 1, 10> DefaultColours;
extern const IndexedArray<float, 1, 8> DefaultAxialRatio;

constexpr bool IsValidPhase(long phase) {
    return phase >= 1 && phase <= 8;
}
constexpr bool IsValidQ(long q) {
    return q >= 1 && q <= 4;
}

// Sets the start values (file names, phase 1, one vector, c/a 4.236, all vectors (1, 1) with their
// labels) on a record that is otherwise zero; the screen part of start-up draws afterwards.
void SetStartValues();

// Every field back to zero or empty, as before start-up (used between tests and batch runs).
void ClearState();

}  // namespace core
