#include "report/run_files.hpp"

#include <utility>

#include "base/text_conversions.hpp"
#include "base/text_file.hpp"
#include "core/indexing.hpp"
#include "postscript/page.hpp"
#include "report/report_text.hpp"

namespace report {

std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName) {
    return {"PS\\" + psName, "OUTPUT\\" + reportName, "SYSTEM\\table1.dat"};
}

void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp, std::array<std::string, 3>& texts) {
    postscript::PageText(result, timeStamp, texts[0]);
    ReportText(result, texts[1]);
    ReferenceTableText(core::ReferenceZoneAxes(), texts[2]);
    const std::vector<std::string> names = RunFileNames(reportName, psName);
    // Programs that share the folder write one run's files at a time, so a page and a report
    // always come from one run.
    const base::FileLock lock(RunFilesLockName);
    // Each file whole through a temporary file: two runs at once leave one run's file, never a mix.
    base::WriteWholeFile(names[0], texts[0]);
    base::WriteWholeFile(names[1], texts[1]);
    // The reference table is the same in every run: a file that holds it already is kept.
    base::WriteWholeFileIfChanged(names[2], texts[2]);
}

void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp) {
    std::array<std::string, 3> texts;
    WriteRunFiles(result, reportName, psName, timeStamp, texts);
}

const core::RunResult& ComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp) {
    const core::RunInput input = core::InputOf(session.parameters);
    core::RunResult result = core::ComputeRun(input, session.carry);
    core::TakeStandardAxialRatio(session.parameters);
    WriteRunFiles(result, session.reportFileName, session.psFileName, timeStamp, session.fileTexts);
    return session.lastRun.emplace(std::move(result));
}

}  // namespace report
