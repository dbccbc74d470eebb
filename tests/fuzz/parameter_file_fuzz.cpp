// The parameter-file loader on any INPUT\fuzz.inp: a refused file leaves the state exactly as it
// was; an accepted one puts only values in range into it, a run from them writes its files, and
// the parameters saved and loaded again come back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/dos_path.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/indexing_state.hpp"
#include "core/parameter_file.hpp"
#include "core/run_pipeline.hpp"
#include "fuzz_support.hpp"
#include "platform/platform.hpp"
#include "report/run_files.hpp"

namespace {

// What a parameter file may change, and what a refused one must leave alone.
bool SameParameters(const core::IndexingState& a, const core::IndexingState& b) {
    for (int i = 1; i <= 10; ++i) {
        if (a.vectors[i].q != b.vectors[i].q || a.vectors[i].p != b.vectors[i].p) return false;
        if (a.qLabels[i] != b.qLabels[i] || a.pLabels[i] != b.pLabels[i]) return false;
        if (a.vectorColours[i] != b.vectorColours[i]) return false;
    }
    return a.phase == b.phase && a.vectorCount == b.vectorCount && a.axialRatio == b.axialRatio &&
           a.psFileName == b.psFileName && a.reportFileName == b.reportFileName &&
           a.paramFileName == b.paramFileName && a.spotCount == b.spotCount;
}

bool PlainName(const std::string& name) {
    return base::IsPlainFileName(name) && name.find('\0') == std::string::npos &&
           name.size() <= core::MaxNameLength;
}

// A state that differs from the start values in every parameter, so that a refused file that
// stores anything shows.
void SetDistinctState() {
    core::SetStartValues();
    core::state.phase = 5;
    core::state.vectorCount = 3;
    for (int i = 1; i <= 10; ++i)
        core::state.vectors[i] = {static_cast<std::uint8_t>(i % 4 + 1), static_cast<std::uint8_t>(37 * i)};
    core::state.reportFileName = "before.dat";
    core::state.psFileName = "before.ps";
    core::state.paramFileName = "fuzz.inp";
    core::ResetRun();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input run;
    fuzz::WriteFile("INPUT/fuzz.inp", std::string(reinterpret_cast<const char*>(data), size));
    SetDistinctState();
    const core::IndexingState before = core::state;

    core::ParameterProblem problem;
    try {
        problem = core::LoadParameters();
    } catch (const platform::Terminated& stop) {
        fuzz::Fault("the loader stopped the program: " + stop.message);
    }

    const core::IndexingState& after = core::state;
    if (problem.Refused()) {
        if (!SameParameters(before, after))
            fuzz::Fault("a refused file changed the state: " + problem.OneLine());
        // Blank lines before a number count: the line named is where the reader stood.
        if (problem.line < 1) fuzz::Fault("refused on no line: " + problem.OneLine());
        return 0;
    }

    if (!core::IsValidPhase(after.phase)) fuzz::Fault("accepted phase " + std::to_string(after.phase));
    if (after.vectorCount < 1 || after.vectorCount > core::MaxVectors)
        fuzz::Fault("accepted vector count " + std::to_string(after.vectorCount));
    for (int i = 1; i <= after.vectorCount; ++i)
        if (!core::IsValidQ(after.vectors[i].q) || after.vectors[i].p < 1)
            fuzz::Fault("accepted vector " + std::to_string(i) + ": q " + std::to_string(after.vectors[i].q) +
                        " p " + std::to_string(after.vectors[i].p));
    if (!PlainName(after.reportFileName) || !PlainName(after.psFileName))
        fuzz::Fault("accepted names \"" + after.reportFileName + "\", \"" + after.psFileName + "\"");
    if (after.paramFileName != "fuzz.inp") fuzz::Fault("the loader renamed the parameter file");

    try {
        core::RunCarry carry;
        const core::RunResult result = core::ComputeRun(core::RunInputFromState(), carry);
        report::WriteRunFiles(result, after.reportFileName, after.psFileName, base::TimeStampText());
    } catch (const platform::Terminated& stop) {
        fuzz::Fault("a run from an accepted file stopped the program: " + stop.message);
    }
    for (const std::string& file : report::RunFileNames(after.reportFileName, after.psFileName))
        if (!fuzz::Exists(base::HostPath(file))) fuzz::Fault("the run did not write " + file);

    // Saved under a name the file itself brought (as if typed in the save dialog) and loaded back,
    // the parameters come back as they were; a refused save leaves the state alone.
    const core::IndexingState loaded = core::state;
    const core::ParameterProblem saved = core::WriteParameterFile(loaded.reportFileName);
    if (saved.Refused()) {
        if (!SameParameters(loaded, core::state)) fuzz::Fault("a refused save changed the state");
        return 0;
    }
    const core::IndexingState written = core::state;
    const core::ParameterProblem again = core::LoadParameters();
    if (again.Refused()) fuzz::Fault("the saved file is refused: " + again.OneLine());
    if (!SameParameters(written, core::state)) fuzz::Fault("the saved file loads back otherwise");
    return 0;
}
