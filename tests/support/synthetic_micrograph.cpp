#include "support/synthetic_micrograph.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace testsupport {
namespace {

constexpr double Tau = std::numbers::phi;
constexpr double Degree = std::numbers::pi / 180.0;

double AxialRatio(int phase) {
    return 4.236 * phase;
}

// A Gaussian spot added into the expected counts, within 4.5 sigma of its centre.
void AddSpot(std::vector<double>& counts, int width, int height, double cx, double cy, double peak,
             double sigma) {
    const int reach = static_cast<int>(std::ceil(4.5 * sigma));
    const int x0 = std::max(0, static_cast<int>(std::floor(cx)) - reach);
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(cx)) + reach);
    const int y0 = std::max(0, static_cast<int>(std::floor(cy)) - reach);
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(cy)) + reach);
    const double k = -1 / (2 * sigma * sigma);
    for (int y = y0; y <= y1; ++y) {
        const double dy2 = (y - cy) * (y - cy);
        double* row = counts.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = x0; x <= x1; ++x) row[x] += peak * std::exp(((x - cx) * (x - cx) + dy2) * k);
    }
}

// How strongly a reflection at `gx, gy` pixels from the beam is excited when the Laue zone's centre
// lies `mistilt` degrees off it towards `azimuth`, and how the scattering falls off with |g|.
double Excitation(const MicrographSpec& spec, double gx, double gy) {
    const double along =
        gx * std::cos(spec.mistiltAzimuth * Degree) + gy * std::sin(spec.mistiltAzimuth * Degree);
    const double s = spec.mistilt * Degree * along / 2.0;
    const double g2 = gx * gx + gy * gy;
    const double reach = 0.55 * std::max(spec.width, spec.height);
    return std::exp(-s * s) * std::exp(-g2 / (2 * reach * reach));
}

}  // namespace

double InPlaneOfQ(int phase, int q) {
    constexpr std::array<double, 4> QFactors{1 / Tau, 1.0, Tau, Tau * Tau};
    return AxialRatio(phase) / (2.5 * QFactors.at(static_cast<std::size_t>(q - 1)));
}

MicrographSpec RandomSpec(std::uint64_t seed) {
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ULL + 12345);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    const auto whole = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    MicrographSpec spec;
    spec.seed = seed;
    spec.phase = whole(1, 8);
    double most = 0;
    do {
        spec.vq = whole(1, 4);
        spec.vp = whole(1, 4 * spec.phase);
        const double rho = std::hypot(spec.vp, InPlaneOfQ(spec.phase, spec.vq));
        most = std::min(135.0, 0.42 * spec.width / rho);
    } while (most < 10);
    spec.layerSpacing = uniform(10, most);
    spec.turn = uniform(0, 360);
    spec.originX = spec.width / 2.0 + uniform(-40, 40);
    spec.originY = spec.height / 2.0 + uniform(-40, 40);
    spec.spotWidth = uniform(1.2, 2.6);
    spec.dose = std::exp(uniform(std::log(1500.0), std::log(20000.0)));
    spec.background = uniform(50, 400);
    spec.readNoise = uniform(2, 8);
    spec.beamPeak = std::exp(uniform(std::log(3e5), std::log(1e7)));
    spec.beamWidth = uniform(2.0, 3.5);
    spec.haloAmplitude = uniform(3000, 30000);
    spec.haloRadius = uniform(8, 25);
    spec.perpWidth = uniform(0.25, 0.5);
    spec.mistilt = uniform(0, 0.3);
    spec.mistiltAzimuth = uniform(0, 360);
    spec.oddAxialAbsent = uniform(0, 1) < 0.25;
    return spec;
}

void PositionOf(const Micrograph& m, int layer, double inPlane, double& x, double& y) {
    const double ux = std::cos(m.axisDegrees * Degree), uy = std::sin(m.axisDegrees * Degree);
    x = m.originX + m.layerSpacing * (layer * ux - inPlane * uy);
    y = m.originY + m.layerSpacing * (layer * uy + inPlane * ux);
}

Micrograph MakeMicrograph(const MicrographSpec& spec) {
    Micrograph m;
    m.width = spec.width;
    m.height = spec.height;
    m.originX = spec.originX;
    m.originY = spec.originY;
    m.axisDegrees = std::fmod(std::fmod(spec.turn, 180.0) + 180.0, 180.0);
    m.layerSpacing = spec.layerSpacing;
    const std::size_t pixels = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    std::vector<double> counts(pixels);

    // The background, the beam's halo and the beam.
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const double r2 =
                (x - spec.originX) * (x - spec.originX) + (y - spec.originY) * (y - spec.originY);
            const double halo =
                spec.haloAmplitude * std::pow(1 + r2 / (spec.haloRadius * spec.haloRadius), -1.5);
            const double beam = spec.beamPeak * std::exp(-r2 / (2 * spec.beamWidth * spec.beamWidth));
            counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(spec.width) +
                   static_cast<std::size_t>(x)] = spec.background + halo + beam;
        }
    }

    const double reachPixels = std::hypot(spec.width, spec.height);
    const auto add = [&](double gx, double gy, int layer, double inPlane, double strength) {
        const double x = spec.originX + gx, y = spec.originY + gy;
        if (x < -10 || y < -10 || x > spec.width + 10 || y > spec.height + 10) return;
        const double peak = spec.dose * strength;
        if (peak < 0.5 * spec.readNoise) return;
        AddSpot(counts, spec.width, spec.height, x, y, peak, spec.spotWidth);
        m.reflections.push_back({x, y, layer, inPlane, peak});
    };

    if (spec.kind == MicrographKind::TwoFold) {
        const double ux = std::cos(m.axisDegrees * Degree), uy = std::sin(m.axisDegrees * Degree);
        const double d = spec.layerSpacing;
        const double unit = AxialRatio(spec.phase) / 2.5;  // (i + j tau) in layer spacings
        const double zMax = reachPixels / (d * unit) + 1;
        constexpr double PerpMax = 3.2;
        const int jMax = static_cast<int>((zMax + PerpMax) / std::sqrt(5.0)) + 1;
        const int lMax = static_cast<int>(reachPixels / d) + 1;
        for (int j = -jMax; j <= jMax; ++j) {
            for (int i = static_cast<int>(std::floor(-zMax - j * Tau)); i <= static_cast<int>(zMax - j * Tau);
                 ++i) {
                const double z = i + j * Tau, perp = i - j / Tau;
                if (std::fabs(perp) > PerpMax) continue;
                const double inPlane = unit * z;
                const double perpStrength = std::exp(-(perp / 2.5) * (perp / 2.5) / spec.perpWidth);
                for (int l = -lMax; l <= lMax; ++l) {
                    if (l == 0 && i == 0 && j == 0) continue;  // the beam
                    if (spec.oddAxialAbsent && i == 0 && j == 0 && l % 2 != 0) continue;
                    const double gx = d * (l * ux - inPlane * uy), gy = d * (l * uy + inPlane * ux);
                    double strength = perpStrength * Excitation(spec, gx, gy);
                    if (spec.vq > 0 && std::abs(l) == spec.vp &&
                        std::fabs(std::fabs(inPlane) - InPlaneOfQ(spec.phase, spec.vq)) < 1e-9)
                        strength = std::max(strength, spec.vMinimum);
                    add(gx, gy, l, inPlane, strength);
                }
            }
        }
    } else if (spec.kind == MicrographKind::TenFold) {
        // The beam along the ten-fold axis: sum k_j e_j over four of the five (their sum is 0), on a
        // scale of `layerSpacing` pixels per 1 / (2.5 a).
        constexpr int K = 12;
        constexpr double PerpMax = 3.0;
        std::array<double, 5> ex{}, ey{}, px{}, py{};
        for (int j = 0; j < 5; ++j) {
            const double a = (72.0 * j + spec.turn) * Degree, b = 144.0 * j * Degree;
            ex[static_cast<std::size_t>(j)] = std::cos(a);
            ey[static_cast<std::size_t>(j)] = std::sin(a);
            px[static_cast<std::size_t>(j)] = std::cos(b);
            py[static_cast<std::size_t>(j)] = std::sin(b);
        }
        for (int k0 = -K; k0 <= K; ++k0)
            for (int k1 = -K; k1 <= K; ++k1)
                for (int k2 = -K; k2 <= K; ++k2)
                    for (int k3 = -K; k3 <= K; ++k3) {
                        if (k0 == 0 && k1 == 0 && k2 == 0 && k3 == 0) continue;
                        const double qx = k0 * px[0] + k1 * px[1] + k2 * px[2] + k3 * px[3];
                        const double qy = k0 * py[0] + k1 * py[1] + k2 * py[2] + k3 * py[3];
                        const double perp2 = qx * qx + qy * qy;
                        if (perp2 > PerpMax * PerpMax) continue;
                        const double gx =
                            spec.layerSpacing * (k0 * ex[0] + k1 * ex[1] + k2 * ex[2] + k3 * ex[3]);
                        const double gy =
                            spec.layerSpacing * (k0 * ey[0] + k1 * ey[1] + k2 * ey[2] + k3 * ey[3]);
                        if (gx * gx + gy * gy > reachPixels * reachPixels) continue;
                        add(gx, gy, 0, 0,
                            std::exp(-perp2 / 6.25 / spec.perpWidth) * Excitation(spec, gx, gy));
                    }
    }

    // The camera: Poisson counts of electrons at `gain` counts each, read noise, 16 bits.
    std::mt19937_64 random(spec.seed);
    std::normal_distribution<double> normal(0, 1);
    m.samples.resize(pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        const double electrons = counts[p] / spec.gain;
        double n = 0;
        if (electrons > 40) {
            n = electrons + std::sqrt(electrons) * normal(random);
        } else {
            std::poisson_distribution<int> poisson(electrons);
            n = poisson(random);
        }
        const double value = n * spec.gain + spec.readNoise * normal(random);
        m.samples[p] = static_cast<std::uint16_t>(std::clamp(std::nearbyint(value), 0.0, 65535.0));
    }
    return m;
}

}  // namespace testsupport
