#include "app/batch_options.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/version.hpp"
#include "base/dos_path.hpp"

namespace app {
namespace {

constexpr const char* Usage =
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
    "--json; no .dat or .ps is written. See docs/measure.md.\n"
    "\n"
    "       pelorantis-batch --sweep all|T2,T4,... [--q t,1,1/t,1/tt] [--p MIN..MAX] --json FILE|--csv FILE\n"
    "\n"
    "--sweep runs every single-vector set of the phases named (all: T2..T16), of the Q symbols of\n"
    "--q (default all four) and of P from MIN to MAX (default 1 to 4 times each phase's number, as the\n"
    "window cycles P), on all cores. Each run stands alone, as one --phase and --vector call would;\n"
    "no .dat, .ps or table is written, only the results asked for with --json and --csv.\n"
    "\n"
    "Options:\n"
    "  --json FILE   the results of every run of the call as JSON (- for standard output)\n"
    "  --csv FILE    the same, one row per zone-axis candidate (- for standard output)\n"
    "  --png FILE    the screen as the last run left it (the pattern in the drawing area), as PNG\n"
    "  --version     the version, and nothing else\n"
    "  --help        this text\n"
    "FILE after --json, --csv and --png is a path of this system, used as given, not a name inside\n"
    "INPUT. A file is replaced whole when every run ran (through a link, the file it points to); a\n"
    "pipe or a device is written to as the runs go; a read-only file, a directory or a path whose\n"
    "folder does not exist is refused before the first run.\n"
    "\n"
    "Exit status: 0 when every run ran; 2 for a usage error or a refused input (a parameter file, the\n"
    "values given, a measurement, a sweep; the reason is printed, no result or picture is written);\n"
    "1 when a file could not be read or written (a parameter file, a file of the working directory,\n"
    "the results, the picture, standard output: the file and the reason are printed, and which files\n"
    "were written before it). Outside a working directory the tool says where the installed template\n"
    "is. SIGTERM, SIGINT and SIGHUP end it with 128 + the signal, leaving no temporary file behind.\n";

}  // namespace

int UsageError(const std::string& what) {
    std::fprintf(stderr, "pelorantis-batch: %s (pelorantis-batch --help explains the options)\n",
                 what.c_str());
    return RefusedStatus;
}

// The options, or the exit status of a usage error (or of --help and --version, which end the call).
std::optional<int> ParseBatchOptions(int argc, char** argv, BatchOptions& options) {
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
                   arg == "--name" || arg == "--vector" || arg == "--measure" || arg == "--tilt" ||
                   arg == "--sigma" || arg == "--holder" || arg == "--eta" || arg == "--g" ||
                   arg == "--max-p" || arg == "--sweep" || arg == "--q" || arg == "--p") {
            const std::optional<std::string> given = value(i);
            const bool fileName = arg == "--png" || arg == "--json" || arg == "--csv" || arg == "--name";
            if (!given) return UsageError(arg + (fileName ? " needs a file name" : " needs a value"));
            if (arg == "--phase" && options.phase)
                return UsageError("--phase is given once: a call runs one phase (--sweep runs several)");
            if (arg == "--sweep") options.sweep = *given;
            if (arg == "--q") options.sweepQ = *given;
            if (arg == "--p") options.sweepP = *given;
            if (arg == "--measure") options.measure = *given;
            if (arg == "--tilt") options.tilts.push_back(*given);
            if (arg == "--sigma") options.sigma = *given;
            if (arg == "--holder") options.holder = *given;
            if (arg == "--eta") options.eta = *given;
            if (arg == "--g") options.g = *given;
            if (arg == "--max-p") options.maxP = *given;
            if (arg == "--png") options.picture = *given;
            if (arg == "--json") options.json = *given;
            if (arg == "--csv") options.csv = *given;
            if (arg == "--phase") options.phase = *given;
            if (arg == "--name") {
                options.stem = *given;
                options.stemGiven = true;
            }
            if (arg == "--vector") {
                const std::size_t comma = given->find(',');
                if (comma == std::string::npos) return UsageError("--vector takes Q,P, e.g. 1/t,2");
                options.vectors.push_back({given->substr(0, comma), given->substr(comma + 1)});
            }
        } else {
            return UsageError("unknown option " + base::PrintableName(arg));
        }
    }
    if ((!options.sweepQ.empty() || !options.sweepP.empty()) && !options.sweep)
        return UsageError("--q and --p go with --sweep");
    if (options.sweep) {
        if (options.phase || !options.vectors.empty() || !options.names.empty() || options.Measuring())
            return UsageError(
                "--sweep names its own runs: no --phase, --vector, --measure or parameter files with it");
        if (!options.json && !options.csv) return UsageError("--sweep gives its runs with --json or --csv");
        if (!options.picture.empty() || options.stemGiven)
            return UsageError("--png and --name go with runs that write files, not with --sweep");
        return std::nullopt;
    }
    const bool tuning = options.sigma || options.holder || options.eta || options.g || options.maxP;
    if (tuning && !options.Measuring())
        return UsageError("--g, --sigma, --holder, --eta and --max-p go with --measure or --tilt");
    if (options.Measuring()) {
        if (!options.phase) return UsageError("--measure and --tilt need --phase");
        if (!options.vectors.empty() || !options.names.empty())
            return UsageError("a measurement is ranked alone: no --vector and no parameter files with it");
        if (!options.json) return UsageError("--measure and --tilt give their ranking with --json");
        if (options.csv || !options.picture.empty() || options.stemGiven)
            return UsageError("--csv, --png and --name go with runs, not with a measurement");
        return std::nullopt;
    }
    const bool values = options.phase || !options.vectors.empty();
    if (values && !options.names.empty())
        return UsageError("give parameter files or --phase and --vector, not both");
    if (values && !options.phase) return UsageError("--vector needs --phase");
    if (options.stemGiven && !values) return UsageError("--name names the files of --phase and --vector");
    if (options.json && options.csv && *options.json == "-" && *options.csv == "-")
        return UsageError("--json and --csv cannot both go to standard output");
    return std::nullopt;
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
    const std::string phase = options.phase.value_or("");
    std::int64_t number = core::PhaseNumberOf(phase);
    if (number == 0 && !(core::ParseWholeNumber(phase, number) && core::IsValidPhase(number)))
        return "phase \"" + base::PrintableName(phase) + "\" is not one of T2..T16";
    input.phase = static_cast<int>(number);
    if (options.measure) {
        std::size_t start = 0;
        const std::string& text = *options.measure;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(',', start), text.size());
            const std::string item = text.substr(start, end - start);
            const std::size_t equals = item.find('=');
            const std::string name = item.substr(0, equals);
            double value = 0;
            if (equals == std::string::npos || (name != "psi" && name != "rho") ||
                !ParseReal(item.substr(equals + 1), value))
                return "--measure takes psi=DEGREES and/or rho=RATIO, e.g. psi=55.6,rho=9.7, not \"" +
                       base::PrintableName(item) + "\"";
            (name == "psi" ? input.psi : input.rho) = value;
            start = end + 1;
        }
    }
    for (const std::string& tilt : options.tilts) {
        core::TiltReading reading;
        if (!ParsePair(tilt, reading.tx, reading.ty))
            return "--tilt takes the holder's reading as TX,TY in degrees, not \"" +
                   base::PrintableName(tilt) + "\"";
        input.tilts.push_back(reading);
    }
    if (options.g) {
        core::TiltReading g;
        if (!ParsePair(*options.g, g.tx, g.ty))
            return "--g takes the holder's reading at G as TX,TY in degrees, not \"" +
                   base::PrintableName(*options.g) + "\"";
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

}  // namespace app
