// The spots of a micrograph and the two-fold frame fitted to them as a tree of any kind (the batch
// tool's JSON, the Python module's dicts and lists), built by the Builder of RunTree
// (run_results.hpp), so that the two cannot differ in a key, its place or a value.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <utility>

#include "core/run_values.hpp"
#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"

namespace results {

// A place on the image as a pair [x, y], as measure_points and fit_two_fold's beam take it.
template <typename Builder>
typename Builder::Value XYTree(Builder& b, double x, double y) {
    typename Builder::Value pair = b.Array();
    b.Append(pair, x);
    b.Append(pair, y);
    return pair;
}

// A found spot's own fields, added to `spot`.
template <typename Builder>
void AddFoundSpotFields(Builder& b, typename Builder::Value& spot, const core::FoundSpot& s) {
    b.Add(spot, "x", s.x);
    b.Add(spot, "y", s.y);
    b.Add(spot, "sigma", s.sigma);
    b.Add(spot, "width", s.width);
    b.Add(spot, "peak", s.peak);
    b.Add(spot, "intensity", s.intensity);
    b.Add(spot, "background", s.background);
    b.Add(spot, "snr", s.snr);
    b.Add(spot, "saturated", s.saturated);
}

template <typename Builder>
typename Builder::Value FoundSpotTree(Builder& b, const core::FoundSpot& s) {
    typename Builder::Value spot = b.Object();
    AddFoundSpotFields(b, spot, s);
    return spot;
}

// The transmitted beam FindSpots found, or null.
template <typename Builder>
typename Builder::Value BeamTree(Builder& b, const core::FoundBeam& beam) {
    if (!beam.found) return b.Null();
    typename Builder::Value tree = b.Object();
    b.Add(tree, "x", beam.x);
    b.Add(tree, "y", beam.y);
    b.Add(tree, "saturated", beam.saturated);
    b.Add(tree, "radius", beam.radius);
    b.Add(tree, "peak", beam.peak);
    b.Add(tree, "exclusion", beam.exclusion);
    return tree;
}

// What core::FindSpots found: {spots, beam (null when none was found), noise, gain}.
template <typename Builder>
typename Builder::Value SpotsTree(Builder& b, const core::SpotsResult& found) {
    typename Builder::Value spots = b.Array();
    for (const core::FoundSpot& s : found.spots) b.Append(spots, FoundSpotTree(b, s));
    typename Builder::Value tree = b.Object();
    b.Add(tree, "spots", std::move(spots));
    b.Add(tree, "beam", BeamTree(b, found.beam));
    b.Add(tree, "noise", found.noise);
    b.Add(tree, "gain", found.gain);
    return tree;
}

// The measurement core::RankSpot ranks for a spot of the frame, as the keywords of match (psi,
// rho, sigma in degrees, sigma_ratio a share of rho), so that match(phase, **keywords) is its
// ranking; empty for a spot that cannot be ranked.
inline std::optional<core::MeasureInput> SpotMatchInput(const core::TwoFoldFrame& frame, std::size_t index) {
    const std::optional<core::SpotMeasure> m = core::MeasureSpot(frame, index);
    if (!m) return std::nullopt;
    // As core::RankSpot weighs it, without its ranking.
    const core::RankOptions options;
    core::MeasureInput input;
    input.psi = std::clamp(m->psi, 0.0, 90.0);
    input.rho = m->rho;
    input.sigmaAngle = std::max(m->sigmaPsi, options.leastSigmaAngle);
    input.sigmaRatio = std::max(m->sigmaRho / m->rho, options.leastSigmaRatio);
    if (!core::MeasureInputProblem(input).empty()) return std::nullopt;
    return input;
}

// The frame's own fields (origin .. columns), added to `tree`.
template <typename Builder>
void AddFrameFields(Builder& b, typename Builder::Value& tree, const core::TwoFoldFrame& frame) {
    const double t = frame.tenFoldAxis * (std::numbers::pi / 180.0);  // as core::MeasureSpot turns it
    b.Add(tree, "origin", XYTree(b, frame.origin.x, frame.origin.y));
    b.Add(tree, "originSigma", frame.originSigma);
    b.Add(tree, "tenFoldAxis", frame.tenFoldAxis);
    b.Add(tree, "axisSigma", frame.axisSigma);
    b.Add(tree, "layerSpacing", frame.layerSpacing);
    b.Add(tree, "spacingSigma", frame.spacingSigma);
    // The first point of the ten-fold row, as core::MeasureSpot takes it.
    b.Add(tree, "rowSpot",
          XYTree(b, frame.origin.x + frame.layerSpacing * std::cos(t),
                 frame.origin.y + frame.layerSpacing * std::sin(t)));
    b.Add(tree, "residual", frame.residual);
    b.Add(tree, "mirrorScore", frame.mirrorScore);
    b.Add(tree, "layers", frame.layers);
    typename Builder::Value columns = b.Array();
    for (const core::FrameColumn& c : frame.columns) {
        typename Builder::Value column = b.Object();
        b.Add(column, "inPlane", c.inPlane);
        b.Add(column, "sigma", c.sigma);
        b.Add(column, "spots", c.spots);
        b.Add(column, "intensity", c.intensity);
        b.Append(columns, std::move(column));
    }
    b.Add(tree, "columns", std::move(columns));
}

// What the frame made of spot `i` (layer .. match), added to `spot`.
template <typename Builder>
void AddFrameSpotFields(Builder& b, typename Builder::Value& spot, const core::TwoFoldFrame& frame,
                        std::size_t i) {
    const core::FrameSpot& f = frame.spots[i];
    b.Add(spot, "layer", f.layer);
    b.Add(spot, "inPlane", f.inPlane);
    b.Add(spot, "inPlaneSigma", f.inPlaneSigma);
    f.column >= 0 ? b.Add(spot, "column", f.column) : b.Add(spot, "column", b.Null());
    b.Add(spot, "residual", f.residual);
    b.Add(spot, "fitted", XYTree(b, f.fitted.x, f.fitted.y));
    if (const std::optional<core::SpotMeasure> m = core::MeasureSpot(frame, i)) {
        b.Add(spot, "psi", m->psi);
        b.Add(spot, "rho", m->rho);
        b.Add(spot, "sigmaPsi", m->sigmaPsi);
        b.Add(spot, "sigmaRho", m->sigmaRho);
    } else {
        for (const char* key : {"psi", "rho", "sigmaPsi", "sigmaRho"}) b.Add(spot, key, b.Null());
    }
    if (const std::optional<core::MeasureInput> input = SpotMatchInput(frame, i)) {
        typename Builder::Value keywords = b.Object();
        b.Add(keywords, "psi", *input->psi);
        b.Add(keywords, "rho", *input->rho);
        b.Add(keywords, "sigma", input->sigmaAngle);
        b.Add(keywords, "sigma_ratio", input->sigmaRatio);
        b.Add(spot, "match", std::move(keywords));
    } else {
        b.Add(spot, "match", b.Null());
    }
}

// core::CheckPhase's hint, or null when there is no column off the ten-fold row.
template <typename Builder>
typename Builder::Value PhaseCheckTree(Builder& b, const core::PhaseCheck& check) {
    if (!check.refusal.empty()) return b.Null();
    typename Builder::Value phases = b.Array();
    for (const core::PhaseScore& s : check.phases) {
        typename Builder::Value score = b.Object();
        b.Add(score, "phase", core::PhaseNames[s.phase]);
        b.Add(score, "phaseNumber", s.phase);
        b.Add(score, "logLikelihood", s.logLikelihood);
        b.Add(score, "weight", s.weight);
        b.Add(score, "matched", s.matched);
        b.Append(phases, std::move(score));
    }
    typename Builder::Value phaseCheck = b.Object();
    b.Add(phaseCheck, "bestPhase", core::PhaseNames[check.bestPhase]);
    b.Add(phaseCheck, "bestPhaseNumber", check.bestPhase);
    b.Add(phaseCheck, "axialRatio", check.axialRatio);
    b.Add(phaseCheck, "axialRatioSigma", check.axialRatioSigma);
    b.Add(phaseCheck, "phases", std::move(phases));
    return phaseCheck;
}

// core::FitTwoFoldFrame's frame with each spot's psi and rho (core::MeasureSpot), the keywords of
// match for it, and the phase check (core::CheckPhase; null when there is no column off the
// ten-fold row). `frame` is one without a refusal.
template <typename Builder>
typename Builder::Value FrameTree(Builder& b, const core::TwoFoldFrame& frame,
                                  const core::PhaseCheck& check) {
    typename Builder::Value tree = b.Object();
    AddFrameFields(b, tree, frame);
    typename Builder::Value spots = b.Array();
    for (std::size_t i = 0; i < frame.spots.size(); ++i) {
        typename Builder::Value spot = b.Object();
        AddFrameSpotFields(b, spot, frame, i);
        b.Append(spots, std::move(spot));
    }
    b.Add(tree, "spots", std::move(spots));
    b.Add(tree, "phaseCheck", PhaseCheckTree(b, check));
    return tree;
}

}  // namespace results
