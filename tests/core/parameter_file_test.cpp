// Parameter files: their text read without a file (core::ParseParameters), a session taking what
// they hold (core::TakeParameters), and the files loaded into and saved from a session
// (report::LoadParameters, report::WriteParameterFile).
#include "report/parameter_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/error_stop.hpp"
#include "core/indexing.hpp"
#include "core/parameter_text.hpp"
#include "core/run_values.hpp"
#include "mainscreen/screen_state.hpp"
#include "platform/platform.hpp"
#include "report/run_files.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/time_stamp.hpp"

namespace {

using testsupport::WorkDir;

// Each of the six labels is exactly 35 characters long, the closing blank included. The reader
// skips a label by that length and not by its words, so a label one character shorter here would
// make it swallow the first character of the value behind it.
const std::string Label1 = "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: ";
const std::string Label2 = "number of vectors NV      [nv<10]: ";
const std::string Label3 = "Q P components nv times          : ";
const std::string Label4 = "data output file name            : ";
const std::string Label5 = "PostScript output  file          : ";
const std::string Label6 = "axial ratio c/a                  : ";

// Values come in as strings so that a case can put malformed words, signs or raw bytes where a
// number belongs. The sixth line is fixed at 4.236, the ratio of phase 1, so an accepted text of
// phase 2 that yields 8.472 shows that the ratio was worked out from the phase and not read.
std::string ParameterText(const std::string& phase, const std::string& count, const std::string& pairs,
                          const std::string& report = "x.dat", const std::string& ps = "x.ps",
                          const std::string& end = "\r\n") {
    // `end` closes all six lines, so one argument turns the whole text into CR LF, LF or CR form.
    // No blank is put between a label and its value, as the label already ends with one.
    return Label1 + phase + end + Label2 + count + end + Label3 + pairs + end + Label4 + report + end +
           Label5 + ps + end + Label6 + " 4.236" + end;
}

// Everything of a session that a load or a save may change, so that a difference names itself.
std::string Values(const core::RunSession& session) {
    const core::Parameters& p = session.parameters;
    std::ostringstream out;
    out << "phase " << p.phase << ", c/a " << p.axialRatio << ", " << p.vectorCount << " vectors:";
    // The slots are numbered from 1 to 10, and those above the vector count are printed as well,
    // since a load has to leave them alone. The conversion to int matters: an 8-bit value would be
    // streamed as a character, not as a number.
    for (int i = 1; i <= 10; ++i) out << ' ' << int{p.vectors[i].q} << '/' << int{p.vectors[i].p};
    out << "\nfiles " << session.paramFileName << ", " << session.reportFileName << ", "
        << session.psFileName;
    out << "\ncarry " << int{session.carry.lastSpotKind} << ' ' << session.carry.arcCentreX << ' '
        << session.carry.arcCentreY;
    out << "\nlast run ";
    // The run is optional, so it is tested before it is read. Its phase and its number of vectors
    // stand for it here, which is enough to tell a kept run from a dropped one.
    if (session.lastRun) {
        out << "of phase " << session.lastRun->phase << " with " << session.lastRun->vectors.size()
            << " vectors";
    } else {
        out << "none";
    }
    return out.str();
}

// A session unlike the start in every value a file may set, with a run behind it: a refused file
// that stores anything, or drops the run, shows.
core::RunSession DistinctSession() {
    // Starts from a new session, so the parameter file name is still the default one. Tests that
    // load case.inp must set that name themselves before they compare sessions.
    core::RunSession session = testsupport::NewSession();
    core::Parameters& p = session.parameters;
    p.phase = 5;
    // 7.5 is not a multiple of 4.236, so it cannot be the ratio of a phase from 1 to 8. If it is
    // still there after a load, it was left alone and not recomputed.
    p.axialRatio = 7.5f;
    p.vectorCount = 3;
    // Gives the ten slots distinct values within the accepted ranges: slot 1 gets 2/23, slot 4
    // gets 1/83 and slot 10 gets 3/203. The largest p, 203, still fits in 8 bits; a step of 30
    // instead of 20 would overflow from slot 9 on.
    for (int i = 1; i <= 10; ++i)
        p.vectors[i] = {static_cast<std::uint8_t>(i % 4 + 1), static_cast<std::uint8_t>(20 * i + 3)};
    session.reportFileName = "before.dat";
    session.psFileName = "before.ps";
    // This has to follow the assignments above, because the run is computed from these parameters.
    // It therefore belongs to phase 5 with 3 vectors, which is what the readout of the session
    // then shows.
    session.lastRun = core::ComputeRun(core::InputOf(p), session.carry);
    return session;
}

// Goes through a real file: it writes the text into the work directory, points the session at it
// and loads it. The session's file name changes before the load, so it reads case.inp afterwards
// even if the file is refused.
core::ParameterProblem Load(const WorkDir& work, core::RunSession& session, const std::string& content) {
    work.Write("INPUT/case.inp", content);
    session.paramFileName = "case.inp";
    return report::LoadParameters(session);
}

// One text that must be taken, with what must come out of it. The expected count is not listed
// apart: it is the size of `vectors`.
struct AcceptedText {
    const char* name;
    // A std::string and not a C string, since one case carries NUL bytes behind its values and a C
    // string would end at the first of them.
    std::string text;
    int phase;
    float axialRatio;  // the phase's own, whatever the sixth line says
    // The pairs are q, then p, in the order of the file. They are plain ints so that a failed
    // comparison prints numbers.
    std::vector<std::pair<int, int>> vectors;
    const char* report;
    const char* ps;
};

// Two tests walk this table, one on the text alone and one through a file, so a case added here is
// checked both ways. The table is static and handed out by reference, which keeps it built once
// and valid for the whole program.
const std::vector<AcceptedText>& AcceptedTexts() {
    // The pairs are read as one stream of numbers until the count is met. In the case of nine
    // pairs, the first line gives 1 1 and a lone 2, whose partner is the first number of the next
    // line. The ninth pair, 1 1, ends on the third line, and the 9 behind it is skipped with the
    // rest of that line. In the lenient case the count of 3 stops the reader after 2 5, so the 4 4
    // is ignored.
    static const std::vector<AcceptedText> cases = {
        {"CR LF", ParameterText("2", "1", "3 4"), 2, 8.472f, {{3, 4}}, "x.dat", "x.ps"},
        {"LF", ParameterText("2", "1", "3 4", "x.dat", "x.ps", "\n"), 2, 8.472f, {{3, 4}}, "x.dat", "x.ps"},
        {"CR", ParameterText("2", "1", "3 4", "x.dat", "x.ps", "\r"), 2, 8.472f, {{3, 4}}, "x.dat", "x.ps"},
        {"NUL bytes after the values are not read",
         ParameterText("2", "1", "3 4", "x.dat", "x.ps") + std::string(100, '\0'),
         2,
         8.472f,
         {{3, 4}},
         "x.dat",
         "x.ps"},
        {"the largest values; no sixth line, no last line end",
         Label1 + "8\r\n" + Label2 + "2\r\n" + Label3 + "4 255 1 100\r\n" + Label4 + "a.dat\r\n" + Label5 +
             "b.ps",
         8,
         33.888f,
         {{4, 255}, {1, 100}},
         "a.dat",
         "b.ps"},
        // Blanks around names, pairs running onto the next line, more pairs than the count, a tab.
        {"lenient",
         Label1 + "2\r\n" + Label2 + "  3  \r\n" + Label3 + "  1\t 2  3\r\n 4  2  5  4 4\r\n" + Label4 +
             "  out.dat  \r\n" + Label5 + "page.ps\r\n",
         2,
         8.472f,
         {{1, 2}, {3, 4}, {2, 5}},
         "out.dat",
         "page.ps"},
        // A pair split across lines; the rest of the line the last pair ends on is skipped.
        {"nine pairs on three lines",
         Label1 + "1\r\n" + Label2 + "9\r\n" + Label3 + "1 1 2\r\n2 3 3 4 4\r\n1 1 2 2 3 3 4 4 1 1 9\r\n" +
             Label4 + "n.dat\r\n" + Label5 + "n.ps\r\n",
         1,
         4.236f,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {1, 1}},
         "n.dat",
         "n.ps"},
        // The reader looks past line ends for a number; the next label is on the line after it.
        {"a number on the line after its label",
         Label1 + "\r\n  3\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n" + Label4 + "x.dat\r\n" + Label5 +
             "x.ps\r\n",
         3,
         12.708f,
         {{1, 1}},
         "x.dat",
         "x.ps"},
        {"labels are skipped by their length, whatever they say",
         std::string(35, '*') + "6\r\n" + std::string(35, '*') + "1\r\n" + std::string(35, '*') + "2 9\r\n" +
             std::string(35, '*') + "x.dat\r\n" + std::string(35, '*') + "x.ps\r\n",
         6,
         25.416f,
         {{2, 9}},
         "x.dat",
         "x.ps"},
        {"a plus sign", ParameterText("+4", "+1", "+2 +7"), 4, 16.944f, {{2, 7}}, "x.dat", "x.ps"},
        {"names trimmed of blanks at their ends only",
         ParameterText("1", "1", "1 1", "  my report.dat ", " my page.ps"),
         1,
         4.236f,
         {{1, 1}},
         "my report.dat",
         "my page.ps"},
        // Editors on other systems begin a UTF-8 file with one.
        {"a byte-order mark at the start",
         "\xEF\xBB\xBF" + ParameterText("2", "1", "3 4"),
         2,
         8.472f,
         {{3, 4}},
         "x.dat",
         "x.ps"},
        {"a number with leading zeros and a sign",
         ParameterText("+0000000000000000000008", "1", "1 0255"),
         8,
         33.888f,
         {{1, 255}},
         "x.dat",
         "x.ps"},
        {"the sixth line is not read",
         Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n" + Label4 + "x.dat\r\n" + Label5 +
             "x.ps\r\n" + Label6 + "no number\r\n",
         1,
         4.236f,
         {{1, 1}},
         "x.dat",
         "x.ps"},
    };
    return cases;
}

// One text that must be refused, with the exact place and wording of the refusal. Both are
// compared for equality, so rewording a message in the reader means changing it here too.
struct RefusedText {
    const char* name;
    std::string text;
    int line;  // where the reader stood
    // The reason alone, without file or line. Bytes that are not printable ASCII appear in it as
    // \x and two hex digits.
    std::string what;
};

// Shared by the parser test and the load test, like the table of accepted texts. The cases differ
// from a valid text in as little as possible, so that the reason found belongs to the fault named.
const std::vector<RefusedText>& RefusedTexts() {
    // The second byte-order mark shows how the label skip works. The first mark is dropped, but
    // the second counts as three characters of the 35, so the skip stops three short of the
    // label's end. What remains is "]: " and then the phase, and the first word found there is
    // "]:". The limits for p are tried from both sides in the same spirit: 0 and 256 are refused
    // here, while 1 and 255 are accepted in the other table.
    static const std::vector<RefusedText> cases = {
        {"phase 0", ParameterText("0", "1", "1 1"), 1, "phase 0 is not in 1..8"},
        {"phase 9", ParameterText("9", "1", "1 1"), 1, "phase 9 is not in 1..8"},
        {"phase -1", ParameterText("-1", "1", "1 1"), 1, "phase -1 is not in 1..8"},
        {"blank lines before a number count", Label1 + "\r\n\r\n9\r\n", 3, "phase 9 is not in 1..8"},
        {"malformed", ParameterText("1x", "1", "1 1"), 1, "phase is not a whole number: \"1x\""},
        {"no vectors", ParameterText("1", "0", "1 1"), 2, "number of vectors 0 is not in 1..9"},
        {"ten vectors", ParameterText("1", "10", "1 1"), 2, "number of vectors 10 is not in 1..9"},
        {"count malformed", ParameterText("1", "two", "1 1"), 2,
         "number of vectors is not a whole number: \"two\""},
        {"q 5", ParameterText("1", "1", "5 1"), 3, "q 5 is not in 1..4"},
        {"q 0", ParameterText("1", "1", "0 1"), 3, "q 0 is not in 1..4"},
        {"q as its symbol", ParameterText("1", "1", "t 1"), 3, "q is not a whole number: \"t\""},
        {"p 0", ParameterText("1", "1", "1 0"), 3, "p 0 is not in 1..255"},
        {"p 256", ParameterText("1", "1", "1 256"), 3, "p 256 is not in 1..255"},
        {"p not whole", ParameterText("1", "1", "1 1.5"), 3, "p is not a whole number: \"1.5\""},
        // Whole numbers are read in 64 bits, so that the value refused is the value written.
        {"beyond 16 bits", ParameterText("1", "1", "1 70000"), 3, "p 70000 is not in 1..255"},
        {"p 40000", ParameterText("1", "1", "1 40000"), 3, "p 40000 is not in 1..255"},
        {"the largest 64-bit number", ParameterText("9223372036854775807", "1", "1 1"), 1,
         "phase 9223372036854775807 is not in 1..8"},
        {"the smallest 64-bit number", ParameterText("1", "-9223372036854775808", "1 1"), 2,
         "number of vectors -9223372036854775808 is not in 1..9"},
        {"beyond 64 bits", ParameterText("1", "1", "1 9223372036854775808"), 3,
         "p is not a whole number: \"9223372036854775808\""},
        {"below 64 bits", ParameterText("1", "1", "-9223372036854775809 1"), 3,
         "q is not a whole number: \"-9223372036854775809\""},
        {"two signs", ParameterText("+-1", "1", "1 1"), 1, "phase is not a whole number: \"+-1\""},
        {"a sign alone", ParameterText("1", "1", "1 +"), 3, "p is not a whole number: \"+\""},
        // A word from the file reaches a terminal through the batch tool: no byte of it goes raw
        // (bytes up to the blank part words; 9B is the one-byte escape of some terminals).
        {"an escape sequence in a number",
         ParameterText("1\x9B"
                       "2J",
                       "1", "1 1"),
         1, "phase is not a whole number: \"1\\x9B2J\""},
        {"bytes beyond ASCII in a number", ParameterText("1", "1", "\xFF\x7F 1"), 3,
         "q is not a whole number: \"\\xFF\\x7F\""},
        // The byte-order mark is skipped at the start of the text only.
        {"a byte-order mark before a value",
         ParameterText("\xEF\xBB\xBF"
                       "1",
                       "1", "1 1"),
         1, "phase is not a whole number: \"\\xEF\\xBB\\xBF1\""},
        {"a second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF" + ParameterText("1", "1", "1 1"), 1,
         "phase is not a whole number: \"]:\""},
        {"second pair out of range", ParameterText("1", "2", "1 1 2 300"), 3, "p 300 is not in 1..255"},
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
        // What is not text says so, instead of naming a value it lacks.
        {"a file of NUL bytes", std::string(50000, '\0'), 1,
         "the file is not text: it holds a NUL byte (byte 1)"},
        {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), 3,
         "the file is not text: it holds a NUL byte (byte 9)"},
        {"no line end in the first 4 KB", std::string(5000, '7'), 1,
         "the file is not text: no line ends in its first 4096 bytes"},
        {"NUL in a name", ParameterText("1", "1", "1 1", std::string("a\0b.dat", 7)), 4,
         "report name holds a control character: \"a\\x00b.dat\""},
        {"a tab before a name", ParameterText("1", "1", "1 1", "a.dat", "\tp.ps"), 5,
         "PostScript name holds a control character: \"\\x09p.ps\""},
        {"not plain ASCII", ParameterText("1", "1", "1 1", "caf\xE9.dat"), 4,
         "report name holds a character that is not plain ASCII: \"caf\\xE9.dat\""},
        {"hidden name", ParameterText("1", "1", "1 1", "a.dat", ".x.ps"), 5,
         "PostScript name starts with a dot (a hidden file): \".x.ps\""},
        {"long name", ParameterText("1", "1", "1 1", std::string(40, 'n') + ".dat"), 4,
         "report name is longer than 33 characters: \"" + std::string(40, 'n') + ".dat\""},
        {"a name is cut at 255 characters before it is judged",
         ParameterText("1", "1", "1 1", std::string(300, 'n')), 4,
         "report name is longer than 33 characters: \"" + std::string(255, 'n') + "\""},
        // A text that ends early names what is missing, on the line where the reader stood.
        {"empty file", "", 1, "the file ends before the phase"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 1, "the file ends before the phase"},
        {"the file ends after the phase's label", Label1, 1, "the file ends before the phase"},
        {"truncated", Label1 + "1\r\n", 2, "the file ends before the number of vectors"},
        {"the file ends after the count's label", Label1 + "1\r\n" + Label2, 2,
         "the file ends before the number of vectors"},
        {"the file ends after the count", Label1 + "1\r\n" + Label2 + "1\r\n", 3,
         "the file ends before q of vector 1"},
        {"the file ends inside a pair", Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1", 3,
         "the file ends before p of vector 1"},
        {"the file ends inside the pairs", Label1 + "1\r\n" + Label2 + "3\r\n" + Label3 + "1 1 2 2", 3,
         "the file ends before q of vector 3"},
        {"the file ends after the pairs' line", Label1 + "1\r\n" + Label2 + "3\r\n" + Label3 + "1 1 2 2\r\n",
         4, "the file ends before q of vector 3"},
        {"the file ends on the pairs' line", Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1", 3,
         "the file ends before the report name"},
        {"the file ends after the pairs' line end", Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n",
         4, "the file ends before the report name"},
        {"the file ends before the PostScript name",
         Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n" + Label4 + "x.dat\r\n", 5,
         "the file ends before the PostScript name"},
        {"the file ends after the PostScript name's label",
         Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n" + Label4 + "x.dat\r\n" + Label5, 5,
         "the file ends before the PostScript name"},
        // A line that is there holds a name, an empty one here.
        {"an empty last line for the PostScript name",
         Label1 + "1\r\n" + Label2 + "1\r\n" + Label3 + "1 1\r\n" + Label4 + "x.dat\r\n" + Label5 + "\r\n", 5,
         "PostScript name is not a plain file name: \"\""},
    };
    // A NUL byte is judged by where it stands: met before the phase, it means that the file is not
    // text, and inside a name it is a control character. Behind the last value it is accepted, as
    // the other table shows.
    return cases;
}

// Checks the parser with no file and no session, so a failure here points at the reading of the
// text and not at the loading.
TEST(ParseParameters, TakesTheValuesOfAcceptedTexts) {
    for (const AcceptedText& c : AcceptedTexts()) {
        SCOPED_TRACE(c.name);
        const core::ParsedParameters parsed = core::ParseParameters(c.text);
        // A refused text ends the whole test, as its values would mean nothing. The checks below
        // it let the loop go on to the next case.
        ASSERT_FALSE(parsed.problem.Refused()) << parsed.problem.OneLine();
        const core::RunInput& input = parsed.set.input;
        EXPECT_EQ(input.phase, c.phase);
        EXPECT_FLOAT_EQ(input.axialRatio, c.axialRatio);
        // The vectors are copied into pairs of ints to match the table. Comparing the whole lists
        // also checks their number: with a count of 3 and four pairs in the text, a fourth entry
        // would fail.
        std::vector<std::pair<int, int>> vectors;
        for (const core::ReciprocalVector& v : input.vectors) vectors.emplace_back(v.q, v.p);
        EXPECT_EQ(vectors, c.vectors);
        EXPECT_EQ(parsed.set.reportFileName, c.report);
        EXPECT_EQ(parsed.set.psFileName, c.ps);
        // Ties the parser's ranges to those of the computation. If one of them were widened alone,
        // a text could be accepted and its run refused; an empty string means that the run has no
        // objection.
        EXPECT_EQ(core::RunInputProblem(input), "") << "what a text gives, a run takes";
    }
}

// The checks in the loop do not stop it, so one changed message still leaves the other cases to be
// reported.
TEST(ParseParameters, RefusesValuesTheProgramCannotUseWithTheLineAndReason) {
    for (const RefusedText& c : RefusedTexts()) {
        SCOPED_TRACE(c.name);
        const core::ParsedParameters parsed = core::ParseParameters(c.text);
        EXPECT_TRUE(parsed.problem.Refused());
        EXPECT_EQ(parsed.problem.file, "") << "the caller names the file";
        EXPECT_EQ(parsed.problem.line, c.line);
        EXPECT_EQ(parsed.problem.what, c.what);
    }
}

// Does not repeat the expected values for accepted files. It compares two ways to the same state:
// parsing and taking the text directly, and loading it from disk. Both start from equal sessions,
// so a difference comes from the load.
TEST(LoadParameters, TakesWhatParseParametersGivesAndNothingOfARefusedFile) {
    WorkDir work;
    for (const AcceptedText& c : AcceptedTexts()) {
        SCOPED_TRACE(c.name);
        core::RunSession expected = DistinctSession();
        // The load helper sets this name on the other session, so it has to be set here as well,
        // or the two would differ in every case.
        expected.paramFileName = "case.inp";
        core::TakeParameters(expected, core::ParseParameters(c.text).set);
        core::RunSession session = DistinctSession();
        const core::ParameterProblem problem = Load(work, session, c.text);
        ASSERT_FALSE(problem.Refused()) << problem.OneLine();
        EXPECT_EQ(Values(session), Values(expected));
    }
    for (const RefusedText& c : RefusedTexts()) {
        SCOPED_TRACE(c.name);
        core::RunSession session = DistinctSession();
        // Set before the snapshot, because the helper changes it on the way to the load. Otherwise
        // the comparison at the end would report a change that the load did not make.
        session.paramFileName = "case.inp";
        const std::string before = Values(session);
        const core::ParameterProblem problem = Load(work, session, c.text);
        EXPECT_TRUE(problem.Refused());
        // The name is shown with a backslash, although the test wrote the file with a forward
        // slash: this is the form for the reader of the message, not the path used to open it.
        EXPECT_EQ(problem.file, "INPUT\\case.inp");
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.what, c.what);
        // Nothing of a refused file is taken, and the last run stays.
        EXPECT_EQ(Values(session), before);
    }
}

// Covers the step that the load test takes for granted, since that test uses the same function to
// build what it expects.
TEST(TakeParameters, SetsTheCountsVectorsAndNamesKeepsTheOtherSlotsAndDropsTheRun) {
    core::RunSession session = DistinctSession();
    // A copy, not a reference: the session's own parameters are about to be overwritten.
    const core::Parameters before = session.parameters;
    core::ParameterSet set;
    // Two vectors replace three, so slot 3, which held 4/63 and was in use, falls above the new
    // count. The ratio given is the right one for phase 2 and differs from the session's 7.5, so
    // the check below can tell which of them is in place.
    set.input = {2, 8.472f, {{4, 9}, {3, 200}}};
    set.reportFileName = "new.dat";
    set.psFileName = "new.ps";
    core::TakeParameters(session, set);
    const core::Parameters& after = session.parameters;
    EXPECT_EQ(after.phase, 2);
    EXPECT_EQ(after.vectorCount, 2);
    EXPECT_EQ(after.vectors[1].q, 4);
    EXPECT_EQ(after.vectors[1].p, 9);
    EXPECT_EQ(after.vectors[2].q, 3);
    EXPECT_EQ(after.vectors[2].p, 200);
    // Starts just above the new count. Raising the count again later brings back the old values of
    // these slots, not blanks.
    for (int i = 3; i <= 10; ++i) {
        EXPECT_EQ(after.vectors[i].q, before.vectors[i].q)
            << "V" << i << " keeps its values for a larger count";
        EXPECT_EQ(after.vectors[i].p, before.vectors[i].p) << "V" << i;
    }
    EXPECT_FLOAT_EQ(after.axialRatio, 7.5f) << "the panel's c/a stays until a run replaces it";
    EXPECT_EQ(session.reportFileName, "new.dat");
    EXPECT_EQ(session.psFileName, "new.ps");
    EXPECT_EQ(session.paramFileName, "pelor.inp");
    EXPECT_FALSE(session.lastRun.has_value()) << "the last run no longer shows these parameters";
}

// The file is compared byte for byte, with its labels, column widths and CR LF ends, because the
// loader depends on the length of the labels.
TEST(ParameterFile, SavesSixLabelledLinesAndNamesTheNextRunsFilesAfterIt) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    session.parameters.vectorCount = 2;
    session.parameters.vectors[2] = {2, 3};
    const auto problem = report::WriteParameterFile(session, "TEST");
    ASSERT_FALSE(problem.Refused()) << problem.Text();
    EXPECT_EQ(work.Read("INPUT/TEST.inp"),
              "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 1\r\n"
              "number of vectors NV      [nv<10]: 2\r\n"
              "Q P components nv times          :   1  1  2  3\r\n"
              "data output file name            : TEST.dat\r\n"
              "PostScript output  file          : TEST.ps\r\n"
              "axial ratio c/a                  :  4.236\r\n");
    // A save also changes the session: the reports of the next run are named after the saved file,
    // and that file becomes the current one.
    EXPECT_EQ(session.reportFileName, "TEST.dat");
    EXPECT_EQ(session.psFileName, "TEST.ps");
    EXPECT_EQ(session.paramFileName, "TEST.inp");
}

// The stem ends at the first dot, not the last, so A.B.C gives A.dat and A.ps. The ending .inp is
// added when the typed name has no dot, and TEST.XYZ is kept as typed.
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
        // A fresh directory for each name, so that a file left by an earlier case cannot pass for
        // the one just saved.
        WorkDir work;
        core::RunSession session = testsupport::NewSession();
        ASSERT_FALSE(report::WriteParameterFile(session, c.typed).Refused()) << c.typed;
        EXPECT_NO_THROW(work.Read(std::string("INPUT/") + c.file)) << c.typed;
        EXPECT_EQ(session.paramFileName, c.file);
        EXPECT_EQ(session.reportFileName, std::string(c.stem) + ".dat");
        EXPECT_EQ(session.psFileName, std::string(c.stem) + ".ps");
    }
}

// A refusal must leave both the disk and the session as they were. Backslash, slash and colon are
// each tried, so the rule does not depend on which of them the platform treats as a separator.
TEST(ParameterFile, RefusesNamesThatAreNotPlainFileNames) {
    for (const char* typed : {"..", ".", "..\\OUTPUT\\X", "A/B", "C:X"}) {
        WorkDir work;
        core::RunSession session = testsupport::NewSession();
        // A new work directory already holds pelor.inp, the session's current file. It is read
        // beforehand to show that a refused save does not fall back to it.
        const auto before = work.Read("INPUT/pelor.inp");
        const auto problem = report::WriteParameterFile(session, typed);
        EXPECT_TRUE(problem.Refused()) << typed;
        EXPECT_EQ(session.paramFileName, "pelor.inp");
        EXPECT_EQ(session.reportFileName, "pelor.dat");
        EXPECT_EQ(work.Read("INPUT/pelor.inp"), before);
    }
}

TEST(ParameterFile, SavedFileLoadsBack) {
    WorkDir work;
    core::RunSession saved = testsupport::NewSession();
    saved.parameters.phase = 3;
    saved.parameters.vectorCount = 4;
    saved.parameters.vectors[1] = {4, 12};
    saved.parameters.vectors[2] = {2, 3};
    saved.parameters.vectors[3] = {3, 1};
    saved.parameters.vectors[4] = {1, 9};
    // Unlike both the ratio of phase 3, 12.708, and the one a new session starts with, 4.236, so
    // the check after the load can tell the three apart.
    saved.parameters.axialRatio = 9.5f;
    ASSERT_FALSE(report::WriteParameterFile(saved, "ROUND").Refused());

    // A second, new session, so that the values checked below can have come from nowhere but the
    // file.
    core::RunSession session = testsupport::NewSession();
    session.paramFileName = "ROUND.inp";
    const auto problem = report::LoadParameters(session);
    ASSERT_FALSE(problem.Refused()) << problem.Text();
    const core::Parameters& p = session.parameters;
    EXPECT_EQ(p.phase, 3);
    EXPECT_EQ(p.vectorCount, 4);
    EXPECT_EQ(p.vectors[1].q, 4);
    EXPECT_EQ(p.vectors[1].p, 12);
    EXPECT_EQ(p.vectors[4].p, 9);
    EXPECT_EQ(session.reportFileName, "ROUND.dat");
    EXPECT_EQ(session.psFileName, "ROUND.ps");
    EXPECT_FLOAT_EQ(p.axialRatio, 4.236f) << "c/a is not read from the file";
    // The grid the window shows after the load: labels for the vectors up to the count.
    mainscreen::ScreenState screen;
    // The grid is filled from the loaded parameters. Vector 1 is 4/12, so its q is shown as 1/tt
    // and its p as the plain number 12.
    mainscreen::ResetGrid(screen, p);
    EXPECT_EQ(screen.qLabels[1], "1/tt");
    EXPECT_EQ(screen.pLabels[1], "12");
    EXPECT_EQ(screen.qLabels[5], "") << "slots above the count stay empty";
}

TEST(ParameterFile, LoadDropsTheLastRun) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    report::ComputeAndWriteRun(session, ui::TimeStampNow());
    // Without this check the test would also pass if no run had been stored in the first place.
    ASSERT_TRUE(session.lastRun.has_value());
    ASSERT_FALSE(report::LoadParameters(session).Refused());
    EXPECT_FALSE(session.lastRun.has_value()) << "the readout must not show spots of other parameters";
}

// Makes the full round: text to session, session to file, and file to session again. The pairs put
// p of one, two and three digits in front of another q, which is where the columns of the saved
// line could touch.
TEST(ParameterFile, EveryAcceptedFileSavesAndLoadsBackToTheSameValues) {
    // P of three digits ran into its Q ("  1200") and the saved file was refused.
    const std::pair<const char*, const char*> files[] = {
        {"1", "1 1"}, {"3", "4 255  3 100  2 99"}, {"5", "1 100  1 200  2 255  3 7  4 32"}};
    for (const auto& [count, p] : files) {
        WorkDir work;
        core::RunSession session = testsupport::NewSession();
        ASSERT_FALSE(Load(work, session, ParameterText("8", count, p)).Refused()) << p;
        // Kept as a copy, because the second load writes into the same session.
        const core::Parameters loaded = session.parameters;
        ASSERT_FALSE(report::WriteParameterFile(session, "BACK").Refused()) << p;
        session.paramFileName = "BACK.inp";
        const auto again = report::LoadParameters(session);
        ASSERT_FALSE(again.Refused()) << p << ": " << again.Text();
        EXPECT_EQ(session.parameters.phase, loaded.phase) << p;
        EXPECT_EQ(session.parameters.vectorCount, loaded.vectorCount) << p;
        // The file holds just the vectors up to the count, so the comparison ends there.
        for (int i = 1; i <= loaded.vectorCount; ++i) {
            EXPECT_EQ(session.parameters.vectors[i].q, loaded.vectors[i].q) << p << " V" << i;
            EXPECT_EQ(session.parameters.vectors[i].p, loaded.vectors[i].p) << p << " V" << i;
        }
    }
}

// The limit of 33 applies to the name with its ending. 31 characters and .inp make 35 and are
// refused; 29 and .inp or .dat make exactly 33 and pass.
TEST(ParameterFile, ASaveRefusesNamesItsFileCouldNotLoadAgain) {
    // 31 characters fit a name, but "<31>.dat" does not: the saved file would be refused.
    const std::string name(31, 'R');
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    const auto problem = report::WriteParameterFile(session, name);
    EXPECT_EQ(problem.what, "not saved, longer than 33 characters: \"" + name + ".inp\"");
    // The name has to be judged before the file is created, so a refusal leaves no empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(work.root / "INPUT" / (name + ".inp")));
    EXPECT_EQ(session.paramFileName, "pelor.inp");
    EXPECT_FALSE(report::WriteParameterFile(session, std::string(29, 'S')).Refused())
        << "what the dialog can make";
}

TEST(ParameterFile, RefusalTextNamesFileLineAndReason) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    // The q of 7 stands in the third line of the text, which is where the line number in both
    // messages comes from.
    const auto problem = Load(work, session, ParameterText("1", "1", "7 1"));
    // The message box shows the reason on a line of its own; standard error gets one line.
    EXPECT_EQ(problem.Text(), "INPUT\\case.inp line 3:\nq 7 is not in 1..4");
    EXPECT_EQ(problem.OneLine(), "INPUT\\case.inp line 3: q 7 is not in 1..4");
    // A typed name has no line: the reason says it all.
    const auto typed = report::WriteParameterFile(session, "A/B");
    EXPECT_EQ(typed.Text(), "not saved, not a plain file name: \"A/B\"");
    EXPECT_EQ(typed.OneLine(), typed.Text());
}

// A file that cannot be opened is not a refusal: it is thrown as a stop with a code, while bad
// content comes back as a problem that the caller can show.
TEST(ParameterFile, MissingFileStopsTheProgram) {
    WorkDir work;
    core::RunSession session = testsupport::NewSession();
    session.paramFileName = "missing.inp";
    try {
        report::LoadParameters(session);
        // Reached when the load returns normally. FAIL records the failure and leaves the test
        // without throwing, so the handler below does not see it.
        FAIL() << "no stop";
    } catch (const base::Stop& stop) {
        EXPECT_EQ(stop.code, 2);
        EXPECT_EQ(std::string(stop.what()),
                  "pelorantis: runtime error 2: cannot open INPUT\\missing.inp: No such file or directory");
    }
}

}  // namespace
