// The simulated pattern of a zone axis that a screen has listed (the readout's candidates of a spot,
// the measure screen's plan), drawn over the drawing area: the reflections as dots sized by their
// intensity, the axis's indices, theta and delta, and where V lies and whether it is excited there.
// The arrow keys go through the listed axes; a click or Escape puts back what was there.
#pragma once

#include <array>
#include <vector>

#include "core/simulate.hpp"

namespace mainscreen {

struct ListedZoneAxis {
    std::array<int, 6> indices{};
    double theta = 0;  // degrees from the ten-fold axis
    double delta = 0;  // degrees off its trace row
    int traceRow = 0;  // 1..5, 0 when not known
};

// The zone axes a screen lists, in its order, and the run's phase and V(Q, P) they were found for.
struct ListedZoneAxes {
    int phase = 0;  // 1..8
    int q = 0;      // 1..4
    int p = 0;
    std::vector<ListedZoneAxis> axes;
};

// The key that shows the pattern, on the screens that list zone axes.
bool IsSimulateKey(int key);

// The pattern of the first listed axis, until a click or Escape; Right or Down shows the next axis,
// Left or Up the one before (a beep at either end). The drawing area is then as it was, pixel for
// pixel. Does nothing when no axis is listed.
void ShowSimulatedPattern(const ListedZoneAxes& listed);

// The pattern of axes[index] drawn over the drawing area, without waiting.
void DrawSimulatedPattern(const ListedZoneAxes& listed, std::size_t index);

// The pattern of a zone axis alone as a picture (the batch tool's --png of --simulate), with these
// settings: the strongest reflections named by their indices, no V, no keys.
void DrawSimulatedPicture(int phase, const std::array<int, 6>& zoneAxis,
                          const core::SimulationSettings& settings);

}  // namespace mainscreen
