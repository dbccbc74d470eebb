#include "core/parameter_text.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/dos_path.hpp"
#include "base/text_conversions.hpp"
#include "base/text_cursor.hpp"
#include "core/run_values.hpp"

namespace core {
namespace {

constexpr std::size_t LabelLength = 35;
// Some editors begin a UTF-8 file with a byte-order mark; it is no part of the first label.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

const char* const Labels[6] = {
    "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: ", "number of vectors NV      [nv<10]: ",
    "Q P components nv times          : ", "data output file name            : ",
    "PostScript output  file          : ", "axial ratio c/a                  : ",
};

struct Reader {
    base::TextCursor text;
    ParameterProblem problem;
    bool valueMissing = false;  // refused for a number or a name not found where it belongs

    int Line() const { return text.linesRead + 1; }

    bool Refuse(int line, std::string what) {
        if (!problem.Refused()) {
            problem.line = line;
            problem.what = std::move(what);
        }
        return false;
    }

    // Reads a whole number in `range`; false (with the reason kept) when it is none or outside, or
    // when the text ends before it (`missing` names what is missing then). The reason shows a word
    // with its unprintable bytes escaped: it goes to a terminal as well as to the screen.
    bool Number(const ValueRange& range, const std::string& missing, std::int64_t& value) {
        const std::string word = text.ReadWord();
        const int line = Line();
        valueMissing = true;
        if (word.empty()) return Refuse(line, "the file ends before " + missing);
        std::int64_t number = 0;
        if (!ParseWholeNumber(word, number))
            return Refuse(line, std::string(range.name) + " is not a whole number: \"" +
                                    base::PrintableName(word) + "\"");
        valueMissing = false;
        if (!range.Contains(number)) return Refuse(line, range.Refusal(number));
        value = number;
        return true;
    }

    // A name on the rest of its line after the label. A line that is there but empty holds an empty
    // name, refused as such; a file that ends before the name says so.
    bool FileName(const char* name, std::string& value) {
        text.ReadChars(LabelLength);
        const int line = Line();
        if (text.AtEnd()) {
            valueMissing = true;
            return Refuse(line, std::string("the file ends before the ") + name);
        }
        value = base::TrimText(text.ReadLine(MaxNameLength));
        if (const std::string why = base::FileNameProblem(value); !why.empty())
            return Refuse(line, std::string(name) + " " + why + ": \"" + base::PrintableName(value) + "\"");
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

namespace {

// Where a parameter file's values are, and more: a text file has a line end there.
constexpr std::size_t TextCheckLength = 4096;

// Why `text` is not a text file, with the line it shows on, or an empty reason.
ParameterProblem NotTextProblem(std::string_view text) {
    const std::string_view head = text.substr(0, TextCheckLength);
    if (const std::size_t nul = head.find('\0'); nul != std::string_view::npos) {
        int line = 1;
        for (std::size_t i = 0; i < nul; ++i)
            if (head[i] == '\n' || (head[i] == '\r' && (i + 1 >= nul || head[i + 1] != '\n'))) ++line;
        return {{}, line, "the file is not text: it holds a NUL byte (byte " + std::to_string(nul + 1) + ")"};
    }
    if (text.size() > TextCheckLength && head.find_first_of("\r\n") == std::string_view::npos)
        return {
            {},
            1,
            "the file is not text: no line ends in its first " + std::to_string(TextCheckLength) + " bytes"};
    return {};
}

}  // namespace

ParsedParameters ParseParameters(std::string_view text) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    Reader reader{{text}, {}};
    ParsedParameters parsed;
    RunInput& input = parsed.set.input;
    std::int64_t phase = 0;
    std::int64_t vectorCount = 0;
    bool ok = true;
    reader.text.ReadChars(LabelLength);
    ok = ok && reader.Number(PhaseRange, "the phase", phase);
    if (ok) reader.text.SkipLine();
    if (ok) reader.text.ReadChars(LabelLength);
    ok = ok && reader.Number(VectorCountRange, "the number of vectors", vectorCount);
    if (ok) reader.text.SkipLine();
    if (ok) reader.text.ReadChars(LabelLength);
    for (int i = 1; ok && i <= vectorCount; ++i) {
        const std::string vector = " of vector " + std::to_string(i);
        std::int64_t q = 0;
        std::int64_t p = 0;
        ok = reader.Number(QRange, "q" + vector, q) && reader.Number(PRange, "p" + vector, p);
        input.vectors.push_back({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)});
    }
    if (ok) reader.text.SkipLine();
    ok = ok && reader.FileName("report name", parsed.set.reportFileName);
    ok = ok && reader.FileName("PostScript name", parsed.set.psFileName);
    if (!ok) {
        // A file that is no text (a picture, a file of NUL bytes named by mistake) has no values to
        // miss: it is said to be what it is. Other reasons name the offending value already.
        if (reader.valueMissing)
            if (ParameterProblem notText = NotTextProblem(text); notText.Refused())
                return {{}, std::move(notText)};
        return {{}, reader.problem};
    }
    input.phase = static_cast<int>(phase);
    input.axialRatio = DefaultAxialRatio[input.phase];
    return parsed;
}

void TakeParameters(RunSession& session, const ParameterSet& set) {
    Parameters& parameters = session.parameters;
    parameters.phase = set.input.phase;
    parameters.vectorCount = static_cast<int>(set.input.vectors.size());
    for (std::size_t i = 0; i < set.input.vectors.size(); ++i)
        parameters.vectors[static_cast<long>(i) + 1] = set.input.vectors[i];
    session.reportFileName = set.reportFileName;
    session.psFileName = set.psFileName;
    session.lastRun.reset();
}

std::string ParameterFileText(const Parameters& parameters, const std::string& stem) {
    std::string text;
    const auto line = [&text](const std::string& content) { text += content + "\r\n"; };
    line(Labels[0] + base::IntToText(parameters.phase));
    line(Labels[1] + base::IntToText(parameters.vectorCount));
    std::string pairs = Labels[2];
    // Three places a number, as the files have always had them; a P of three digits gets a blank of
    // its own so that it does not run into its Q.
    for (int i = 1; i <= std::min(parameters.vectorCount, 10); ++i) {
        const int p = parameters.vectors[i].p;
        pairs += base::FormatInt(parameters.vectors[i].q, 3) + (p >= 100 ? " " : "") + base::FormatInt(p, 3);
    }
    line(pairs);
    line(Labels[3] + stem + ".dat");
    line(Labels[4] + stem + ".ps");
    line(Labels[5] + base::FormatFixed(parameters.axialRatio, 6, 3));
    return text;
}

}  // namespace core
