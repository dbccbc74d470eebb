// The batch tool's command line: its options, their checks and its usage text. Apart from the tool so
// that a fuzz target can take it alone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "core/simulate.hpp"

namespace app {

constexpr int RefusedStatus = 2;

// Each value as given; an option given once is set, one that repeats (--vector, --tilt) is a list.
struct BatchOptions {
    std::vector<std::string> names;
    std::optional<std::string> picture;
    std::optional<std::string> json;
    std::optional<std::string> csv;
    std::optional<std::string> phase;
    std::vector<core::GivenVector> vectors;
    std::optional<std::string> stem;  // --name; the files are named pelor without it
    // A measurement to rank instead of a run (--measure, --tilt, ...).
    std::optional<std::string> measure;
    std::vector<std::string> tilts;
    std::optional<std::string> sigma;
    std::optional<std::string> holder;
    std::optional<std::string> eta;
    std::optional<std::string> g;  // the holder's reading at the G pattern
    std::optional<std::string> maxP;

    bool Measuring() const { return measure || !tilts.empty(); }

    // A micrograph read without clicks (--image, --spot).
    std::optional<std::string> image;
    std::optional<std::string> spot;
    // A simulated zone-axis pattern (--simulate, --gmax, --kv).
    std::optional<std::string> simulate;
    std::optional<std::string> gmax;
    std::optional<std::string> kv;

    // Every single-vector run of phases, Q symbols and P range (--sweep, --q, --p).
    std::optional<std::string> sweep;
    std::optional<std::string> sweepQ;
    std::optional<std::string> sweepP;
};

// The options, or the exit status of a usage error (said on standard error) or of --help and
// --version (which print and end the call).
std::optional<int> ParseBatchOptions(int argc, char** argv, BatchOptions& options);

// Says what is wrong with the arguments; returns the exit status of a usage error.
int UsageError(const std::string& what);

// The run of the options (--phase, --vector), or why it cannot be made.
std::string RunInputFromOptions(const BatchOptions& options, core::RunInput& input);

// The measurement of the options (--phase, --measure, --tilt, --sigma, --holder, --eta, --max-p),
// or why it cannot be taken.
std::string MeasureInputFromOptions(const BatchOptions& options, core::MeasureInput& input);

// The point of --spot X,Y (pixels), or why it is none.
std::string SpotFromOptions(const BatchOptions& options, core::PixelPoint& point);

// The phase, zone axis and settings of --simulate (--phase, --gmax, --kv), or why there are none.
std::string SimulationFromOptions(const BatchOptions& options, int& phase, std::array<int, 6>& zoneAxis,
                                  core::SimulationSettings& settings);

}  // namespace app
