/*
 * Turns runs and measurements into JSON trees and CSV rows. For JSON, a JsonBuilder without state
 * goes to the header's tree templates, which fix the keys and their order. CSV is joined field by
 * field here, so CsvHeader and CsvRows have to be kept in step by hand. Both forms send a
 * candidate's single-precision delta through Stored and so give the same value for it.
 */
#include "results/run_results.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "base/dos_path.hpp"
#include "base/numeric.hpp"
#include "core/run_values.hpp"

namespace results {
namespace {

using json = nlohmann::ordered_json;

// RunTree's builder for the JSON tree. Every value keeps the type it comes with (an unsigned Q
// stays unsigned), as a tree written with initializer lists would.
struct JsonBuilder {
    using Value = json;

    static json Object() { return json::object(); }
    static json Array() { return json::array(); }
    static json Null() { return json(nullptr); }
    template <typename V>
    static void Add(json& object, const char* key, V&& value) {
        static_assert(!std::is_same_v<std::remove_cvref_t<V>, float>, "a stored real goes through Stored");
        // Parentheses, since braces could wrap the value in a one-element array. emplace leaves a
        // key that is already there as it is, so a second Add of the same key would be lost.
        object.emplace(key, json(std::forward<V>(value)));
    }
    template <typename V>
    static void Append(json& array, V&& value) {
        static_assert(!std::is_same_v<std::remove_cvref_t<V>, float>, "a stored real goes through Stored");
        array.emplace_back(std::forward<V>(value));
    }
};

// The shortest text that reads back to the same value.
template <typename Real>
std::string Shortest(Real value) {
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    // The overload for Real picks the digits: the float 0.555 gives "0.555", but widened to double
    // first it would give 0.5550000071525574.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("nan");
#else
    // The web page's C++ library has no to_chars for reals: the fewest digits that read back.
    for (int digits = 1; digits <= 17; ++digits) {
        // The float 0.555 fails as 0.6 and 0.56 and stops at three digits. A NaN equals nothing,
        // so it runs on to 17 digits.
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<Real>(std::strtod(buffer, nullptr)) == value) break;
    }
    return buffer;
#endif
}

std::string Number(double value) {
    return Shortest(value);
}

std::string CsvText(const std::string& text) {
    // Text with a comma, quote or line break is quoted and its own quotes doubled: a,"b" becomes
    // "a,""b""". Otherwise a comma in the source would shift the later columns.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string HostFilePath(const std::string& file) {
    return base::HostPath(file);
}

double Stored(float value) {
    const std::string text = Shortest(value);
    double widened = value;
    if (text == "nan") return widened;
#if defined(__cpp_lib_to_chars)
    // Parsed as a double, the float's short text gives the double nearest to 0.555, not the
    // widened float.
    std::from_chars(text.data(), text.data() + text.size(), widened);
#else
    widened = std::strtod(text.c_str(), nullptr);
#endif
    return widened;
}

json RunJson(const std::string& source, const core::RunInput& input, const core::RunResult& result,
             const std::vector<std::string>& files) {
    JsonBuilder builder;
    return RunTree(builder, source, input, result, files);
}

json MeasureJson(const core::MeasureInput& input, const core::MeasureResult& result) {
    JsonBuilder builder;
    return MeasureTree(builder, input, result);
}

std::string CsvHeader() {
    return "source,phase,vector,q,p,spot,kind,plotX,plotY,screenX,screenY,slot,referenceRow,traceRow,"
           "h1,h2,h3,h4,h5,h6,theta,delta,x,y,z,accepted\r\n";
}

std::string CsvRows(const std::string& source, const core::RunResult& result) {
    std::string rows;
    int number = 0;
    for (const core::VectorResult& v : result.vectors) {
        // Counted before the spots are walked, so a vector without candidates adds no row but
        // still uses up its number.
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
                // Must give six values to fill h1 to h6, or theta and the columns after it would
                // slip.
                for (const int h : c.indices) row += ',' + std::to_string(h);
                row += ',' + Number(c.theta) + ',' + Number(Stored(c.delta)) + ',' + Number(c.x) + ',' +
                       Number(c.y) + ',' + Number(c.z) + ',' + (c.accepted ? "1" : "0") + "\r\n";
                rows += row;
            }
    }
    return rows;
}

}  // namespace results
