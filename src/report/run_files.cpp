#include "report/run_files.hpp"

#include <utility>
#include <vector>

#include "base/error_stop.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "postscript/page.hpp"
#include "report/report_text.hpp"

namespace report {
namespace {

constexpr std::size_t ReferenceTable = 2;

[[noreturn]] void Stop(const base::FileProblem& problem) {
    base::RuntimeErrorStop(problem.osError, problem.what, problem.file, problem.reason);
}

}  // namespace

std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName) {
    return {"PS\\" + psName, "OUTPUT\\" + reportName, "SYSTEM\\table1.dat"};
}

base::FileProblem TryWriteRunFiles(const core::RunResult& result, const std::string& reportName,
                                   const std::string& psName, const std::string& timeStamp,
                                   std::array<std::string, 3>& texts) {
    postscript::PageText(result, timeStamp, texts[0]);
    ReportText(result, texts[1]);
    ReferenceTableText(core::ReferenceZoneAxes(), texts[ReferenceTable]);
    const std::vector<std::string> names = RunFileNames(reportName, psName);
    // Each file complete beside its target before any is put in place: a run that cannot be
    // written leaves no page without its report. A file let go unfinished takes its temporary file
    // with it.
    std::array<base::TextFile, 3> files;
    std::array<bool, 3> written{};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The reference table is the same in every run: a file that holds it already is kept.
        if (i == ReferenceTable && base::FileHolds(names[i], texts[i])) continue;
        base::FileProblem problem = base::CreateWholeFile(files[i], names[i], texts[i].size());
        // The program makes them again: no sync, which costs milliseconds; a failed write is still
        // found when the file is closed.
        files[i].durable = false;
        if (!problem.Failed()) {
            base::WriteText(files[i], texts[i]);
            problem = base::CompleteWholeFile(files[i]);
        }
        if (problem.Failed()) return problem;
        written[i] = true;
    }
    // Programs that share the folder put one run's files in place at a time, so a page and a report
    // always come from one run. Their temporary files are their own: only the renames need the lock.
    // A signal that ends the program waits until the last of them is in place.
    const base::FileLock lock(RunFilesLockName);
    std::vector<base::TextFile*> complete;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (written[i]) complete.push_back(&files[i]);
    return base::PutInPlaceTogether(complete);
}

void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp, std::array<std::string, 3>& texts) {
    if (const base::FileProblem problem = TryWriteRunFiles(result, reportName, psName, timeStamp, texts);
        problem.Failed())
        Stop(problem);
}

void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp) {
    std::array<std::string, 3> texts;
    WriteRunFiles(result, reportName, psName, timeStamp, texts);
}

base::FileProblem TryComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp) {
    const core::RunInput input = core::InputOf(session.parameters);
    core::RunCarry carry = session.carry;
    core::RunResult result = core::ComputeRun(input, carry);
    const base::FileProblem problem =
        TryWriteRunFiles(result, session.reportFileName, session.psFileName, timeStamp, session.fileTexts);
    if (problem.Failed()) return problem;
    session.carry = carry;
    session.lastRun.emplace(std::move(result));
    return {};
}

const core::RunResult& ComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp) {
    if (const base::FileProblem problem = TryComputeAndWriteRun(session, timeStamp); problem.Failed())
        Stop(problem);
    core::TakeStandardAxialRatio(session.parameters);
    return *session.lastRun;
}

}  // namespace report
