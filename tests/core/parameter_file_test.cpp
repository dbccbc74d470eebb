#include "core/parameter_file.hpp"

#include <gtest/gtest.h>

#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/platform.hpp"
#include "support/work_dir.hpp"

namespace {

using core::state;
using testsupport::WorkDir;

const std::string Label1 = "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: ";
const std::string Label2 = "number of vectors NV      [nv<10]: ";
const std::string Label3 = "Q P components nv times          : ";
const std::string Label4 = "data output file name            : ";
const std::string Label5 = "PostScript output  file          : ";
const std::string Label6 = "axial ratio c/a                  : ";

std::string ParameterText(const std::string& phase, const std::string& count, const std::string& pairs,
                          const std::string& report = "x.dat", const std::string& ps = "x.ps") {
    return Label1 + phase + "\r\n" + Label2 + count + "\r\n" + Label3 + pairs + "\r\n" + Label4 + report +
           "\r\n" + Label5 + ps + "\r\n" + Label6 + " 4.236\r\n";
}

core::ParameterProblem Load(const WorkDir& work, const std::string& content) {
    work.Write("INPUT/case.inp", content);
    state.paramFileName = "case.inp";
    return core::LoadParameters();
}

TEST(ParameterFile, SavesSixLabelledLinesAndNamesTheNextRunsFilesAfterIt) {
    WorkDir work;
    state.vectorCount = 2;
    state.vectors[2] = {2, 3};
    const auto problem = core::WriteParameterFile("TEST");
    ASSERT_FALSE(problem.Refused()) << problem.Text();
    EXPECT_EQ(work.Read("INPUT/TEST.inp"),
              "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 1\r\n"
              "number of vectors NV      [nv<10]: 2\r\n"
              "Q P components nv times          :   1  1  2  3\r\n"
              "data output file name            : TEST.dat\r\n"
              "PostScript output  file          : TEST.ps\r\n"
              "axial ratio c/a                  :  4.236\r\n");
    EXPECT_EQ(state.reportFileName, "TEST.dat");
    EXPECT_EQ(state.psFileName, "TEST.ps");
    EXPECT_EQ(state.paramFileName, "TEST.inp");
}

TEST(ParameterFile, SavingNames) {
    struct Case {
        const char* typed;
        const char* file;
        const char* stem;
    };
    const Case cases[] = {
        {"", "pelor.inp", "pelor"},
        {"TEST", "TEST.inp", "TEST"},
        {"TEST.XYZ", "TEST.XYZ", "TEST"},
        {"A.B.C", "A.B.C", "A"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        ASSERT_FALSE(core::WriteParameterFile(c.typed).Refused()) << c.typed;
        EXPECT_NO_THROW(work.Read(std::string("INPUT/") + c.file)) << c.typed;
        EXPECT_EQ(state.paramFileName, c.file);
        EXPECT_EQ(state.reportFileName, std::string(c.stem) + ".dat");
        EXPECT_EQ(state.psFileName, std::string(c.stem) + ".ps");
    }
}

TEST(ParameterFile, RefusesNamesThatAreNotPlainFileNames) {
    for (const char* typed : {"..", ".", "..\\OUTPUT\\X", "A/B", "C:X"}) {
        WorkDir work;
        const auto before = work.Read("INPUT/pelor.inp");
        const auto problem = core::WriteParameterFile(typed);
        EXPECT_TRUE(problem.Refused()) << typed;
        EXPECT_EQ(state.paramFileName, "pelor.inp");
        EXPECT_EQ(state.reportFileName, "pelor.dat");
        EXPECT_EQ(work.Read("INPUT/pelor.inp"), before);
    }
}

TEST(ParameterFile, SavedFileLoadsBack) {
    WorkDir work;
    state.phase = 3;
    state.vectorCount = 4;
    state.vectors[1] = {4, 12};
    state.vectors[2] = {2, 3};
    state.vectors[3] = {3, 1};
    state.vectors[4] = {1, 9};
    ASSERT_FALSE(core::WriteParameterFile("ROUND").Refused());
    core::ClearState();
    core::SetStartValues();
    state.paramFileName = "ROUND.inp";
    const auto problem = core::LoadParameters();
    ASSERT_FALSE(problem.Refused()) << problem.Text();
    EXPECT_EQ(state.phase, 3);
    EXPECT_EQ(state.vectorCount, 4);
    EXPECT_EQ(state.vectors[1].q, 4);
    EXPECT_EQ(state.vectors[1].p, 12);
    EXPECT_EQ(state.vectors[4].p, 9);
    EXPECT_EQ(state.reportFileName, "ROUND.dat");
    EXPECT_EQ(state.psFileName, "ROUND.ps");
    EXPECT_FLOAT_EQ(state.axialRatio, 4.236f) << "c/a is not read from the file";
    EXPECT_EQ(state.qLabels[1], "1/tt");
    EXPECT_EQ(state.pLabels[1], "12");
    EXPECT_EQ(state.qLabels[5], "") << "slots above the count stay empty";
}

TEST(ParameterFile, ReadingIsLenient) {
    WorkDir work;
    // Blanks around names, pairs running onto the next line, more pairs than the count, a tab.
    const std::string content = Label1 + "2\r\n" + Label2 + "  3  \r\n" + Label3 +
                                "  1\t 2  3\r\n 4  2  5  4 4\r\n" + Label4 + "  out.dat  \r\n" + Label5 +
                                "page.ps\r\n";
    const auto problem = Load(work, content);
    ASSERT_FALSE(problem.Refused()) << problem.Text();
    EXPECT_EQ(state.phase, 2);
    EXPECT_EQ(state.vectorCount, 3);
    EXPECT_EQ(state.vectors[2].q, 3);
    EXPECT_EQ(state.vectors[2].p, 4);
    EXPECT_EQ(state.vectors[3].p, 5);
    EXPECT_EQ(state.vectors[4].q, 1) << "pairs beyond the count are not loaded";
    EXPECT_EQ(state.reportFileName, "out.dat");
    EXPECT_EQ(state.psFileName, "page.ps");
}

TEST(ParameterFile, LoadClearsTheResultTables) {
    WorkDir work;
    mainscreen::ExecuteRun();
    ASSERT_GT(state.spotCount, 0);
    ASSERT_FALSE(core::LoadParameters().Refused());
    EXPECT_EQ(state.spotCount, 0);
    EXPECT_EQ(state.candidateLabels[1][1], "");
    EXPECT_EQ(state.candidateDeltas[1][1], 0.0f);
}

TEST(ParameterFile, RefusesValuesTheProgramCannotUse) {
    struct Case {
        const char* name;
        std::string content;
        int line;
        std::string what;
    };
    const Case cases[] = {
        {"phase 0", ParameterText("0", "1", "1 1"), 1, "phase 0 is not in 1..8"},
        {"phase 9", ParameterText("9", "1", "1 1"), 1, "phase 9 is not in 1..8"},
        {"no vectors", ParameterText("1", "0", "1 1"), 2, "number of vectors 0 is not in 1..9"},
        {"ten vectors", ParameterText("1", "10", "1 1"), 2, "number of vectors 10 is not in 1..9"},
        {"q 5", ParameterText("1", "1", "5 1"), 3, "q 5 is not in 1..4"},
        {"q 0", ParameterText("1", "1", "0 1"), 3, "q 0 is not in 1..4"},
        {"p 0", ParameterText("1", "1", "1 0"), 3, "p 0 is not in 1..255"},
        {"p 256", ParameterText("1", "1", "1 256"), 3, "p 256 is not in 1..255"},
        {"malformed", ParameterText("1x", "1", "1 1"), 1, "phase is not a whole number: \"1x\""},
        {"beyond 16 bits", ParameterText("1", "1", "1 70000"), 3, "p is not a whole number: \"70000\""},
        {"empty report name", ParameterText("1", "1", "1 1", "   "), 4,
         "report name is not a plain file name: \"\""},
        {"report path", ParameterText("1", "1", "1 1", "..\\INPUT\\pelor.inp"), 4,
         "report name is not a plain file name: \"..\\INPUT\\pelor.inp\""},
        {"ps path", ParameterText("1", "1", "1 1", "a.dat", "/etc/x"), 5,
         "PostScript name is not a plain file name: \"/etc/x\""},
        {"ps dots", ParameterText("1", "1", "1 1", "a.dat", ".."), 5,
         "PostScript name is not a plain file name: \"..\""},
        {"drive", ParameterText("1", "1", "1 1", "C:x.dat"), 4,
         "report name is not a plain file name: \"C:x.dat\""},
        {"NUL in a name", ParameterText("1", "1", "1 1", std::string("a\0b.dat", 7)), 4,
         "report name holds a control character: \"a\\x00b.dat\""},
        {"hidden name", ParameterText("1", "1", "1 1", "a.dat", ".x.ps"), 5,
         "PostScript name starts with a dot (a hidden file): \".x.ps\""},
        {"long name", ParameterText("1", "1", "1 1", std::string(40, 'n') + ".dat"), 4,
         "report name is longer than 33 characters: \"" + std::string(40, 'n') + ".dat\""},
        {"truncated", Label1 + "1\r\n", 2, "number of vectors 0 is not in 1..9"},
        {"empty file", "", 1, "phase 0 is not in 1..8"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        mainscreen::ExecuteRun();
        const auto spotsBefore = state.spotCount;
        const auto problem = Load(work, c.content);
        EXPECT_TRUE(problem.Refused()) << c.name;
        EXPECT_EQ(problem.file, "INPUT\\case.inp") << c.name;
        EXPECT_EQ(problem.line, c.line) << c.name;
        EXPECT_EQ(problem.what, c.what) << c.name;
        // Nothing of a refused file is stored, and the results of the last run stay.
        EXPECT_EQ(state.phase, 1) << c.name;
        EXPECT_EQ(state.vectorCount, 1) << c.name;
        EXPECT_EQ(state.vectors[1].q, 1) << c.name;
        EXPECT_EQ(state.vectors[1].p, 1) << c.name;
        EXPECT_EQ(state.reportFileName, "pelor.dat") << c.name;
        EXPECT_EQ(state.psFileName, "pelor.ps") << c.name;
        EXPECT_EQ(state.spotCount, spotsBefore) << c.name;
    }
}

TEST(ParameterFile, EveryAcceptedFileSavesAndLoadsBackToTheSameValues) {
    // P of three digits ran into its Q ("  1200") and the saved file was refused.
    const std::pair<const char*, const char*> files[] = {
        {"1", "1 1"}, {"3", "4 255  3 100  2 99"}, {"5", "1 100  1 200  2 255  3 7  4 32"}};
    for (const auto& [count, p] : files) {
        WorkDir work;
        ASSERT_FALSE(Load(work, ParameterText("8", count, p)).Refused()) << p;
        const core::IndexingState loaded = state;
        ASSERT_FALSE(core::WriteParameterFile("BACK").Refused()) << p;
        state.paramFileName = "BACK.inp";
        const auto again = core::LoadParameters();
        ASSERT_FALSE(again.Refused()) << p << ": " << again.Text();
        EXPECT_EQ(state.phase, loaded.phase) << p;
        EXPECT_EQ(state.vectorCount, loaded.vectorCount) << p;
        for (int i = 1; i <= loaded.vectorCount; ++i) {
            EXPECT_EQ(state.vectors[i].q, loaded.vectors[i].q) << p << " V" << i;
            EXPECT_EQ(state.vectors[i].p, loaded.vectors[i].p) << p << " V" << i;
        }
    }
}

TEST(ParameterFile, ASaveRefusesNamesItsFileCouldNotLoadAgain) {
    // 31 characters fit a name, but "<31>.dat" does not: the saved file would be refused.
    const std::string name(31, 'R');
    WorkDir work;
    const auto problem = core::WriteParameterFile(name);
    EXPECT_EQ(problem.what, "not saved, longer than 33 characters: \"" + name + ".inp\"");
    EXPECT_FALSE(std::filesystem::exists(work.root / "INPUT" / (name + ".inp")));
    EXPECT_FALSE(core::WriteParameterFile(std::string(29, 'S')).Refused()) << "what the dialog can make";
}

TEST(ParameterFile, RefusalTextNamesFileLineAndReason) {
    WorkDir work;
    const auto problem = Load(work, ParameterText("1", "1", "7 1"));
    // The message box shows the reason on a line of its own; standard error gets one line.
    EXPECT_EQ(problem.Text(), "INPUT\\case.inp line 3:\nq 7 is not in 1..4");
    EXPECT_EQ(problem.OneLine(), "INPUT\\case.inp line 3: q 7 is not in 1..4");
    // A typed name has no line: the reason says it all.
    const auto typed = core::WriteParameterFile("A/B");
    EXPECT_EQ(typed.Text(), "not saved, not a plain file name: \"A/B\"");
    EXPECT_EQ(typed.OneLine(), typed.Text());
}

TEST(ParameterFile, MissingFileStopsTheProgram) {
    WorkDir work;
    state.paramFileName = "missing.inp";
    try {
        core::LoadParameters();
        FAIL() << "no stop";
    } catch (const platform::Terminated& stop) {
        EXPECT_EQ(stop.exitCode, 2);
        EXPECT_EQ(stop.message,
                  "pelorantis: runtime error 2: cannot open INPUT\\missing.inp: No such file or directory");
    }
}

}  // namespace
