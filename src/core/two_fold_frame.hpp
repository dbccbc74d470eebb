// The frame of a two-fold (G) pattern, fitted to its spots: the transmitted beam's place (the centre
// of the Friedel pairs), the direction of the ten-fold axis on the image, the layer-line spacing, and
// for every spot its layer and its coordinate along the in-plane row. From the frame, each spot's psi
// and rho as the measure ranking takes them (the angle to the in-plane row, the length over the
// layer-line spacing: core::MeasureFromPoints of the beam, the first point of the ten-fold row and
// the spot where the frame puts it), the ranking of any spot, and a check of the phase: in layer
// spacings the in-plane row's positions scale with c/a. Pure: no file, no clock, no global.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/measure.hpp"
#include "core/spots.hpp"

namespace core {

struct FrameSpot {
    std::size_t spot = 0;  // index into the spots fitted
    int layer = 0;         // along the ten-fold axis, in its direction (tenFoldAxis)
    double inPlane = 0;    // layer spacings along the in-plane row (the axis turned by +90 degrees)
    double inPlaneSigma = 0;
    int column = -1;      // index into the frame's columns; -1: not on the frame (an outlier)
    double residual = 0;  // pixels from where the frame puts it
    PixelPoint fitted;    // where the frame puts it: on its layer line, at its column's coordinate
};

// The spots of all layer lines at one in-plane distance from the ten-fold row, either side.
struct FrameColumn {
    double inPlane = 0;  // layer spacings, >= 0
    double sigma = 0;
    int spots = 0;
    double intensity = 0;
};

struct FrameOptions {
    double minSpacing = 6;    // pixels: the shortest layer-line spacing looked for
    double maxSpacing = 400;  // pixels: the longest
};

struct TwoFoldFrame {
    // Why there is no frame ("too few spots", "no periodic direction: a ten-fold pattern or
    // noise"), or empty.
    std::string refusal;
    PixelPoint origin;
    double originSigma = 0;   // pixels, each coordinate
    double tenFoldAxis = 0;   // degrees from +x towards +y (y down the rows), 0 <= angle < 180
    double axisSigma = 0;     // degrees
    double layerSpacing = 0;  // pixels
    double spacingSigma = 0;
    double residual = 0;  // pixels: the RMS distance of the frame's spots from where it puts them
    double mirrorScore =
        0;           // 0..1: the share of spots whose mirror images about the two mirror lines are seen
    int layers = 0;  // layer lines that hold a spot
    std::vector<FrameSpot> spots;      // one per spot fitted, in their order
    std::vector<FrameColumn> columns;  // by in-plane distance
};

// The frame of the spots (x, y, sigma and intensity are used). `beam`: the transmitted beam when it
// is known (FindSpots's), a start for the centre of the Friedel pairs.
TwoFoldFrame FitTwoFoldFrame(const std::vector<FoundSpot>& spots, const std::optional<PixelPoint>& beam = {},
                             const FrameOptions& options = {});

struct SpotMeasure {
    double psi = 0;  // degrees, 0..90
    double rho = 0;
    double sigmaPsi = 0;  // degrees
    double sigmaRho = 0;  // as rho, not a share
};

// psi and rho of one spot of the frame (index into frame.spots), from its layer and its column's
// coordinate; empty for a spot off the frame or at the origin.
std::optional<SpotMeasure> MeasureSpot(const TwoFoldFrame& frame, std::size_t index);

struct RankOptions {
    // The frame's uncertainties can be far smaller than what sets them apart from a specimen's own
    // c/a: the ranking weighs at least these.
    double leastSigmaAngle = 0.01;  // degrees
    double leastSigmaRatio = 2e-4;  // of rho
    int maxP = 0;                   // as MeasureInput's
};

struct SpotRanking {
    std::string refusal;  // why the spot cannot be ranked, or empty
    MeasureInput input;
    MeasureResult result;
};

SpotRanking RankSpot(const TwoFoldFrame& frame, std::size_t index, int phase,
                     const RankOptions& options = {});

struct PhaseScore {
    int phase = 0;             // 1..8
    double logLikelihood = 0;  // of the columns' in-plane distances under the phase's c/a
    double weight = 0;         // exp of it, over all phases: a hint, not a probability of the phase
    double matched = 0;        // the share of columns at an in-plane position of the phase
};

struct PhaseCheck {
    std::string refusal;    // no frame, or no column off the ten-fold row
    double axialRatio = 0;  // c/a measured, from the phase that fits best
    double axialRatioSigma = 0;
    int bestPhase = 0;
    std::vector<PhaseScore> phases;  // T2..T16
};

// Which phase's c/a the in-plane row fits: in layer spacings its positions are (c/a) / 2.5 (i + j
// tau), the strong ones with a small i - j / tau.
PhaseCheck CheckPhase(const TwoFoldFrame& frame);

}  // namespace core
