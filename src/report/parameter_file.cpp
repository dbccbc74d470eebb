/*
 * Moves a run's parameters between a session and text files in the INPUT directory. Loading parses
 * the complete text first and hands the set to the session only if nothing was refused. Saving
 * settles and checks the file names before it writes, and gives them to the session only after the
 * write has succeeded.
 */
#include "report/parameter_file.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/dos_path.hpp"
#include "base/text_conversions.hpp"
#include "base/text_file.hpp"

namespace report {
namespace {

// A parameter file is a few hundred bytes; what lies past this is not read.
constexpr std::size_t MaxParameterFileSize = 1 << 20;

}  // namespace

core::ParsedParameters ReadParameters(const std::string& paramFileName) {
    const std::string file = "INPUT\\" + paramFileName;
    const std::vector<std::uint8_t> bytes = base::ReadBinaryFile(file, MaxParameterFileSize);
    // The view borrows from bytes, so parsing has to happen while that vector is alive.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                std::min(bytes.size(), MaxParameterFileSize));
    core::ParsedParameters parsed = core::ParseParameters(text);
    // The parser gets only the text, so the path is added to a refusal here.
    if (parsed.problem.Refused()) parsed.problem.file = file;
    return parsed;
}

core::ParameterProblem LoadParameters(core::RunSession& session) {
    const core::ParsedParameters parsed = ReadParameters(session.paramFileName);
    if (parsed.problem.Refused()) return parsed.problem;
    core::TakeParameters(session, parsed.set);
    return {};
}

core::ParameterProblem WriteParameterFile(core::RunSession& session, const std::string& typedName) {
    const std::string name =
        typedName.empty() ? std::string("pelor.inp") : base::CutText(typedName, core::MaxNameLength);
    core::ParameterProblem problem{"INPUT\\" + name, 0, {}};
    if (std::string why = base::FileNameProblem(name); !why.empty()) {
        // Dropping a leading "is " lets the reason read on after "not saved, ".
        if (why.starts_with("is ")) why.erase(0, 3);
        problem.what = "not saved, " + why + ": \"" + base::PrintableName(name) + "\"";
        return problem;
    }
    // The first dot ends the stem: "a.b.inp" keeps its file name but gives a.dat and a.ps, while
    // "run" gives run.inp, run.dat and run.ps.
    const auto dot = name.find('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string fileName = dot == std::string::npos ? name + ".inp" : name;
    problem.file = "INPUT\\" + fileName;
    // The names the file makes must load again: the file's own, and the two it names.
    for (const std::string& made : {fileName, stem + ".dat", stem + ".ps"}) {
        // The earlier check saw only the typed name; an added extension makes it longer.
        if (std::string why = base::FileNameProblem(made); !why.empty()) {
            if (why.starts_with("is ")) why.erase(0, 3);
            problem.what = "not saved, " + why + ": \"" + base::PrintableName(made) + "\"";
            return problem;
        }
    }

    // Written whole: a file that cannot be written leaves the old one as it was and is refused.
    base::TextFile file;
    base::CreateWholeFile(file, problem.file);
    // The stem is passed separately because the session still holds its previous file names here.
    base::WriteText(file, core::ParameterFileText(session.parameters, stem));
    if (const base::FileProblem written = base::FinishWholeFile(file); written.Failed()) {
        problem.what = written.Text();
        return problem;
    }

    session.reportFileName = base::CutText(stem + ".dat", core::MaxNameLength);
    session.psFileName = base::CutText(stem + ".ps", core::MaxNameLength);
    session.paramFileName = base::CutText(fileName, core::MaxNameLength);
    return {};
}

}  // namespace report
