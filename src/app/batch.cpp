#include "app/batch.hpp"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "base/dos_path.hpp"
#include "base/text_file.hpp"
#include "core/run_session.hpp"
#include "core/run_values.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/screen_state.hpp"
#include "platform/platform.hpp"
#include "platform/png/screen_png.hpp"
#include "report/parameter_file.hpp"
#include "report/run_files.hpp"
#include "results/run_results.hpp"
#include "ui/graphics.hpp"

namespace app {
namespace {

constexpr int RefusedStatus = 2;
constexpr int PictureFailedStatus = 1;

const char* const Usage =
    "usage: pelorantis-batch [OPTIONS] [--] [FILE.inp ...]\n"
    "       pelorantis-batch [OPTIONS] --phase T2..T16 --vector Q,P [--vector Q,P ...] [--name STEM]\n"
    "\n"
    "Runs the indexing for each parameter file, as the \"load *.inp\" and \"execute\" buttons do,\n"
    "without a window. Run it in a working directory that holds INPUT, OUTPUT, PS, SYSTEM and TMP;\n"
    "the files are named inside INPUT (default: pelor.inp). c/a is the standard value of each file's\n"
    "phase. Each run writes the report OUTPUT\\<name>.dat, the PostScript page PS\\<name>.ps and the\n"
    "reference table SYSTEM\\table1.dat, and the names of the files written are printed.\n"
    "\n"
    "Instead of a file, --phase and --vector give a run's values directly: the phase as T2..T16 (or\n"
    "its number 1..8), each vector as Q,P with Q one of t, 1, 1/t, 1/tt and P 1..255, one to nine\n"
    "vectors; they are checked as a parameter file's are. The files are named after --name STEM\n"
    "(default pelor).\n"
    "\n"
    "Options:\n"
    "  --json FILE   the results of every run of the call as JSON (- for standard output)\n"
    "  --csv FILE    the same, one row per zone-axis candidate (- for standard output)\n"
    "  --png FILE    the screen as the last run left it (the pattern in the drawing area), as PNG\n"
    "  --version     the version, and nothing else\n"
    "  --help        this text\n"
    "FILE after --json, --csv and --png is a path of this system, not a name inside INPUT.\n"
    "\n"
    "Exit status: 0 when every run ran; 2 when a parameter file or the values given are refused (the\n"
    "reason is printed) or the arguments are wrong; 1 when the picture cannot be written; on a file\n"
    "error, the error report and its code (the system's error number).\n";

struct Options {
    std::vector<std::string> names;
    std::string picture;
    std::optional<std::string> json;
    std::optional<std::string> csv;
    std::optional<std::string> phase;
    std::vector<core::GivenVector> vectors;
    std::string stem = "pelor";
};

// What a call keeps of its runs: only what was asked for.
struct Results {
    bool json = false;
    bool csv = false;
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    std::string csvText = results::CsvHeader();
};

// The session of a call and, when a picture is asked for, the screen its runs are drawn on.
struct Batch {
    core::RunSession session;
    std::optional<mainscreen::ScreenState> screen;
    bool quiet = false;
    Results results;
};

int UsageError(const std::string& what) {
    std::fprintf(stderr, "pelorantis-batch: %s (pelorantis-batch --help explains the options)\n",
                 what.c_str());
    return RefusedStatus;
}

// Runs the session's parameters, drawn into the screen when a picture is asked for, and keeps what
// the run found. As the load button does, the panel's c/a becomes the phase's standard value.
void RunAndKeep(const std::string& source, Batch& batch) {
    core::RunSession& session = batch.session;
    core::Parameters& parameters = session.parameters;
    if (core::IsValidPhase(parameters.phase))
        parameters.axialRatio = core::DefaultAxialRatio[parameters.phase];
    const core::RunInput input = core::InputOf(parameters);
    const core::RunResult& result =
        batch.screen ? mainscreen::ExecuteRun(session, *batch.screen) : report::ComputeAndWriteRun(session);
    const std::vector<std::string> files = report::RunFileNames(session.reportFileName, session.psFileName);
    Results& results = batch.results;
    if (results.json) results.runs.push_back(results::RunJson(source, input, result, files));
    if (results.csv) results.csvText += results::CsvRows(source, result);
    // What was written goes to standard error when standard output carries the results.
    std::FILE* out = batch.quiet ? stderr : stdout;
    std::fprintf(out, "%s:\n", source.c_str());
    for (const std::string& written : files)
        if (base::FileExists(written)) std::fprintf(out, "  wrote %s\n", written.c_str());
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

int RunValues(const Options& options, Batch& batch) {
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

// Results to a file of this system (written whole) or to standard output.
void WriteResults(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    base::TextFile file;
    base::CreateTextFile(file, path);
    base::WriteText(file, text);
    base::CloseTextFile(file);
}

// The options, or the exit status of a usage error (or of --help and --version, which end the call).
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    bool optionsEnd = false;
    const auto value = [&](int& i) -> std::optional<std::string> {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return std::nullopt;
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            options.names.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;  // what follows are names, even when they start with "-"
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("pelorantis-batch %s\n", Version);
            return 0;
        } else if (arg == "--png" || arg == "--json" || arg == "--csv" || arg == "--phase" ||
                   arg == "--name" || arg == "--vector") {
            const std::optional<std::string> given = value(i);
            if (!given)
                return UsageError(
                    arg + (arg == "--phase" || arg == "--vector" ? " needs a value" : " needs a file name"));
            if (arg == "--png") options.picture = *given;
            if (arg == "--json") options.json = *given;
            if (arg == "--csv") options.csv = *given;
            if (arg == "--phase") options.phase = *given;
            if (arg == "--name") options.stem = *given;
            if (arg == "--vector") {
                const std::size_t comma = given->find(',');
                if (comma == std::string::npos) return UsageError("--vector takes Q,P, e.g. 1/t,2");
                options.vectors.push_back({given->substr(0, comma), given->substr(comma + 1)});
            }
        } else {
            return UsageError("unknown option " + base::PrintableName(arg));
        }
    }
    const bool values = options.phase || !options.vectors.empty();
    if (values && !options.names.empty())
        return UsageError("give parameter files or --phase and --vector, not both");
    if (values && !options.phase) return UsageError("--vector needs --phase");
    if (options.json && options.csv && *options.json == "-" && *options.csv == "-")
        return UsageError("--json and --csv cannot both go to standard output");
    return std::nullopt;
}

}  // namespace

int RunBatch(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
    const bool values = options.phase.has_value();
    if (!values && options.names.empty()) options.names.push_back("pelor.inp");
    Batch batch;
    batch.quiet =
        options.json == std::optional<std::string>("-") || options.csv == std::optional<std::string>("-");
    batch.results.json = options.json.has_value();
    batch.results.csv = options.csv.has_value();
    try {
        // For a picture, the runs draw their pattern on a screen as the window would.
        if (!options.picture.empty()) {
            ui::InitGraph();
            batch.screen.emplace();
        }
        if (values) {
            if (const int status = RunValues(options, batch); status != 0) return status;
        }
        for (const std::string& name : options.names)
            if (const int status = RunFile(name, batch); status != 0) return status;
        if (options.json) WriteResults(*options.json, batch.results.runs.dump(2) + "\n");
        if (options.csv) WriteResults(*options.csv, batch.results.csvText);
    } catch (const platform::Terminated& stop) {
        if (!stop.message.empty()) std::fprintf(stderr, "%s\n", stop.message.c_str());
        return stop.exitCode;
    }
    if (!options.picture.empty()) {
        try {
            platform::WriteScreenPng(options.picture);
        } catch (const std::runtime_error& failure) {
            std::fprintf(stderr, "pelorantis-batch: %s\n", failure.what());
            return PictureFailedStatus;
        }
        std::fprintf(batch.quiet ? stderr : stdout, "  wrote %s\n", options.picture.c_str());
    }
    return 0;
}

}  // namespace app
