/*
 * Computes which reflections an electron beam excites, where they fall on the pattern and how
 * strong they are. SimulatePattern turns a zone axis into a beam vector for SimulatePatternAlong,
 * which walks the in-plane index sets, finds the layers l near the Ewald sphere for each, and
 * drops weak ones by cheap bounds before computing amplitudes. VectorExcitationAt answers the same
 * question for one Q and P, using the symmetry image nearest the sphere. Both routes share the
 * frame, lattice, amplitude and shape factor helpers. The star and pentagon tables are built on
 * first use and only read afterwards. Unusable input to the simulations is thrown as
 * std::invalid_argument, while the Problem functions return it as text.
 */
#include "core/simulate.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include "core/run_values.hpp"

namespace core {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double Tau = std::numbers::phi;

struct Vector2 {
    double x = 0;
    double y = 0;
};

double Dot(const Vector2& a, const Vector2& b) {
    return a.x * b.x + a.y * b.y;
}
double Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Scaled(const Vector3& v, double f) {
    return {v.x * f, v.y * f, v.z * f};
}
// The vector must not be zero, as its length is the divisor; the entry points test the beam before
// it gets here.
Vector3 Normalised(const Vector3& v) {
    return Scaled(v, 1 / std::sqrt(Dot(v, v)));
}

// The five unit vectors of physical space (72 j degrees) and of perpendicular space (144 j degrees).
struct Star {
    std::array<Vector2, 5> parallel;
    std::array<Vector2, 5> perpendicular;
};

// The local static is filled once, on the first call, even if several threads call together.
const Star& Stars() {
    static const Star star = [] {
        Star s;
        for (int j = 0; j < 5; ++j) {
            const double a = TwoPi * j / 5;
            s.parallel[static_cast<std::size_t>(j)] = {std::cos(a), std::sin(a)};
            s.perpendicular[static_cast<std::size_t>(j)] = {std::cos(2 * a), std::sin(2 * a)};
        }
        return s;
    }();
    return star;
}

// The atomic surface of section 1: the pentagon with its corners at the perpendicular star (radius
// 1 in units of a). Section 4 is its inverse, sections 3 and 2 it and its inverse tau times larger.
struct Edge {
    Vector2 middle;
    Vector2 along;   // from corner to corner
    Vector2 normal;  // outward, as long as the edge
};
struct Pentagon {
    std::array<Edge, 5> edges;
    double area = 0;
    double perimeter = 0;
};

const Pentagon& SmallPentagon() {
    static const Pentagon pentagon = [] {
        Pentagon p;
        for (int m = 0; m < 5; ++m) {
            const double a0 = TwoPi * m / 5;
            const double a1 = TwoPi * (m + 1) / 5;
            const Vector2 v0{std::cos(a0), std::sin(a0)};
            const Vector2 v1{std::cos(a1), std::sin(a1)};
            const Vector2 along{v1.x - v0.x, v1.y - v0.y};
            // The corners run anticlockwise, so turning an edge clockwise by 90 degrees points it
            // outward. The normal keeps the edge's length, which spares the Gauss sum a separate
            // length factor.
            p.edges[static_cast<std::size_t>(m)] = {
                {(v0.x + v1.x) / 2, (v0.y + v1.y) / 2}, along, {along.y, -along.x}};
            // Adds the triangle from the centre to this edge. The five give an area of about
            // 2.378, and the edges a perimeter of about 5.878.
            p.area += (v0.x * v1.y - v1.x * v0.y) / 2;
            p.perimeter += std::hypot(along.x, along.y);
        }
        return p;
    }();
    return pentagon;
}

// sin(x) / x
double Sinc(double x) {
    // Near zero the quotient tends to 1 and would be 0/0 at zero itself; the error made below 1e-8
    // is about x squared over 6, less than a double resolves.
    return std::fabs(x) < 1e-8 ? 1.0 : std::sin(x) / x;
}

// The integral of exp(-2 pi i q.r) over the small pentagon, through its edges (Gauss).
std::complex<double> PentagonTransform(const Vector2& q) {
    const Pentagon& p = SmallPentagon();
    const double q2 = Dot(q, q);
    // The edge formula divides by q squared, so close to the origin the limit, the plain area, is
    // returned.
    if (q2 < 1e-18) return p.area;
    std::complex<double> sum = 0;
    for (const Edge& e : p.edges) {
        const double phase = -TwoPi * Dot(q, e.middle);
        // Along one edge the integral is the phase at its middle times a sinc of its length along
        // q; the normal supplies both the direction factor and the length.
        sum += Dot(q, e.normal) * Sinc(std::numbers::pi * Dot(q, e.along)) *
               std::complex<double>(std::cos(phase), std::sin(phase));
    }
    return sum * std::complex<double>(0, 1 / (TwoPi * q2));
}

// An upper bound of |PentagonTransform(q)| that needs no trigonometry.
double PentagonBound(const Vector2& q) {
    const Pentagon& p = SmallPentagon();
    const double q2 = Dot(q, q);
    if (q2 < 1e-18) return p.area;
    double sum = 0;
    for (const Edge& e : p.edges) {
        const double across = std::numbers::pi * std::fabs(Dot(q, e.along));
        // Drops the phases, adds magnitudes, and replaces |sin x / x| by the smaller of 1 and 1/x:
        // x = 4 counts as 0.25. The result is also capped by the area, which the transform cannot
        // exceed.
        sum += std::fabs(Dot(q, e.normal)) * (across > 1 ? 1 / across : 1.0);
    }
    return std::min(p.area, sum / (TwoPi * q2));
}

double TransmittedAmplitude() {
    // The value at q = 0: two small pentagons and two whose area is tau squared times larger,
    // about 17.2 in all. Dividing by it makes the transmitted beam's amplitude 1.
    return 2 * SmallPentagon().area * (1 + Tau * Tau);
}

// F over F(0) of a reflection whose indices sum to `sum` and whose perpendicular component is
// `kPerp` (in units of 1/a times 2.5): the four sections x = 1..4 at x/5 of the body diagonal,
// each paired with its inverse, so F is real.
double Amplitude(int sum, const Vector2& kPerp) {
    const Vector2 q{kPerp.x / 2.5, kPerp.y / 2.5};
    // A pentagon tau times larger has the small one's transform taken at tau q, times tau squared.
    const Vector2 tq{q.x * Tau, q.y * Tau};
    // Only the sum modulo 5 matters to the phase. C++ gives a negative remainder for a negative
    // sum, so 5 is added: a sum of -1 becomes 4.
    const double m = TwoPi * (((sum % 5) + 5) % 5) / 5.0;
    const std::complex<double> small = PentagonTransform(q) * std::polar(1.0, -m);
    const std::complex<double> large = PentagonTransform(tq) * std::polar(1.0, -3 * m);
    // A section and its inverse contribute complex conjugates, whose sum is twice the real part.
    // The small pair is sections 1 and 4, the large pair 3 and 2, hence the phases m and 3m above.
    return 2 * (small.real() + Tau * Tau * large.real()) / TransmittedAmplitude();
}

double AmplitudeBound(const Vector2& kPerp) {
    const Vector2 q{kPerp.x / 2.5, kPerp.y / 2.5};
    const Vector2 tq{q.x * Tau, q.y * Tau};
    // Phase factors have magnitude 1 and a real part never exceeds the magnitude, so this is at
    // least |Amplitude| for every index sum.
    return 2 * (PentagonBound(q) + Tau * Tau * PentagonBound(tq)) / TransmittedAmplitude();
}

// The largest |k_perp| whose reflection can reach `minIntensity`: |F| <= perimeter / (2 pi |q|) for
// each section.
double PerpendicularReach(double minIntensity) {
    // Solves the summed bound for |q| at |F| = sqrt(minIntensity). A least intensity of 1e-4 gives
    // q of about 28.5 and a reach of about 71. Damping and shape factor only lower the intensity,
    // so nothing beyond the reach can pass.
    const Pentagon& p = SmallPentagon();
    const double q =
        p.perimeter * (1 + Tau) / (std::numbers::pi * TransmittedAmplitude() * std::sqrt(minIntensity));
    return 2.5 * q;
}

struct Lattice {
    double a = 0;
    double c = 0;
};

// All phases share a, fixed by the c of T2; only c changes with the phase. With cT2 = 4, phase 3
// has c = 12.
Lattice LatticeOf(int phase, const SimulationSettings& settings) {
    const double a = settings.cT2 / static_cast<double>(DefaultAxialRatio[1]);
    return {a, a * static_cast<double>(DefaultAxialRatio[phase])};
}

// (k1..k5) with their sum in -2..2: the one form of the reflection that is listed.
std::array<int, 6> Canonical(std::array<int, 6> k) {
    const int sum = k[0] + k[1] + k[2] + k[3] + k[4];
    // The five star vectors add up to zero, so taking n from all five indices moves neither
    // component and leaves the sum modulo 5 alone. (3,0,0,0,0) has n = 1 and becomes
    // (2,-1,-1,-1,-1), with sum -2.
    const int n = static_cast<int>(std::lround(sum / 5.0));
    for (std::size_t j = 0; j < 5; ++j) k[j] -= n;
    return k;
}

Vector2 Parallel(const std::array<int, 6>& k) {
    const Star& star = Stars();
    Vector2 v;
    for (std::size_t j = 0; j < 5; ++j) {
        v.x += k[j] * star.parallel[j].x;
        v.y += k[j] * star.parallel[j].y;
    }
    return v;
}

Vector2 Perpendicular(const std::array<int, 6>& k) {
    const Star& star = Stars();
    Vector2 v;
    for (std::size_t j = 0; j < 5; ++j) {
        v.x += k[j] * star.perpendicular[j].x;
        v.y += k[j] * star.perpendicular[j].y;
    }
    return v;
}

double ShapeFactor(double s, double width) {
    const double r = s / width;
    // Falls to one half at s = width and to 1/16 at twice the width, so the width is the half
    // width at half maximum.
    return std::exp(-std::numbers::ln2 * r * r);
}

bool IsRow00l(const std::array<int, 6>& k) {
    // Equal indices cancel in the plane, whatever their common value, so this also holds for forms
    // that are not canonical.
    return k[0] == k[1] && k[1] == k[2] && k[2] == k[3] && k[3] == k[4];
}

PatternFrame FrameOf(const Vector3& beam) {
    PatternFrame frame;
    frame.beam = Normalised(beam);
    const Vector3& u = frame.beam;
    // A beam along z leaves z no component across the beam to serve as the x axis, so the
    // direction from star vector 0 to star vector 1 takes its place.
    if (u.x * u.x + u.y * u.y < 1e-24) {
        const Star& star = Stars();
        frame.xAxis =
            Normalised({star.parallel[1].x - star.parallel[0].x, star.parallel[1].y - star.parallel[0].y, 0});
    } else {
        // The z axis with its part along the beam removed: z - (z.u)u. The ten-fold axis therefore
        // points along x on a tilted pattern.
        frame.xAxis = Normalised({-u.z * u.x, -u.z * u.y, 1 - u.z * u.z});
    }
    frame.yAxis = Cross(u, frame.xAxis);
    return frame;
}

// The integer points k (k5 = 0) with |k_par| / r1 and |k_perp| / r2 both at most 1, found as the
// points of the ellipsoid |k_par|^2 / r1^2 + |k_perp|^2 / r2^2 <= 2 that holds them, level by level
// (Fincke and Pohst), so that the work follows the number of points and not a box around them.
template <typename Visit>
void ForEachLatticePoint(double r1, double r2, Visit&& visit) {
    // Four indices are enough because the fifth star vector is minus the sum of the others. The
    // columns of basis are the four unit steps in a space scaled so that each radius becomes 1.
    const Star& star = Stars();
    double basis[4][4];
    for (int j = 0; j < 4; ++j) {
        const auto sj = static_cast<std::size_t>(j);
        basis[0][j] = star.parallel[sj].x / r1;
        basis[1][j] = star.parallel[sj].y / r1;
        basis[2][j] = star.perpendicular[sj].x / r2;
        basis[3][j] = star.perpendicular[sj].y / r2;
    }
    double gram[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            gram[i][j] = 0;
            for (int r = 0; r < 4; ++r) gram[i][j] += basis[r][i] * basis[r][j];
        }
    // gram = R^T R, R upper triangular.
    double r[4][4] = {};
    // Cholesky factorisation. Row i uses the rows above it, so the order of the loops matters; the
    // triangular result lets each level depend only on indices already chosen.
    for (int i = 0; i < 4; ++i) {
        double d = gram[i][i];
        for (int m = 0; m < i; ++m) d -= r[m][i] * r[m][i];
        r[i][i] = std::sqrt(d);
        for (int j = i + 1; j < 4; ++j) {
            double v = gram[i][j];
            for (int m = 0; m < i; ++m) v -= r[m][i] * r[m][j];
            r[i][j] = v / r[i][i];
        }
    }
    // Two terms of at most 1 each give 2; the small excess keeps points on the rim from being lost
    // to rounding.
    constexpr double Bound = 2.0 + 1e-9;
    std::array<int, 6> k{};
    // Level i fixes k[i] given k[i+1..3]: (r_ii k_i + sum_j>i r_ij k_j)^2 <= what is left.
    auto range = [&](int i, double left, int& lo, int& hi) {
        double centre = 0;
        for (int j = i + 1; j < 4; ++j) centre += r[i][j] * k[static_cast<std::size_t>(j)];
        centre = -centre / r[i][i];
        // Rounding can leave a remainder slightly below zero, which sqrt would turn into NaN. A
        // centre of 0.3 and a half width of 1.5 give -1..1; an interval holding no integer gives
        // lo > hi and an empty loop.
        const double half = std::sqrt(std::max(left, 0.0)) / r[i][i];
        lo = static_cast<int>(std::ceil(centre - half));
        hi = static_cast<int>(std::floor(centre + half));
    };
    // What row i uses up of the bound once k[i] and the indices above it are set; each loop
    // subtracts it before asking for the next range.
    auto part = [&](int i) {
        double v = 0;
        for (int j = i; j < 4; ++j) v += r[i][j] * k[static_cast<std::size_t>(j)];
        return v * v;
    };
    int lo3, hi3;
    range(3, Bound, lo3, hi3);
    // The loops count in k itself because range and part read the chosen indices from it. The
    // visitor must not change them; k[4] and k[5] stay 0.
    for (k[3] = lo3; k[3] <= hi3; ++k[3]) {
        const double left3 = Bound - part(3);
        int lo2, hi2;
        range(2, left3, lo2, hi2);
        for (k[2] = lo2; k[2] <= hi2; ++k[2]) {
            const double left2 = left3 - part(2);
            int lo1, hi1;
            range(1, left2, lo1, hi1);
            for (k[1] = lo1; k[1] <= hi1; ++k[1]) {
                const double left1 = left2 - part(1);
                int lo0, hi0;
                range(0, left1, lo0, hi0);
                for (k[0] = lo0; k[0] <= hi0; ++k[0]) visit(k);
            }
        }
    }
}

bool Finite(double v) {
    return std::isfinite(v);
}

std::string OutOfRange(const char* name, double value, const char* range) {
    return std::string(name) + " " + std::to_string(value) + " is not in " + range;
}

// Turns a reason text into an exception, so the same checks serve callers that ask and callers
// that compute.
void Validate(const std::string& problem) {
    if (!problem.empty()) throw std::invalid_argument(problem);
}

}  // namespace

std::string SimulationSettingsProblem(const SimulationSettings& s) {
    // Each test asks Finite first because a NaN makes every comparison false and would slip past
    // the limits. The lower bounds also keep later divisors, such as the shape width and the
    // lattice lengths, away from zero.
    if (!Finite(s.maxG) || s.maxG <= 0 || s.maxG > MaxSimulatedG)
        return OutOfRange("maxG", s.maxG, "(0, 3] 1/A");
    if (!Finite(s.kiloVolts) || s.kiloVolts < 0 || s.kiloVolts > MaxSimulatedKiloVolts)
        return OutOfRange("kV", s.kiloVolts, "0..3000 (0: a flat sphere)");
    if (!Finite(s.shapeWidth) || s.shapeWidth <= 0 || s.shapeWidth > MaxShapeWidth)
        return OutOfRange("shape width", s.shapeWidth, "(0, 0.1] 1/A");
    if (!Finite(s.cT2) || s.cT2 < MinCT2 || s.cT2 > MaxCT2) return OutOfRange("c of T2", s.cT2, "1..20 A");
    if (!Finite(s.debyeWaller) || s.debyeWaller < 0 || s.debyeWaller > MaxDebyeWaller)
        return OutOfRange("Debye-Waller B", s.debyeWaller, "0..10 A^2");
    if (!Finite(s.minIntensity) || s.minIntensity < LeastMinIntensity || s.minIntensity > 1)
        return OutOfRange("least intensity", s.minIntensity, "1e-5..1");
    return {};
}

std::string SimulationProblem(int phase, const std::array<int, 6>& zoneAxis,
                              const SimulationSettings& settings) {
    if (!IsValidPhase(phase)) return PhaseRange.Refusal(phase);
    if (std::string problem = SimulationSettingsProblem(settings); !problem.empty()) return problem;
    // Indices such as (1,1,1,1,1,0) are not all zero and still cancel to no direction, so the
    // vector is tested and not the indices.
    const Vector2 par = Parallel(zoneAxis);
    if (zoneAxis[5] == 0 && Dot(par, par) < 1e-18)
        return "the zone axis is no direction: its indices give u = 0";
    return {};
}

double ElectronWavelength(double kiloVolts) {
    // Zero stands for a flat sphere: with a wavelength of 0 the curvature term drops out of every
    // excitation error.
    if (kiloVolts <= 0) return 0;
    constexpr double Planck = 6.62607015e-34;
    constexpr double Mass = 9.1093837015e-31;
    constexpr double Charge = 1.602176634e-19;
    constexpr double Light = 299792458.0;
    const double energy = Charge * kiloVolts * 1e3;
    // The relativistic momentum of an electron accelerated through this voltage; 1e10 below
    // converts metres to angstroms. 200 kV gives about 0.0251 A.
    const double momentum = std::sqrt(2 * Mass * energy * (1 + energy / (2 * Mass * Light * Light)));
    return Planck / momentum * 1e10;
}

Vector3 ZoneAxisVector(int phase, const std::array<int, 6>& zoneAxis, const SimulationSettings& settings) {
    const Lattice lattice = LatticeOf(phase, settings);
    const Vector2 par = Parallel(zoneAxis);
    // A direct-space vector in angstroms; FrameOf later keeps only its direction.
    return {lattice.a * par.x, lattice.a * par.y, lattice.c * zoneAxis[5]};
}

Vector3 ReflectionVector(int phase, const std::array<int, 6>& reflection,
                         const SimulationSettings& settings) {
    const Lattice lattice = LatticeOf(phase, settings);
    const Vector2 par = Parallel(reflection);
    // In reciprocal angstroms. (1,0,0,0,0,0) has a parallel part of length 1 and so lies at 0.4/a
    // from the origin.
    return {par.x / (2.5 * lattice.a), par.y / (2.5 * lattice.a), reflection[5] / lattice.c};
}

double ReflectionIntensity(int phase, const std::array<int, 6>& reflection,
                           const SimulationSettings& settings) {
    // Compared with 0 and not with 1, because the remainder of a negative odd l is -1.
    if (settings.oddLayersAbsent && IsRow00l(reflection) && reflection[5] % 2 != 0) return 0;
    const Vector3 g = ReflectionVector(phase, reflection, settings);
    const int sum = reflection[0] + reflection[1] + reflection[2] + reflection[3] + reflection[4];
    const double f = Amplitude(sum, Perpendicular(reflection));
    // The intensity without the shape factor, which depends on the beam and is left to the caller.
    // B damps it by exp(-B g^2 / 2): B = 2 at g = 1 leaves about 0.37.
    return f * f * std::exp(-settings.debyeWaller * Dot(g, g) / 2);
}

SimulatedPattern SimulatePattern(int phase, const std::array<int, 6>& zoneAxis,
                                 const SimulationSettings& settings) {
    // Checked before the beam vector is made, since the lattice lookup indexes a table by phase.
    Validate(SimulationProblem(phase, zoneAxis, settings));
    SimulatedPattern pattern =
        SimulatePatternAlong(phase, ZoneAxisVector(phase, zoneAxis, settings), settings);
    // SimulatePatternAlong knows only a direction, so the indices are added afterwards.
    pattern.zoneAxis = zoneAxis;
    return pattern;
}

SimulatedPattern SimulatePatternAlong(int phase, const Vector3& beam, const SimulationSettings& settings) {
    if (!IsValidPhase(phase)) throw std::invalid_argument(PhaseRange.Refusal(phase));
    Validate(SimulationSettingsProblem(settings));
    if (!Finite(beam.x) || !Finite(beam.y) || !Finite(beam.z) || !(Dot(beam, beam) > 1e-300))
        throw std::invalid_argument("the beam direction is no direction");

    SimulatedPattern pattern;
    pattern.phase = phase;
    pattern.frame = FrameOf(beam);
    pattern.wavelength = ElectronWavelength(settings.kiloVolts);
    const Lattice lattice = LatticeOf(phase, settings);
    pattern.a = lattice.a;
    pattern.c = lattice.c;

    const Vector3& u = pattern.frame.beam;
    const double lambda = pattern.wavelength;
    const double gMax2 = settings.maxG * settings.maxG;
    const double sCut = ShapeWidthsKept * settings.shapeWidth;
    const double curvature = lambda * gMax2 / 2;  // the most the sphere lifts s
    const double parScale = 1 / (2.5 * lattice.a);
    const double c = lattice.c;
    // maxG expressed in the unscaled units of k, so the walk can compare |k_par| with it directly.
    const double r1 = settings.maxG / parScale;
    const double r2 = PerpendicularReach(settings.minIntensity);

    struct Layer {
        int l;
        double s;
        double g2;
    };
    std::vector<Layer> layers;
    const Star& star = Stars();
    ForEachLatticePoint(r1, r2, [&](const std::array<int, 6>& k) {
        Vector2 kPar, kPerp;
        for (std::size_t j = 0; j < 4; ++j) {
            kPar.x += k[j] * star.parallel[j].x;
            kPar.y += k[j] * star.parallel[j].y;
            kPerp.x += k[j] * star.perpendicular[j].x;
            kPerp.y += k[j] * star.perpendicular[j].y;
        }
        // The ellipsoid also holds points beyond one of the radii: |k_par| = 1.2 r1 with no
        // perpendicular part gives 1.44, within the bound of 2.
        if (Dot(kPar, kPar) > r1 * r1 || Dot(kPerp, kPerp) > r2 * r2) return;
        const Vector2 gPar{kPar.x * parScale, kPar.y * parScale};
        const double gPar2 = Dot(gPar, gPar);
        if (gPar2 > gMax2) return;
        // The layers that stay inside maxG at this in-plane length; the 1e-9 saves an integer that
        // rounding put just below itself, and g2 is tested again per layer.
        const int lMax = static_cast<int>(std::floor(c * std::sqrt(gMax2 - gPar2) + 1e-9));
        const double inPlane = gPar.x * u.x + gPar.y * u.y;
        int lo = -lMax, hi = lMax;
        // Keeping |s| <= sCut, with a curvature term between 0 and its maximum, needs |inPlane + l
        // u.z / c| <= sCut + curvature. Solved for l, that is a window around centre. With the
        // beam across z, l has no influence on that sum, so the whole row stands or falls
        // together.
        if (std::fabs(u.z) > 1e-12) {
            const double centre = -c * inPlane / u.z;
            const double half = c * (sCut + curvature) / std::fabs(u.z);
            lo = std::max(lo, static_cast<int>(std::ceil(centre - half)));
            hi = std::min(hi, static_cast<int>(std::floor(centre + half)));
        } else if (std::fabs(inPlane) > sCut + curvature) {
            return;
        }
        layers.clear();
        const bool row00l = k[0] == 0 && k[1] == 0 && k[2] == 0 && k[3] == 0;
        for (int l = lo; l <= hi; ++l) {
            // With k5 = 0, the 00l row is the single point with all indices zero. Its l = 0 is the
            // transmitted beam and not a reflection.
            if (row00l && (l == 0 || (settings.oddLayersAbsent && l % 2 != 0))) continue;
            const double gz = l / c;
            const double g2 = gPar2 + gz * gz;
            if (g2 > gMax2) continue;
            const double s = inPlane + gz * u.z + lambda * g2 / 2;
            if (std::fabs(s) > sCut) continue;
            layers.push_back({l, s, g2});
        }
        if (layers.empty()) return;
        // Uses the in-plane part of g only. No layer has a smaller g, so this is the weakest
        // damping among them, and a row rejected with it has no layer that could pass.
        const double dw = std::exp(-settings.debyeWaller * gPar2 / 2);
        const double bound = AmplitudeBound(kPerp);
        // The bound costs no trigonometry, so most of the saving comes from testing it before
        // Amplitude.
        if (bound * bound * dw < settings.minIntensity) return;
        const double f = Amplitude(k[0] + k[1] + k[2] + k[3], kPerp);
        const double kinematic = f * f;
        if (kinematic * dw < settings.minIntensity) return;
        // The amplitude depends on the in-plane indices and not on l, so one value serves the
        // whole row; damping and shape factor differ per layer.
        for (const Layer& layer : layers) {
            const double intensity = kinematic * std::exp(-settings.debyeWaller * layer.g2 / 2) *
                                     ShapeFactor(layer.s, settings.shapeWidth);
            if (intensity < settings.minIntensity) continue;
            std::array<int, 6> indices = k;
            indices[5] = layer.l;
            const Vector3 g{gPar.x, gPar.y, layer.l / c};
            // The walk works with k5 = 0, so the listed form is made only here; g and the position
            // do not change with it.
            pattern.reflections.push_back({Canonical(indices), Dot(g, pattern.frame.xAxis),
                                           Dot(g, pattern.frame.yAxis), layer.s, intensity});
        }
    });
    // Strongest first; equal intensities, as symmetry can produce, are ordered by position.
    std::sort(pattern.reflections.begin(), pattern.reflections.end(),
              [](const SimulatedReflection& p, const SimulatedReflection& q) {
                  if (p.intensity != q.intensity) return p.intensity > q.intensity;
                  if (p.x != q.x) return p.x < q.x;
                  return p.y < q.y;
              });
    return pattern;
}

std::array<int, 6> VectorReflection(int q, int p) {
    // The components of each Q in the five-dimensional basis, as the run's whole-number test uses them.
    static constexpr std::array<std::array<int, 5>, 4> QVectors{{
        {0, 0, 1, 1, 1},
        {0, 0, 0, 1, 0},
        {0, 0, -1, 0, -1},
        {-1, -1, 0, -2, 0},
    }};
    if (!IsValidQ(q)) throw std::invalid_argument(QRange.Refusal(q));
    const auto& v = QVectors[static_cast<std::size_t>(q - 1)];
    // P becomes the sixth index. q = 4 has the sum -4, so n = -1 and its five indices become
    // (0,0,1,-1,1).
    return Canonical({v[0], v[1], v[2], v[3], v[4], p});
}

std::vector<std::array<int, 6>> EquivalentReflections(const std::array<int, 6>& reflection) {
    std::vector<std::array<int, 6>> images;
    std::array<int, 6> k = reflection;
    for (int turn = 0; turn < 10; ++turn) {
        // 36 degrees about the ten-fold axis: e_j goes to -e_(j+3).
        std::array<int, 6> turned{};
        // The direction of -e_(j+3) is 72j + 216 + 180 = 72j + 396 degrees, a full turn plus 36.
        // The tenth turn restores the indices, so the reflection itself is among the images.
        for (std::size_t j = 0; j < 5; ++j) turned[(j + 3) % 5] = -k[j];
        turned[5] = k[5];
        k = turned;
        // The mirror y -> -y: e_j goes to e_(-j).
        std::array<int, 6> mirrored{};
        for (std::size_t j = 0; j < 5; ++j) mirrored[(5 - j) % 5] = k[j];
        mirrored[5] = k[5];
        for (const auto& image : {k, mirrored}) {
            // Images are compared by their indices, so each is brought to the listed form first;
            // otherwise one reflection could stay in the list under two names.
            images.push_back(Canonical(image));
            std::array<int, 6> below = image;
            below[5] = -below[5];
            images.push_back(Canonical(below));
        }
    }
    std::sort(images.begin(), images.end());
    // unique drops only neighbouring duplicates and needs the sort above. Of the 40 images, a 00l
    // reflection with l other than 0 keeps two, l and -l.
    images.erase(std::unique(images.begin(), images.end()), images.end());
    return images;
}

VectorExcitation VectorExcitationAt(int phase, int q, int p, const std::array<int, 6>& zoneAxis,
                                    const SimulationSettings& settings, double tolerance) {
    Validate(SimulationProblem(phase, zoneAxis, settings));
    const PatternFrame frame = FrameOf(ZoneAxisVector(phase, zoneAxis, settings));
    const double lambda = ElectronWavelength(settings.kiloVolts);
    VectorExcitation best;
    bool first = true;
    for (const auto& image : EquivalentReflections(VectorReflection(q, p))) {
        const Vector3 g = ReflectionVector(phase, image, settings);
        const double s = Dot(g, frame.beam) + lambda * Dot(g, g) / 2;
        // The strict comparison keeps the first of equally near images in sorted index order, so
        // the choice is repeatable.
        if (first || std::fabs(s) < std::fabs(best.excitationError)) {
            best = {image, s, Dot(g, frame.xAxis), Dot(g, frame.yAxis), 0, false};
            first = false;
        }
    }
    // Excited is decided by distance from the sphere alone; an image can be excited and still have
    // zero intensity, as an odd 00l has when odd layers are absent.
    best.excited = std::fabs(best.excitationError) <= tolerance;
    best.intensity = ReflectionIntensity(phase, best.indices, settings) *
                     ShapeFactor(best.excitationError, settings.shapeWidth);
    return best;
}

}  // namespace core
