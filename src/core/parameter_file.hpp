// Parameter files INPUT\<name>: six labelled lines holding a run's inputs.
#pragma once

#include <string>
#include <vector>

#include "core/run_result.hpp"

namespace core {

// Why a parameter file or a typed name was refused; empty `what` means accepted.
struct ParameterProblem {
    std::string file;  // as the program names it, e.g. INPUT\TEST.inp
    int line = 0;      // 1..6, or 0 for a typed name
    std::string what;

    bool Refused() const { return !what.empty(); }
    // For a message box: the file and line, then the reason on a line of its own. The reason puts
    // the offending value last, so a long value wraps onto lines of its own.
    std::string Text() const;
    // The same on one line, for standard error.
    std::string OneLine() const;
};

// Reads "INPUT\" + paramFileName into the state and ends with ResetRun. A file that cannot be opened
// ends the program; a file whose values the program cannot use (phase, vector count, q or p out of
// range, a malformed number, an output name that is not a plain file name) is refused as a whole:
// nothing of it is stored and the reason comes back.
ParameterProblem LoadParameters();

// Writes the current parameters under the name typed in the save dialog (empty: pelor.inp; no "."
// in it: ".inp" is appended) and makes the next run write <stem>.dat and <stem>.ps. A name that is
// not a plain file name is refused and nothing is written; a file that cannot be written is refused
// with the system's reason, an old file of that name stays as it was and the state is unchanged.
ParameterProblem WriteParameterFile(const std::string& typedName);

// A run's values given without a file (the batch tool's options, the Python module), checked as a
// parameter file's are, with the same reasons: the phase as its name (T2..T16) or its number 1..8,
// each vector as Q (its symbol t, 1, 1/t, 1/tt) and P (1..255), one to nine vectors. c/a is the
// phase's standard value, as in every run.
struct GivenVector {
    std::string q;
    std::string p;
};
ParameterProblem RunInputFromValues(const std::string& phase, const std::vector<GivenVector>& vectors,
                                    RunInput& input);
// The number 1..8 of a phase name T2..T16 (any letter case), or 0.
int PhaseNumberOf(const std::string& name);
// The number 1..4 of a Q symbol t, 1, 1/t, 1/tt, or 0.
int QNumberOf(const std::string& symbol);

}  // namespace core
