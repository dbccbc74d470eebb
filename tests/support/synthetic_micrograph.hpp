// Two-fold (G) micrographs of a decagonal phase made to order, with the truth beside them, for the
// spot finder's and the frame fit's tests and benchmarks.
//
// The physics: a reflection of phase Tn (c/a = 4.236 n) is g = sum_j k_j e_j / (2.5 a) + (l / c) z,
// e_j unit vectors at 72 j degrees normal to the ten-fold axis z. With the beam along the two-fold
// axis normal to e_0, the pattern holds the g with k_1 = k_4, k_2 = k_3: layer lines l at the spacing
// 1/c, and on each the same in-plane row at (i + j tau) / (2.5 a), in layer spacings
// (c/a) / 2.5 (i + j tau). Its perpendicular-space partner is (i - j / tau) / (2.5 a), and the
// intensity falls with it. V(Q, P) is the reflection on layer P at (c/a) / (2.5 q).
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

enum class MicrographKind { TwoFold, TenFold, Noise };

struct MicrographSpec {
    MicrographKind kind = MicrographKind::TwoFold;
    int phase = 1;  // 1..8: T2..T16
    int width = 1024;
    int height = 1024;
    double layerSpacing = 30;  // pixels
    double turn = 20;          // degrees: the ten-fold axis on the image, from +x towards +y
    double originX = 512.3;    // the transmitted beam; pixel (i, j) has its centre at x = i, y = j
    double originY = 509.6;
    double spotWidth = 1.8;        // Gaussian sigma of a reflection, pixels (the blur)
    double dose = 4000;            // counts at the peak of a reflection of intensity 1 (the 00l)
    double background = 150;       // counts
    double gain = 2;               // counts per electron: the Poisson noise
    double readNoise = 4;          // counts
    double beamPeak = 2e6;         // counts; the camera saturates at 65535
    double beamWidth = 2.6;        // pixels
    double haloAmplitude = 12000;  // counts at the beam's centre
    double haloRadius = 14;        // pixels
    double perpWidth = 0.35;       // w of exp(-(g_perp a)^2 / w)
    double mistilt = 0.15;         // degrees: the Laue zone's centre off the beam
    double mistiltAzimuth = 40;    // degrees, on the image
    bool oddAxialAbsent = false;   // 00l with l odd absent (a 10_5 screw axis)
    // V(vq, vp), 0: none, is kept at least this strong whatever its perpendicular part and the
    // mistilt: the reflection one chooses to measure is one that is seen.
    int vq = 0;
    int vp = 0;
    double vMinimum = 0.25;
    std::uint64_t seed = 1;
};

struct TrueReflection {
    double x = 0;  // pixels
    double y = 0;
    int layer = 0;
    double inPlane = 0;    // layer spacings, signed along the in-plane row
    double intensity = 0;  // peak counts above the background
};

struct Micrograph {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> samples;  // row after row, width samples each
    std::vector<TrueReflection> reflections;
    double originX = 0;
    double originY = 0;
    double axisDegrees = 0;   // the ten-fold axis, 0..180
    double layerSpacing = 0;  // pixels
};

Micrograph MakeMicrograph(const MicrographSpec& spec);

// A pattern drawn at random from `seed`: a phase, V(Q, P) among the sets the window cycles, a
// layer-line spacing of 10..135 pixels that keeps V on the image, a rotation, an origin near the
// middle, a blur, a dose, a mistilt up to 0.3 degrees, a saturated beam and its halo, and in a
// quarter of them the odd 00l absent. The same seed, the same pattern.
MicrographSpec RandomSpec(std::uint64_t seed);

// The in-plane coordinate, in layer spacings, of V(q, p)'s reflection in phase `phase`.
double InPlaneOfQ(int phase, int q);
// Where a reflection of the pattern lies on the image.
void PositionOf(const Micrograph& m, int layer, double inPlane, double& x, double& y);

}  // namespace testsupport
