#include "core/two_fold_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/spots.hpp"
#include "support/synthetic_micrograph.hpp"

namespace {

using testsupport::MakeMicrograph;
using testsupport::Micrograph;
using testsupport::MicrographKind;
using testsupport::MicrographSpec;

constexpr double FrameDegree = std::numbers::pi / 180.0;

core::ImageView MicrographViewOf(const Micrograph& m) {
    return {m.samples.data(), m.width, m.height, 0, core::SampleType::UInt16};
}

struct PatternReading {
    core::SpotsResult found;
    core::TwoFoldFrame frame;
};

PatternReading ReadPattern(const Micrograph& m) {
    PatternReading r;
    r.found = core::FindSpots(MicrographViewOf(m));
    r.frame = core::FitTwoFoldFrame(r.found.spots, core::PixelPoint{r.found.beam.x, r.found.beam.y});
    return r;
}

// The found spot nearest a place, within `reach` pixels, or the number of spots.
std::size_t NearestFoundSpot(const core::SpotsResult& found, double x, double y, double reach = 2) {
    std::size_t best = found.spots.size();
    for (std::size_t i = 0; i < found.spots.size(); ++i) {
        const double d = std::hypot(found.spots[i].x - x, found.spots[i].y - y);
        if (d < reach) {
            reach = d;
            best = i;
        }
    }
    return best;
}

double FrameAxisError(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 180 - d);
}

// Drawn patterns of every phase (testsupport::RandomSpec: spacing, rotation, blur, dose, mistilt,
// beam, odd 00l absent in a quarter), and the frame and V against the truth. The large held-out run
// is bench/accuracy/find_fit_accuracy.
TEST(TwoFoldFrame, ReadsDrawnPatternsOfEveryPhase) {
    int patterns = 0, first = 0, odd = 0;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        MicrographSpec spec = testsupport::RandomSpec(seed);
        if (seed % 4 == 0) spec.oddAxialAbsent = true;
        const Micrograph m = MakeMicrograph(spec);
        const PatternReading r = ReadPattern(m);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": T" + std::to_string(2 * spec.phase) + " (" +
                     std::to_string(spec.vq) + ", " + std::to_string(spec.vp) + "), spacing " +
                     std::to_string(spec.layerSpacing));
        ASSERT_EQ(r.frame.refusal, "");
        EXPECT_LT(FrameAxisError(r.frame.tenFoldAxis, m.axisDegrees), 0.1);
        EXPECT_NEAR(r.frame.layerSpacing / m.layerSpacing, 1, 1e-3);
        EXPECT_GT(r.frame.mirrorScore, 0.8);
        const double inPlane = testsupport::InPlaneOfQ(spec.phase, spec.vq);
        double vx = 0, vy = 0;
        testsupport::PositionOf(m, spec.vp, inPlane, vx, vy);
        const std::size_t v = NearestFoundSpot(r.found, vx, vy);
        ASSERT_LT(v, r.found.spots.size());
        const auto measured = core::MeasureSpot(r.frame, v);
        ASSERT_TRUE(measured.has_value());
        EXPECT_NEAR(measured->psi, std::atan2(spec.vp, inPlane) / FrameDegree, 0.05);
        EXPECT_EQ(r.frame.spots[v].layer * (r.frame.spots[v].layer < 0 ? -1 : 1), spec.vp);
        const core::SpotRanking ranking = core::RankSpot(r.frame, v, spec.phase);
        ASSERT_EQ(ranking.refusal, "");
        ++patterns;
        odd += spec.oddAxialAbsent;
        first += ranking.result.ranking.front().q == spec.vq && ranking.result.ranking.front().p == spec.vp;
    }
    EXPECT_GE(odd, 6);
    EXPECT_GE(first, patterns * 97 / 100) << first << " of " << patterns << " ranked first";
}

// Without the odd 00l the first spot of the ten-fold row is the second layer line: the spacing is
// still the one every spot gives, and the 00l spots are counted in it.
TEST(TwoFoldFrame, AnAbsentOdd00lDoesNotHalveTheSpacing) {
    MicrographSpec spec;
    spec.phase = 3;
    spec.layerSpacing = 23.7;
    spec.turn = 131;
    spec.oddAxialAbsent = true;
    spec.vq = 2;
    spec.vp = 5;
    const Micrograph m = MakeMicrograph(spec);
    const PatternReading r = ReadPattern(m);
    ASSERT_EQ(r.frame.refusal, "");
    EXPECT_NEAR(r.frame.layerSpacing, 23.7, 0.01);
    double x = 0, y = 0;
    testsupport::PositionOf(m, 2, 0, x, y);
    const std::size_t row = NearestFoundSpot(r.found, x, y);
    ASSERT_LT(row, r.found.spots.size());
    EXPECT_EQ(std::abs(r.frame.spots[row].layer), 2);
    testsupport::PositionOf(m, 1, 0, x, y);
    EXPECT_EQ(NearestFoundSpot(r.found, x, y), r.found.spots.size()) << "an absent 001 was found";
}

// The beam's halo does not pull the first spot of the ten-fold row towards it: a T14 pattern with
// 14.3 px layer lines and a bright saturated beam.
TEST(TwoFoldFrame, TheRowSpotBesideASaturatedBeamIsWhereItIs) {
    MicrographSpec spec;
    spec.phase = 7;
    spec.layerSpacing = 14.3;
    spec.turn = 63.4;
    spec.beamPeak = 3e7;
    spec.beamWidth = 2.8;
    spec.haloAmplitude = 40000;
    spec.haloRadius = 10;
    spec.dose = 3000;
    const Micrograph m = MakeMicrograph(spec);
    const PatternReading r = ReadPattern(m);
    EXPECT_TRUE(r.found.beam.saturated);
    EXPECT_NEAR(r.found.beam.x, spec.originX, 0.5);
    EXPECT_NEAR(r.found.beam.y, spec.originY, 0.5);
    for (const int layer : {1, -1}) {
        double x = 0, y = 0;
        testsupport::PositionOf(m, layer, 0, x, y);
        const std::size_t row = NearestFoundSpot(r.found, x, y, 3);
        ASSERT_LT(row, r.found.spots.size()) << "layer " << layer;
        EXPECT_LT(std::hypot(r.found.spots[row].x - x, r.found.spots[row].y - y), 0.5) << "layer " << layer;
    }
    ASSERT_EQ(r.frame.refusal, "");
    EXPECT_NEAR(r.frame.origin.x, spec.originX, 0.1);
    EXPECT_NEAR(r.frame.origin.y, spec.originY, 0.1);
    // No spot is the beam, and none sits inside its plateau.
    for (const core::FoundSpot& s : r.found.spots)
        EXPECT_GT(std::hypot(s.x - spec.originX, s.y - spec.originY), r.found.beam.radius);
}

// Patterns without a periodic direction are refused, each with its reason; so are too few spots.
TEST(TwoFoldFrame, RefusesWhatHasNoFrame) {
    MicrographSpec tenFold;
    tenFold.kind = MicrographKind::TenFold;
    tenFold.layerSpacing = 70;
    MicrographSpec noise;
    noise.kind = MicrographKind::Noise;
    for (const auto& [spec, refusal] :
         {std::pair{tenFold, std::string("no periodic direction: a ten-fold pattern or noise")},
          std::pair{noise, std::string("too few spots: ")}}) {
        const Micrograph m = MakeMicrograph(spec);
        const PatternReading r = ReadPattern(m);
        EXPECT_EQ(r.frame.refusal.substr(0, refusal.size()), refusal) << r.found.spots.size() << " spots";
        EXPECT_FALSE(core::MeasureSpot(r.frame, 0).has_value());
        EXPECT_EQ(core::RankSpot(r.frame, 0, 1).refusal, "no frame: " + r.frame.refusal);
        EXPECT_EQ(core::CheckPhase(r.frame).refusal, "no frame: " + r.frame.refusal);
    }
    // A ten-fold pattern of many spots, fitted from its spots alone, and spots scattered at random.
    const core::SpotsResult tenFoldSpots = core::FindSpots(MicrographViewOf(MakeMicrograph(tenFold)));
    EXPECT_GT(tenFoldSpots.spots.size(), 40u);
    EXPECT_EQ(core::FitTwoFoldFrame(tenFoldSpots.spots).refusal,
              "no periodic direction: a ten-fold pattern or noise");
    std::vector<core::FoundSpot> scattered;
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 300; ++i)
        scattered.push_back({1024 * next(), 1024 * next(), 0.1, 1.8, 500, 5000, 100, 20, false});
    EXPECT_EQ(core::FitTwoFoldFrame(scattered, core::PixelPoint{512, 512}).refusal,
              "no periodic direction: a ten-fold pattern or noise");
    const std::vector<core::FoundSpot> few(5, core::FoundSpot{10, 10, 0.1, 2, 100, 1000, 0, 10, false});
    EXPECT_EQ(core::FitTwoFoldFrame(few).refusal, "too few spots: 5, a frame needs 8");
}

// psi and rho are the measure panel's: MeasureFromPoints of the origin, the first point of the
// ten-fold row and the spot where the frame puts it; and the frame finds its origin from the Friedel
// pairs alone when no beam is given.
TEST(TwoFoldFrame, PsiAndRhoAreThoseOfThreePointsAndTheOriginNeedsNoBeam) {
    MicrographSpec spec;
    spec.phase = 2;
    spec.layerSpacing = 31.3;
    spec.turn = 200;
    const Micrograph m = MakeMicrograph(spec);
    const core::SpotsResult found = core::FindSpots(MicrographViewOf(m));
    const core::TwoFoldFrame frame = core::FitTwoFoldFrame(found.spots);
    ASSERT_EQ(frame.refusal, "");
    EXPECT_NEAR(frame.tenFoldAxis, 20, 0.05);
    EXPECT_NEAR(frame.origin.x, spec.originX, 0.1);
    EXPECT_NEAR(frame.origin.y, spec.originY, 0.1);
    const double t = frame.tenFoldAxis * FrameDegree;
    const core::PixelPoint row{frame.origin.x + frame.layerSpacing * std::cos(t),
                               frame.origin.y + frame.layerSpacing * std::sin(t)};
    int measuredSpots = 0;
    for (std::size_t i = 0; i < frame.spots.size(); ++i) {
        const auto s = core::MeasureSpot(frame, i);
        if (!s) continue;
        ++measuredSpots;
        const core::PointsMeasurement three =
            core::MeasureFromPoints(frame.origin, row, frame.spots[i].fitted, 0);
        EXPECT_DOUBLE_EQ(s->psi, three.psi);
        EXPECT_DOUBLE_EQ(s->rho, three.rho);
        EXPECT_GT(s->sigmaPsi, 0);
        if (frame.columns[static_cast<std::size_t>(frame.spots[i].column)].inPlane > 0) {
            EXPECT_GT(s->sigmaRho, 0);
        }
    }
    EXPECT_GT(measuredSpots, 50);
}

// The in-plane row's positions in layer spacings say which c/a the pattern has: the phase drawn
// weighs most, and the c/a measured is its own.
TEST(TwoFoldFrame, ThePhaseCheckFindsTheDrawnPhase) {
    for (const int phase : {1, 2, 4, 8}) {
        MicrographSpec spec;
        spec.phase = phase;
        spec.layerSpacing = phase <= 2 ? 40 : 12;
        spec.turn = 10.0 * phase;
        spec.seed = static_cast<std::uint64_t>(phase);
        const PatternReading r = ReadPattern(MakeMicrograph(spec));
        ASSERT_EQ(r.frame.refusal, "");
        const core::PhaseCheck check = core::CheckPhase(r.frame);
        ASSERT_EQ(check.refusal, "");
        EXPECT_EQ(check.bestPhase, phase);
        EXPECT_NEAR(check.axialRatio, 4.236 * phase, 3 * check.axialRatioSigma + 1e-3 * phase);
        EXPECT_GT(check.phases[static_cast<std::size_t>(phase - 1)].matched, 0.8);
    }
}

// The same pattern as 8-bit, 16-bit and float samples, with a row stride longer than a row: the
// same spots.
TEST(FindSpots, ReadsEverySampleTypeAndStride) {
    MicrographSpec spec;
    spec.width = spec.height = 256;
    spec.originX = 127.4;
    spec.originY = 130.2;
    spec.layerSpacing = 25;
    spec.dose = 150;
    spec.background = 20;
    spec.gain = 0.5;
    spec.beamPeak = 5000;
    spec.haloAmplitude = 60;
    const Micrograph m = MakeMicrograph(spec);
    const int stride = 300;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride * m.height));
    std::vector<float> floats(static_cast<std::size_t>(stride * m.height));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const std::uint16_t v = m.samples[static_cast<std::size_t>(y * m.width + x)];
            bytes[static_cast<std::size_t>(y * stride + x)] =
                static_cast<std::uint8_t>(std::min<int>(v, 255));
            floats[static_cast<std::size_t>(y * stride + x)] = std::min<float>(v, 255);
        }
    const core::SpotsResult eight =
        core::FindSpots({bytes.data(), m.width, m.height, stride, core::SampleType::UInt8});
    const core::SpotsResult real =
        core::FindSpots({floats.data(), m.width, m.height, stride * 4, core::SampleType::Float32});
    ASSERT_EQ(eight.refusal, "");
    ASSERT_GT(eight.spots.size(), 10u);
    EXPECT_TRUE(eight.beam.saturated);
    ASSERT_EQ(eight.spots.size(), real.spots.size());
    for (std::size_t i = 0; i < eight.spots.size(); ++i) {
        EXPECT_DOUBLE_EQ(eight.spots[i].x, real.spots[i].x);
        EXPECT_DOUBLE_EQ(eight.spots[i].y, real.spots[i].y);
    }
    // Each true reflection well above the noise is found within its uncertainty.
    int checked = 0;
    for (const testsupport::TrueReflection& t : m.reflections) {
        if (t.intensity < 60 || t.x < 8 || t.y < 8 || t.x > m.width - 8 || t.y > m.height - 8) continue;
        const std::size_t s = NearestFoundSpot(eight, t.x, t.y);
        ASSERT_LT(s, eight.spots.size()) << t.x << ", " << t.y;
        EXPECT_LT(std::hypot(eight.spots[s].x - t.x, eight.spots[s].y - t.y),
                  5 * eight.spots[s].sigma + 0.05);
        ++checked;
    }
    EXPECT_GT(checked, 5);

    EXPECT_EQ(core::FindSpots({nullptr, 10, 10, 0, core::SampleType::UInt8}).refusal,
              "the image has no samples");
    EXPECT_EQ(core::FindSpots({bytes.data(), 100, 10, 50, core::SampleType::UInt8}).refusal,
              "the row stride is shorter than a row");
}

void ExpectSameSpots(const core::SpotsResult& a, const core::SpotsResult& b) {
    ASSERT_EQ(a.refusal, b.refusal);
    ASSERT_EQ(a.spots.size(), b.spots.size());
    for (std::size_t i = 0; i < a.spots.size(); ++i) {
        SCOPED_TRACE("spot " + std::to_string(i));
        EXPECT_EQ(a.spots[i].x, b.spots[i].x);
        EXPECT_EQ(a.spots[i].y, b.spots[i].y);
        EXPECT_EQ(a.spots[i].sigma, b.spots[i].sigma);
        EXPECT_EQ(a.spots[i].width, b.spots[i].width);
        EXPECT_EQ(a.spots[i].peak, b.spots[i].peak);
        EXPECT_EQ(a.spots[i].intensity, b.spots[i].intensity);
        EXPECT_EQ(a.spots[i].background, b.spots[i].background);
        EXPECT_EQ(a.spots[i].snr, b.spots[i].snr);
        EXPECT_EQ(a.spots[i].saturated, b.spots[i].saturated);
    }
    EXPECT_EQ(a.beam.found, b.beam.found);
    EXPECT_EQ(a.beam.x, b.beam.x);
    EXPECT_EQ(a.beam.y, b.beam.y);
    EXPECT_EQ(a.beam.saturated, b.beam.saturated);
    EXPECT_EQ(a.beam.radius, b.beam.radius);
    EXPECT_EQ(a.beam.peak, b.beam.peak);
    EXPECT_EQ(a.noise, b.noise);
    EXPECT_EQ(a.gain, b.gain);
}

// Doubles of the values of a 16-bit micrograph are the same image, to the bit, in rows of any
// stride; a double beyond float's range reads as float's largest (not as a conversion without a
// defined result), and one that is not a number as the lowest sample, as in a float image.
TEST(FindSpots, DoublesAreTheSameImageAsTheirValuesInOtherTypes) {
    MicrographSpec spec;
    spec.width = spec.height = 320;
    spec.originX = 161.3;
    spec.originY = 158.8;
    spec.layerSpacing = 21;
    spec.turn = 57;
    const Micrograph m = MakeMicrograph(spec);
    const int stride = m.width + 7;
    std::vector<float> floats(static_cast<std::size_t>(m.width * m.height));
    std::vector<double> doubles(static_cast<std::size_t>(stride * m.height), -1.0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const std::uint16_t v = m.samples[static_cast<std::size_t>(y * m.width + x)];
            floats[static_cast<std::size_t>(y * m.width + x)] = v;
            doubles[static_cast<std::size_t>(y * stride + x)] = v;
        }
    const core::SpotsResult sixteen = core::FindSpots(MicrographViewOf(m));
    ASSERT_EQ(sixteen.refusal, "");
    ASSERT_GT(sixteen.spots.size(), 50u);
    EXPECT_TRUE(sixteen.beam.saturated);
    ExpectSameSpots(core::FindSpots({floats.data(), m.width, m.height, 0, core::SampleType::Float32}),
                    sixteen);
    ExpectSameSpots(
        core::FindSpots({doubles.data(), m.width, m.height,
                         static_cast<std::ptrdiff_t>(stride * sizeof(double)), core::SampleType::Float64}),
        sixteen);
    std::vector<double> packed(floats.begin(), floats.end());
    ExpectSameSpots(core::FindSpots({packed.data(), m.width, m.height, 0, core::SampleType::Float64}),
                    sixteen);

    // The beam's plateau far beyond float's range, and a few samples that are not numbers.
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y * m.width + x); };
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.samples[at(x, y)] == 65535) {
                packed[at(x, y)] = 1e300;
                floats[at(x, y)] = std::numeric_limits<float>::max();
            }
    for (const int x : {3, 200, 311}) {
        packed[at(x, 5)] = std::numeric_limits<double>::quiet_NaN();
        floats[at(x, 5)] = std::numeric_limits<float>::quiet_NaN();
    }
    const core::SpotsResult huge =
        core::FindSpots({packed.data(), m.width, m.height, 0, core::SampleType::Float64});
    ASSERT_EQ(huge.refusal, "");
    EXPECT_TRUE(huge.beam.saturated);
    EXPECT_EQ(huge.beam.peak, std::numeric_limits<float>::max());
    ExpectSameSpots(huge, core::FindSpots({floats.data(), m.width, m.height, 0, core::SampleType::Float32}));
    std::vector<double> none(packed.size(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(core::FindSpots({none.data(), m.width, m.height, 0, core::SampleType::Float64}).refusal,
              "the image holds no finite sample");
}

}  // namespace
