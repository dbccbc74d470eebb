#include "app/batch_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "app/version.hpp"
#include "base/dos_path.hpp"
#include "base/user_output.hpp"

namespace app {
namespace {

constexpr const char* UsageModes =
    "usage: pelorantis-batch [OPTIONS] [--] [FILE.inp ...]\n"
    "       pelorantis-batch [OPTIONS] --phase T2..T16 --vector Q,P [--vector Q,P ...] [--name STEM]\n"
    "\n"
    "Runs the indexing for each parameter file, as the \"load *.inp\" and \"execute\" buttons do,\n"
    "without a window. Run it in a working directory that holds INPUT, OUTPUT, PS, SYSTEM and TMP;\n"
    "a FILE is a name inside INPUT (default: pelor.inp), or a path of this system when it holds a /.\n"
    "c/a is the standard value of each file's phase. Each run writes the report OUTPUT\\<name>.dat,\n"
    "the PostScript page PS\\<name>.ps and the reference table SYSTEM\\table1.dat, and the names of\n"
    "the files written are printed.\n"
    "\n"
    "Instead of a file, --phase and --vector give a run's values directly: the phase as the program\n"
    "writes it, T2..T16 (not t4, nor the number 1..8 a parameter file gives it), each vector as Q,P\n"
    "with Q one of t, 1, 1/t, 1/tt and P 1..255, one to nine vectors; they are checked as a parameter\n"
    "file's are. The files are named after --name STEM (default pelor).\n"
    "\n"
    "       pelorantis-batch --phase T2..T16 --measure psi=DEG,rho=R [--g TX,TY] [--tilt TX,TY ...]\n"
    "                        [--sigma DEG,R] [--holder TX,TY] [--eta DEG] [--max-p N] --json FILE\n"
    "\n"
    "With --measure or --tilt the call ranks every (Q, P) of the phase against what was measured on\n"
    "its two-fold (G) pattern instead of running: psi, the angle in degrees of the reflection V to the\n"
    "in-plane row; rho, its length over the layer-line spacing (either may be left out); each --tilt\n"
    "the holder's reading (outer x, inner y, degrees) of a zone axis reached with V kept excited, in\n"
    "the order they were reached; --g the holder's reading at the G pattern (without it the first\n"
    "--tilt may be G itself); --sigma the uncertainties of the angles and of rho (default\n"
    "0.5,0.02); --holder the holder's limits (default 35,30); --eta the angle of the ten-fold row\n"
    "on the screen from the holder's x axis, for a plan from G alone; --max-p the largest P tried\n"
    "(default 4 times the phase number). The ranking and the tilt plan of the best set go to\n"
    "--json; no .dat or .ps is written. See docs/measure.md (installed in share/doc/pelorantis under\n"
    "the install prefix).\n"
    "\n"
    "       pelorantis-batch --image FILE [--phase T2..T16 [--spot X,Y]] --json FILE\n"
    "\n"
    "--image reads a two-fold (G) pattern from a PNG (8 or 16-bit, grey or colour) or TIFF (8 or\n"
    "16-bit, 32-bit float) without clicks: it finds every spot, fits the pattern's frame (the beam,\n"
    "the ten-fold axis, the layer-line spacing), gives each spot's psi and rho and the phase check;\n"
    "with --phase each spot's best (Q, P), and with --spot the full ranking of the spot nearest X,Y\n"
    "(pixels, x along a row, y down the rows). A pattern without a frame is refused (status 2).\n"
    "The image is only read. See docs/measure.md.\n"
    "\n"
    "       pelorantis-batch --phase T2..T16 --simulate H1,H2,H3,H4,H5,H6 [--gmax G] [--kv KV] --json FILE\n"
    "                        [--png FILE]\n"
    "\n"
    "--simulate gives the simulated pattern of the zone axis of the six indices: its reflections up to\n"
    "--gmax 1/A (default 1.25) with their place, excitation error and intensity, for electrons of\n"
    "--kv kV (default 200; 0 for a flat sphere); --png draws it as the window does. A generic model\n"
    "for orientation and symmetry, not any alloy's structure: docs/simulate.md.\n"
    "\n"
    "       pelorantis-batch --sweep all|T2,T4,... [--q t,1,1/t,1/tt] [--p MIN..MAX] --json FILE|--csv FILE\n"
    "\n"
    "--sweep runs every single-vector set of the phases named (all: T2..T16), of the Q symbols of\n"
    "--q (default all four) and of P from MIN to MAX (default 1 to 4 times each phase's number, as the\n"
    "window cycles P), on all cores. Each run stands alone, as one --phase and --vector call would;\n"
    "no .dat, .ps or table is written, only the results asked for with --json and --csv.\n"
    "\n"
    "Options (a value as --json FILE or --json=FILE; each option once, but --vector and --tilt as often\n"
    "as needed; -- ends the options, and a FILE after it may start with -):\n";

constexpr const char* UsageFiles =
    "FILE after --json, --csv and --png is a path of this system, used as given, not a name inside\n"
    "INPUT. A file is replaced whole when every run ran (through a link, the file it points to), the\n"
    "results and the picture together; a pipe or a device is written to as the runs go; one output at\n"
    "most goes to standard output (-, /dev/stdout), and the names of the files written then go to\n"
    "standard error. A read-only file, a directory or a path whose folder does not exist is refused\n"
    "before the first run (status 1), and so is an output that is an input, another output or a\n"
    "file a run writes (status 2).\n"
    "\n"
    "Exit status: 0 when every run ran; 2 for a usage error or a refused input (a parameter file, the\n"
    "values given, a measurement, a sweep; the reason is printed, no result or picture is written);\n"
    "1 when a file could not be read or written (a parameter file, a file of the working directory,\n"
    "the results, the picture, standard output, also when its reader went away: the file and the\n"
    "reason are printed, and which files were written before it). Outside a working directory the\n"
    "tool says where the template of one is (share/pelorantis/workdir under the install prefix) and\n"
    "how to copy it. SIGTERM, SIGINT and SIGHUP end it with 128 + the signal, leaving no temporary\n"
    "file behind; those of a tool killed outright are removed by the next one started there.\n";

// A value of --vector: Q,P.
std::string AddVector(BatchOptions& options, const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return "--vector takes Q,P, e.g. 1/t,2";
    options.vectors.push_back({text.substr(0, comma), text.substr(comma + 1)});
    return {};
}

std::string AddTilt(BatchOptions& options, const std::string& text) {
    options.tilts.push_back(text);
    return {};
}

// One option: what the parser takes and the usage shows. A flag has no value; an option with a value
// is either given once (`once` says why a second one is refused) or repeats (`add` takes each).
struct OptionEntry {
    const char* names;  // as the parser takes them: "--json", "-V,--version"
    const char* value = nullptr;
    const char* description = "";
    std::optional<std::string> BatchOptions::*single = nullptr;
    std::string (*add)(BatchOptions&, const std::string&) = nullptr;
    const char* once = "it takes one value";
    bool emptyChecked = false;  // an empty value is refused by the value's own check, in its words
};

const OptionEntry OptionTable[] = {
    {"--json", "FILE", "the results of every run of the call as JSON (- for standard output)",
     &BatchOptions::json},
    {"--csv", "FILE", "the same, one row per zone-axis candidate (- for standard output)",
     &BatchOptions::csv},
    {"--png", "FILE", "the screen the last run left (the pattern in the drawing area) as PNG",
     &BatchOptions::picture},
    {"--phase", "T2..T16", "the phase of the values or of the measurement, as the program writes it",
     &BatchOptions::phase, nullptr, "a call runs one phase (--sweep runs several)", true},
    {"--vector", "Q,P", "a vector of the values: Q one of t, 1, 1/t, 1/tt, P 1..255; one to nine", nullptr,
     AddVector},
    {"--name", "STEM", "the files of the values: OUTPUT\\STEM.dat, PS\\STEM.ps (default pelor)",
     &BatchOptions::stem},
    {"--measure", "psi=DEG,rho=R",
     "psi, the angle of V to the in-plane row, and rho, its length over the layer-line spacing, "
     "on the G pattern (either may be left out)",
     &BatchOptions::measure, nullptr, "psi and rho go in one, e.g. psi=55.6,rho=9.7"},
    {"--tilt", "TX,TY", "the holder's reading at each zone axis reached with V excited, in order", nullptr,
     AddTilt},
    {"--g", "TX,TY", "the holder's reading at the G pattern", &BatchOptions::g},
    {"--sigma", "DEG,R", "the uncertainties of the angles and of rho (default 0.5,0.02)",
     &BatchOptions::sigma},
    {"--holder", "TX,TY", "the holder's limits (default 35,30)", &BatchOptions::holder},
    {"--eta", "DEG", "the angle of the ten-fold row on the screen from the holder's x axis",
     &BatchOptions::eta},
    {"--max-p", "N", "the largest P the ranking tries (default 4 times the phase number)",
     &BatchOptions::maxP},
    {"--image", "FILE", "a two-fold pattern to read without clicks (PNG or TIFF)", &BatchOptions::image},
    {"--spot", "X,Y", "the spot of --image to rank in full: the one nearest X,Y (pixels)",
     &BatchOptions::spot},
    {"--simulate", "H1,...,H6", "the zone axis whose pattern is simulated", &BatchOptions::simulate},
    {"--gmax", "G", "the largest |g| of the simulated pattern, 1/A (default 1.25)", &BatchOptions::gmax},
    {"--kv", "KV", "the electrons' energy of the simulated pattern, kV (default 200; 0: flat sphere)",
     &BatchOptions::kv},
    {"--sweep", "all|T2,T4,...", "the phases of a sweep (all: T2..T16)", &BatchOptions::sweep, nullptr,
     "its phases go in one list, e.g. T2,T6", true},
    {"--q", "t,1,1/t,1/tt", "the Q symbols of a sweep (default all four)", &BatchOptions::sweepQ, nullptr,
     "its symbols go in one list, e.g. t,1/t"},
    {"--p", "MIN..MAX", "the P of a sweep, or one P (default 1 to 4 times each phase's number)",
     &BatchOptions::sweepP},
    {"-h,--help", nullptr, "this text"},
    {"-V,--version", nullptr, "the version of the tool and of its scripting interface"},
};
constexpr std::size_t HelpEntry = std::size(OptionTable) - 2;
constexpr std::size_t VersionEntry = std::size(OptionTable) - 1;

// The entry of an option's name ("--png", "-V"), or null.
const OptionEntry* EntryOf(std::string_view name) {
    for (const OptionEntry& entry : OptionTable) {
        for (std::string_view names = entry.names; !names.empty();) {
            const std::size_t comma = std::min(names.find(','), names.size());
            if (names.substr(0, comma) == name) return &entry;
            names.remove_prefix(std::min(comma + 1, names.size()));
        }
    }
    return nullptr;
}

std::string ValueMissing(const OptionEntry& entry) {
    const bool file = std::string_view(entry.value) == "FILE" || std::string_view(entry.value) == "STEM";
    return std::string(entry.names) + (file ? " needs a file name" : " needs a value");
}

// The parser of the table: every option keeps all its values, checked here, not by the parser; the
// names, any number of them, each as given.
struct Parser {
    CLI::App app{"", "pelorantis-batch"};
    std::vector<CLI::Option*> options;  // as the table orders them
    CLI::Option* names = nullptr;

    Parser() {
        app.set_help_flag();
        app.allow_extras();
        for (const OptionEntry& entry : OptionTable) {
            CLI::Option* option =
                entry.value ? app.add_option(entry.names)->type_name(entry.value) : app.add_flag(entry.names);
            options.push_back(
                option->description(entry.description)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
        }
        // Any number of names: a positional the parser fills without end and without splitting a
        // name that looks like a list ("[a,b]"), as it would one that takes extra arguments.
        names = app.add_option("FILE")
                    ->expected(CLI::detail::expected_max_vector_size, CLI::detail::expected_max_vector_size)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
};

// The usage's list of options, from the parser's own: the names and the value, then the description
// in a column, wrapped to 100 characters.
std::string OptionsText(const CLI::App& app) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t column = 0;
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional()) continue;
        std::string names;
        for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
        for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ", --") + name;
        if (!option->get_type_name().empty()) names += " " + option->get_type_name();
        column = std::max(column, names.size() + 4);  // two to indent, two to the description
        rows.emplace_back(names, option->get_description());
    }
    constexpr std::size_t Width = 100;
    std::string text;
    for (const auto& [names, description] : rows) {
        std::string line = "  " + names;
        std::size_t start = 0;
        while (start < description.size()) {
            line.resize(column, ' ');
            std::size_t end = description.size();
            if (column + (end - start) > Width) {
                end = description.rfind(' ', start + (Width - column));
                if (end == std::string::npos || end <= start) end = description.find(' ', start);
                if (end == std::string::npos) end = description.size();
            }
            line += description.substr(start, end - start);
            text += line + "\n";
            line.clear();
            start = end + (end < description.size() ? 1 : 0);
        }
        if (!line.empty()) text += line + "\n";
    }
    return text;
}

// A short flag or a cluster of them ("-h", "-hV").
bool IsShortFlags(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return false;
    for (const char letter : argument.substr(1)) {
        const OptionEntry* entry = EntryOf(std::string{'-', letter});
        if (entry == nullptr || entry->value != nullptr) return false;
    }
    return true;
}

// The arguments as the parser is to take them, and what it would take otherwise than the tool does.
struct ParserArguments {
    std::vector<std::string> reversed;  // the parser takes them last first
    // An option left without a value at the end, which is not handed on.
    const OptionEntry* missing = nullptr;
    // The first argument before "--" that starts with "-" and is no option: the parser would take
    // "-5" or "---x" for a name.
    std::optional<std::string> unknown;
};

// Whatever follows an option that takes a value is its value. The parser takes the argument after
// "--png=" for its value, as after "--png": it is given an empty value here.
ParserArguments ArgumentsFor(int argc, char** argv) {
    ParserArguments arguments;
    std::vector<std::string>& out = arguments.reversed;
    bool value = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (value || optionsEnd) {
            out.push_back(argument);
            value = false;
            continue;
        }
        optionsEnd = argument == "--";
        const std::size_t equals = argument.find('=');
        const OptionEntry* entry = EntryOf(std::string_view(argument).substr(0, equals));
        if (entry == nullptr && argument.size() > 1 && argument[0] == '-' && !optionsEnd &&
            !IsShortFlags(argument) && !arguments.unknown)
            arguments.unknown = argument;
        if (entry == nullptr || entry->value == nullptr) {
            out.push_back(argument);
        } else if (equals == std::string::npos) {
            out.push_back(argument);
            value = true;
        } else {
            out.push_back(argument.substr(0, equals));
            out.push_back(argument.substr(equals + 1));
        }
    }
    if (value) {
        arguments.missing = EntryOf(out.back());
        out.pop_back();
    }
    std::reverse(out.begin(), out.end());
    return arguments;
}

// Each value of the parser into the options, or why the arguments are refused.
std::string TakeValues(const Parser& parser, BatchOptions& options) {
    // What the parser did not take: the end of the options, "--", and an unknown option (which the
    // arguments' own check has said already).
    for (const std::string& extra : parser.app.remaining())
        if (extra != "--") return "unknown option " + base::EchoedValue(extra);
    for (std::size_t i = 0; i < std::size(OptionTable); ++i) {
        const OptionEntry& entry = OptionTable[i];
        const std::vector<std::string>& values = parser.options[i]->results();
        if (entry.value == nullptr) continue;
        if (entry.single != nullptr && values.size() > 1)
            return std::string(entry.names) + " is given once: " + entry.once;
        for (const std::string& value : values) {
            if (value.empty() && !entry.emptyChecked) return ValueMissing(entry);
            if (entry.single != nullptr) options.*entry.single = value;
            if (entry.add != nullptr)
                if (const std::string problem = entry.add(options, value); !problem.empty()) return problem;
        }
    }
    options.names = parser.names->results();
    return {};
}

// What the options given together must be.
std::string CombinationProblem(const BatchOptions& options) {
    if ((options.sweepQ || options.sweepP) && !options.sweep) return "--q and --p go with --sweep";
    if (options.sweep) {
        if (options.phase || !options.vectors.empty() || !options.names.empty() || options.Measuring() ||
            options.image || options.simulate)
            return "--sweep names its own runs: no --phase, --vector, --measure, --image, --simulate or "
                   "parameter files with it";
        if (!options.json && !options.csv) return "--sweep gives its runs with --json or --csv";
        if (options.picture || options.stem)
            return "--png and --name go with runs that write files, not with --sweep";
        return {};
    }
    if ((options.gmax || options.kv) && !options.simulate) return "--gmax and --kv go with --simulate";
    if (options.spot && !options.image) return "--spot goes with --image";
    if (options.image || options.simulate) {
        const char* what = options.image ? "--image" : "--simulate";
        if (options.image && options.simulate) return "--image and --simulate are calls of their own";
        if (!options.vectors.empty() || !options.names.empty() || options.Measuring() || options.stem)
            return std::string(what) +
                   " stands alone: no --vector, --measure, --tilt, --name or parameter files";
        if (!options.json) return std::string(what) + " gives its results with --json";
        if (options.csv) return std::string("--csv goes with runs, not with ") + what;
        if (options.image && options.picture) return "--png goes with runs and --simulate, not with --image";
        if (options.simulate && !options.phase) return "--simulate needs --phase";
        if (options.spot && !options.phase) return "--spot ranks against a phase: give --phase";
        return {};
    }
    const bool tuning = options.sigma || options.holder || options.eta || options.g || options.maxP;
    if (tuning && !options.Measuring())
        return "--g, --sigma, --holder, --eta and --max-p go with --measure or --tilt";
    if (options.Measuring()) {
        if (!options.phase) return "--measure and --tilt need --phase";
        if (!options.vectors.empty() || !options.names.empty())
            return "a measurement is ranked alone: no --vector and no parameter files with it";
        if (!options.json) return "--measure and --tilt give their ranking with --json";
        if (options.csv || options.picture || options.stem)
            return "--csv, --png and --name go with runs, not with a measurement";
        return {};
    }
    const bool values = options.phase || !options.vectors.empty();
    if (values && !options.names.empty()) return "give parameter files or --phase and --vector, not both";
    if (values && !options.phase) return "--vector needs --phase";
    if (options.stem && !values) return "--name names the files of --phase and --vector";
    return {};
}

// Data on standard output is only data: one output at most goes there, whether named "-" or by a
// path that is standard output (/dev/stdout, /dev/fd/1, the file it was sent to). Such a path is
// written as "-" is, in order with the rest of standard output.
std::string StandardOutputProblem(BatchOptions& options) {
    std::vector<std::string> named;
    const std::pair<const char*, std::optional<std::string> BatchOptions::*> outputs[] = {
        {"--json", &BatchOptions::json}, {"--csv", &BatchOptions::csv}, {"--png", &BatchOptions::picture}};
    for (const auto& [flag, member] : outputs) {
        std::optional<std::string>& value = options.*member;
        if (!value || !base::IsStandardOutput(*value)) continue;
        named.push_back(flag);
        value = "-";
    }
    if (named.size() < 2) return {};
    std::string list;
    for (std::size_t i = 0; i < named.size(); ++i)
        list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
    return list + (named.size() == 2 ? " cannot both" : " cannot all") +
           " go to standard output: one output at most may";
}

// The status of --help and --version: what they printed must have arrived, as every other output
// of the tool (`--help > /dev/full` is a failed write).
int PrintedStatus() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "pelorantis-batch: %s\n",
                 base::StandardOutputFailure(errno > 0 ? errno : EIO).c_str());
    return 1;
}

}  // namespace

int UsageError(const std::string& what) {
    std::fprintf(stderr, "pelorantis-batch: %s (pelorantis-batch --help explains the options)\n",
                 what.c_str());
    return RefusedStatus;
}

std::optional<int> ParseBatchOptions(int argc, char** argv, BatchOptions& options) {
    Parser parser;
    ParserArguments arguments = ArgumentsFor(argc, argv);
    std::string problem;
    try {
        parser.app.parse(arguments.reversed);
    } catch (const CLI::Error& error) {
        // Not met with the table's options; said in the tool's words should it ever be.
        problem = error.what();
    }
    if (parser.options[HelpEntry]->count() > 0) {
        std::fputs(UsageModes, stdout);
        std::fputs(OptionsText(parser.app).c_str(), stdout);
        std::fputs(UsageFiles, stdout);
        return PrintedStatus();
    }
    if (parser.options[VersionEntry]->count() > 0) {
        std::printf("pelorantis-batch %s (scripting interface %s)\n", Version, InterfaceVersion);
        return PrintedStatus();
    }
    if (problem.empty() && arguments.unknown)
        problem = "unknown option " + base::EchoedValue(*arguments.unknown);
    if (problem.empty() && arguments.missing != nullptr) problem = ValueMissing(*arguments.missing);
    if (problem.empty()) problem = TakeValues(parser, options);
    if (problem.empty()) problem = StandardOutputProblem(options);
    if (problem.empty()) problem = CombinationProblem(options);
    if (!problem.empty()) return UsageError(problem);
    return std::nullopt;
}

std::string RunInputFromOptions(const BatchOptions& options, core::RunInput& input) {
    const core::PhaseOrRefusal phase = core::PhaseOfName(options.phase.value_or(""));
    if (phase.phase == 0) return phase.refusal;
    return core::RunInputFromValues(*options.phase, options.vectors, input);
}

namespace {

// A real number written whole (what strtod takes, and nothing after it).
bool ParseReal(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
}

// "A,B" as two reals.
bool ParsePair(const std::string& text, double& a, double& b) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseReal(text.substr(0, comma), a) &&
           ParseReal(text.substr(comma + 1), b);
}

}  // namespace

std::string MeasureInputFromOptions(const BatchOptions& options, core::MeasureInput& input) {
    input = {};
    const core::PhaseOrRefusal phase = core::PhaseOfName(options.phase.value_or(""));
    if (phase.phase == 0) return phase.refusal;
    input.phase = phase.phase;
    if (options.measure) {
        std::size_t start = 0;
        const std::string& text = *options.measure;
        bool given[2] = {false, false};  // psi, rho
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(',', start), text.size());
            const std::string item = text.substr(start, end - start);
            const std::size_t equals = item.find('=');
            const std::string name = item.substr(0, equals);
            double value = 0;
            if (equals == std::string::npos || (name != "psi" && name != "rho") ||
                !ParseReal(item.substr(equals + 1), value))
                return "--measure takes psi=DEGREES and/or rho=RATIO, e.g. psi=55.6,rho=9.7, not \"" +
                       base::EchoedValue(item) + "\"";
            bool& once = given[name == "psi" ? 0 : 1];
            if (once) return "--measure gives " + name + " once: a measurement has one psi and one rho";
            once = true;
            (name == "psi" ? input.psi : input.rho) = value;
            start = end + 1;
        }
    }
    for (const std::string& tilt : options.tilts) {
        core::TiltReading reading;
        if (!ParsePair(tilt, reading.tx, reading.ty))
            return "--tilt takes the holder's reading as TX,TY in degrees, not \"" + base::EchoedValue(tilt) +
                   "\"";
        input.tilts.push_back(reading);
    }
    if (options.g) {
        core::TiltReading g;
        if (!ParsePair(*options.g, g.tx, g.ty))
            return "--g takes the holder's reading at G as TX,TY in degrees, not \"" +
                   base::EchoedValue(*options.g) + "\"";
        input.g = g;
    }
    if (options.sigma && !ParsePair(*options.sigma, input.sigmaAngle, input.sigmaRatio))
        return "--sigma takes DEGREES,RATIO, e.g. 0.5,0.02";
    if (options.holder && !ParsePair(*options.holder, input.holderLimits.tx, input.holderLimits.ty))
        return "--holder takes the limits as TX,TY in degrees, e.g. 35,30";
    if (options.eta) {
        double eta = 0;
        if (!ParseReal(*options.eta, eta)) return "--eta takes an angle in degrees";
        input.eta = eta;
    }
    if (options.maxP) {
        std::int64_t maxP = 0;
        if (!core::ParseWholeNumber(*options.maxP, maxP) || !core::PRange.Contains(maxP))
            return "--max-p takes a whole number in 1..255";
        input.maxP = static_cast<int>(maxP);
    }
    return core::MeasureInputProblem(input);
}

std::string SpotFromOptions(const BatchOptions& options, core::PixelPoint& point) {
    if (!options.spot || !ParsePair(*options.spot, point.x, point.y) || !std::isfinite(point.x) ||
        !std::isfinite(point.y))
        return "--spot takes the point as X,Y in pixels, not \"" +
               base::EchoedValue(options.spot.value_or("")) + "\"";
    return {};
}

std::string SimulationFromOptions(const BatchOptions& options, int& phase, std::array<int, 6>& zoneAxis,
                                  core::SimulationSettings& settings) {
    const core::PhaseOrRefusal named = core::PhaseOfName(options.phase.value_or(""));
    if (named.phase == 0) return named.refusal;
    phase = named.phase;
    const std::string& text = options.simulate.value_or("");
    std::size_t start = 0;
    for (std::size_t i = 0; i < zoneAxis.size(); ++i) {
        const std::size_t end = i + 1 < zoneAxis.size() ? text.find(',', start) : text.size();
        std::int64_t index = 0;
        if (end == std::string::npos || !core::ParseWholeNumber(text.substr(start, end - start), index) ||
            index < -10000 || index > 10000)
            return "--simulate takes the six indices of a zone axis as H1,H2,H3,H4,H5,H6, e.g. 1,0,0,0,0,0, "
                   "not \"" +
                   base::EchoedValue(text) + "\"";
        zoneAxis[i] = static_cast<int>(index);
        start = end + 1;
    }
    settings = {};
    if (options.gmax && !ParseReal(*options.gmax, settings.maxG)) return "--gmax takes a length in 1/A";
    if (options.kv && !ParseReal(*options.kv, settings.kiloVolts)) return "--kv takes an energy in kV";
    return core::SimulationProblem(phase, zoneAxis, settings);
}

}  // namespace app
