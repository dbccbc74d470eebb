#include "core/run_session.hpp"

#include <algorithm>

#include "core/run_values.hpp"

namespace core {

namespace {

float StandardAxialRatio(const Parameters& parameters) {
    return IsValidPhase(parameters.phase) ? DefaultAxialRatio[parameters.phase] : parameters.axialRatio;
}

}  // namespace

RunInput InputOf(const Parameters& parameters) {
    RunInput input;
    input.phase = parameters.phase;
    input.axialRatio = StandardAxialRatio(parameters);
    const int count = std::clamp(parameters.vectorCount, 0, MaxVectors);
    for (int i = 1; i <= count; ++i) input.vectors.push_back(parameters.vectors[i]);
    return input;
}

void TakeStandardAxialRatio(Parameters& parameters) {
    parameters.axialRatio = StandardAxialRatio(parameters);
}

}  // namespace core
