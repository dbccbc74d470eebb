#include "core/run_pipeline.hpp"

#include <algorithm>

#include "base/text_conversions.hpp"
#include "core/indexing_state.hpp"

namespace core {

void ResetRun() {
    for (int i = 1; i <= 10; ++i) state.vectorColours[i] = state.monochrome ? 0 : DefaultColours[i];
    state.qLabels.Fill({});
    state.pLabels.Fill({});
    const int shown = std::min<int>(state.vectorCount, 10);
    for (int i = 1; i <= shown; ++i) state.pLabels[i] = base::IntToText(state.vectors[i].p);
    for (int i = 1; i <= shown; ++i)
        if (IsValidQ(state.vectors[i].q)) state.qLabels[i] = QLabelTable[state.vectors[i].q];
    for (auto& spot : state.spots.items) spot = {};
    for (auto& labels : state.candidateLabels.items) labels.Fill({});
    for (auto& deltas : state.candidateDeltas.items) deltas.Fill(0.0f);
    for (auto& angles : state.candidateTraceAngles.items) angles.Fill(0.0f);
    state.spotCount = 0;
}

void ClearCandidates() {
    for (auto& labels : state.candidateLabels.items) labels.Fill({});
    state.candidateLabels[1][1] = "0 0 0 0 -1 0";
    state.candidateLabels[1][2] = "-1 1 0 0 0 0";
    for (auto& deltas : state.candidateDeltas.items) deltas.Fill(0.0f);
}

RunInput RunInputFromState() {
    RunInput input;
    input.phase = state.phase;
    input.axialRatio = IsValidPhase(state.phase) ? DefaultAxialRatio[state.phase] : state.axialRatio;
    const int count = std::clamp<int>(state.vectorCount, 0, MaxVectors);
    for (int i = 1; i <= count; ++i) input.vectors.push_back(state.vectors[i]);
    return input;
}

void StoreForReadout(const RunResult& result) {
    for (const VectorResult& vector : result.vectors) {
        for (const Spot& spot : vector.spots) {
            if (spot.number > MaxSpots) return;
            state.spotCount = static_cast<std::uint8_t>(spot.number);
            state.spots[spot.number] = {static_cast<std::int16_t>(spot.screenX),
                                        static_cast<std::int16_t>(spot.screenY)};
            for (const Candidate& c : spot.candidates) {
                if (!c.accepted || c.slot > MaxCandidates) continue;
                std::string label;
                for (std::size_t j = 0; j < 5; ++j) label += base::IntToTextSpaced(c.indices[j]);
                label += base::IntToText(c.indices[5]);
                state.candidateLabels[spot.number][c.slot] = base::CutText(label, MaxLabelLength);
                state.candidateDeltas[spot.number][c.slot] = c.delta;
                state.candidateTraceAngles[spot.number][c.slot] =
                    vector.traceAngles[static_cast<std::size_t>(c.traceRow - 1)];
            }
        }
    }
}

}  // namespace core
