#include "core/parameter_file.hpp"

#include <charconv>
#include <optional>

#include "base/dos_path.hpp"
#include "base/text_conversions.hpp"
#include "base/text_file.hpp"
#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"

namespace core {
namespace {

constexpr std::size_t LabelLength = 35;

const char* const Labels[6] = {
    "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: ", "number of vectors NV      [nv<10]: ",
    "Q P components nv times          : ", "data output file name            : ",
    "PostScript output  file          : ", "axial ratio c/a                  : ",
};

// A whole number as the file reader takes it: an optional sign and decimal digits, within 16 bits.
std::optional<long> ParseWholeNumber(const std::string& word) {
    if (word.empty()) return 0;  // the file ended before the number
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (*begin == '+') ++begin;
    long value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || rest != end || begin == end || value < -32768 || value > 32767)
        return std::nullopt;
    return value;
}

struct Reader {
    base::TextFile file;
    ParameterProblem problem;

    int Line() const { return base::LinesRead(file) + 1; }

    bool Refuse(int line, std::string what) {
        if (!problem.Refused()) {
            problem.line = line;
            problem.what = std::move(what);
        }
        return false;
    }

    // Reads a whole number; false (with the reason kept) when the characters do not form one.
    bool Number(const char* name, long low, long high, long& value) {
        const std::string word = base::ReadWord(file);
        const int line = Line();
        const auto number = ParseWholeNumber(word);
        if (!number) return Refuse(line, std::string(name) + " is not a whole number: \"" + word + "\"");
        if (*number < low || *number > high)
            return Refuse(line, std::string(name) + " " + std::to_string(*number) + " is not in " +
                                    std::to_string(low) + ".." + std::to_string(high));
        value = *number;
        return true;
    }

    bool FileName(const char* name, std::string& value) {
        base::ReadChars(file, LabelLength);
        const int line = Line();
        value = base::TrimText(base::ReadLine(file, MaxNameLength));
        if (const std::string problem = base::FileNameProblem(value); !problem.empty())
            return Refuse(line,
                          std::string(name) + " " + problem + ": \"" + base::PrintableName(value) + "\"");
        return true;
    }
};

}  // namespace

std::string ParameterProblem::Text() const {
    if (line == 0) return what;
    return file + " line " + std::to_string(line) + ":\n" + what;
}

std::string ParameterProblem::OneLine() const {
    if (line == 0) return what;
    return file + " line " + std::to_string(line) + ": " + what;
}

ParameterProblem LoadParameters() {
    Reader reader;
    reader.problem.file = "INPUT\\" + state.paramFileName;
    base::OpenTextFile(reader.file, reader.problem.file);

    long phase = 0;
    long vectorCount = 0;
    IndexedArray<ReciprocalVector, 1, 10> vectors = state.vectors;
    std::string reportName;
    std::string psName;
    bool ok = true;
    base::ReadChars(reader.file, LabelLength);
    ok = ok && reader.Number("phase", 1, 8, phase);
    if (ok) base::SkipLine(reader.file);
    if (ok) base::ReadChars(reader.file, LabelLength);
    ok = ok && reader.Number("number of vectors", 1, MaxVectors, vectorCount);
    if (ok) base::SkipLine(reader.file);
    if (ok) base::ReadChars(reader.file, LabelLength);
    for (int i = 1; ok && i <= vectorCount; ++i) {
        long q = 0;
        long p = 0;
        ok = reader.Number("q", 1, 4, q) && reader.Number("p", 1, 255, p);
        vectors[i] = {static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)};
    }
    if (ok) base::SkipLine(reader.file);
    ok = ok && reader.FileName("report name", reportName);
    ok = ok && reader.FileName("PostScript name", psName);
    base::CloseTextFile(reader.file);
    if (!ok) return reader.problem;

    state.phase = static_cast<std::int16_t>(phase);
    state.vectorCount = static_cast<std::int16_t>(vectorCount);
    state.vectors = vectors;
    state.reportFileName = reportName;
    state.psFileName = psName;
    ResetRun();
    return {};
}

ParameterProblem WriteParameterFile(const std::string& typedName) {
    const std::string name =
        typedName.empty() ? std::string("pelor.inp") : base::CutText(typedName, MaxNameLength);
    ParameterProblem problem{"INPUT\\" + name, 0, {}};
    if (std::string why = base::FileNameProblem(name); !why.empty()) {
        if (why.starts_with("is ")) why.erase(0, 3);
        problem.what = "not saved, " + why + ": \"" + base::PrintableName(name) + "\"";
        return problem;
    }
    const auto dot = name.find('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string fileName = dot == std::string::npos ? name + ".inp" : name;
    problem.file = "INPUT\\" + fileName;

    // Written whole: a file that cannot be written leaves the old one as it was and is refused.
    base::TextFile file;
    base::CreateWholeFile(file, problem.file);
    base::WriteLine(file, Labels[0] + base::IntToText(state.phase));
    base::WriteLine(file, Labels[1] + base::IntToText(state.vectorCount));
    std::string pairs = Labels[2];
    // Three places a number, as the files have always had them; a P of three digits gets a blank of
    // its own so that it does not run into its Q.
    for (int i = 1; i <= std::min<int>(state.vectorCount, 10); ++i) {
        const int p = state.vectors[i].p;
        pairs += base::FormatInt(state.vectors[i].q, 3) + (p >= 100 ? " " : "") + base::FormatInt(p, 3);
    }
    base::WriteLine(file, pairs);
    base::WriteLine(file, Labels[3] + stem + ".dat");
    base::WriteLine(file, Labels[4] + stem + ".ps");
    base::WriteLine(file, Labels[5] + base::FormatFixed(state.axialRatio, 6, 3));
    if (const base::FileProblem written = base::FinishWholeFile(file); written.Failed()) {
        problem.what = written.Text();
        return problem;
    }

    state.reportFileName = base::CutText(stem + ".dat", MaxNameLength);
    state.psFileName = base::CutText(stem + ".ps", MaxNameLength);
    state.paramFileName = base::CutText(fileName, MaxNameLength);
    return {};
}

int PhaseNumberOf(const std::string& name) {
    for (int phase = 1; phase <= 8; ++phase) {
        const std::string known = PhaseNames[phase];
        if (name.size() == known.size() && (name[0] == 'T' || name[0] == 't') &&
            name.substr(1) == known.substr(1))
            return phase;
    }
    return 0;
}

int QNumberOf(const std::string& symbol) {
    for (int q = 1; q <= 4; ++q)
        if (symbol == QLabelTable[q]) return q;
    return 0;
}

ParameterProblem RunInputFromValues(const std::string& phaseText, const std::vector<GivenVector>& vectors,
                                    RunInput& input) {
    ParameterProblem problem{"the values given", 0, {}};
    const auto refuse = [&problem](std::string what) {
        problem.what = std::move(what);
        return problem;
    };
    const auto inRange = [](const char* name, long value, long low, long high) {
        return std::string(name) + " " + std::to_string(value) + " is not in " + std::to_string(low) + ".." +
               std::to_string(high);
    };
    int phase = PhaseNumberOf(phaseText);
    if (phase == 0) {
        const std::optional<long> number = phaseText.empty() ? std::nullopt : ParseWholeNumber(phaseText);
        if (!number) return refuse("phase is neither T2..T16 nor a whole number: \"" + phaseText + "\"");
        if (*number < 1 || *number > 8) return refuse(inRange("phase", *number, 1, 8));
        phase = static_cast<int>(*number);
    }
    const long count = static_cast<long>(vectors.size());
    if (count < 1 || count > MaxVectors) return refuse(inRange("number of vectors", count, 1, MaxVectors));
    RunInput checked{phase, DefaultAxialRatio[phase], {}};
    for (const GivenVector& v : vectors) {
        const int q = QNumberOf(v.q);
        if (q == 0) return refuse("q \"" + v.q + "\" is not one of t, 1, 1/t, 1/tt");
        const std::optional<long> p = v.p.empty() ? std::nullopt : ParseWholeNumber(v.p);
        if (!p) return refuse("p is not a whole number: \"" + v.p + "\"");
        if (*p < 1 || *p > 255) return refuse(inRange("p", *p, 1, 255));
        checked.vectors.push_back({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(*p)});
    }
    input = checked;
    return {};
}

}  // namespace core
