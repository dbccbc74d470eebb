#include "app/batch.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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
        {"not a name inside INPUT", "../x.inp", nullptr, 2, "is not a plain file name (a name inside INPUT"},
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
        {"a missing file after one that ran", "pelor.inp none.inp", nullptr, 1,
         "written before it: PS\\pelor.ps, OUTPUT\\pelor.dat, SYSTEM\\table1.dat; no result"},
        {"missing OUTPUT", "", [](const WorkDir& w) { std::filesystem::remove_all(w.root / "OUTPUT"); }, 1,
         "pelorantis-batch: cannot create OUTPUT\\pelor.dat: No such file or directory (error 2)\n"
         "pelorantis-batch: written before it: PS\\pelor.ps; no result"},
        {"outside a working directory", "",
         [](const WorkDir& w) {
             for (const char* folder : {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"})
                 std::filesystem::remove_all(w.root / folder);
         },
         1, "make one from the installed template and run the tool there:\n  cp -r "},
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
        {"a phase that is not one", "--phase T5 --measure psi=30 --json -", 2,
         "\"T5\" is not one of T2..T16"},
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
        {"--sweep T3 --json -", "phase \"T3\" is not one of T2..T16"},
        {"--sweep t4 --json -", "phase \"t4\" is not one of T2..T16"},
        {"--sweep all --q 2 --json -", "q \"2\" is not one of t, 1, 1/t, 1/tt"},
        {"--sweep all --p 0..3 --json -", "p 0 is not in 1..255"},
        {"--sweep all --p 5..3 --json -", "p runs from its least to its largest value"},
        {"--sweep all --p x --json -", "p takes MIN..MAX or one number"},
        {"--sweep all", "--sweep gives its runs with --json or --csv"},
        {"--sweep all --phase T4 --json -", "--sweep names its own runs"},
        {"--q t --json -", "--q and --p go with --sweep"},
        {"--phase T4 --vector t,1 --phase T6 --vector 1,2 --json -", "--phase is given once"},
    };
    for (const Case& c : refusals) {
        const Outcome outcome = RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.arguments << "\n"
                                                                      << outcome.output;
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
