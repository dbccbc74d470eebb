#include "core/run_session.hpp"

#include <algorithm>

#include "core/run_values.hpp"

namespace core {

RunInput InputOf(const Parameters& parameters) {
    RunInput input;
    input.phase = parameters.phase;
    input.axialRatio =
        IsValidPhase(parameters.phase) ? DefaultAxialRatio[parameters.phase] : parameters.axialRatio;
    const int count = std::clamp(parameters.vectorCount, 0, MaxVectors);
    for (int i = 1; i <= count; ++i) input.vectors.push_back(parameters.vectors[i]);
    return input;
}

}  // namespace core
