// The zone axes the program's own runs accept: what the simulation's tests and benchmark walk
// through.
#pragma once

#include <array>
#include <vector>

namespace testsupport {

// A zone axis a run accepted, with the set whose trace it lies on.
struct AcceptedAxis {
    int phase = 0;
    int q = 0;
    int p = 0;
    std::array<int, 6> indices{};
    float delta = 0;  // degrees from the trace
};

// Every accepted candidate of the 576 single-vector sets the window can set, each run with a fresh
// carry; worked out once.
const std::vector<AcceptedAxis>& AcceptedCandidates();

}  // namespace testsupport
