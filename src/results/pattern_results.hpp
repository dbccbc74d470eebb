// The patterns' results as data, built as RunTree builds a run's (any Builder: the JSON, Python's
// dicts and lists): the spots and the two-fold frame read off a micrograph, and a simulated
// zone-axis pattern.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/simulate.hpp"
#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"
#include "results/image_results.hpp"
#include "results/run_results.hpp"

namespace results {

// What a micrograph gave: its spots, the frame fitted to them and the phase check; with a phase,
// each spot's best (Q, P), and the full ranking of one spot.
struct MicrographReading {
    core::SpotsResult spots;
    core::TwoFoldFrame frame;
    core::PhaseCheck phaseCheck;
    int rankedPhase = 0;                  // 1..8: the phase each spot's best (Q, P) is of; 0 none
    std::vector<core::SpotRanking> best;  // one per spot when rankedPhase, by frame.spots
    std::optional<std::size_t> rankedSpot;
    std::optional<core::SpotRanking> ranking;  // of rankedSpot
};

// The image as a file gave it.
struct ImageFacts {
    std::string file;  // as messages name it
    std::string format;
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int channels = 0;
};

// Ranks each spot of the frame against `phase` (1..8) and, when `near` is given, the spot of the
// frame nearest it in full: what the batch tool and the Python module both give.
void RankSpots(MicrographReading& reading, int phase, const std::optional<core::PixelPoint>& near);

// The frame's own fields, without its spots (each spot of SpotsTree holds what the frame made of it).
template <typename Builder>
typename Builder::Value FrameTree(Builder& b, const core::TwoFoldFrame& frame) {
    typename Builder::Value fit = b.Object();
    AddFrameFields(b, fit, frame);
    return fit;
}

// The spots found, each with what the frame made of it and, with a phase, its best (Q, P).
template <typename Builder>
typename Builder::Value SpotsTree(Builder& b, const MicrographReading& reading) {
    typename Builder::Value spots = b.Array();
    const std::vector<core::FoundSpot>& found = reading.spots.spots;
    for (std::size_t i = 0; i < found.size(); ++i) {
        typename Builder::Value spot = b.Object();
        AddFoundSpotFields(b, spot, found[i]);
        if (reading.frame.refusal.empty() && i < reading.frame.spots.size()) {
            AddFrameSpotFields(b, spot, reading.frame, i);
        } else {
            for (const char* key : {"layer", "inPlane", "inPlaneSigma", "column", "residual", "fitted", "psi",
                                    "rho", "sigmaPsi", "sigmaRho", "match"})
                b.Add(spot, key, b.Null());
        }
        const core::SpotRanking* ranked = i < reading.best.size() ? &reading.best[i] : nullptr;
        if (ranked && ranked->refusal.empty() && !ranked->result.ranking.empty()) {
            const core::Hypothesis& h = ranked->result.ranking.front();
            typename Builder::Value best = b.Object();
            AddQP(b, best, h.q, h.p);
            b.Add(best, "weight", h.weight);
            b.Add(best, "chi2", h.chi2);
            b.Add(spot, "best", std::move(best));
        } else {
            b.Add(spot, "best", b.Null());
        }
        b.Append(spots, std::move(spot));
    }
    return spots;
}

// {image, beam, noise, gain, spots, fit, phaseCheck, rankedPhase, ranking, version}: the batch
// tool's JSON of --image.
template <typename Builder>
typename Builder::Value MicrographTree(Builder& b, const ImageFacts& image,
                                       const MicrographReading& reading) {
    typename Builder::Value tree = b.Object();
    typename Builder::Value facts = b.Object();
    b.Add(facts, "file", image.file);
    b.Add(facts, "format", image.format);
    b.Add(facts, "width", image.width);
    b.Add(facts, "height", image.height);
    b.Add(facts, "bitsPerSample", image.bitsPerSample);
    b.Add(facts, "channels", image.channels);
    b.Add(tree, "image", std::move(facts));
    b.Add(tree, "beam", BeamTree(b, reading.spots.beam));
    b.Add(tree, "noise", reading.spots.noise);
    b.Add(tree, "gain", reading.spots.gain);
    b.Add(tree, "spots", SpotsTree(b, reading));
    b.Add(tree, "fit", FrameTree(b, reading.frame));
    b.Add(tree, "phaseCheck", PhaseCheckTree(b, reading.phaseCheck));
    reading.rankedPhase ? b.Add(tree, "rankedPhase", core::PhaseNames[reading.rankedPhase])
                        : b.Add(tree, "rankedPhase", b.Null());
    if (reading.ranking && reading.ranking->refusal.empty()) {
        typename Builder::Value ranking = MeasureTree(b, reading.ranking->input, reading.ranking->result);
        b.Add(ranking, "spot", static_cast<int>(*reading.rankedSpot) + 1);
        b.Add(tree, "ranking", std::move(ranking));
    } else {
        b.Add(tree, "ranking", b.Null());
    }
    b.Add(tree, "version", app::InterfaceVersion);
    return tree;
}

template <typename Builder>
typename Builder::Value Vector3Tree(Builder& b, const core::Vector3& v) {
    typename Builder::Value tree = b.Array();
    b.Append(tree, v.x);
    b.Append(tree, v.y);
    b.Append(tree, v.z);
    return tree;
}

template <typename Builder>
typename Builder::Value SimulationTree(Builder& b, const core::SimulatedPattern& pattern,
                                       const core::SimulationSettings& settings) {
    const auto indicesOf = [&b](const std::array<int, 6>& indices) {
        typename Builder::Value tree = b.Array();
        for (const int h : indices) b.Append(tree, h);
        return tree;
    };
    typename Builder::Value tree = b.Object();
    b.Add(tree, "phase", core::PhaseNames[pattern.phase]);
    pattern.zoneAxis ? b.Add(tree, "zoneAxis", indicesOf(*pattern.zoneAxis))
                     : b.Add(tree, "zoneAxis", b.Null());
    typename Builder::Value frame = b.Object();
    b.Add(frame, "beam", Vector3Tree(b, pattern.frame.beam));
    b.Add(frame, "x", Vector3Tree(b, pattern.frame.xAxis));
    b.Add(frame, "y", Vector3Tree(b, pattern.frame.yAxis));
    b.Add(tree, "frame", std::move(frame));
    typename Builder::Value given = b.Object();
    b.Add(given, "gmax", settings.maxG);
    b.Add(given, "kv", settings.kiloVolts);
    b.Add(given, "shapeWidth", settings.shapeWidth);
    b.Add(given, "oddLayersAbsent", settings.oddLayersAbsent);
    b.Add(given, "cT2", settings.cT2);
    b.Add(given, "debyeWaller", settings.debyeWaller);
    b.Add(given, "minIntensity", settings.minIntensity);
    b.Add(tree, "settings", std::move(given));
    b.Add(tree, "wavelength", pattern.wavelength);
    b.Add(tree, "a", pattern.a);
    b.Add(tree, "c", pattern.c);
    typename Builder::Value reflections = b.Array();
    for (const core::SimulatedReflection& r : pattern.reflections) {
        typename Builder::Value entry = b.Object();
        b.Add(entry, "indices", indicesOf(r.indices));
        b.Add(entry, "x", r.x);
        b.Add(entry, "y", r.y);
        b.Add(entry, "excitationError", r.excitationError);
        b.Add(entry, "intensity", r.intensity);
        b.Append(reflections, std::move(entry));
    }
    b.Add(tree, "reflections", std::move(reflections));
    b.Add(tree, "version", app::InterfaceVersion);
    return tree;
}

nlohmann::ordered_json MicrographJson(const ImageFacts& image, const MicrographReading& reading);
nlohmann::ordered_json SimulationJson(const core::SimulatedPattern& pattern,
                                      const core::SimulationSettings& settings);

}  // namespace results
