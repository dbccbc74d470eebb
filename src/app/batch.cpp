#include "app/batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "app/working_directory.hpp"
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

// A parameter file is a few hundred bytes; what lies past this is not read (as in INPUT).
constexpr std::size_t MaxParameterFileSize = 1 << 20;

// A name with a slash is a path of this system: the user's, used as given, as --json's FILE is (no
// letter-case matching, a backslash is part of a name). Any other name is one inside INPUT, as the
// load button takes it.
bool IsParameterPath(const std::string& name) {
    return name.find('/') != std::string::npos;
}

// A path as messages and the results name it: as given, but a control character or a byte that is
// not part of valid UTF-8 as \xNN (a JSON text holds UTF-8 only).
std::string ShownPath(const std::string& path) {
    std::string shown;
    for (std::size_t i = 0; i < path.size();) {
        const auto lead = static_cast<unsigned char>(path[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        bool valid = length > 0 && i + length <= path.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(path[i + k]) & 0xC0) == 0x80;
        // No overlong form, no surrogate, nothing past U+10FFFF.
        if (valid && length == 3) {
            const auto second = static_cast<unsigned char>(path[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
        } else if (valid && length == 4) {
            const auto second = static_cast<unsigned char>(path[i + 1]);
            valid = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid && (lead >= 32 && lead != 127)) {
            shown.append(path, i, length);
            i += length;
        } else {
            shown += base::PrintableName(path.substr(i, 1));
            ++i;
        }
    }
    return shown;
}

// Closes a descriptor that was only read from, unchecked: nothing can be lost at that close.
struct ReadDescriptor {
    int fd = -1;
    ~ReadDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The text of a parameter file named by a path; a failure is the error stop, naming it as shown. Only
// a regular file is read: it is opened without waiting, so that a FIFO named by mistake is refused
// rather than waited on, and what it is is asked of the file opened.
std::string ReadParameterPath(const std::string& path, const std::string& shown) {
    ReadDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) base::FileErrorStop(errno, "cannot open", shown);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) base::FileErrorStop(errno, "cannot open", shown);
    if (S_ISDIR(info.st_mode)) base::FileErrorStop(EISDIR, "cannot open", shown);
    if (!S_ISREG(info.st_mode)) base::RuntimeErrorStop(EINVAL, "cannot open", shown, "not a regular file");
    std::string text;
    char buffer[65536];
    while (text.size() < MaxParameterFileSize) {
        const ssize_t n =
            ::read(file.fd, buffer, std::min(sizeof buffer, MaxParameterFileSize - text.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            base::FileErrorStop(errno, "cannot read", shown);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Loads a parameter file named by a path into the session, as report::LoadParameters loads one
// inside INPUT (the session's paramFileName, a name inside INPUT, stays as it was).
core::ParameterProblem LoadParameterPath(core::RunSession& session, const std::string& path,
                                         const std::string& shown) {
    core::ParsedParameters parsed = core::ParseParameters(ReadParameterPath(path, shown));
    if (parsed.problem.Refused()) {
        parsed.problem.file = shown;
        return parsed.problem;
    }
    core::TakeParameters(session, parsed.set);
    return {};
}

int RunFile(const std::string& name, Batch& batch) {
    const bool path = IsParameterPath(name);
    if (const std::string problem = path ? std::string() : base::FileNameProblem(name); !problem.empty()) {
        std::fprintf(stderr,
                     "pelorantis-batch: \"%s\" %s (a name inside INPUT is expected, or a path with a /)\n",
                     base::PrintableName(name).c_str(), problem.c_str());
        return RefusedStatus;
    }
    const std::string source = path ? ShownPath(name) : "INPUT\\" + name;
    core::ParameterProblem problem;
    if (path) {
        problem = LoadParameterPath(batch.session, name, source);
    } else {
        batch.session.paramFileName = name;
        problem = report::LoadParameters(batch.session);
    }
    if (problem.Refused()) {
        std::fprintf(stderr, "pelorantis-batch: refused %s\n", problem.OneLine().c_str());
        return RefusedStatus;
    }
    RunAndKeep(source, batch);
    return 0;
}

int RunValues(const BatchOptions& options, Batch& batch) {
    core::RunInput input;
    if (const std::string why = RunInputFromOptions(options, input); !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the values given: %s\n", why.c_str());
        return RefusedStatus;
    }
    const std::string stem = options.stem.value_or("pelor");
    for (const std::string& name : {stem + ".dat", stem + ".ps"})
        if (const std::string why = base::FileNameProblem(name); !why.empty())
            return UsageError("--name " + base::PrintableName(stem) + ": \"" + base::PrintableName(name) +
                              "\" " + why);
    core::TakeParameters(batch.session, {input, stem + ".dat", stem + ".ps"});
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
    if (const std::string why = core::SweepRequestFromText(*options.sweep, options.sweepQ.value_or(""),
                                                           options.sweepP.value_or(""), request);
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

// Opens the outputs asked for; false (with the reason on standard error) when one cannot be.
bool OpenOutputs(const BatchOptions& options, Outputs& outputs) {
    const auto open = [](const std::optional<std::string>& path, std::optional<base::UserOutput>& output) {
        if (!path) return true;
        output.emplace();
        const std::string problem = base::OpenUserOutput(*output, *path);
        if (!problem.empty()) std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
        return problem.empty();
    };
    const bool opened = open(options.json, outputs.json) && open(options.csv, outputs.csv) &&
                        open(options.picture, outputs.picture);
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
    // A call that runs files needs a working directory: its outputs go there.
    if (!options.sweep && !options.Measuring() && !InWorkingDirectory()) {
        std::fputs(NotWorkingDirectoryMessage("pelorantis-batch").c_str(), stderr);
        return OutputFailedStatus;
    }
    Batch batch;
    batch.quiet = options.json == "-" || options.csv == "-";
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
                     base::PrintableName(*options.picture).c_str());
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
