// The batch tool's command line as the program gets it (argv from the input, one argument between
// two NUL bytes): no crash, and what it accepts holds together: files or values, not both; vectors
// with a phase; --name only with values; standard output for one of the results at most; no empty
// file name. The values accepted go through the same check the tool's run takes, which takes a phase
// only as the program writes it, and a run from them computes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_options.hpp"
#include "core/indexing.hpp"
#include "core/run_values.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments = {"pelorantis-batch"};
    std::string current;
    for (std::size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty() && arguments.size() < 64) arguments.push_back(current);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    app::BatchOptions options;
    if (app::ParseBatchOptions(static_cast<int>(arguments.size()), argv.data(), options)) return 0;

    const bool values = options.phase.has_value();
    if (values && !options.names.empty()) fuzz::Fault("accepted parameter files and values together");
    if (!options.vectors.empty() && !values) fuzz::Fault("accepted --vector without --phase");
    if (options.stem && !values) fuzz::Fault("accepted --name without values");
    if (options.json == "-" && options.csv == "-") fuzz::Fault("accepted both results on standard output");
    for (const std::optional<std::string>* file :
         {&options.json, &options.csv, &options.picture, &options.stem})
        if (*file && (*file)->empty()) fuzz::Fault("accepted an empty file name");
    if (!values) return 0;
    core::RunInput input;
    if (!app::RunInputFromOptions(options, input).empty()) return 0;
    if (!core::RunInputProblem(input).empty()) fuzz::Fault("accepted values out of range");
    if (*options.phase != core::PhaseNames[input.phase])
        fuzz::Fault("took the phase \"" + *options.phase + "\" as " + core::PhaseNames[input.phase]);
    core::RunCarry carry;
    core::ComputeRun(input, carry);
    return 0;
}
