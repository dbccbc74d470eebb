// What one window or batch session carries from run to run: the parameters as the panel holds
// them, the file names, the carry of the last run and its result. A plain value: the program's
// entries own one each and hand it down; two sessions never share anything.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "base/indexed_array.hpp"
#include "core/run_result.hpp"

namespace core {

// The longest file name a parameter file or the save dialog may hold.
constexpr std::size_t MaxNameLength = 255;

// The parameters of the panel. It keeps nine vector slots (and the tables' tenth): the vectors
// past the count keep their values for when the count grows again.
struct Parameters {
    int phase = 1;
    float axialRatio = 4.236f;  // c/a as the panel shows it: typed, or as the last run used it
    int vectorCount = 1;
    base::IndexedArray<ReciprocalVector, 1, 10> vectors{
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}};
};

struct RunSession {
    Parameters parameters;
    std::string paramFileName;  // inside INPUT; empty until the first file is named
    std::string reportFileName = "pelor.dat";
    std::string psFileName = "pelor.ps";
    RunCarry carry;
    // The last run, as the readout reads it; none before the first run and after a load, whose
    // parameters it no longer shows.
    std::optional<RunResult> lastRun;
    // The texts of the last run's files, kept so that the next run reuses their memory: a
    // nine-vector page is ~200 KB, and growing it afresh each run costs more than making it.
    std::array<std::string, 3> fileTexts;
};

// The run the parameters ask for: their phase and the vectors up to the count, with c/a the
// phase's standard value as every run uses it.
RunInput InputOf(const Parameters& parameters);
// The panel's c/a becomes the phase's standard value, as a phase click, a load and a run make it.
void TakeStandardAxialRatio(Parameters& parameters);

}  // namespace core
