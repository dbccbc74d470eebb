#include "report/report_text.hpp"

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "core/run_values.hpp"

namespace report {
namespace {

struct Lines {
    std::string& text;
    void Add(std::string_view line = {}) {
        text.append(line);
        text.append("\r\n");
    }
};

void AppendTraceRowLine(std::string& out, int n, const core::TraceRow& row) {
    base::AppendInt(out, n, 0);
    out += ": ";
    base::AppendFixed(out, row.angleToAxis, 8, 3);
    base::AppendFixed(out, row.angleBetweenVectors, 31, 3);
}

// The line of an accepted candidate. Lines are built straight into the text, without their line
// ends: a report holds thousands of them.
void AppendCandidateLine(std::string& out, const core::Candidate& c) {
    base::AppendInt(out, c.traceRow, 0);
    out += ':';
    for (int index : c.indices) base::AppendInt(out, index, 4);
    out += "   ";
    base::AppendFixed(out, c.theta, 6, 3);
    out += "  ";
    base::AppendFixed(out, c.delta, 6, 3);
    out += "  ";
    base::AppendFixed(out, c.x, 7, 2);
    base::AppendFixed(out, c.y, 7, 2);
    base::AppendFixed(out, c.z, 7, 2);
}

}  // namespace

std::string PhaseHeadingLine(int phase) {
    return std::string(16, ' ') + "*  DECAGONAL PHASE " + core::PhaseNames[phase] + "  *";
}

std::string CandidateLine(const core::Candidate& c) {
    std::string line;
    AppendCandidateLine(line, c);
    return line;
}

void ReportText(const core::RunResult& result, std::string& text) {
    text.clear();
    Lines out{text};
    const std::string indent(8, ' ');
    out.Add(indent + " _____________________________________ ");
    out.Add(indent + "|                                     |");
    out.Add(indent + "|           PELORANTIS v1.0           |");
    out.Add(indent + "|                                     |");
    out.Add(indent + "|                                     |");
    out.Add(indent + "|_____________________________________|");
    out.Add();
    out.Add();

    if (core::IsValidPhase(result.phase)) out.Add(PhaseHeadingLine(result.phase));
    out.Add();
    out.Add();
    out.Add("number of reciprocal vectors: " + base::FormatInt(static_cast<long>(result.vectors.size()), 3));

    const std::string dashes(63, '-');
    int number = 0;
    for (const core::VectorResult& v : result.vectors) {
        ++number;
        out.Add();
        out.Add();
        out.Add(dashes);
        out.Add("TRACE V" + base::IntToText(number) + ",   Q=" + base::FormatFixed(1.0 / v.qFactor, 7, 5) +
                ",   P=" + base::IntToText(v.p) +
                ",  alpha=" + base::FormatFixed(base::Degrees(v.alpha), 6, 4) +
                ",   c/a=" + base::FormatFixed(result.axialRatio, 8, 4));
        out.Add(dashes);
        out.Add();
        out.Add("angle to decagonal axis        angle between vectors");
        out.Add();
        int n = 0;
        for (const core::TraceRow& row : v.traceRows) {
            AppendTraceRowLine(text, ++n, row);
            out.Add();
        }
        out.Add();
        out.Add();
        out.Add("         indices              angle    delta           xyz");
        for (const core::Spot& spot : v.spots)
            for (const core::Candidate& c : spot.candidates) {
                if (c.blankLineBefore) out.Add();
                if (c.accepted) {
                    AppendCandidateLine(text, c);
                    out.Add();
                }
            }
    }
}

void ReferenceTableText(const core::ReferenceTable& table, std::string& text) {
    text.clear();
    Lines out{text};
    out.Add("TABLE1 of PAPER [2] (extended)");
    out.Add();
    for (int i = 1; i <= 18; ++i) {
        std::string line = base::FormatInt(i, 2) + ": ";
        for (int entry : table[static_cast<std::size_t>(i - 1)]) line += base::FormatInt(entry, 5);
        out.Add(line);
    }
}

}  // namespace report
