// The batch tool's command line: its options, their checks and its usage text. Apart from the tool so
// that a fuzz target can take it alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/measure.hpp"
#include "core/run_values.hpp"

namespace app {

constexpr int RefusedStatus = 2;

struct BatchOptions {
    std::vector<std::string> names;
    std::string picture;
    std::optional<std::string> json;
    std::optional<std::string> csv;
    std::optional<std::string> phase;
    std::vector<core::GivenVector> vectors;
    std::string stem = "pelor";
    bool stemGiven = false;
    // A measurement to rank instead of a run (--measure, --tilt, ...), as given.
    std::optional<std::string> measure;
    std::vector<std::string> tilts;
    std::optional<std::string> sigma;
    std::optional<std::string> holder;
    std::optional<std::string> eta;
    std::optional<std::string> g;  // the holder's reading at the G pattern
    std::optional<std::string> maxP;

    bool Measuring() const { return measure || !tilts.empty(); }

    // Every single-vector run of phases, Q symbols and P range (--sweep, --q, --p), as given.
    std::optional<std::string> sweep;
    std::string sweepQ;
    std::string sweepP;
};

// The options, or the exit status of a usage error (said on standard error) or of --help and
// --version (which print and end the call).
std::optional<int> ParseBatchOptions(int argc, char** argv, BatchOptions& options);

// Says what is wrong with the arguments; returns the exit status of a usage error.
int UsageError(const std::string& what);

// The measurement of the options (--phase, --measure, --tilt, --sigma, --holder, --eta, --max-p),
// or why it cannot be taken.
std::string MeasureInputFromOptions(const BatchOptions& options, core::MeasureInput& input);

}  // namespace app
