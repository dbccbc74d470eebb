#include "report/run_files.hpp"

#include "base/text_file.hpp"
#include "core/indexing.hpp"
#include "postscript/page.hpp"
#include "report/report_text.hpp"

namespace report {

std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName) {
    return {"PS\\" + psName, "OUTPUT\\" + reportName, "SYSTEM\\table1.dat"};
}

void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp) {
    // Kept from run to run: a nine-vector page is ~200 KB, and growing it afresh each run costs
    // more (copies, page faults) than making it.
    static std::string texts[3];
    postscript::PageText(result, timeStamp, texts[0]);
    ReportText(result, texts[1]);
    ReferenceTableText(core::ReferenceZoneAxes(), texts[2]);
    const std::vector<std::string> names = RunFileNames(reportName, psName);
    // Each file whole through a temporary file: two runs at once leave one run's file, never a mix.
    base::WriteWholeFile(names[0], texts[0]);
    base::WriteWholeFile(names[1], texts[1]);
    // The reference table is the same in every run: a file that holds it already is kept.
    base::WriteWholeFileIfChanged(names[2], texts[2]);
}

}  // namespace report
