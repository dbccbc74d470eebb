// The parameter-file loader on any INPUT\fuzz.inp: it refuses or takes what the text reader makes of
// the bytes; a refused file leaves the session exactly as it was; an accepted one puts only values
// in range into it, a run from them writes its files, and the parameters saved and loaded again
// come back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dos_path.hpp"
#include "base/error_stop.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/parameter_text.hpp"
#include "core/run_session.hpp"
#include "core/run_values.hpp"
#include "fuzz_support.hpp"
#include "report/parameter_file.hpp"
#include "report/run_files.hpp"

namespace {

constexpr std::size_t MaxFileBytes = 1 << 20;

// What a parameter file may change, and what a refused one must leave alone.
bool SameSession(const core::RunSession& a, const core::RunSession& b) {
    const core::Parameters& p = a.parameters;
    const core::Parameters& q = b.parameters;
    for (int i = 1; i <= 10; ++i)
        if (p.vectors[i].q != q.vectors[i].q || p.vectors[i].p != q.vectors[i].p) return false;
    const bool sameRun = a.lastRun.has_value() == b.lastRun.has_value() &&
                         (!a.lastRun || (a.lastRun->phase == b.lastRun->phase &&
                                         a.lastRun->vectors.size() == b.lastRun->vectors.size()));
    return p.phase == q.phase && p.vectorCount == q.vectorCount && p.axialRatio == q.axialRatio &&
           a.psFileName == b.psFileName && a.reportFileName == b.reportFileName &&
           a.paramFileName == b.paramFileName && a.carry.lastSpotKind == b.carry.lastSpotKind && sameRun;
}

bool PlainName(const std::string& name) {
    return base::IsPlainFileName(name) && name.find('\0') == std::string::npos &&
           name.size() <= core::MaxNameLength;
}

// A session that differs from the start in every value a file may set, with a last run (a
// stand-in: a refused file must keep it, an accepted one drop it), so that whatever a refused file
// stores shows.
core::RunSession DistinctSession() {
    core::RunSession session;
    core::Parameters& p = session.parameters;
    p.phase = 5;
    p.axialRatio = 7.5f;
    p.vectorCount = 3;
    for (int i = 1; i <= 10; ++i)
        p.vectors[i] = {static_cast<std::uint8_t>(i % 4 + 1), static_cast<std::uint8_t>(20 * i + 3)};
    session.reportFileName = "before.dat";
    session.psFileName = "before.ps";
    session.paramFileName = "fuzz.inp";
    session.carry.lastSpotKind = 6;
    session.lastRun = core::RunResult{5, 21.18f, {}};
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input run;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile("INPUT/fuzz.inp", bytes);
    const core::RunSession before = DistinctSession();
    core::RunSession session = before;

    core::ParameterProblem problem;
    try {
        problem = report::LoadParameters(session);
    } catch (const base::Stop& stop) {
        fuzz::Fault("the loader stopped the program: " + std::string(stop.what()));
    }

    // The loader is the text reader behind a file: the same refusal, or the same values taken. (It
    // reads the first megabyte only, far more than the fuzzer makes.)
    const core::ParsedParameters parsed = core::ParseParameters(bytes.substr(0, MaxFileBytes));
    if (parsed.problem.Refused() != problem.Refused() || parsed.problem.line != problem.line ||
        parsed.problem.what != problem.what)
        fuzz::Fault("the loader and the text reader disagree: \"" + problem.OneLine() + "\", \"" +
                    parsed.problem.OneLine() + "\"");

    if (problem.Refused()) {
        if (!SameSession(before, session))
            fuzz::Fault("a refused file changed the session: " + problem.OneLine());
        if (problem.file != "INPUT\\fuzz.inp")
            fuzz::Fault("refused under another name: " + problem.OneLine());
        // Blank lines before a number count: the line named is where the reader stood.
        if (problem.line < 1) fuzz::Fault("refused on no line: " + problem.OneLine());
        return 0;
    }
    core::RunSession taken = before;
    core::TakeParameters(taken, parsed.set);
    if (!SameSession(taken, session)) fuzz::Fault("the loader took other values than the text reader gave");
    if (session.lastRun) fuzz::Fault("a loaded file kept the last run of other parameters");

    const core::Parameters& after = session.parameters;
    if (!core::IsValidPhase(after.phase)) fuzz::Fault("accepted phase " + std::to_string(after.phase));
    if (after.vectorCount < 1 || after.vectorCount > core::MaxVectors)
        fuzz::Fault("accepted vector count " + std::to_string(after.vectorCount));
    for (int i = 1; i <= after.vectorCount; ++i)
        if (!core::IsValidQ(after.vectors[i].q) || after.vectors[i].p < 1)
            fuzz::Fault("accepted vector " + std::to_string(i) + ": q " + std::to_string(after.vectors[i].q) +
                        " p " + std::to_string(after.vectors[i].p));
    if (!PlainName(session.reportFileName) || !PlainName(session.psFileName))
        fuzz::Fault("accepted names \"" + session.reportFileName + "\", \"" + session.psFileName + "\"");
    if (session.paramFileName != "fuzz.inp") fuzz::Fault("the loader renamed the parameter file");
    if (const std::string why = core::RunInputProblem(core::InputOf(after)); !why.empty())
        fuzz::Fault("a run refuses the accepted values: " + why);

    try {
        core::RunCarry carry;
        const core::RunResult result = core::ComputeRun(core::InputOf(after), carry);
        report::WriteRunFiles(result, session.reportFileName, session.psFileName, "(12:00/1.1.2000)");
    } catch (const base::Stop& stop) {
        fuzz::Fault("a run from an accepted file stopped the program: " + std::string(stop.what()));
    }
    for (const std::string& file : report::RunFileNames(session.reportFileName, session.psFileName))
        if (!fuzz::Exists(base::HostPath(file))) fuzz::Fault("the run did not write " + file);

    // Saved under a name the file itself brought (as if typed in the save dialog) and loaded back,
    // the parameters come back as they were; a refused save leaves the session alone.
    const core::RunSession loaded = session;
    const core::ParameterProblem saved = report::WriteParameterFile(session, loaded.reportFileName);
    if (saved.Refused()) {
        if (!SameSession(loaded, session)) fuzz::Fault("a refused save changed the session");
        return 0;
    }
    const core::RunSession written = session;
    const core::ParameterProblem again = report::LoadParameters(session);
    if (again.Refused()) fuzz::Fault("the saved file is refused: " + again.OneLine());
    if (!SameSession(written, session)) fuzz::Fault("the saved file loads back otherwise");
    return 0;
}
