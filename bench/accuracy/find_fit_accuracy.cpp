// How well spots found and a frame fitted read a two-fold (G) micrograph without clicks: over
// synthetic 1024^2 16-bit patterns drawn from seeds (testsupport::RandomSpec: every phase, V among
// the window's sets, 10..135 px layer lines, rotation, blur, dose, mistilt, a saturated beam and its
// halo, odd 00l absent in a quarter), the ten-fold direction and the spacing against the truth, V's
// psi and rho, and whether the true (Q, P) ranks first, per phase and for the odd-00l patterns.
// Usage: find_fit_accuracy [patterns] [first seed]   (the unit tests use seeds below 1000)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/spots.hpp"
#include "core/two_fold_frame.hpp"
#include "support/synthetic_micrograph.hpp"

namespace {

// Each seed goes through one chain: a drawn pattern with known truth, the spots found in it, the
// frame fitted to them, then the spot at V measured and ranked. A step that fails ends the chain
// for that pattern, so each error list holds only the patterns that got that far, while the
// tallies count every pattern. The errors are gathered over the whole loop and reduced to
// percentiles and shares at the end.
constexpr double Degree = std::numbers::pi / 180.0;

// Takes its own copy to sort, so the caller's list keeps its order. The index is q times the size,
// rounded down and capped at the last element: of ten values, 0.5 reads index 5, and 1.0 gives 10,
// capped to 9, the largest. An empty list gives NaN.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(
        std::min<double>(static_cast<double>(v.size()) - 1, q * static_cast<double>(v.size())))];
}

// Patterns seen, and those among them whose true (Q, P) ranked first.
struct Tally {
    int patterns = 0;
    int first = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0: no pattern is run, the shares print as 0.0 and the
    // percentiles as nan.
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const unsigned long long firstSeed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;
    std::vector<double> axisErrors, spacingErrors, psiErrors, rhoErrors;
    // byPhase is indexed by the phase number itself; the report reads slots 1 to 8.
    Tally byPhase[9], odd, all;
    int framed = 0, axisWithin = 0, spacingWithin = 0, vFound = 0;
    for (int n = 0; n < count; ++n) {
        const testsupport::MicrographSpec spec =
            testsupport::RandomSpec(firstSeed + static_cast<unsigned long long>(n));
        const testsupport::Micrograph m = testsupport::MakeMicrograph(spec);
        const core::ImageView view{m.samples.data(), m.width, m.height, 0, core::SampleType::UInt16};
        const core::SpotsResult found = core::FindSpots(view);
        const core::TwoFoldFrame frame =
            core::FitTwoFoldFrame(found.spots, core::PixelPoint{found.beam.x, found.beam.y});
        ++all.patterns;
        ++byPhase[spec.phase].patterns;
        if (spec.oddAxialAbsent) ++odd.patterns;
        // Stays false when the frame is refused, V is not found or measured, or the ranking is
        // refused, so each of these counts as a miss.
        bool first = false;
        if (frame.refusal.empty()) {
            ++framed;
            double axis = std::fabs(frame.tenFoldAxis - m.axisDegrees);
            // An axis has no sense of direction: 179.95 against 0.02 degrees is an error of 0.07,
            // not 179.93.
            axis = std::min(axis, 180 - axis);
            axisErrors.push_back(axis);
            axisWithin += axis <= 0.1;
            // Relative to the truth: 21.42 px read for 21.40 gives about 0.00093, just within the
            // 1e-3 limit.
            const double spacing = std::fabs(frame.layerSpacing / m.layerSpacing - 1);
            spacingErrors.push_back(spacing);
            spacingWithin += spacing <= 1e-3;
            // V: the found spot nearest its true place.
            const double inPlane = testsupport::InPlaneOfQ(spec.phase, spec.vq);
            double vx = 0, vy = 0;
            testsupport::PositionOf(m, spec.vp, inPlane, vx, vy);
            // The size of the list stands for no spot found.
            std::size_t nearest = found.spots.size();
            // Only a spot less than 2 px away counts as V; without this limit a missing V would be
            // measured on some other spot.
            double nearestD = 2.0;
            for (std::size_t i = 0; i < found.spots.size(); ++i) {
                const double d = std::hypot(found.spots[i].x - vx, found.spots[i].y - vy);
                if (d < nearestD) {
                    nearestD = d;
                    nearest = i;
                }
            }
            if (nearest < found.spots.size()) {
                const auto measured = core::MeasureSpot(frame, nearest);
                if (measured) {
                    ++vFound;
                    // The truth in units of the layer spacing: with P = 6 and an in-plane part of
                    // 6, psi is 45 degrees and rho about 8.49.
                    const double psi = std::atan2(spec.vp, inPlane) / Degree;
                    const double rho = std::hypot(spec.vp, inPlane);
                    psiErrors.push_back(std::fabs(measured->psi - psi));
                    rhoErrors.push_back(std::fabs(measured->rho / rho - 1));
                    // The true phase is given, so this scores the choice of (Q, P) only, not that
                    // of the phase.
                    const core::SpotRanking ranking = core::RankSpot(frame, nearest, spec.phase);
                    // The test for an empty ranking must come before front().
                    first = ranking.refusal.empty() && !ranking.result.ranking.empty() &&
                            ranking.result.ranking.front().q == spec.vq &&
                            ranking.result.ranking.front().p == spec.vp;
                }
            }
        }
        // Added outside the frame check, so that refused frames lower the share.
        all.first += first;
        byPhase[spec.phase].first += first;
        if (spec.oddAxialAbsent) odd.first += first;
        // The seed printed reproduces the pattern alone when given as the first seed with a count
        // of 1.
        if (!first && std::getenv("FIND_FIT_VERBOSE"))
            std::printf("missed seed %llu: T%d (%d, %d) spacing %.1f turn %.1f odd %d: %s\n",
                        firstSeed + static_cast<unsigned long long>(n), 2 * spec.phase, spec.vq, spec.vp,
                        spec.layerSpacing, spec.turn, spec.oddAxialAbsent, frame.refusal.c_str());
    }
    const auto share = [](int a, int b) { return b > 0 ? 100.0 * a / b : 0.0; };
    std::printf(
        "%d patterns (seeds %llu..%llu): framed %.1f%%, axis within 0.1 deg %d, spacing within 0.1%% %d, V "
        "found %d\n",
        count, firstSeed, firstSeed + static_cast<unsigned long long>(count) - 1, share(framed, count),
        axisWithin, spacingWithin, vFound);
    // Taken over framed patterns only, so read it beside the framed share: refusing hard patterns
    // would also make these errors smaller.
    std::printf("axis error deg: median %.4f, 90%% %.4f, largest %.4f\n", Percentile(axisErrors, 0.5),
                Percentile(axisErrors, 0.9), Percentile(axisErrors, 1.0));
    std::printf("spacing error: median %.5f%%, 90%% %.5f%%, largest %.5f%%\n",
                100 * Percentile(spacingErrors, 0.5), 100 * Percentile(spacingErrors, 0.9),
                100 * Percentile(spacingErrors, 1.0));
    std::printf("V psi error deg: median %.4f, 90%% %.4f, largest %.4f\n", Percentile(psiErrors, 0.5),
                Percentile(psiErrors, 0.9), Percentile(psiErrors, 1.0));
    std::printf("V rho error: median %.4f%%, 90%% %.4f%%, largest %.4f%%\n", 100 * Percentile(rhoErrors, 0.5),
                100 * Percentile(rhoErrors, 0.9), 100 * Percentile(rhoErrors, 1.0));
    std::printf("truth first: %.1f%% (%d of %d); odd 00l absent %.1f%% (%d of %d)\n",
                share(all.first, all.patterns), all.first, all.patterns, share(odd.first, odd.patterns),
                odd.first, odd.patterns);
    for (int phase = 1; phase <= 8; ++phase)
        std::printf("  T%-2d %5.1f%% (%d of %d)\n", 2 * phase,
                    share(byPhase[phase].first, byPhase[phase].patterns), byPhase[phase].first,
                    byPhase[phase].patterns);
    return 0;
}
