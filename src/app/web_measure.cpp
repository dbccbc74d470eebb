// What the web page's measure panel asks of the program's computation beside the running program:
// the ranking of a measurement, the same as the batch tool's `--measure` JSON, and psi and rho from
// three points of the pattern's image; the spots of the image and the two-fold frame fitted to them,
// as the batch tool's `--image` reads them; the simulated pattern of a zone axis; and for the file
// panel's upload, whether a name is one the program takes for a file. Built into the page only. Each answer
// is JSON text, valid until the next call; a refusal is {"error": "..."}, and nothing goes to the page's
// error line. The page catches no C++ exception, so nothing here may throw: the input is checked first.
#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/dos_path.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "core/simulate.hpp"
#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"
#include "results/pattern_results.hpp"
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

// The results' trees (pattern_results.hpp) as JSON, every value with the type it comes with.
struct JsonBuilder {
    using Value = nlohmann::ordered_json;

    static Value Object() { return Value::object(); }
    static Value Array() { return Value::array(); }
    static Value Null() { return Value(nullptr); }
    template <typename V>
    static void Add(Value& object, const char* key, V&& value) {
        object.emplace(key, Value(std::forward<V>(value)));
    }
    template <typename V>
    static void Append(Value& array, V&& value) {
        array.emplace_back(std::forward<V>(value));
    }
};

// The spots of the image the panel handed over last and the frame fitted to them: kept between
// calls, so that a marker dragged refits and a spot hovered is ranked without finding them again.
results::MicrographReading reading;
bool spotsFound = false;

// The spots, the frame (null when it is refused, with the reason) and the phase check, each spot
// with what the frame made of it: the pieces of the batch tool's --image JSON.
const char* ReadingAnswer() {
    JsonBuilder b;
    nlohmann::ordered_json tree = b.Object();
    b.Add(tree, "beam", results::BeamTree(b, reading.spots.beam));
    b.Add(tree, "noise", reading.spots.noise);
    b.Add(tree, "gain", reading.spots.gain);
    b.Add(tree, "spots", results::SpotsTree(b, reading));
    if (reading.frame.refusal.empty()) {
        b.Add(tree, "fit", results::FrameTree(b, reading.frame));
        b.Add(tree, "phaseCheck", results::PhaseCheckTree(b, reading.phaseCheck));
    } else {
        b.Add(tree, "fit", b.Null());
        b.Add(tree, "refusal", "no two-fold frame: " + reading.frame.refusal);
    }
    return Answer(tree);
}

void Fit(const std::optional<core::PixelPoint>& beam) {
    reading.frame = core::FitTwoFoldFrame(reading.spots.spots, beam);
    reading.phaseCheck = reading.frame.refusal.empty() ? core::CheckPhase(reading.frame) : core::PhaseCheck{};
    reading.rankedPhase = 0;
    reading.best.clear();
    reading.rankedSpot.reset();
    reading.ranking.reset();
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

// The spots of an image of `width` x `height` float samples in rows (the panel's decoded image,
// copied into the page's memory by the caller, who frees it after the call: nothing of it is kept),
// and the frame fitted to them from the beam found: {beam, noise, spots, fit, phaseCheck}, or
// {"error"} when the image gives no spots, or with "fit": null and the "refusal" of the frame. The
// keys are the batch tool's (results::MicrographTree's) for the same reading.
EMSCRIPTEN_KEEPALIVE const char* pelorantis_find_spots(const float* samples, int width, int height,
                                                       double threshold) {
    spotsFound = false;
    reading = {};
    const core::ImageView view{samples, width, height, 0, core::SampleType::Float32};
    if (const std::string why = core::ImageViewProblem(view); !why.empty()) return Refusal(why);
    core::SpotOptions options;
    if (std::isfinite(threshold) && threshold > 0) options.threshold = threshold;
    reading.spots = core::FindSpots(view, options);
    if (!reading.spots.refusal.empty()) return Refusal(reading.spots.refusal);
    spotsFound = true;
    const core::FoundBeam& beam = reading.spots.beam;
    Fit(beam.found ? std::optional<core::PixelPoint>(core::PixelPoint{beam.x, beam.y}) : std::nullopt);
    return ReadingAnswer();
}

// The frame fitted again to the spots found last, from the beam at (x, y) (a marker moved there);
// the same answer as pelorantis_find_spots.
EMSCRIPTEN_KEEPALIVE const char* pelorantis_refit(double x, double y) {
    if (!spotsFound) return Refusal("no spots have been found");
    if (!std::isfinite(x) || !std::isfinite(y)) return Refusal("the beam is not at a place of the image");
    Fit(core::PixelPoint{x, y});
    return ReadingAnswer();
}

// Every spot of the frame ranked against phase 1..8, as the batch tool's --image --phase ranks
// them: the spots of pelorantis_find_spots's answer, each with its "best" (Q, P) or null.
EMSCRIPTEN_KEEPALIVE const char* pelorantis_rank_spots(int phase) {
    if (!spotsFound) return Refusal("no spots have been found");
    if (phase < 1 || phase > 8) return Refusal("no phase T2..T16 given");
    if (!reading.frame.refusal.empty()) return Refusal("no two-fold frame: " + reading.frame.refusal);
    results::RankSpots(reading, phase, std::nullopt);
    JsonBuilder b;
    nlohmann::ordered_json tree = b.Object();
    b.Add(tree, "phase", core::PhaseNames[phase]);
    b.Add(tree, "spots", results::SpotsTree(b, reading));
    return Answer(tree);
}

// `request`: {"phase": "T8", "zoneAxis": [h1, ..., h6], "q": 3, "p": 6, "gmax": 0.5,
// "minIntensity": 1e-5}: the simulated pattern of the zone axis, as the batch tool's --simulate
// JSON (the settings left out at their defaults), with "v": whether V(q, p) is excited there, its
// form, place and s (null without q and p).
EMSCRIPTEN_KEEPALIVE const char* pelorantis_simulate(const char* request) {
    const nlohmann::json given = nlohmann::json::parse(request, nullptr, false);
    if (!given.is_object()) return Refusal("the request is not a JSON object");
    int phase = 0;
    if (const auto named = given.find("phase"); named != given.end() && named->is_string())
        for (int n = 1; n <= 8; ++n)
            if (*named == core::PhaseNames[n]) phase = n;
    if (phase == 0) return Refusal("no phase T2..T16 given");
    const auto axis = given.find("zoneAxis");
    if (axis == given.end() || !axis->is_array() || axis->size() != 6)
        return Refusal("the zone axis is not six whole numbers");
    std::array<int, 6> zoneAxis{};
    for (std::size_t j = 0; j < 6; ++j) {
        const nlohmann::json& h = (*axis)[j];
        if (!h.is_number_integer() || std::abs(h.get<long long>()) > 1000)
            return Refusal("the zone axis is not six whole numbers");
        zoneAxis[j] = static_cast<int>(h.get<long long>());
    }
    core::SimulationSettings settings;
    if (const auto gmax = Number(given, "gmax")) settings.maxG = *gmax;
    if (const auto weakest = Number(given, "minIntensity")) settings.minIntensity = *weakest;
    if (const std::string why = core::SimulationSettingsProblem(settings); !why.empty()) return Refusal(why);
    if (const std::string why = core::SimulationProblem(phase, zoneAxis, settings); !why.empty())
        return Refusal(why);
    nlohmann::ordered_json tree =
        results::SimulationJson(core::SimulatePattern(phase, zoneAxis, settings), settings);
    const auto q = given.find("q"), p = given.find("p");
    if (q != given.end() && p != given.end() && q->is_number_integer() && p->is_number_integer() &&
        q->get<long long>() >= 1 && q->get<long long>() <= 4 && p->get<long long>() >= 0 &&
        p->get<long long>() <= 1000) {
        const core::VectorExcitation v =
            core::VectorExcitationAt(phase, static_cast<int>(q->get<long long>()),
                                     static_cast<int>(p->get<long long>()), zoneAxis, settings);
        tree["v"] = {{"indices", v.indices},
                     {"x", v.x},
                     {"y", v.y},
                     {"excitationError", v.excitationError},
                     {"intensity", v.intensity},
                     {"excited", v.excited}};
    } else {
        tree["v"] = nullptr;
    }
    return Answer(tree);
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
