#include "results/image_results.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/measure.hpp"
#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"
#include "support/synthetic_micrograph.hpp"

namespace {

// The keywords the results give for match are the measurement core::RankSpot ranks, value for
// value, for every spot of a frame; a spot RankSpot refuses has none.
TEST(ImageResults, TheMatchKeywordsAreRankSpotsMeasurement) {
    testsupport::MicrographSpec spec;
    spec.width = spec.height = 384;
    spec.originX = 190.2;
    spec.originY = 195.7;
    spec.phase = 2;
    spec.layerSpacing = 19;
    spec.turn = 146;
    const testsupport::Micrograph m = testsupport::MakeMicrograph(spec);
    const core::SpotsResult found =
        core::FindSpots({m.samples.data(), m.width, m.height, 0, core::SampleType::UInt16});
    // A spot on the beam, which measures nothing.
    std::vector<core::FoundSpot> spots = found.spots;
    spots.push_back({found.beam.x, found.beam.y, 0.05, 1.8, 500, 5000, 150, 30, false});
    const core::TwoFoldFrame frame =
        core::FitTwoFoldFrame(spots, core::PixelPoint{found.beam.x, found.beam.y});
    ASSERT_EQ(frame.refusal, "");
    int ranked = 0, unranked = 0;
    for (std::size_t i = 0; i < frame.spots.size(); ++i) {
        SCOPED_TRACE("spot " + std::to_string(i));
        const core::SpotRanking ranking = core::RankSpot(frame, i, spec.phase);
        const std::optional<core::MeasureInput> input = results::SpotMatchInput(frame, i);
        ASSERT_EQ(input.has_value(), ranking.refusal.empty());
        if (!input) {
            ++unranked;
            continue;
        }
        ++ranked;
        EXPECT_EQ(input->psi, ranking.input.psi);
        EXPECT_EQ(input->rho, ranking.input.rho);
        EXPECT_EQ(input->sigmaAngle, ranking.input.sigmaAngle);
        EXPECT_EQ(input->sigmaRatio, ranking.input.sigmaRatio);
        EXPECT_TRUE(input->tilts.empty() && !input->g && !input->eta && input->maxP == 0);
    }
    EXPECT_GT(ranked, 50);
    EXPECT_GT(unranked, 0);  // the spot on the beam
}

}  // namespace
