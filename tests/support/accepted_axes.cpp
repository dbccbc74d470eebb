#include "support/accepted_axes.hpp"

#include "core/indexing.hpp"
#include "core/sweep.hpp"

namespace testsupport {

const std::vector<AcceptedAxis>& AcceptedCandidates() {
    static const std::vector<AcceptedAxis> found = [] {
        std::vector<AcceptedAxis> all;
        for (const core::RunInput& input : core::SweepInputs({})) {
            core::RunCarry carry;
            const core::RunResult run = core::ComputeRun(input, carry);
            for (const core::VectorResult& vector : run.vectors)
                for (const core::Spot& spot : vector.spots)
                    for (const core::Candidate& c : spot.candidates)
                        if (c.accepted) all.push_back({run.phase, vector.q, vector.p, c.indices, c.delta});
        }
        return all;
    }();
    return found;
}

}  // namespace testsupport
