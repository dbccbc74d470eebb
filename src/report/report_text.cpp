#include "report/report_text.hpp"

#include <array>
#include <cstddef>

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

// The six indices, each right-aligned in four columns as base::AppendInt(out, index, 4) writes it
// (wider when it needs more), in one append: a report has thousands of them.
void AppendIndices(std::string& out, const std::array<int, 6>& indices) {
    char buffer[6 * 12];  // a field takes at most 11 characters ("-2147483648")
    char* const end = buffer + sizeof buffer;
    char* p = end;
    for (std::size_t i = indices.size(); i-- > 0;) {
        const char* const fieldEnd = p;
        const int index = indices[i];
        unsigned n = index < 0 ? 0U - static_cast<unsigned>(index) : static_cast<unsigned>(index);
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        if (index < 0) *--p = '-';
        while (fieldEnd - p < 4) *--p = ' ';
    }
    out.append(p, static_cast<std::size_t>(end - p));
}

// The line of an accepted candidate. Lines are built straight into the text, without their line
// ends: a report holds thousands of them.
void AppendCandidateLine(std::string& out, const core::Candidate& c) {
    base::AppendInt(out, c.traceRow, 0);
    out += ':';
    AppendIndices(out, c.indices);
    out += "   ";
    base::AppendFixed(out, c.theta, 6, 3);
    out += "  ";
    base::AppendFixed(out, c.delta, 6, 3);
    out += "  ";
    base::AppendFixed(out, c.x, 7, 2);
    base::AppendFixed(out, c.y, 7, 2);
    base::AppendFixed(out, c.z, 7, 2);
}

// Room for a whole report, so that its text is made once: a candidate line takes some 70 bytes, a
// trace row some 45, a vector's headings some 400.
std::size_t ReportSizeBound(const core::RunResult& result) {
    std::size_t size = 1024;
    for (const core::VectorResult& v : result.vectors) {
        size += 512 + v.traceRows.size() * 48;
        for (const core::Spot& spot : v.spots) size += spot.candidates.size() * 80;
    }
    return size;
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
    text.reserve(ReportSizeBound(result));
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
