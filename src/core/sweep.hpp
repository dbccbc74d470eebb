// Sets of single-vector runs asked for at once: phases, Q symbols and a range of P.
#pragma once

#include <string>
#include <vector>

#include "core/run_result.hpp"

namespace core {

struct SweepRequest {
    std::vector<int> phases;  // 1..8; empty: all eight
    std::vector<int> qs;      // 1..4; empty: all four
    int pMin = 1;
    int pMax = 0;  // 0: MaxWindowP of each phase, the range the window cycles
};

// Why the request cannot be swept, or empty.
std::string SweepRequestProblem(const SweepRequest& request);
// Every single-vector run of the request with its phase's standard c/a, phase by phase, then Q,
// then P.
std::vector<RunInput> SweepInputs(const SweepRequest& request);

// The request as the batch tool's options write it: PHASES "all" or a list "T2,T6", Q a list
// "t,1/t" (empty: all), P "MIN..MAX" or one number (empty: the window's range). Empty when taken.
std::string SweepRequestFromText(const std::string& phases, const std::string& qs, const std::string& p,
                                 SweepRequest& request);

}  // namespace core
