// What the web page's measure panel asks of the program's computation beside the running program:
// the ranking of a measurement, the same as the batch tool's `--measure` JSON, and psi and rho from
// three points of the pattern's image; and for the file panel's upload, whether a name is one the
// program takes for a file. Built into the page only. Each answer is JSON text, valid
// until the next call; a refusal is {"error": "..."}, and nothing goes to the page's error line.
// The page catches no C++ exception, so nothing here may throw: the input is checked first.
#include <emscripten/emscripten.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/dos_path.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "results/run_results.hpp"

namespace {

std::string answer;

const char* Answer(const nlohmann::ordered_json& json) {
    answer = json.dump();
    return answer.c_str();
}

const char* Refusal(const std::string& why) {
    return Answer({{"error", why}});
}

// A number of the request, left out or null; NaN when it is there but not a number.
std::optional<double> Number(const nlohmann::json& request, const char* key) {
    const auto field = request.find(key);
    if (field == request.end() || field->is_null()) return std::nullopt;
    return field->is_number() ? field->get<double>() : std::nan("");
}

// A holder reading: two numbers. Their range is MeasureInputProblem's to check.
std::optional<core::TiltReading> Reading(const nlohmann::json& reading) {
    if (!reading.is_array() || reading.size() != 2 || !reading[0].is_number() || !reading[1].is_number())
        return std::nullopt;
    return core::TiltReading{reading[0].get<double>(), reading[1].get<double>()};
}

}  // namespace

extern "C" {

// `request`: {"phase": "T4", "psi": 55.4, "rho": 9.75, "tilts": [[2.1, -4.0], ...], "g": [0.5, 1.2],
// "eta": 12.5, "sigmaAngle": 0.5, "sigmaRatio": 0.02, "plan": 1}; everything but the phase may be
// left out or null (the batch tool's defaults). "g" is the holder's reading at the G pattern: the
// tilts are then zone axes reached from it. "eta" (degrees) is the ten-fold row on the screen from
// the holder's x axis. "plan" is the place in the ranking of the hypothesis to plan (default the
// first).
EMSCRIPTEN_KEEPALIVE const char* pelorantis_rank(const char* request) {
    const nlohmann::json given = nlohmann::json::parse(request, nullptr, false);
    if (!given.is_object()) return Refusal("the request is not a JSON object");
    core::MeasureInput input;
    input.phase = 0;
    if (const auto phase = given.find("phase"); phase != given.end() && phase->is_string())
        for (int n = 1; n <= 8; ++n)
            if (*phase == core::PhaseNames[n]) input.phase = n;
    if (input.phase == 0) return Refusal("no phase T2..T16 given");
    input.psi = Number(given, "psi");
    input.rho = Number(given, "rho");
    if (const auto tilts = given.find("tilts"); tilts != given.end() && !tilts->is_null()) {
        if (!tilts->is_array()) return Refusal("the tilt readings are not a list");
        for (const auto& reading : *tilts) {
            const std::optional<core::TiltReading> read = Reading(reading);
            if (!read) return Refusal("a tilt reading is not two numbers");
            input.tilts.push_back(*read);
        }
    }
    if (const auto g = given.find("g"); g != given.end() && !g->is_null()) {
        input.g = Reading(*g);
        if (!input.g) return Refusal("G's reading is not two numbers");
    }
    input.eta = Number(given, "eta");
    if (const auto sigma = Number(given, "sigmaAngle")) input.sigmaAngle = *sigma;
    if (const auto sigma = Number(given, "sigmaRatio")) input.sigmaRatio = *sigma;
    if (const std::string why = core::MeasureInputProblem(input); !why.empty()) return Refusal(why);
    const core::MeasureResult ranked = core::RankMeasurement(input);
    // The plan of another hypothesis than the first: its place in the ranking, from 1.
    const std::optional<double> place = Number(given, "plan");
    if (!place || *place == 1) return Answer(results::MeasureJson(input, ranked));
    if (!(*place >= 1 && *place <= static_cast<double>(ranked.ranking.size()) &&
          *place == std::floor(*place)))
        return Refusal("no hypothesis at that place in the ranking");
    return Answer(
        results::MeasureJson(input, core::PlanFor(input, ranked, static_cast<std::size_t>(*place) - 1)));
}

// Pixels of the image: the transmitted beam, the first spot of the ten-fold row, the reflection V.
EMSCRIPTEN_KEEPALIVE const char* pelorantis_measure_points(double ox, double oy, double rx, double ry,
                                                           double vx, double vy, double pixelError) {
    const core::PixelPoint origin{ox, oy}, row{rx, ry}, v{vx, vy};
    if (const std::string why = core::PointsProblem(origin, row, v, pixelError); !why.empty())
        return Refusal(why);
    const core::PointsMeasurement m = core::MeasureFromPoints(origin, row, v, pixelError);
    return Answer({{"psi", m.psi},
                   {"rho", m.rho},
                   {"sigmaPsi", m.sigmaPsi},
                   {"sigmaRho", m.sigmaRho},
                   {"layerSpacing", m.layerSpacing},
                   {"length", m.length}});
}

// `length` bytes of a file's name (a NUL in it counts, as a name the system would cut short): why
// the program takes no file of that name, the rule the batch tool applies to its files, and the
// name as its messages show it: {"problem": "holds a control character", "shown": "a\\x0Ab.inp"};
// the problem is "" for a name it takes.
EMSCRIPTEN_KEEPALIVE const char* pelorantis_file_name_problem(const char* name, int length) {
    const std::string_view given(name, length > 0 ? static_cast<std::size_t>(length) : 0);
    return Answer({{"problem", base::FileNameProblem(given)}, {"shown", base::PrintableName(given)}});
}

}  // extern "C"
