#include "app/batch.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_options.hpp"
#include "app/batch_targets.hpp"
#include "app/micrograph.hpp"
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
#include "core/simulate.hpp"
#include "core/spots.hpp"
#include "core/sweep.hpp"
#include "core/two_fold_frame.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/screen_state.hpp"
#include "mainscreen/simulated_pattern.hpp"
#include "platform/platform.hpp"
#include "platform/png/screen_png.hpp"
#include "report/parameter_file.hpp"
#include "report/run_files.hpp"
#include "results/pattern_results.hpp"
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

    std::array<std::optional<base::UserOutput>*, 3> All() { return {&json, &csv, &picture}; }
};

// The session of a call and, when a picture is asked for, the screen its runs are drawn on.
struct Batch {
    core::RunSession session;
    std::optional<mainscreen::ScreenState> screen;
    bool quiet = false;
    Outputs outputs;
    std::vector<std::string> written;  // the files the runs so far wrote
    int standardOutputError = 0;       // the first failure to write the names of those files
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
    // A reader that has gone (`| head`) is found at the run it went, not after every other run.
    errno = 0;
    if (std::fflush(out) != 0 && out == stdout && batch.standardOutputError == 0)
        batch.standardOutputError = errno > 0 ? errno : EIO;
}

// What stops the call once an output cannot take more: the first failure of an output or of
// standard output, or empty.
std::string OutputProblem(Batch& batch) {
    for (const std::optional<base::UserOutput>* output : batch.outputs.All())
        if (*output && !(*output)->problem.empty()) return (*output)->problem;
    errno = 0;
    int error = batch.standardOutputError;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && error == 0) error = errno > 0 ? errno : EIO;
    if (error == 0) return {};
    batch.standardOutputError = error;
    return base::StandardOutputFailure(error);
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
// a regular file is read (base::OpenRegularFile: a FIFO is refused, not waited on).
std::string ReadParameterPath(const std::string& path, const std::string& shown) {
    int error = 0;
    const char* reason = nullptr;
    ReadDescriptor file{base::OpenRegularFile(path, error, reason)};
    if (file.fd < 0 && reason != nullptr) base::RuntimeErrorStop(error, "cannot open", shown, reason);
    if (file.fd < 0) base::FileErrorStop(error, "cannot open", shown);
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

// A parameter file of the call, read and checked before the first run.
struct LoadedFile {
    std::string source;     // as messages and the results name it
    std::string inputName;  // a name inside INPUT, or empty for a path
    std::string hostPath;   // the file that was read
    core::ParameterSet set;
};

// Reads and checks a parameter file; the exit status of a refusal, or 0.
int LoadFile(const std::string& name, std::vector<LoadedFile>& files) {
    const bool path = IsParameterPath(name);
    if (const std::string problem = path ? std::string() : base::FileNameProblem(name); !problem.empty()) {
        std::fprintf(stderr,
                     "pelorantis-batch: \"%s\" %s (a name inside INPUT is expected, or a path with a /)\n",
                     base::EchoedValue(name).c_str(), problem.c_str());
        return RefusedStatus;
    }
    LoadedFile file;
    file.source = path ? ShownPath(name) : "INPUT\\" + name;
    core::ParsedParameters parsed;
    if (path) {
        parsed = core::ParseParameters(ReadParameterPath(name, file.source));
        parsed.problem.file = file.source;
        file.hostPath = name;
    } else {
        parsed = report::ReadParameters(name);
        file.inputName = name;
        file.hostPath = base::HostPath(file.source);
    }
    if (parsed.problem.Refused()) {
        std::fprintf(stderr, "pelorantis-batch: refused %s\n", parsed.problem.OneLine().c_str());
        return RefusedStatus;
    }
    file.set = std::move(parsed.set);
    files.push_back(std::move(file));
    return 0;
}

// Runs a file loaded before.
void RunFile(const LoadedFile& file, Batch& batch) {
    if (!file.inputName.empty()) batch.session.paramFileName = file.inputName;
    core::TakeParameters(batch.session, file.set);
    RunAndKeep(file.source, batch);
}

// The run of --phase and --vector, checked as a parameter file is; the exit status of a refusal, or 0.
int LoadValues(const BatchOptions& options, std::vector<LoadedFile>& files) {
    core::RunInput input;
    if (const std::string why = RunInputFromOptions(options, input); !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the values given: %s\n", why.c_str());
        return RefusedStatus;
    }
    const std::string stem = options.stem.value_or("pelor");
    for (const std::string& name : {stem + ".dat", stem + ".ps"})
        if (const std::string why = base::FileNameProblem(name); !why.empty())
            return UsageError("--name " + base::EchoedValue(stem) + ": \"" + base::EchoedValue(name) + "\" " +
                              why);
    files.push_back({"the values given", {}, {}, {input, stem + ".dat", stem + ".ps"}});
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

// Reads the micrograph of --image without clicks: its spots, its frame, the phase check and, with
// --phase, each spot's best (Q, P) and with --spot the full ranking of one. Its JSON is the one
// result of the call. The image is only read; nothing of the working directory is written.
int ReadImage(const BatchOptions& options, Batch& batch) {
    const std::string shown = ShownPath(*options.image);
    int phase = 0;
    if (options.phase) {
        const core::PhaseOrRefusal named = core::PhaseOfName(*options.phase);
        if (named.phase == 0) return UsageError(named.refusal);
        phase = named.phase;
    }
    std::optional<core::PixelPoint> near;
    if (options.spot) {
        core::PixelPoint point;
        if (const std::string why = SpotFromOptions(options, point); !why.empty()) return UsageError(why);
        near = point;
    }
    Micrograph image;
    if (const std::string why = ReadMicrograph(*options.image, image); !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: %s %s: %s\n",
                     why.starts_with("cannot open") ? "cannot read" : "refused", shown.c_str(), why.c_str());
        return why.starts_with("cannot open") ? OutputFailedStatus : RefusedStatus;
    }
    results::MicrographReading reading;
    reading.spots = core::FindSpots(image.View());
    if (reading.spots.refusal.empty()) {
        const core::FoundBeam& beam = reading.spots.beam;
        reading.frame = core::FitTwoFoldFrame(
            reading.spots.spots,
            beam.found ? std::optional<core::PixelPoint>(core::PixelPoint{beam.x, beam.y}) : std::nullopt);
    }
    const std::string refusal =
        !reading.spots.refusal.empty() ? reading.spots.refusal : reading.frame.refusal;
    if (!refusal.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the image %s: no two-fold frame: %s\n", shown.c_str(),
                     refusal.c_str());
        return RefusedStatus;
    }
    reading.phaseCheck = core::CheckPhase(reading.frame);
    if (phase != 0) results::RankSpots(reading, phase, near);
    const results::ImageFacts facts{shown,        image.format,        image.width,
                                    image.height, image.bitsPerSample, image.channels};
    base::WriteUserOutput(*batch.outputs.json, results::MicrographJson(facts, reading).dump(2) + "\n");
    batch.outputs.measured = true;
    return 0;
}

// The simulated pattern of --simulate; its JSON is the one result of the call.
int Simulate(const BatchOptions& options, Batch& batch) {
    int phase = 0;
    std::array<int, 6> zoneAxis{};
    core::SimulationSettings settings;
    if (const std::string why = SimulationFromOptions(options, phase, zoneAxis, settings); !why.empty()) {
        std::fprintf(stderr, "pelorantis-batch: refused the simulation: %s\n", why.c_str());
        return RefusedStatus;
    }
    const core::SimulatedPattern pattern = core::SimulatePattern(phase, zoneAxis, settings);
    base::WriteUserOutput(*batch.outputs.json, results::SimulationJson(pattern, settings).dump(2) + "\n");
    // The picture: the window's main screen with the pattern over its drawing area.
    if (batch.screen) {
        batch.session.parameters.phase = phase;
        core::TakeStandardAxialRatio(batch.session.parameters);
        mainscreen::DrawMainScreen(batch.session, *batch.screen);
        mainscreen::DrawSimulatedPicture(phase, zoneAxis, settings);
    }
    batch.outputs.measured = true;
    return 0;
}

// Stops a sweep at the first output that cannot take more.
struct OutputStopped {};

// How far the sweep's workers may run ahead of the runs written: a few megabytes of text at most,
// and enough that a long run seldom holds the others up.
constexpr std::size_t SweepAhead = 256;

// Every set of the sweep on all cores, each run with a fresh carry as a call of its own; their
// results go out in the order of the sets, each as soon as it and those before it are done, and
// are freed then: memory stays flat over any number of sets.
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
    const unsigned threads = base::UsableCores();
    try {
        base::ParallelForTakenInOrder(
            inputs.size(), threads, SweepAhead,
            [&](std::size_t i) {
                core::RunCarry carry;
                const core::RunResult result = core::ComputeRun(inputs[i], carry, core::ArcSegments::Left);
                if (outputs.json) jsonTexts[i] = ElementText(results::RunJson(Source, inputs[i], result, {}));
                if (outputs.csv) csvTexts[i] = results::CsvRows(Source, result);
            },
            [&](std::size_t i) {
                if (outputs.json) {
                    base::WriteUserOutput(*outputs.json, outputs.jsonRuns++ == 0 ? "[\n" : ",\n");
                    base::WriteUserOutput(*outputs.json, jsonTexts[i]);
                    std::string().swap(jsonTexts[i]);
                }
                if (outputs.csv) {
                    base::WriteUserOutput(*outputs.csv, csvTexts[i]);
                    std::string().swap(csvTexts[i]);
                }
                if ((outputs.json && !outputs.json->problem.empty()) ||
                    (outputs.csv && !outputs.csv->problem.empty()))
                    throw OutputStopped{};
            });
    } catch (const OutputStopped&) {
        std::fprintf(stderr, "pelorantis-batch: %s\n", OutputProblem(batch).c_str());
        return OutputFailedStatus;
    }
    return 0;
}

// Which files of the working directory the call had written when it stopped: the runs before, and
// what the run that stopped had put in place.
void SayWrittenBefore(const Batch& batch) {
    std::vector<std::string> files;
    for (const std::string& file : batch.written)
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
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

// An error stop of the window program's kind ("pelorantis: runtime error 2: cannot open X: No such
// file or directory") as the batch tool says it, with what the call had written by then.
void SayFileError(const base::Stop& stop, const Batch& batch) {
    std::fprintf(stderr, "pelorantis-batch: %s %s: %s (error %d)\n", stop.operation.c_str(),
                 stop.file.c_str(), stop.reason.c_str(), stop.code);
    SayWrittenBefore(batch);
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
    for (std::optional<base::UserOutput>* output : outputs.All())
        if (*output) base::AbandonUserOutput(**output);
}

// Ends the results and the picture once every run ran, and puts them in place together: the PNG
// encoded and every file synced before the first of them replaces its target. False (with the
// reasons) when one could not be written; then every target stays as it was.
bool FinishOutputs(Outputs& outputs) {
    if (outputs.json && !outputs.measured)
        base::WriteUserOutput(*outputs.json, outputs.jsonRuns == 0 ? "[]\n" : "\n]\n");
    if (outputs.picture) {
        try {
            base::WriteUserOutput(*outputs.picture, platform::ScreenPng());
        } catch (const std::runtime_error& failure) {
            outputs.picture->problem = failure.what();
        }
    }
    std::vector<base::UserOutput*> all;
    for (std::optional<base::UserOutput>* output : outputs.All())
        if (*output) all.push_back(&**output);
    const std::vector<std::string> problems = base::FinishUserOutputsTogether(all);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
    return problems.empty();
}

// Every file the call reads and writes, for the check that no two of them are one file.
std::vector<Target> CallTargets(const BatchOptions& options, const std::vector<LoadedFile>& files) {
    std::vector<Target> targets;
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--json", &options.json}, {"--csv", &options.csv}, {"--png", &options.picture}};
    for (const auto& [flag, path] : outputs)
        if (*path && **path != "-")
            targets.push_back(
                {std::string(flag) + " " + base::PrintableName(**path), IdentityOf(**path, true)});
    if (options.image)
        targets.push_back(
            {"the image " + base::PrintableName(*options.image), IdentityOf(*options.image, true), true});
    for (std::size_t run = 0; run < files.size(); ++run) {
        const LoadedFile& file = files[run];
        if (!file.hostPath.empty())
            targets.push_back({"the parameter file " + file.source, IdentityOf(file.hostPath, true), true});
        const std::vector<std::string> names =
            report::RunFileNames(file.set.reportFileName, file.set.psFileName);
        const char* const kinds[] = {"the page ", "the report ", "the reference table "};
        for (std::size_t k = 0; k < names.size(); ++k)
            targets.push_back({kinds[k] + names[k] + " of " + file.source,
                               IdentityOf(base::HostPath(names[k]), false), false, static_cast<int>(run)});
    }
    return targets;
}

// The temporary files that tools killed outright left in the folders this call writes to.
void RemoveStaleTemporaryFiles(const BatchOptions& options, bool runsFiles) {
    if (runsFiles) RemoveStaleTemporariesOfWorkingDirectory();
    for (const std::optional<std::string>* path : {&options.json, &options.csv, &options.picture}) {
        if (!*path || **path == "-") continue;
        const std::string target = base::FinalTarget(**path);
        const std::size_t slash = target.rfind('/');
        base::RemoveStaleTemporaries(slash == std::string::npos ? "." : target.substr(0, slash + 1));
    }
}

}  // namespace

int RunBatch(int argc, char** argv) {
    BatchOptions options;
    if (const std::optional<int> status = ParseBatchOptions(argc, argv, options)) return *status;
    const bool values = options.phase.has_value();
    if (!values && options.names.empty()) options.names.push_back("pelor.inp");
    const bool alone = options.Measuring() || options.sweep || options.image || options.simulate;
    if (alone) options.names.clear();
    const bool runsFiles = !alone;
    // A call that runs files needs a working directory: its outputs go there.
    if (runsFiles && !InWorkingDirectory()) {
        std::fputs(NotWorkingDirectoryMessage("pelorantis-batch").c_str(), stderr);
        return OutputFailedStatus;
    }
    // A reader that goes away (`| head`) makes a failed write, said and cleaned up as any other.
    std::signal(SIGPIPE, SIG_IGN);
    Batch batch;
    // Data on standard output is only data: the names of the files written go to standard error.
    batch.quiet = options.json == "-" || options.csv == "-" || options.picture == "-";
    try {
        // Every file is read and checked, and no output may be an input or another output, before
        // anything is written.
        std::vector<LoadedFile> files;
        int status = values && runsFiles ? LoadValues(options, files) : 0;
        for (std::size_t i = 0; status == 0 && i < options.names.size(); ++i)
            status = LoadFile(options.names[i], files);
        if (status != 0) return status;
        if (const std::string clash = ClashOf(CallTargets(options, files)); !clash.empty())
            return UsageError(clash);
        RemoveStaleTemporaryFiles(options, runsFiles);
        if (!OpenOutputs(options, batch.outputs)) {
            AbandonOutputs(batch.outputs);
            return OutputFailedStatus;
        }
        // For a picture, the runs draw their pattern on a screen as the window would.
        if (batch.outputs.picture) {
            ui::InitGraph();
            batch.screen.emplace();
        }
        if (options.sweep) {
            status = RunSweep(options, batch);
        } else if (options.Measuring()) {
            status = RankMeasure(options, batch);
        } else if (options.image) {
            status = ReadImage(options, batch);
        } else if (options.simulate) {
            status = Simulate(options, batch);
        }
        for (std::size_t i = 0; status == 0 && i < files.size(); ++i) {
            RunFile(files[i], batch);
            if (const std::string problem = OutputProblem(batch); !problem.empty()) {
                std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
                SayWrittenBefore(batch);
                status = OutputFailedStatus;
            }
        }
        if (status != 0) {
            AbandonOutputs(batch.outputs);
            return status;
        }
    } catch (const base::Stop& stop) {
        AbandonOutputs(batch.outputs);
        SayFileError(stop, batch);
        return OutputFailedStatus;
    }
    // What went to standard output must have arrived before the results take their places.
    if (const std::string problem = OutputProblem(batch); !problem.empty() || !FinishOutputs(batch.outputs)) {
        if (!problem.empty()) std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
        AbandonOutputs(batch.outputs);
        return OutputFailedStatus;
    }
    if (batch.outputs.picture && !batch.quiet)
        std::printf("  wrote %s\n", base::PrintableName(*options.picture).c_str());
    if (const std::string problem = OutputProblem(batch); !problem.empty()) {
        std::fprintf(stderr, "pelorantis-batch: %s\n", problem.c_str());
        return OutputFailedStatus;
    }
    return 0;
}

}  // namespace app
