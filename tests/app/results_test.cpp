// The batch tool's results as data: JSON and CSV hold what the report holds, in full precision.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/text_conversions.hpp"
#include "core/run_result.hpp"
#include "results/run_results.hpp"
#include "support/batch_tool.hpp"
#include "support/work_dir.hpp"

namespace {

using nlohmann::json;
using testsupport::WorkDir;

int Batch(const std::string& arguments, std::string* output = nullptr) {
    const testsupport::BatchOutcome outcome = testsupport::RunBatchTool(arguments);
    if (output) *output = outcome.output;
    return outcome.status;
}

// The report's accepted candidates, and its trace-table rows, as lines.
struct ReportLines {
    std::vector<std::string> candidates;
    std::vector<std::string> traceRows;
};

ReportLines ReadReport(const WorkDir& work, const std::string& name) {
    ReportLines lines;
    bool inTrace = false;
    for (const std::string& line : testsupport::SplitLines(work.Read("OUTPUT/" + name))) {
        if (line.rfind("angle to decagonal axis", 0) == 0) inTrace = true;
        if (line.rfind("         indices", 0) == 0) inTrace = false;
        if (line.size() < 3 || line[1] != ':') continue;
        (inTrace ? lines.traceRows : lines.candidates).push_back(line);
    }
    return lines;
}

// The same lines made from the JSON with the report's rounding.
ReportLines FromJson(const json& run) {
    ReportLines lines;
    for (const json& vector : run["vectors"]) {
        for (const json& row : vector["traceTable"])
            lines.traceRows.push_back(std::to_string(row["row"].get<int>()) + ": " +
                                      base::FormatFixed(row["angleToAxis"].get<double>(), 8, 3) +
                                      base::FormatFixed(row["angleBetweenVectors"].get<double>(), 31, 3));
        for (const json& spot : vector["spots"])
            for (const json& c : spot["candidates"]) {
                if (!c["accepted"].get<bool>()) continue;
                std::string line = std::to_string(c["traceRow"].get<int>()) + ":";
                for (const json& h : c["indices"]) line += base::FormatInt(h.get<int>(), 4);
                line += "   " + base::FormatFixed(c["theta"].get<double>(), 6, 3) + "  " +
                        base::FormatFixed(c["delta"].get<double>(), 6, 3) + "  " +
                        base::FormatFixed(c["x"].get<double>(), 7, 2) +
                        base::FormatFixed(c["y"].get<double>(), 7, 2) +
                        base::FormatFixed(c["z"].get<double>(), 7, 2);
                lines.candidates.push_back(line);
            }
    }
    return lines;
}

// The fields of a CSV line, quotes undone.
std::vector<std::string> CsvFieldsOf(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The CSV as rows of fields by column name, the header checked apart.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::size_t Column(const std::string& name) const {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

CsvTable ReadCsv(const WorkDir& work, const std::string& name) {
    CsvTable table;
    for (const std::string& line : testsupport::ReadDosLines(work.root / name)) {
        if (table.header.empty()) {
            table.header = CsvFieldsOf(line);
            continue;
        }
        table.rows.push_back(CsvFieldsOf(line));
        EXPECT_EQ(table.rows.back().size(), table.header.size()) << line;
    }
    return table;
}

TEST(Results, JsonAndCsvHoldTheReportsCandidatesAnglesAndDeltas) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* report;
    };
    const Case cases[] = {
        {"the default run", "pelor.inp", "pelor.dat"},
        {"nine vectors given as values",
         "--phase T4 --vector t,1 --vector 1,2 --vector 1/t,3 --vector 1/tt,4 --vector t,5 --vector 1,6 "
         "--vector 1/t,7 --vector 1/tt,8 --vector t,2 --name nine",
         "nine.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir work;
        ASSERT_EQ(Batch(std::string("--json out.json --csv out.csv ") + c.arguments), 0);
        const json runs = json::parse(work.Read("out.json"));
        ASSERT_EQ(runs.size(), 1u);
        const ReportLines report = ReadReport(work, c.report);
        const ReportLines fromJson = FromJson(runs[0]);
        ASSERT_FALSE(report.candidates.empty());
        EXPECT_EQ(fromJson.candidates, report.candidates);
        EXPECT_EQ(fromJson.traceRows, report.traceRows);
        EXPECT_EQ(runs[0]["files"],
                  json({"PS\\" + std::string(c.report).replace(std::string(c.report).find(".dat"), 4, ".ps"),
                        "OUTPUT\\" + std::string(c.report), "SYSTEM\\table1.dat"}));

        // The CSV: a header, then one row per candidate (and one per vector without any); the
        // accepted ones are the report's.
        const CsvTable csv = ReadCsv(work, "out.csv");
        ASSERT_FALSE(csv.header.empty());
        EXPECT_EQ(csv.header[0] + "," + csv.header[1] + "," + csv.header[2], "source,phase,vector");
        std::size_t rows = 0;
        std::size_t accepted = 0;
        for (const json& vector : runs[0]["vectors"]) {
            std::size_t candidates = 0;
            for (const json& spot : vector["spots"])
                for (const json& candidate : spot["candidates"]) {
                    ++candidates;
                    accepted += candidate["accepted"].get<bool>();
                }
            rows += std::max<std::size_t>(candidates, 1);
        }
        EXPECT_EQ(csv.rows.size(), rows);
        std::size_t acceptedRows = 0;
        for (const std::vector<std::string>& row : csv.rows)
            acceptedRows += row[csv.Column("accepted")] == "true";
        EXPECT_EQ(acceptedRows, accepted);
        EXPECT_EQ(accepted, report.candidates.size());
    }
}

// Where the JSON holds each column of the CSV: the object of the row it belongs to, and the place
// in it. Written out here apart from the program's table, so that a column reading the wrong field
// shows.
enum class CsvFrom { Run, Vector, Spot, TraceRow, Candidate };
struct CsvPlace {
    const char* column;
    CsvFrom from;
    const char* pointer;
};
const CsvPlace CsvPlaces[] = {
    {"source", CsvFrom::Run, "/source"},
    {"phase", CsvFrom::Run, "/input/phase"},
    {"vector", CsvFrom::Vector, "/vector"},
    {"q", CsvFrom::Vector, "/q"},
    {"p", CsvFrom::Vector, "/p"},
    {"spot", CsvFrom::Spot, "/number"},
    {"kind", CsvFrom::Spot, "/kind"},
    {"plotX", CsvFrom::Spot, "/plot/x"},
    {"plotY", CsvFrom::Spot, "/plot/y"},
    {"screenX", CsvFrom::Spot, "/screen/x"},
    {"screenY", CsvFrom::Spot, "/screen/y"},
    {"slot", CsvFrom::Candidate, "/slot"},
    {"referenceRow", CsvFrom::Candidate, "/referenceRow"},
    {"traceRow", CsvFrom::Candidate, "/traceRow"},
    {"h1", CsvFrom::Candidate, "/indices/0"},
    {"h2", CsvFrom::Candidate, "/indices/1"},
    {"h3", CsvFrom::Candidate, "/indices/2"},
    {"h4", CsvFrom::Candidate, "/indices/3"},
    {"h5", CsvFrom::Candidate, "/indices/4"},
    {"h6", CsvFrom::Candidate, "/indices/5"},
    {"theta", CsvFrom::Candidate, "/theta"},
    {"delta", CsvFrom::Candidate, "/delta"},
    {"x", CsvFrom::Candidate, "/x"},
    {"y", CsvFrom::Candidate, "/y"},
    {"z", CsvFrom::Candidate, "/z"},
    {"accepted", CsvFrom::Candidate, "/accepted"},
    {"tiltFromG", CsvFrom::Candidate, "/tiltFromG"},
    {"phaseNumber", CsvFrom::Run, "/input/phaseNumber"},
    {"axialRatio", CsvFrom::Run, "/input/axialRatio"},
    {"qNumber", CsvFrom::Vector, "/qNumber"},
    {"qFactor", CsvFrom::Vector, "/qFactor"},
    {"qReport", CsvFrom::Vector, "/qReport"},
    {"alpha", CsvFrom::Vector, "/alpha"},
    {"alphaDegrees", CsvFrom::Vector, "/alphaDegrees"},
    {"spotAngleToAxis", CsvFrom::Spot, "/angleToAxis"},
    {"azimuth", CsvFrom::Spot, "/azimuth"},
    {"traceAngleToAxis", CsvFrom::TraceRow, "/angleToAxis"},
    {"version", CsvFrom::Run, "/version"},
};

// A CSV field read back as a JSON value of the run reads it: true/false, a whole number, a real to
// the bit and written with its point or exponent (so that a reader does not take it for a whole
// number), a text.
::testing::AssertionResult FieldHolds(const std::string& field, const json& value) {
    bool same = false;
    if (value.is_boolean()) {
        same = field == (value.get<bool>() ? "true" : "false");
    } else if (value.is_number_integer()) {
        same = field == std::to_string(value.get<long long>());
    } else if (value.is_number_float()) {
        char* end = nullptr;
        const double read = std::strtod(field.c_str(), &end);
        same = !field.empty() && *end == '\0' && read == value.get<double>() &&
               std::signbit(read) == std::signbit(value.get<double>()) &&
               field.find_first_of(".e") != std::string::npos;
    } else if (value.is_string()) {
        same = field == value.get<std::string>();
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << field << "\" for " << value.dump();
}

// Every field of every row is the JSON's value at its place; a vector without candidates is a row
// of its own whose spot, trace row and candidate fields are empty, in its place among the others.
TEST(Results, EachCsvFieldIsTheJsonsValueAtItsPlace) {
    WorkDir work;
    // The second vector finds no candidate.
    ASSERT_EQ(Batch("--json out.json --csv out.csv --phase T4 --vector t,1 --vector 1/tt,6 --vector 1/t,2"),
              0);
    const json run = json::parse(work.Read("out.json"))[0];
    const CsvTable csv = ReadCsv(work, "out.csv");
    std::vector<std::string> names;
    for (const CsvPlace& place : CsvPlaces) names.push_back(place.column);
    ASSERT_EQ(csv.header, names);

    // The rows the JSON gives, each as its objects (null where the row has none).
    std::vector<std::vector<json>> expected;
    std::size_t withoutCandidates = 0;
    for (const json& vector : run["vectors"]) {
        std::size_t before = expected.size();
        for (const json& spot : vector["spots"])
            for (const json& candidate : spot["candidates"])
                expected.push_back({run, vector, spot,
                                    vector["traceTable"][candidate["traceRow"].get<std::size_t>() - 1],
                                    candidate});
        if (expected.size() == before) {
            expected.push_back({run, vector, nullptr, nullptr, nullptr});
            ++withoutCandidates;
        }
    }
    EXPECT_EQ(withoutCandidates, 1u);
    ASSERT_EQ(csv.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < std::size(CsvPlaces); ++c) {
            const CsvPlace& place = CsvPlaces[c];
            const json& object = expected[r][static_cast<std::size_t>(place.from)];
            const std::string& field = csv.rows[r][c];
            if (object.is_null())
                EXPECT_EQ(field, "") << "row " << r + 1 << ", " << place.column;
            else
                EXPECT_TRUE(FieldHolds(field, object.at(json::json_pointer(place.pointer))))
                    << "row " << r + 1 << ", " << place.column;
        }
}

// The fields of the kinds a run rarely shows, on a result made for them: a real that is whole, a
// negative zero, one too large or too small for its digits, one that is not finite (None in Python),
// false, and a source that must be quoted.
TEST(Results, CsvFieldsOfEveryKindReadBackAsWritten) {
    core::RunResult result;
    result.phase = 2;
    result.axialRatio = 8.472f;
    core::VectorResult& vector = result.vectors.emplace_back();
    vector.q = 3;
    vector.p = 2;
    vector.qFactor = 1.618034f;
    vector.alpha = 0.7623479f;
    vector.traceRows.assign(5, {72.0f, 46.5f});
    for (int kind = 1; kind <= 7; ++kind) {
        vector.spots[static_cast<std::size_t>(kind - 1)].kind = kind;
        vector.spots[static_cast<std::size_t>(kind - 1)].number = kind;
    }
    core::Candidate& c = vector.spots[0].candidates.emplace_back();
    c.slot = 1;
    c.referenceRow = 6;
    c.traceRow = 2;
    c.indices = {3, -3, -5, 0, 5, 1};
    c.theta = 1e16;
    c.delta = -0.0f;
    c.x = std::nan("");
    c.y = 2.5e-7;
    c.z = 1.0;
    c.accepted = false;
    result.vectors.push_back(result.vectors.back());
    result.vectors.back().spots[0].candidates.clear();

    const std::vector<std::string> lines = testsupport::SplitLines(results::CsvRows("run \"a\", b", result));
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> header =
        CsvFieldsOf(results::CsvHeader().substr(0, results::CsvHeader().size() - 2));
    const auto field = [&header](const std::string& line, const std::string& name) {
        const std::vector<std::string> fields = CsvFieldsOf(line);
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
            if (header[i] == name) return fields[i];
        ADD_FAILURE() << "no field " << name;
        return std::string();
    };
    EXPECT_EQ(lines[0].substr(0, 15), "\"run \"\"a\"\", b\",");
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"source", "run \"a\", b", "run \"a\", b"},
        {"vector", "1", "2"},
        {"theta", "1e+16", ""},
        {"delta", "-0.0", ""},
        {"x", "", ""},
        {"y", "2.5e-07", ""},
        {"z", "1.0", ""},
        {"accepted", "false", ""},
        {"spot", "1", ""},
        {"azimuth", "18.0", ""},
        {"alpha", "0.7623479", "0.7623479"},
        {"traceAngleToAxis", "72.0", ""},
        {"version", PELORANTIS_INTERFACE_VERSION, PELORANTIS_INTERFACE_VERSION},
    };
    for (const auto& [name, withCandidate, without] : cases) {
        EXPECT_EQ(field(lines[0], name), withCandidate) << name;
        EXPECT_EQ(field(lines[1], name), without) << name << " of the vector without candidates";
    }
}

// The CSV keeps the columns of the first one in their places; the names are unique, as a reader by
// name needs them.
TEST(Results, CsvHeaderKeepsTheFirstColumnsInTheirPlaces) {
    const std::string header = results::CsvHeader();
    const std::string first =
        "source,phase,vector,q,p,spot,kind,plotX,plotY,screenX,screenY,slot,referenceRow,traceRow,"
        "h1,h2,h3,h4,h5,h6,theta,delta,x,y,z,accepted,";
    EXPECT_EQ(header.substr(0, first.size()), first);
    ASSERT_EQ(header.substr(header.size() - 2), "\r\n");
    const std::vector<std::string> names = CsvFieldsOf(header.substr(0, header.size() - 2));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << header;
}

// Every JSON document says the version of the interface that wrote it, and so does every CSV row;
// the runs stay an array.
TEST(Results, EveryJsonDocumentAndCsvRowTellsTheInterfaceVersion) {
    WorkDir work;
    ASSERT_EQ(Batch("--json runs.json --csv runs.csv pelor.inp pelor.inp"), 0);
    ASSERT_EQ(Batch("--json sweep.json --csv sweep.csv --sweep T2"), 0);
    ASSERT_EQ(Batch("--json measure.json --phase T4 --measure psi=30"), 0);
    for (const char* name : {"runs.json", "sweep.json"}) {
        const json runs = json::parse(work.Read(name));
        ASSERT_TRUE(runs.is_array()) << name;
        ASSERT_FALSE(runs.empty()) << name;
        for (const json& run : runs) EXPECT_EQ(run.at("version"), PELORANTIS_INTERFACE_VERSION) << name;
    }
    EXPECT_EQ(json::parse(work.Read("measure.json")).at("version"), PELORANTIS_INTERFACE_VERSION);
    for (const char* name : {"runs.csv", "sweep.csv"}) {
        const CsvTable csv = ReadCsv(work, name);
        ASSERT_FALSE(csv.rows.empty()) << name;
        for (const std::vector<std::string>& row : csv.rows)
            EXPECT_EQ(row[csv.Column("version")], PELORANTIS_INTERFACE_VERSION) << name;
    }
}

// No run of a sweep goes missing from its CSV, also one without any candidate: each of the 576
// single-vector sets of the window is there, in the sweep's order.
TEST(Results, TheSweepsCsvHoldsEveryRun) {
    WorkDir work;
    ASSERT_EQ(Batch("--csv sweep.csv --sweep all"), 0);
    const CsvTable csv = ReadCsv(work, "sweep.csv");
    std::vector<std::string> sets;
    for (const std::vector<std::string>& row : csv.rows) {
        const std::string set =
            row[csv.Column("phase")] + " " + row[csv.Column("q")] + " " + row[csv.Column("p")];
        if (sets.empty() || sets.back() != set) sets.push_back(set);
    }
    std::vector<std::string> expected;
    for (int phase = 1; phase <= 8; ++phase)
        for (const char* q : {"t", "1", "1/t", "1/tt"})
            for (int p = 1; p <= 4 * phase; ++p)
                expected.push_back("T" + std::to_string(2 * phase) + " " + q + " " + std::to_string(p));
    EXPECT_EQ(sets, expected);
    std::size_t empty = 0;
    for (const std::vector<std::string>& row : csv.rows) empty += row[csv.Column("slot")].empty();
    EXPECT_GT(empty, 0u);
}

TEST(Results, ARefusedRunGivesExit2AndNoResults) {
    const char* refused[] = {"--phase T3 --vector t,1", "--phase T4 --vector x,1",
                             "--phase T4 --vector t,256", "--phase T4", "bad.inp"};
    for (const char* arguments : refused) {
        WorkDir work;
        work.Write("INPUT/bad.inp", "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 12\r\n");
        std::string output;
        EXPECT_EQ(Batch(std::string("--json out.json --csv out.csv ") + arguments, &output), 2) << arguments;
        EXPECT_FALSE(std::filesystem::exists(work.root / "out.json")) << arguments;
        EXPECT_FALSE(std::filesystem::exists(work.root / "out.csv")) << arguments;
        EXPECT_NE(output.find("pelorantis-batch: "), std::string::npos) << output;
    }
}

TEST(Results, JsonToStandardOutputCarriesOnlyTheResults) {
    WorkDir work;
    const testsupport::BatchOutcome outcome = testsupport::RunBatchTool("--json - 2>/dev/null", false);
    ASSERT_EQ(outcome.status, 0);
    const json runs = json::parse(outcome.output);  // throws on anything but JSON
    EXPECT_EQ(runs[0]["input"]["phase"], "T2");
    EXPECT_EQ(runs[0]["source"], "INPUT\\pelor.inp");
}

TEST(Results, BothProgramsTellTheVersionSetInOnePlace) {
    std::string output;
    EXPECT_EQ(Batch("--version", &output), 0);
    EXPECT_EQ(output, std::string("pelorantis-batch ") + PELORANTIS_VERSION + " (scripting interface " +
                          PELORANTIS_INTERFACE_VERSION + ")\n");
#ifdef PELORANTIS_WINDOW_PROGRAM
    FILE* pipe = popen(PELORANTIS_WINDOW_PROGRAM " --version", "r");
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(line), std::string("pelorantis ") + PELORANTIS_VERSION + "\n");
#endif
}

}  // namespace
