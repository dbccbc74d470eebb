#include "results/run_results.hpp"

#include <charconv>

#include "base/numeric.hpp"
#include "core/indexing_state.hpp"

namespace results {
namespace {

using json = nlohmann::ordered_json;

// A stored (single) real as the double with the fewest digits that narrows back to it: 0.555 rather
// than 0.5550000071525574, and no information lost.
double Stored(float value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = value;
    if (error == std::errc{}) std::from_chars(buffer, end, widened);
    return widened;
}

json Point(const core::PlotPoint& p) {
    return {{"x", p.x}, {"y", p.y}};
}

json CandidateJson(const core::Candidate& c) {
    return {{"slot", c.slot},
            {"referenceRow", c.referenceRow},
            {"traceRow", c.traceRow},
            {"indices", c.indices},
            {"theta", c.theta},
            {"delta", Stored(c.delta)},
            {"x", c.x},
            {"y", c.y},
            {"z", c.z},
            {"accepted", c.accepted}};
}

json VectorJson(int number, const core::VectorResult& v) {
    json rows = json::array();
    int row = 0;
    for (const core::TraceRow& r : v.traceRows)
        rows.push_back({{"row", ++row},
                        {"angleToAxis", Stored(r.angleToAxis)},
                        {"angleBetweenVectors", Stored(r.angleBetweenVectors)}});
    json spots = json::array();
    for (const core::Spot& s : v.spots) {
        json candidates = json::array();
        for (const core::Candidate& c : s.candidates) candidates.push_back(CandidateJson(c));
        spots.push_back({{"number", s.number},
                         {"kind", s.kind},
                         {"plot", Point(s.plot)},
                         {"screen", {{"x", s.screenX}, {"y", s.screenY}}},
                         {"candidates", candidates}});
    }
    return {{"vector", number},
            {"q", core::QLabelTable[v.q]},
            {"qNumber", v.q},
            {"p", v.p},
            {"qFactor", Stored(v.qFactor)},
            {"alpha", Stored(v.alpha)},
            {"alphaDegrees", base::Degrees(v.alpha)},
            {"traceTable", rows},
            {"spots", spots}};
}

// The shortest text that reads back to the same double.
std::string Number(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("nan");
}

std::string CsvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

json RunJson(const std::string& source, const core::RunInput& input, const core::RunResult& result,
             const std::vector<std::string>& files) {
    json inputVectors = json::array();
    for (const core::ReciprocalVector& v : input.vectors)
        inputVectors.push_back({{"q", core::QLabelTable[v.q]}, {"qNumber", v.q}, {"p", v.p}});
    json vectors = json::array();
    int number = 0;
    for (const core::VectorResult& v : result.vectors) vectors.push_back(VectorJson(++number, v));
    return {{"source", source},
            {"input",
             {{"phase", core::PhaseNames[result.phase]},
              {"phaseNumber", result.phase},
              {"axialRatio", Stored(result.axialRatio)},
              {"vectors", inputVectors}}},
            {"vectors", vectors},
            {"files", files}};
}

std::string CsvHeader() {
    return "source,phase,vector,q,p,spot,kind,plotX,plotY,screenX,screenY,slot,referenceRow,traceRow,"
           "h1,h2,h3,h4,h5,h6,theta,delta,x,y,z,accepted\r\n";
}

std::string CsvRows(const std::string& source, const core::RunResult& result) {
    std::string rows;
    int number = 0;
    for (const core::VectorResult& v : result.vectors) {
        ++number;
        for (const core::Spot& s : v.spots)
            for (const core::Candidate& c : s.candidates) {
                std::string row = CsvText(source) + ',' + core::PhaseNames[result.phase] + ',' +
                                  std::to_string(number) + ',' + core::QLabelTable[v.q] + ',' +
                                  std::to_string(v.p) + ',' + std::to_string(s.number) + ',' +
                                  std::to_string(s.kind) + ',' + Number(s.plot.x) + ',' + Number(s.plot.y) +
                                  ',' + std::to_string(s.screenX) + ',' + std::to_string(s.screenY) + ',' +
                                  std::to_string(c.slot) + ',' + std::to_string(c.referenceRow) + ',' +
                                  std::to_string(c.traceRow);
                for (const int h : c.indices) row += ',' + std::to_string(h);
                row += ',' + Number(c.theta) + ',' + Number(Stored(c.delta)) + ',' + Number(c.x) + ',' +
                       Number(c.y) + ',' + Number(c.z) + ',' + (c.accepted ? "1" : "0") + "\r\n";
                rows += row;
            }
    }
    return rows;
}

}  // namespace results
