// The state side of a run: the input it takes from the state, and the result tables cleared before
// it and filled after it for the pointer readout. Nothing here draws; the callers redraw.
#pragma once

#include "core/run_result.hpp"

namespace core {

// Working colours and grid labels from the vectors, the readout's tables cleared.
void ResetRun();
// Clears the candidate labels and deviations again and presets the labels of the axes H and G.
void ClearCandidates();
// The state's phase and vectors, with c/a the phase's standard value as every run uses it.
RunInput RunInputFromState();
// The result's spots and accepted zone axes, as the pointer readout reads them.
void StoreForReadout(const RunResult& result);

}  // namespace core
