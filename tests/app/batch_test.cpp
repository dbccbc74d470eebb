#include "app/batch.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/version.hpp"
#include "support/batch_tool.hpp"
#include "support/screen.hpp"
#include "support/work_dir.hpp"

namespace {

using testsupport::WorkDir;

using Outcome = testsupport::BatchOutcome;

Outcome RunBatch(const std::string& arguments) {
    return testsupport::RunBatchTool(arguments);
}

TEST(BatchTool, RunsTheDefaultParameterFile) {
    WorkDir work;
    const Outcome outcome = RunBatch("");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("wrote OUTPUT\\pelor.dat"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("wrote SYSTEM\\table1.dat"), std::string::npos) << outcome.output;
    const auto report = testsupport::SplitLines(work.Read("OUTPUT/pelor.dat"));
    ASSERT_GT(report.size(), 30u);
    EXPECT_EQ(report[29], "2:   2  -2  -3   0   3   3   32.377   0.555     4.74  -6.52   3.00");
}

TEST(BatchTool, UsesTheStandardAxialRatioOfEachFilesPhase) {
    WorkDir work;
    work.Write("INPUT/t4.inp",
               "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\nnumber of vectors NV      [nv<10]: 1\r\n"
               "Q P components nv times          :   2  3\r\ndata output file name            : t4.dat\r\n"
               "PostScript output  file          : t4.ps\r\naxial ratio c/a                  :  1.000\r\n");
    const Outcome outcome = RunBatch("pelor.inp t4.inp");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const auto report = testsupport::SplitLines(work.Read("OUTPUT/t4.dat"));
    ASSERT_GT(report.size(), 16u);
    EXPECT_EQ(report[15].substr(report[15].find("c/a=")), "c/a=  8.4720");
    EXPECT_TRUE(std::filesystem::exists(work.root / "OUTPUT/pelor.dat"));
}

TEST(BatchTool, ExitStatusTellsWhatWentWrong) {
    struct Case {
        const char* name;
        const char* arguments;
        void (*prepare)(const WorkDir&);
        int status;
        const char* expected;
    };
    const Case cases[] = {
        {"help", "--help", nullptr, 0, "usage: pelorantis-batch"},
        {"refused file", "bad.inp",
         [](const WorkDir& w) { w.Write("INPUT/bad.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 12\r\n"); }, 2,
         "refused INPUT\\bad.inp line 1: phase 12 is not in 1..8"},
        {"not a name inside INPUT", "'x\\y.inp'", nullptr, 2,
         "is not a plain file name (a name inside INPUT"},
        {"a hidden name", ".x.inp", nullptr, 2, "\".x.inp\" starts with a dot"},
        {"a control character", "\"$(printf 'a\\tb.inp')\"", nullptr, 2,
         "\"a\\x09b.inp\" holds a control character"},
        {"an unknown option", "--frobnicate", nullptr, 2,
         "unknown option --frobnicate (pelorantis-batch --help explains the options)"},
        {"a picture without a name", "--png ''", nullptr, 2, "--png needs a file name"},
        {"a picture that cannot be written", "--png NODIR/x.png", nullptr, 1,
         "cannot create NODIR/x.png: No such file or directory"},
        {"a name after --", "-- -x.inp", nullptr, 1, "cannot open INPUT\\-x.inp"},
        {"--name without values", "--name foo pelor.inp", nullptr, 2,
         "--name names the files of --phase and --vector"},
        {"missing file", "none.inp", nullptr, 1,
         "pelorantis-batch: cannot open INPUT\\none.inp: No such file or directory (error 2)\n"
         "pelorantis-batch: no file was written; no result or picture was written"},
        {"a missing file after one that could run: every file is read before the first run",
         "pelor.inp none.inp", nullptr, 1,
         "pelorantis-batch: cannot open INPUT\\none.inp: No such file or directory (error 2)\n"
         "pelorantis-batch: no file was written; no result or picture was written"},
        {"missing OUTPUT", "", [](const WorkDir& w) { std::filesystem::remove_all(w.root / "OUTPUT"); }, 1,
         "pelorantis-batch: cannot create OUTPUT\\pelor.dat: No such file or directory (error 2)\n"
         "pelorantis-batch: no file was written; no result"},
        {"outside a working directory", "",
         [](const WorkDir& w) {
             for (const char* folder : {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"})
                 std::filesystem::remove_all(w.root / folder);
         },
         1, "make one from the template in the source tree and start pelorantis-batch there:\n  cp -r "},
        {"a results path that cannot be written", "--json NODIR/x.json pelor.inp", nullptr, 1,
         "cannot create NODIR/x.json"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        if (c.prepare) c.prepare(work);
        const auto files = work.Files();
        const Outcome outcome = RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.name << "\n" << outcome.output;
        if (c.status != 0 && std::string(c.expected).find("written before it") == std::string::npos) {
            EXPECT_EQ(work.Files(), files) << c.name << ": nothing written";
        }
    }
}

TEST(BatchTool, AMeasurementIsRankedAloneAndRefusalsSayWhy) {
    struct Case {
        const char* name;
        const char* arguments;
        int status;
        const char* expected;
    };
    const Case cases[] = {
        {"no phase", "--measure psi=30 --json -", 2, "--measure and --tilt need --phase"},
        {"no --json", "--phase T4 --measure psi=30", 2, "give their ranking with --json"},
        {"with a vector", "--phase T4 --vector t,1 --measure psi=30 --json -", 2, "ranked alone"},
        {"with --csv", "--phase T4 --measure psi=30 --json - --csv x.csv", 2, "go with runs"},
        {"--sigma alone", "--phase T4 --vector t,1 --sigma 1,0.1", 2, "go with --measure or --tilt"},
        {"an unknown quantity", "--phase T4 --measure psi=30,phi=2 --json -", 2, "not \"phi=2\""},
        {"psi not a number", "--phase T4 --measure psi=nan --json -", 2,
         "psi must be a number of degrees in 0..90"},
        {"psi above 90", "--phase T4 --measure psi=91 --json -", 2,
         "psi must be a number of degrees in 0..90"},
        {"rho 0", "--phase T4 --measure rho=0 --json -", 2, "rho must be a number above 0"},
        {"a tilt beyond 90", "--phase T4 --tilt 0,0 --tilt 95,0 --json -", 2, "in -90..90"},
        {"a tilt with one angle", "--phase T4 --tilt 5 --json -", 2,
         "--tilt takes the holder's reading as TX,TY"},
        {"one tilt alone", "--phase T4 --tilt 5,5 --json -", 2, "nothing measured"},
        {"P up to 300", "--phase T4 --measure psi=30 --max-p 300 --json -", 2,
         "--max-p takes a whole number in 1..255"},
        {"ranked", "--phase T4 --measure psi=55.6,rho=9.7 --tilt 2.1,-4.0 --tilt 20.5,11.2 --json -", 0,
         "\"ranking\": ["},
        {"G and one reading", "--phase T14 --g 0,0 --tilt -17.7,-4.95 --json -", 0, "\"ambiguous\": false"},
        {"G and two readings", "--phase T4 --g 0,0 --tilt 5,5 --tilt 6,6 --json -", 0, "\"g\": {"},
        {"G with one angle", "--phase T4 --measure psi=30 --g 5 --json -", 2,
         "--g takes the holder's reading at G as TX,TY"},
        {"--g without a measurement", "--phase T4 --vector t,1 --g 0,0", 2, "go with --measure or --tilt"},
        {"uncertainties too small", "--phase T4 --measure psi=30 --sigma 1e-300,0.02 --json -", 2,
         "the uncertainties are too small for chi-square to be a finite number"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        const auto files = work.Files();
        const Outcome outcome = RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.name << "\n" << outcome.output;
        EXPECT_EQ(work.Files(), files) << c.name << ": a measurement writes nothing in the working directory";
    }
}

TEST(BatchTool, ASweepIsTheSingleRunsItNamesAndWritesNothingElse) {
    WorkDir work;
    const auto files = work.Files();
    const Outcome swept = testsupport::RunBatchTool("--sweep T2,T6 --q t,1/tt --p 2..3 --json -", false);
    ASSERT_EQ(swept.status, 0) << swept.output;
    const auto runs = nlohmann::ordered_json::parse(swept.output);
    ASSERT_EQ(runs.size(), 8u);
    std::size_t i = 0;
    for (const char* phase : {"T2", "T6"}) {
        for (const char* q : {"t", "1/tt"}) {
            for (const int p : {2, 3}) {
                WorkDir alone;
                const Outcome single =
                    testsupport::RunBatchTool(std::string("--phase ") + phase + " --vector " + q + "," +
                                                  std::to_string(p) + " --json - 2>/dev/null",
                                              false);
                auto expected = nlohmann::ordered_json::parse(single.output).at(0);
                expected["source"] = "the sweep";
                expected["files"] = nlohmann::ordered_json::array();
                expected["paths"] = nlohmann::ordered_json::array();
                EXPECT_EQ(runs.at(i++), expected) << phase << " " << q << " " << p;
            }
        }
    }
    EXPECT_EQ(work.Files(), files) << "no .dat, .ps or table";

    struct Case {
        const char* arguments;
        const char* expected;
    };
    const Case refusals[] = {
        {"--sweep T3 --json -", "phase \"T3\" is not a phase: write one of T2, T4, T6, T8, T10, T12"},
        {"--sweep all --q 2 --json -", "q \"2\" is not one of t, 1, 1/t, 1/tt"},
        {"--sweep all --p 0..3 --json -", "p 0 is not in 1..255"},
        {"--sweep all --p 5..3 --json -", "p runs from its least to its largest value"},
        {"--sweep all --p x --json -", "p takes MIN..MAX or one number"},
        {"--sweep all", "--sweep gives its runs with --json or --csv"},
        {"--sweep all --phase T4 --json -", "--sweep names its own runs"},
        {"--q t --json -", "--q and --p go with --sweep"},
    };
    for (const Case& c : refusals) {
        const Outcome outcome = RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.arguments << "\n"
                                                                      << outcome.output;
    }
}

// A phase is typed as the program writes it, T2..T16, wherever one is typed; any other spelling is
// refused in the same words, with the spelling that was meant when there is one.
TEST(BatchTool, APhaseIsWrittenAsTheProgramWritesIt) {
    struct Spelling {
        const char* phase;
        bool taken;
        const char* meant;
    };
    const Spelling spellings[] = {
        {"T4", true, ""},
        {"t4", false, " (with a capital T: T4)"},
        {"4", false, " (a parameter file's phase 4 is T8)"},
        {"T5", false, ""},
        {"", false, ""},
    };
    struct Place {
        const char* before;  // the arguments around the phase
        const char* after;
        const char* refused;
    };
    const Place places[] = {
        {"--phase '", "' --vector t,1", "the values given"},
        {"--phase='", "' --measure psi=30 --json -", "the measurement"},
        {"--sweep '", "' --json -", "the sweep"},
        {"--sweep 'T2,", "' --json -", "the sweep"},
    };
    for (const Place& place : places) {
        for (const Spelling& spelling : spellings) {
            WorkDir work;
            const std::string arguments = place.before + std::string(spelling.phase) + place.after;
            const Outcome outcome = RunBatch(arguments);
            if (spelling.taken) {
                EXPECT_EQ(outcome.status, 0) << arguments << "\n" << outcome.output;
                continue;
            }
            EXPECT_EQ(outcome.status, 2) << arguments;
            EXPECT_EQ(outcome.output,
                      std::string("pelorantis-batch: refused ") + place.refused + ": phase \"" +
                          spelling.phase +
                          "\" is not a phase: write one of T2, T4, T6, T8, T10, T12, T14, T16" +
                          spelling.meant + "\n")
                << arguments;
        }
    }
}

// An option that takes one value is given once: a second one is refused (exit 2, naming it, nothing
// on standard output, nothing written) rather than taken in place of the first. Each call runs with
// the option given once.
TEST(BatchTool, AnOptionOfOneValueIsGivenOnce) {
    struct Case {
        const char* option;
        std::string others;
        const char* first;
        const char* second;
        const char* why;
    };
    const std::string values = "--phase T4 --vector t,1";
    const std::string measured = "--phase T4 --measure psi=30 --json -";
    const char* const one = "it takes one value";
    const Case cases[] = {
        {"--json", values, "a.json", "b.json", one},
        {"--csv", values, "a.csv", "b.csv", one},
        {"--png", values, "a.png", "b.png", one},
        {"--phase", "--vector t,1", "T4", "T6", "a call runs one phase (--sweep runs several)"},
        {"--name", values, "a", "b", one},
        {"--measure", "--phase T4 --json -", "psi=30", "rho=5",
         "psi and rho go in one, e.g. psi=55.6,rho=9.7"},
        {"--g", measured, "0,0", "1,1", one},
        {"--sigma", measured, "1,0.1", "2,0.2", one},
        {"--holder", measured, "35,30", "30,30", one},
        {"--eta", measured, "10", "20", one},
        {"--max-p", measured, "4", "5", one},
        {"--sweep", "--json -", "T4", "T6", "its phases go in one list, e.g. T2,T6"},
        {"--q", "--sweep T4 --json -", "t", "1", "its symbols go in one list, e.g. t,1/t"},
        {"--p", "--sweep T4 --json -", "1..2", "3", one},
    };
    for (const Case& c : cases) {
        const std::string once = c.others + " " + c.option + " " + c.first;
        {
            WorkDir work;
            EXPECT_EQ(RunBatch(once + " >/dev/null").status, 0) << once;
        }
        WorkDir work;
        const auto files = work.Files();
        const std::string twice = once + " " + c.option + "=" + c.second;
        const Outcome outcome = RunBatch(twice);
        EXPECT_EQ(outcome.status, 2) << twice;
        EXPECT_EQ(outcome.output, std::string("pelorantis-batch: ") + c.option + " is given once: " + c.why +
                                      " (pelorantis-batch --help explains the options)\n")
            << twice;
        EXPECT_EQ(work.Files(), files) << twice;
    }

    // Inside --measure, each quantity once.
    for (const char* measure : {"psi=30,psi=40", "rho=5,psi=30,rho=6"}) {
        const Outcome outcome = RunBatch(std::string("--phase T4 --json - --measure ") + measure);
        EXPECT_EQ(outcome.status, 2) << measure;
        EXPECT_EQ(outcome.output, std::string("pelorantis-batch: refused the measurement: --measure gives ") +
                                      std::string(measure).substr(0, 3) +
                                      " once: a measurement has one psi and one rho\n")
            << measure;
    }
}

// --option=VALUE is --option VALUE, --vector and --tilt repeat, -V is --version and -h is --help,
// which lists every option once among the paragraphs that explain them.
TEST(BatchTool, OptionsAreTypedEitherWay) {
    const std::pair<const char*, const char*> same[] = {
        {"--phase=T4 --vector=t,1 --vector=1/t,2 --json=-",
         "--phase T4 --vector t,1 --vector 1/t,2 --json -"},
        {"--phase=T4 --measure=psi=30,rho=5 --tilt=2.1,-4.0 --tilt=20.5,11.2 --json=-",
         "--phase T4 --measure psi=30,rho=5 --tilt 2.1,-4.0 --tilt 20.5,11.2 --json -"},
        {"-V", "--version"},
        {"-h", "--help"},
    };
    std::vector<std::string> outputs;
    for (const auto& [equals, spaced] : same) {
        WorkDir work;
        const Outcome a = testsupport::RunBatchTool(equals, false);
        const Outcome b = testsupport::RunBatchTool(spaced, false);
        EXPECT_EQ(a.status, 0) << equals;
        EXPECT_EQ(b.status, 0) << spaced;
        EXPECT_EQ(a.output, b.output) << equals;
        outputs.push_back(a.output);
    }
    EXPECT_EQ(nlohmann::ordered_json::parse(outputs[0]).at(0).at("input").at("vectors").size(), 2u);
    EXPECT_EQ(nlohmann::ordered_json::parse(outputs[1]).at("measurement").at("tilts").size(), 2u);
    EXPECT_EQ(outputs[2], std::string("pelorantis-batch ") + app::Version + " (scripting interface " +
                              app::InterfaceVersion + ")\n");

    const std::string& usage = outputs[3];
    for (const char* option :
         {"--json FILE", "--csv FILE", "--png FILE", "--phase T2..T16", "--vector Q,P", "--name STEM",
          "--measure psi=DEG,rho=R", "--tilt TX,TY", "--g TX,TY", "--sigma DEG,R", "--holder TX,TY",
          "--eta DEG", "--max-p N", "--sweep all|T2,T4,...", "--q t,1,1/t,1/tt", "--p MIN..MAX", "-h, --help",
          "-V, --version"}) {
        const std::string line = std::string("\n  ") + option + " ";
        std::size_t listed = 0;
        for (std::size_t at = usage.find(line); at != std::string::npos; at = usage.find(line, at + 1))
            ++listed;
        EXPECT_EQ(listed, 1u) << option << "\n" << usage;
    }
    for (const char* paragraph : {"\nInstead of a file, --phase and --vector", "\nWith --measure or --tilt",
                                  "\n--sweep runs every", "\nFILE after --json", "\nExit status: 0"})
        EXPECT_NE(usage.find(paragraph), std::string::npos) << paragraph;

    struct Refusal {
        const char* arguments;
        const char* what;
    };
    const Refusal refusals[] = {
        {"--json=", "--json needs a file name"},
        {"--name= pelor.inp", "--name needs a file name"},
        {"--phase T4 --vector", "--vector needs a value"},
        {"--phase T4 --vector t,1 --json=- --csv=-",
         "--json and --csv cannot both go to standard output: one output at most may"},
        {"-x.inp", "unknown option -x.inp"},
        {"--phase T4 --vector t,1 --json=- --frobnicate=1", "unknown option --frobnicate=1"},
    };
    for (const Refusal& r : refusals) {
        WorkDir work;
        const Outcome outcome = RunBatch(r.arguments);
        EXPECT_EQ(outcome.status, 2) << r.arguments;
        EXPECT_EQ(outcome.output, std::string("pelorantis-batch: ") + r.what +
                                      " (pelorantis-batch --help explains the options)\n")
            << r.arguments;
    }
}

// The picture shows the panel as the load button and execute would leave it in the window: the
// phase and its own c/a.
TEST(BatchTool, PictureShowsThePanelAsTheWindowWould) {
    for (const auto& [phase, axialRatio] : {std::pair{"T2", "4.24"}, std::pair{"T8", "16.94"}}) {
        WorkDir work;
        const std::string picture = (work.root / "x.png").string();
        std::vector<std::string> arguments = {
            "pelorantis-batch", "--phase", phase, "--vector", "t,1", "--png", picture};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        ASSERT_EQ(app::RunBatch(static_cast<int>(argv.size()), argv.data()), 0);
        EXPECT_TRUE(testsupport::TextAt(60, 190, 13, phase)) << phase;
        EXPECT_TRUE(testsupport::TextAt(60, 210, 13, axialRatio)) << phase;
        EXPECT_TRUE(std::filesystem::exists(picture));
    }
}

}  // namespace
