#include "app/batch.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_options.hpp"
#include "base/dos_path.hpp"
#include "base/error_stop.hpp"
#include "base/parallel.hpp"
#include "base/text_file.hpp"
#include "base/user_output.hpp"
#include "core/indexing.hpp"
#include "core/measure.hpp"
#include "core/run_session.hpp"
#include "core/run_values.hpp"
#include "core/sweep.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/screen_state.hpp"
#include "platform/platform.hpp"
#include "platform/png/screen_png.hpp"
#include "report/parameter_file.hpp"
#include "report/run_files.hpp"
#include "results/run_results.hpp"
#include "ui/graphics.hpp"
#include "ui/time_stamp.hpp"

namespace app {
namespace {

// A file that could not be read or written: a result, the picture, standard output, or a file of the
// working directory.
constexpr int OutputFailedStatus = 1;

// The outputs of a call, opened before the first run: the results of each run are written as it
// ends (a file named is still put in place only when every run ran), so a call of any length keeps
// one run in memory.
struct Outputs {
    std::optional<base::UserOutput> json;
    std::optional<base::UserOutput> csv;
    std::optional<base::UserOutput> picture;
    int jsonRuns = 0;
    bool measured = false;  // the JSON holds a ranking, whole already
};

// The session of a call and, when a picture is asked for, the screen its runs are drawn on.
struct Batch {
    core::RunSession session;
    std::optional<mainscreen::ScreenState> screen;
    bool quiet = false;
    Outputs outputs;
    std::vector<std::string> written;  // the files the runs so far wrote
    std::filesystem::file_time_type start = std::filesystem::file_time_type::clock::now();
};

// A run's JSON as the array of the call's runs holds it: one level in. (A JSON text holds a line
// break only between its tokens, so indenting after each one indents every line.)
std::string ElementText(const nlohmann::ordered_json& run) {
    const std::string text = run.dump(2);
    std::string indented = "  ";
    indented.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        indented += c;
        if (c == '\n') indented += "  ";
    }
    return indented;
}

// Runs the session's parameters, drawn into the screen when a picture is asked for, and keeps what
// the run found. As the load button does, the panel's c/a becomes the phase's standard value.
void RunAndKeep(const std::string& source, Batch& batch) {
    core::RunSession& session = batch.session;
    core::Parameters& parameters = session.parameters;
    core::TakeStandardAxialRatio(parameters);
    const core::RunInput input = core::InputOf(parameters);
    const core::RunResult& result = batch.screen ? mainscreen::ExecuteRun(session, *batch.screen)
                                                 : report::ComputeAndWriteRun(session, ui::TimeStampNow());
    const std::vector<std::string> files = report::RunFileNames(session.reportFileName, session.psFileName);
    Outputs& outputs = batch.outputs;
    if (outputs.json) {
        base::WriteUserOutput(*outputs.json, outputs.jsonRuns++ == 0 ? "[\n" : ",\n");
        base::WriteUserOutput(*outputs.json, ElementText(results::RunJson(source, input, result, files)));
    }
    if (outputs.csv) base::WriteUserOutput(*outputs.csv, results::CsvRows(source, result));
    // What was written goes to standard error when standard output carries the results.
    std::FILE* out = batch.quiet ? stderr : stdout;
    std::fprintf(out, "%s:\n", source.c_str());
    for (const std::string& written : files) {
        if (!base::FileExists(written)) continue;
        std::fprintf(out, "  wrote %s\n", written.c_str());
        batch.written.push_back(written);
    }
}

int RunFile(const std::string& name, Batch& batch) {
    if (const std::string problem = base::FileNameProblem(name); !problem.empty()) {
        std::fprintf(stderr, "pelorantis-batch: \"%s\" %s (a name inside INPUT is expected)\n",
                     base::PrintableName(name).c_str(), problem.c_str());
        return RefusedStatus;
    }
    batch.session.paramFileName = name;
    const core::ParameterProblem problem = report::LoadParameters(batch.session);
    if (problem.Refused()) {
        std::fprintf(stderr, "pelorantis-batch: refused %s\n", problem.OneLine().c_str());
        return RefusedStatus;
    }
    RunAndKeep("INPUT\\" + name, batch);
    return 0;
}

int RunValues(const BatchOptions& options, Batch& batch) {
    core::RunInput input;
    if (const std::string why = core::RunInputFromValues(*options.phase, options.vectors, input);
        !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the values given: %s\n", why.c_str());
        return RefusedStatus;
    }
    for (const std::string& name : {options.stem + ".dat", options.stem + ".ps"})
        if (const std::string why = base::FileNameProblem(name); !why.empty())
            return UsageError("--name " + base::PrintableName(options.stem) + ": \"" +
                              base::PrintableName(name) + "\" " + why);
    core::TakeParameters(batch.session, {input, options.stem + ".dat", options.stem + ".ps"});
    RunAndKeep("the values given", batch);
    return 0;
}

// Ranks the measurement of the options; its JSON is the one result of the call (an object, not the
// runs' array). Nothing of the working directory is written.
int RankMeasure(const BatchOptions& options, Batch& batch) {
    core::MeasureInput input;
    if (const std::string why = MeasureInputFromOptions(options, input); !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the measurement: %s\n", why.c_str());
        return RefusedStatus;
    }
    const core::MeasureResult result = core::RankMeasurement(input);
    base::WriteUserOutput(*batch.outputs.json, results::MeasureJson(input, result).dump(2) + "\n");
    batch.outputs.measured = true;
    return 0;
}

// Every set of the sweep on all cores, each run with a fresh carry as a call of its own; their
// results go out in the order of the sets.
int RunSweep(const BatchOptions& options, Batch& batch) {
    core::SweepRequest request;
    if (const std::string why =
            core::SweepRequestFromText(*options.sweep, options.sweepQ, options.sweepP, request);
        !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the sweep: %s\n", why.c_str());
        return RefusedStatus;
    }
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    Outputs& outputs = batch.outputs;
    std::vector<std::string> jsonTexts(outputs.json ? inputs.size() : 0);
    std::vector<std::string> csvTexts(outputs.csv ? inputs.size() : 0);
    constexpr const char* Source = "the sweep";
    base::ParallelFor(inputs.size(), 0, [&](std::size_t i) {
        core::RunCarry carry;
        const core::RunResult result = core::ComputeRun(inputs[i], carry);
        if (outputs.json) jsonTexts[i] = ElementText(results::RunJson(Source, inputs[i], result, {}));
        if (outputs.csv) csvTexts[i] = results::CsvRows(Source, result);
    });
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (outputs.json) {
            base::WriteUserOutput(*outputs.json, outputs.jsonRuns++ == 0 ? "[\n" : ",\n");
            base::WriteUserOutput(*outputs.json, jsonTexts[i]);
        }
        if (outputs.csv) base::WriteUserOutput(*outputs.csv, csvTexts[i]);
    }
    return 0;
}

// An error stop of the window program's kind ("pelorantis: runtime error 2: cannot open X: No such
// file or directory") as the batch tool says it, with what the call had written by then.
void SayFileError(const base::Stop& stop, const Batch& batch) {
    std::fprintf(stderr, "pelorantis-batch: %s %s: %s (error %d)\n", stop.operation.c_str(),
                 stop.file.c_str(), stop.reason.c_str(), stop.code);
    // The runs before, and what the run that stopped had put in place.
    std::vector<std::string> files = batch.written;
    for (const std::string& file :
         report::RunFileNames(batch.session.reportFileName, batch.session.psFileName)) {
        std::error_code error;
        const auto changed = std::filesystem::last_write_time(base::HostPath(file), error);
        if (!error && changed >= batch.start && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    std::string written;
    for (const std::string& file : files) written += (written.empty() ? "" : ", ") + file;
    std::fprintf(stderr, "pelorantis-batch: %s; no result or picture was written\n",
                 written.empty() ? "no file was written" : ("written before it: " + written).c_str());
}

// A call that runs files needs a working directory; one with none of its folders is most likely
// started in the wrong place.
bool InWorkingDirectory() {
    for (const char* folder : {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"})
        if (std::filesystem::is_directory(base::HostPath(folder))) return true;
    return false;
}

// Opens the outputs asked for; false (with the reason on standard error) when one cannot be.
bool OpenOutputs(const BatchOptions& options, Outputs& outputs) {
    const auto open = [](const std::optional<std::string>& path, std::optional<base::UserOutput>& output) {
        if (!path) return true;
        output.emplace();
        const std::string problem = base::OpenUserOutput(*output, *path);
        if (!problem.empty()) std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
        return problem.empty();
    };
    const std::optional<std::string> picture =
        options.picture.empty() ? std::nullopt : std::optional<std::string>(options.picture);
    const bool opened =
        open(options.json, outputs.json) && open(options.csv, outputs.csv) && open(picture, outputs.picture);
    if (outputs.csv) base::WriteUserOutput(*outputs.csv, results::CsvHeader());
    return opened;
}

// After a refusal or an error stop: no output takes a target's place.
void AbandonOutputs(Outputs& outputs) {
    for (std::optional<base::UserOutput>* output : {&outputs.json, &outputs.csv, &outputs.picture})
        if (*output) base::AbandonUserOutput(**output);
}

// Ends the results once every run ran; false (with the reason) when one could not be written.
bool FinishResults(Outputs& outputs) {
    bool finished = true;
    if (outputs.json && !outputs.measured)
        base::WriteUserOutput(*outputs.json, outputs.jsonRuns == 0 ? "[]\n" : "\n]\n");
    for (std::optional<base::UserOutput>* output : {&outputs.json, &outputs.csv}) {
        if (!*output) continue;
        if (const std::string problem = base::FinishUserOutput(**output); !problem.empty()) {
            std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
            finished = false;
        }
    }
    return finished;
}

}  // namespace

int RunBatch(int argc, char** argv) {
    BatchOptions options;
    if (const std::optional<int> status = ParseBatchOptions(argc, argv, options)) return *status;
    const bool values = options.phase.has_value();
    if (!values && options.names.empty()) options.names.push_back("pelor.inp");
    if (options.Measuring() || options.sweep) options.names.clear();
    if (!options.sweep && !options.Measuring() && !InWorkingDirectory()) {
        std::fprintf(
            stderr,
            "pelorantis-batch: this directory is no working directory (it has no INPUT, OUTPUT, PS, SYSTEM "
            "or TMP); make one from the installed template and run the tool there:\n"
            "  cp -r %s ~/pelorantis && cd ~/pelorantis\n",
            PELORANTIS_TEMPLATE_DIR);
        return OutputFailedStatus;
    }
    Batch batch;
    batch.quiet =
        options.json == std::optional<std::string>("-") || options.csv == std::optional<std::string>("-");
    // Every output is checked before the first run: a name that cannot be written costs no run.
    if (!OpenOutputs(options, batch.outputs)) {
        AbandonOutputs(batch.outputs);
        return OutputFailedStatus;
    }
    try {
        // For a picture, the runs draw their pattern on a screen as the window would.
        if (batch.outputs.picture) {
            ui::InitGraph();
            batch.screen.emplace();
        }
        int status = 0;
        if (options.sweep) {
            status = RunSweep(options, batch);
        } else if (options.Measuring()) {
            status = RankMeasure(options, batch);
        } else if (values) {
            status = RunValues(options, batch);
        }
        for (std::size_t i = 0; status == 0 && i < options.names.size(); ++i)
            status = RunFile(options.names[i], batch);
        if (status != 0) {
            AbandonOutputs(batch.outputs);
            return status;
        }
    } catch (const base::Stop& stop) {
        AbandonOutputs(batch.outputs);
        SayFileError(stop, batch);
        return OutputFailedStatus;
    }
    if (!FinishResults(batch.outputs)) {
        AbandonOutputs(batch.outputs);
        return OutputFailedStatus;
    }
    if (batch.outputs.picture) {
        base::UserOutput& picture = *batch.outputs.picture;
        try {
            base::WriteUserOutput(picture, platform::ScreenPng());
        } catch (const std::runtime_error& failure) {
            picture.problem = failure.what();
        }
        if (const std::string problem = base::FinishUserOutput(picture); !problem.empty()) {
            std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
            return OutputFailedStatus;
        }
        std::fprintf(batch.quiet ? stderr : stdout, "  wrote %s\n",
                     base::PrintableName(options.picture).c_str());
    }
    // What went to standard output must have arrived, the results or the names of the files.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pelorantis-batch: cannot write standard output: %s\n",
                     std::strerror(errno > 0 ? errno : EIO));
        return OutputFailedStatus;
    }
    return 0;
}

}  // namespace app
