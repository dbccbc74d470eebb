#include "app/batch_options.hpp"

#include <cstdio>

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
    "Exit status: 0 when every run ran; 2 when a parameter file or the values given are refused (the\n"
    "reason is printed) or the arguments are wrong; 1 when an output (results, picture, standard\n"
    "output) cannot be written; on a file error of the working directory, the error report and its\n"
    "code (the system's error number). SIGTERM, SIGINT and SIGHUP end it with 128 + the signal,\n"
    "leaving no temporary file behind.\n";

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
                   arg == "--name" || arg == "--vector") {
            const std::optional<std::string> given = value(i);
            if (!given)
                return UsageError(
                    arg + (arg == "--phase" || arg == "--vector" ? " needs a value" : " needs a file name"));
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
    const bool values = options.phase || !options.vectors.empty();
    if (values && !options.names.empty())
        return UsageError("give parameter files or --phase and --vector, not both");
    if (values && !options.phase) return UsageError("--vector needs --phase");
    if (options.stemGiven && !values) return UsageError("--name names the files of --phase and --vector");
    if (options.json && options.csv && *options.json == "-" && *options.csv == "-")
        return UsageError("--json and --csv cannot both go to standard output");
    return std::nullopt;
}

}  // namespace app
