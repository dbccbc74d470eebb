#include "results/run_results.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/dos_path.hpp"
#include "base/numeric.hpp"
#include "core/run_values.hpp"
#include "results/pattern_results.hpp"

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

std::string CsvText(const std::string& text) {
    // Text with a comma, quote or line break is quoted and its own quotes doubled: a,"b" becomes
    // "a,""b""". Otherwise a comma in the source would shift the later columns.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A real as the shortest text that reads back to it, always with its point or exponent (1.0, not
// 1, which a reader such as pandas takes for a whole number, unlike the float Python holds); none
// for one that is not finite, which Python holds as None.
std::string RealText(double value) {
    if (!std::isfinite(value)) return {};
    std::string text = Shortest(value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// RunRows' reader of the JSON tree.
struct JsonReader {
    using Node = const json*;
    static Node Field(Node object, const char* key) { return &object->at(key); }
    static std::size_t Size(Node array) { return array->size(); }
    static Node Item(Node array, std::size_t index) { return &array->at(index); }
    static long Whole(Node value) { return value->get<long>(); }
};

// A value of the tree as a CSV field, read back as the type and value Python's rows() holds:
// true/false, a whole number, a real (RealText), a text (quoted when it must be), or nothing.
std::string CsvField(const std::optional<JsonReader::Node>& value) {
    if (!value) return {};
    const json& v = **value;
    switch (v.type()) {
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(v.get<std::int64_t>());
        case json::value_t::number_unsigned:
            return std::to_string(v.get<std::uint64_t>());
        case json::value_t::number_float:
            return RealText(v.get<double>());
        case json::value_t::string:
            return CsvText(v.get_ref<const std::string&>());
        default:
            return {};
    }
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

void RankSpots(MicrographReading& reading, int phase, const std::optional<core::PixelPoint>& near) {
    reading.rankedPhase = phase;
    reading.best.clear();
    reading.rankedSpot.reset();
    reading.ranking.reset();
    if (!reading.frame.refusal.empty()) return;
    const std::vector<core::FrameSpot>& spots = reading.frame.spots;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < spots.size(); ++i) {
        reading.best.push_back(spots[i].column >= 0 ? core::RankSpot(reading.frame, i, phase)
                                                    : core::SpotRanking{"off the frame", {}, {}});
        if (!near || !reading.best.back().refusal.empty() || i >= reading.spots.spots.size()) continue;
        const core::FoundSpot& s = reading.spots.spots[i];
        const double distance = std::hypot(s.x - near->x, s.y - near->y);
        if (distance < nearest) {
            nearest = distance;
            reading.rankedSpot = i;
        }
    }
    if (reading.rankedSpot) reading.ranking = reading.best[*reading.rankedSpot];
}

json MicrographJson(const ImageFacts& image, const MicrographReading& reading) {
    JsonBuilder builder;
    return MicrographTree(builder, image, reading);
}

json SimulationJson(const core::SimulatedPattern& pattern, const core::SimulationSettings& settings) {
    JsonBuilder builder;
    return SimulationTree(builder, pattern, settings);
}

std::string CsvHeader() {
    std::string header;
    for (const RowColumn& column : RowColumns) header += std::string(header.empty() ? "" : ",") + column.name;
    return header + "\r\n";
}

std::string CsvRows(const std::string& source, const core::RunResult& result) {
    // The rows read nothing of the vectors as given: the result's own phase and c/a will do.
    const core::RunInput input{result.phase, result.axialRatio, {}};
    JsonBuilder builder;
    const json run = RunTree(builder, source, input, result, {});
    JsonReader reader;
    std::string rows;
    RunRows(reader, &run, [&rows](const RowValues<JsonReader>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) rows += ',';
            rows += CsvField(values[i]);
        }
        rows += "\r\n";
    });
    return rows;
}

}  // namespace results
