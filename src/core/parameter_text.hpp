// The text of a parameter file INPUT\<name>: six labelled lines holding a run's inputs, read and
// made without touching a file.
#pragma once

#include <string>
#include <string_view>

#include "core/run_result.hpp"
#include "core/run_session.hpp"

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

// What a parameter file holds. Its sixth line, c/a, is not read: every run uses the phase's own.
struct ParameterSet {
    RunInput input;  // c/a the phase's standard value
    std::string reportFileName;
    std::string psFileName;
};

struct ParsedParameters {
    ParameterSet set;          // when not refused
    ParameterProblem problem;  // `file` left empty: the caller names the file
};

// The parameters of a file's text (after a byte-order mark, when it starts with one). Values the
// program cannot use (phase, vector count, q or p out of range, a malformed number, an output name
// that is not a plain file name) or a text that ends before them refuse the whole text, with the
// line where the reader stood and the reason.
ParsedParameters ParseParameters(std::string_view text);

// The session takes a parameter set: phase, count, the vectors it names (the other slots keep
// theirs) and the two output names. The last run no longer belongs to the parameters.
void TakeParameters(RunSession& session, const ParameterSet& set);

// The file's text for the panel's parameters, naming <stem>.dat and <stem>.ps.
std::string ParameterFileText(const Parameters& parameters, const std::string& stem);

}  // namespace core
