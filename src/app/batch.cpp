#include "app/batch.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dos_path.hpp"
#include "base/text_file.hpp"
#include "core/indexing_state.hpp"
#include "core/parameter_file.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "ui/graphics.hpp"

namespace app {
namespace {

constexpr int RefusedStatus = 2;
constexpr int PictureFailedStatus = 1;

const char* const Usage =
    "usage: pelorantis-batch [--png PICTURE.png] [--] [FILE.inp ...]\n"
    "\n"
    "Runs the indexing for each parameter file, as the \"load *.inp\" and \"execute\" buttons do,\n"
    "without a window. Run it in a working directory that holds INPUT, OUTPUT, PS, SYSTEM and TMP;\n"
    "the files are named inside INPUT (default: pelor.inp). c/a is the standard value of each file's\n"
    "phase. Each run writes the report OUTPUT\\<name>.dat, the PostScript page PS\\<name>.ps and the\n"
    "reference table SYSTEM\\table1.dat, and the names of the files written are printed.\n"
    "With --png, the screen as the last run left it (the pattern in the drawing area) is written to\n"
    "PICTURE.png (a host path) after the last run.\n"
    "\n"
    "Exit status: 0 when every file ran; 2 when a parameter file is refused (the reason is printed)\n"
    "or the arguments are wrong; 1 when the picture cannot be written; on a file error, the error\n"
    "report and its code (the system's error number).\n";

// Without a picture to write, a run needs no screen: compute and write the files.
void RunWithoutScreen() {
    core::ResetRun();
    mainscreen::ComputeAndWriteRun();
}

int RunOne(const std::string& name, bool drawn) {
    if (const std::string problem = base::FileNameProblem(name); !problem.empty()) {
        std::fprintf(stderr, "pelorantis-batch: \"%s\" %s (a name inside INPUT is expected)\n",
                     base::PrintableName(name).c_str(), problem.c_str());
        return RefusedStatus;
    }
    core::state.paramFileName = name;
    const core::ParameterProblem problem = core::LoadParameters();
    if (problem.Refused()) {
        std::fprintf(stderr, "pelorantis-batch: refused %s\n", problem.OneLine().c_str());
        return RefusedStatus;
    }
    if (core::IsValidPhase(core::state.phase))
        core::state.axialRatio = core::DefaultAxialRatio[core::state.phase];
    if (drawn) {
        mainscreen::ExecuteRun();
    } else {
        RunWithoutScreen();
    }
    std::printf("INPUT\\%s:\n", name.c_str());
    for (const std::string& written : {"OUTPUT\\" + core::state.reportFileName,
                                       "PS\\" + core::state.psFileName, std::string("SYSTEM\\table1.dat")})
        if (base::FileExists(written)) std::printf("  wrote %s\n", written.c_str());
    return 0;
}

int UsageError(const std::string& what) {
    std::fprintf(stderr, "pelorantis-batch: %s (pelorantis-batch --help explains the options)\n",
                 what.c_str());
    return RefusedStatus;
}

}  // namespace

int RunBatch(int argc, char** argv) {
    std::vector<std::string> names;
    std::string picture;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;  // what follows are names, even when they start with "-"
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (options && arg == "--png") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("--png needs a file name");
            picture = argv[++i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + base::PrintableName(arg));
        } else {
            names.push_back(arg);
        }
    }
    if (names.empty()) names.push_back("pelor.inp");

    try {
        // For a picture, the runs draw their pattern into the in-memory screen as the window would.
        const bool drawn = !picture.empty();
        if (drawn) ui::InitGraph();
        core::SetStartValues();
        for (const std::string& name : names)
            if (const int status = RunOne(name, drawn); status != 0) return status;
    } catch (const platform::Terminated& stop) {
        if (!stop.message.empty()) std::fprintf(stderr, "%s\n", stop.message.c_str());
        return stop.exitCode;
    }
    if (!picture.empty()) {
        try {
            headless::WriteScreenPng(picture, false);
        } catch (const std::runtime_error& failure) {
            std::fprintf(stderr, "pelorantis-batch: %s\n", failure.what());
            return PictureFailedStatus;
        }
        std::printf("  wrote %s\n", picture.c_str());
    }
    return 0;
}

}  // namespace app
