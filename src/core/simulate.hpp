// Simulated zone-axis electron diffraction patterns, to tell at the microscope whether the zone axis
// reached is the one planned, and whether V is excited there.
//
// The model is the five-dimensional description the program's indices already are: a reflection
// (k1..k5; l) of a phase is g = sum_j k_j e_j / (2.5 a) + (l / c) z and a zone axis (h1..h5, h6) is
// u = a sum_j h_j e_j + h6 c z, e_j the unit vectors at 72 j degrees (k1 and h1 on e_0), c/a the
// phase's standard value. Intensities are kinematic, from point scatterers on the four pentagonal
// atomic surfaces of the cut-and-project decagonal model, with a Debye-Waller factor and a shape
// factor in the excitation error. It is a generic model for orientation and symmetry, not the
// structure of any alloy: docs/simulate.md. Pure: no screen, no file, no global.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Cartesian: x along e_0, y at 90 degrees, z the ten-fold axis. Zone axes in A, reflections in 1/A.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct SimulationSettings {
    double maxG = 1.25;            // 1/A: the largest |g| in the pattern
    double kiloVolts = 200;        // the electrons' energy; 0: a flat Ewald sphere
    double shapeWidth = 0.01;      // 1/A: |s| at which the shape factor has fallen to one half
    bool oddLayersAbsent = false;  // 00l with l odd absent, as a 10_5 screw axis makes them
    double cT2 = 4.1;              // A: c of T2; c of phase n is n times it, a is c / c/a
    double debyeWaller = 0.5;      // A^2: B of exp(-B |g|^2 / 2) on the intensity
    double minIntensity = 1e-3;  // the weakest reflection kept, as a share of the transmitted beam's |F(0)|^2
};

// The ranges a setting must lie in, so that no pattern takes unbounded work.
constexpr double MaxSimulatedG = 3.0;
constexpr double MaxSimulatedKiloVolts = 3000;
constexpr double MaxShapeWidth = 0.1;
constexpr double MinCT2 = 1.0;
constexpr double MaxCT2 = 20.0;
constexpr double MaxDebyeWaller = 10.0;
constexpr double LeastMinIntensity = 1e-5;

// Reflections further than this many shape widths from the sphere are not listed.
constexpr double ShapeWidthsKept = 3.0;

// The pattern's frame: the beam u_hat, x along the ten-fold axis projected on the pattern plane (for
// the ten-fold axis itself, along the two-fold axis G, a (e_1 - e_0)), y = u_hat x x.
struct PatternFrame {
    Vector3 beam;
    Vector3 xAxis;
    Vector3 yAxis;
};

struct SimulatedReflection {
    // k1..k5 and l. (k1..k5) and (k1 + n, ..., k5 + n) are one reflection: given with k1 + ... + k5
    // in -2..2.
    std::array<int, 6> indices{};
    double x = 0;  // 1/A, g projected on the pattern plane
    double y = 0;
    double excitationError = 0;  // 1/A: g . u_hat + lambda |g|^2 / 2
    double intensity = 0;        // as a share of the transmitted beam's |F(0)|^2
};

struct SimulatedPattern {
    int phase = 0;
    std::optional<std::array<int, 6>> zoneAxis;  // none for a pattern along a free direction
    PatternFrame frame;
    double wavelength = 0;  // A; 0 for a flat sphere
    double a = 0;           // A: the lattice constants of the phase with these settings
    double c = 0;
    // Strongest first; the transmitted beam at (0, 0) is not listed.
    std::vector<SimulatedReflection> reflections;
};

// Why these settings cannot be simulated (a value out of its range or not a number), or empty.
std::string SimulationSettingsProblem(const SimulationSettings& settings);
// Why this phase and zone axis cannot be simulated with these settings, or empty.
std::string SimulationProblem(int phase, const std::array<int, 6>& zoneAxis,
                              const SimulationSettings& settings);

// The pattern of phase 1..8 (T2..T16) at zone axis (h1..h6). Throws std::invalid_argument with
// SimulationProblem's text.
SimulatedPattern SimulatePattern(int phase, const std::array<int, 6>& zoneAxis,
                                 const SimulationSettings& settings);
// The same along any direction (it need not be a unit vector), e.g. a zone axis tilted off.
SimulatedPattern SimulatePatternAlong(int phase, const Vector3& beam, const SimulationSettings& settings);

// The electron wavelength in A at an accelerating voltage in kV, relativistic; 0 for 0 kV.
double ElectronWavelength(double kiloVolts);

// The Cartesian zone axis (A) and reflection (1/A) of six indices, for the phase and settings.
Vector3 ZoneAxisVector(int phase, const std::array<int, 6>& zoneAxis, const SimulationSettings& settings);
Vector3 ReflectionVector(int phase, const std::array<int, 6>& reflection, const SimulationSettings& settings);

// The kinematic intensity of a reflection before the shape factor: |F(g_perp)|^2 over |F(0)|^2 times
// the Debye-Waller factor, and 0 for an odd 00l when those are absent.
double ReflectionIntensity(int phase, const std::array<int, 6>& reflection,
                           const SimulationSettings& settings);

// The reflection V(Q, P) of a run: the in-plane indices of Q (1..4: t, 1, 1/t, 1/tt) and l = P.
std::array<int, 6> VectorReflection(int q, int p);

// The twenty in-plane directions times +-l of a reflection under the point group 10/mmm: the
// reflections equivalent to it, each once.
std::vector<std::array<int, 6>> EquivalentReflections(const std::array<int, 6>& reflection);

// Is V(Q, P), in any of its equivalent forms, excited at a zone axis?
constexpr double ExcitedTolerance = 0.01;  // 1/A
struct VectorExcitation {
    std::array<int, 6> indices{};  // the form of V closest to the sphere
    double excitationError = 0;    // its s, 1/A
    double x = 0;                  // its place in the pattern, 1/A
    double y = 0;
    // What the pattern would give it (shape factor included), listed or not: V(1/tt) is excited
    // at many zone axes but weaker than the least intensity a pattern keeps.
    double intensity = 0;
    bool excited = false;  // |s| <= the tolerance
};
VectorExcitation VectorExcitationAt(int phase, int q, int p, const std::array<int, 6>& zoneAxis,
                                    const SimulationSettings& settings, double tolerance = ExcitedTolerance);

}  // namespace core
