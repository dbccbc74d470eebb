// What only the main screen keeps: the working colours of the vectors, the labels drawn in the
// vector grid, and the switches of the monochrome dot and the readout. The parameters and the runs
// are the session's (core/run_session.hpp).
#pragma once

#include <cstdint>
#include <string>

#include "base/indexed_array.hpp"
#include "core/measure.hpp"
#include "core/run_session.hpp"

namespace mainscreen {

using VectorColours = base::IndexedArray<std::uint8_t, 1, 10>;

extern const VectorColours DefaultColours;

struct ScreenState {
    VectorColours vectorColours = DefaultColours;
    // The grid shows these, not the vectors: a label is made when its vector is stepped or a run or
    // load resets them, so a grid grown by nVect may show a label of earlier values or none.
    base::IndexedArray<std::string, 1, 10> qLabels{{"t", "t", "t", "t", "t", "t", "t", "t", "t", "t"}};
    base::IndexedArray<std::string, 1, 10> pLabels{{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}};
    bool monochrome = false;
    bool indexingMode = false;
    bool readoutActive = false;
    // What the measure screen was given, kept for its next opening.
    core::MeasureInput measure;
};

// The colours of a run: each vector's own, or black for all when monochrome.
void ResetColours(ScreenState& screen);
// The colours reset, and the grid's labels made anew for the vectors up to the count (the others
// emptied), as a load and every run do.
void ResetGrid(ScreenState& screen, const core::Parameters& parameters);

}  // namespace mainscreen
