// The batch tool's results as data: JSON and CSV hold what the report holds, in full precision.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_conversions.hpp"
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

        // The CSV: a header, then one row per candidate; the accepted ones are the report's.
        const std::vector<std::string> rows = testsupport::SplitLines(work.Read("out.csv"));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].substr(0, 20), "source,phase,vector,");
        std::size_t candidates = 0;
        std::size_t accepted = 0;
        for (const json& vector : runs[0]["vectors"])
            for (const json& spot : vector["spots"])
                for (const json& candidate : spot["candidates"]) {
                    ++candidates;
                    accepted += candidate["accepted"].get<bool>();
                }
        EXPECT_EQ(rows.size(), candidates + 1);
        std::size_t acceptedRows = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) acceptedRows += rows[i].back() == '1';
        EXPECT_EQ(acceptedRows, accepted);
        EXPECT_EQ(accepted, report.candidates.size());
    }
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
    EXPECT_EQ(output, std::string("pelorantis-batch ") + PELORANTIS_VERSION + "\n");
#ifdef PELORANTIS_WINDOW_PROGRAM
    FILE* pipe = popen(PELORANTIS_WINDOW_PROGRAM " --version", "r");
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(line), std::string("pelorantis ") + PELORANTIS_VERSION + "\n");
#endif
}

}  // namespace
