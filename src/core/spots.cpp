#include "core/spots.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

namespace core {

std::size_t SampleBytes(SampleType type) {
    switch (type) {
        case SampleType::UInt8:
            return 1;
        case SampleType::UInt16:
            return 2;
        case SampleType::Float32:
            return 4;
        case SampleType::Float64:
            return 8;
    }
    return 0;
}

namespace {

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;

    float& at(int x, int y) {
        return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    float at(int x, int y) const {
        return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// A sample as the float worked on; a double beyond float's range as float's largest of its sign,
// where a plain conversion would be undefined. NaN stays NaN.
template <typename T>
float SampleValue(T value) {
    if constexpr (std::is_same_v<T, double>) {
        constexpr double Largest = std::numeric_limits<float>::max();
        if (value > Largest)
            return std::isinf(value) ? std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::max();
        if (value < -Largest)
            return std::isinf(value) ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::lowest();
    }
    return static_cast<float>(value);
}

template <typename T>
void CopyRows(const ImageView& view, std::size_t stride, Plane& plane) {
    const auto* base = static_cast<const unsigned char*>(view.data);
    for (int y = 0; y < view.height; ++y) {
        const unsigned char* row = base + static_cast<std::size_t>(y) * stride;
        float* out = &plane.at(0, y);
        for (int x = 0; x < view.width; ++x) {
            T value;
            std::memcpy(&value, row + static_cast<std::size_t>(x) * sizeof(T), sizeof(T));  // any alignment
            out[x] = SampleValue(value);
        }
    }
}

// The saturated samples that touch each other, as one region: its pixels' centroid and size.
struct Region {
    double x = 0;
    double y = 0;
    int pixels = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<Region> SaturatedRegions(const Plane& image, float level) {
    // The saturated samples are few: their indices, sorted, stand in for a mask of the image.
    std::vector<int> at;
    for (std::size_t i = 0; i < image.v.size(); ++i)
        if (image.v[i] >= level) at.push_back(static_cast<int>(i));
    std::vector<std::uint8_t> seen(at.size());
    const auto indexOf = [&](int p) {
        const auto it = std::lower_bound(at.begin(), at.end(), p);
        return it != at.end() && *it == p ? static_cast<std::ptrdiff_t>(it - at.begin()) : -1;
    };
    std::vector<Region> regions;
    std::vector<int> stack;
    const int w = image.width, h = image.height;
    for (std::size_t start = 0; start < at.size(); ++start) {
        if (seen[start]) continue;
        Region r;
        r.x0 = w;
        r.y0 = h;
        double sx = 0, sy = 0;
        stack.assign(1, at[start]);
        seen[start] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w, y = p / w;
            sx += x;
            sy += y;
            ++r.pixels;
            r.x0 = std::min(r.x0, x);
            r.x1 = std::max(r.x1, x);
            r.y0 = std::min(r.y0, y);
            r.y1 = std::max(r.y1, y);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                const std::ptrdiff_t q = indexOf(n[1] * w + n[0]);
                if (q < 0 || seen[static_cast<std::size_t>(q)]) continue;
                seen[static_cast<std::size_t>(q)] = 1;
                stack.push_back(n[1] * w + n[0]);
            }
        }
        r.x = sx / r.pixels;
        r.y = sy / r.pixels;
        regions.push_back(r);
    }
    return regions;
}

// The beam of an unsaturated pattern: the brightest 3x3 neighbourhood, its centre of mass above the
// lowest sample of the 9x9 around it.
FoundBeam BrightestNeighbourhood(const Plane& image) {
    const int w = image.width, h = image.height;
    float top = -std::numeric_limits<float>::infinity();
    for (const float v : image.v) top = std::max(top, v);
    double best = -std::numeric_limits<double>::infinity();
    int bx = 0, by = 0;
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            if (image.at(x, y) < 0.5f * top) continue;
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += image.at(x + dx, y + dy);
            if (sum > best) {
                best = sum;
                bx = x;
                by = y;
            }
        }
    }
    FoundBeam beam;
    if (!std::isfinite(best)) return beam;
    float floor = image.at(bx, by);
    for (int y = std::max(0, by - 4); y <= std::min(h - 1, by + 4); ++y)
        for (int x = std::max(0, bx - 4); x <= std::min(w - 1, bx + 4); ++x)
            floor = std::min(floor, image.at(x, y));
    double s = 0, sx = 0, sy = 0;
    for (int y = std::max(0, by - 3); y <= std::min(h - 1, by + 3); ++y)
        for (int x = std::max(0, bx - 3); x <= std::min(w - 1, bx + 3); ++x) {
            const double v = image.at(x, y) - floor;
            s += v;
            sx += v * x;
            sy += v * y;
        }
    beam.found = true;
    beam.x = s > 0 ? sx / s : bx;
    beam.y = s > 0 ? sy / s : by;
    beam.peak = top;
    return beam;
}

constexpr double RingsPerPixel = 2;

// The background and the noise as functions of the distance from the beam: per ring of half a pixel the
// median and (median - lower quartile) / 0.6745 of its samples. Spots fill a small share of any
// ring, so they move neither much; the halo, however steep, is followed ring by ring. Far from the
// beam every fourth sample is enough.
struct RadialProfile {
    double cx = 0;
    double cy = 0;
    std::vector<float> level;  // at the ring's middle radius, (b + 0.5) / RingsPerPixel
    std::vector<float> noise;

    double Interpolate(const std::vector<float>& table, double r) const {
        const double t = std::max(0.0, r * RingsPerPixel - 0.5);
        const std::size_t i = static_cast<std::size_t>(t);
        if (i + 1 >= table.size()) return table.back();
        const double f = t - static_cast<double>(i);
        return table[i] * (1 - f) + table[i + 1] * f;
    }
    double Level(double r) const { return Interpolate(level, r); }
    double Noise(double r) const { return Interpolate(noise, r); }
};

constexpr int NearRadius = 48;

RadialProfile MeasureProfile(const Plane& image, double cx, double cy, float saturation) {
    RadialProfile profile;
    profile.cx = cx;
    profile.cy = cy;
    const int w = image.width, h = image.height;
    const double far = std::max({std::hypot(cx, cy), std::hypot(w - 1 - cx, cy), std::hypot(cx, h - 1 - cy),
                                 std::hypot(w - 1 - cx, h - 1 - cy)});
    const std::size_t rings = static_cast<std::size_t>(far * RingsPerPixel) + 2;
    std::vector<std::uint32_t> count(rings + 1);
    std::vector<std::uint32_t> ringOf;
    std::vector<float> valueOf;
    ringOf.reserve(image.v.size() / 3);
    valueOf.reserve(image.v.size() / 3);
    for (int y = 0; y < h; ++y) {
        const double dy = y - cy;
        const bool nearRow = std::fabs(dy) < NearRadius;
        if (!nearRow && (y & 1)) continue;
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx;
            if ((!nearRow || std::fabs(dx) >= NearRadius) && ((x | y) & 1)) continue;
            const float v = image.at(x, y);
            if (v >= saturation) continue;
            const auto ring = static_cast<std::uint32_t>(std::sqrt(dx * dx + dy * dy) * RingsPerPixel);
            ringOf.push_back(ring);
            valueOf.push_back(v);
            ++count[ring];
        }
    }
    std::vector<std::uint32_t> first(rings + 1);
    for (std::size_t i = 1; i <= rings; ++i) first[i] = first[i - 1] + count[i - 1];
    std::vector<float> sorted(valueOf.size());
    std::vector<std::uint32_t> fill = first;
    for (std::size_t i = 0; i < valueOf.size(); ++i) sorted[fill[ringOf[i]]++] = valueOf[i];

    profile.level.assign(rings, std::numeric_limits<float>::quiet_NaN());
    profile.noise.assign(rings, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t r = 0; r < rings; ++r) {
        if (count[r] < 5) continue;
        float* begin = sorted.data() + first[r];
        float* end = begin + count[r];
        float* middle = begin + count[r] / 2;
        std::nth_element(begin, middle, end);
        float* quarter = begin + count[r] / 4;
        std::nth_element(begin, quarter, middle);
        profile.level[r] = *middle;
        profile.noise[r] = (*middle - *quarter) / 0.6745f;
    }
    // Rings without enough samples (under the plateau, beyond the corners) take their neighbours'.
    for (std::vector<float>* table : {&profile.level, &profile.noise}) {
        float last = std::numeric_limits<float>::quiet_NaN();
        for (float& v : *table) (std::isnan(v) ? v : last) = std::isnan(v) ? last : v;
        last = std::numeric_limits<float>::quiet_NaN();
        for (auto it = table->rbegin(); it != table->rend(); ++it)
            (std::isnan(*it) ? *it : last) = std::isnan(*it) ? last : *it;
        for (float& v : *table)
            if (std::isnan(v)) v = 0;
    }
    // The noise of one ring's quartiles is itself noisy: far from the beam, where it changes slowly,
    // a running mean over 9 rings.
    std::vector<float> smooth = profile.noise;
    for (std::size_t r = static_cast<std::size_t>(NearRadius * RingsPerPixel / 2); r < rings; ++r) {
        double s = 0;
        int n = 0;
        for (std::size_t k = r >= 4 ? r - 4 : 0; k <= std::min(rings - 1, r + 4); ++k, ++n)
            s += profile.noise[k];
        smooth[r] = static_cast<float>(s / n);
    }
    profile.noise = std::move(smooth);
    return profile;
}

// Separable binomial smoothing [1 4 6 4 1] / 16 (a Gaussian of sigma 1), edges clamped.
void Smooth(const Plane& in, Plane& out, Plane& scratch) {
    const int w = in.width, h = in.height;
    scratch.width = out.width = w;
    scratch.height = out.height = h;
    scratch.v.resize(in.v.size());
    out.v.resize(in.v.size());
    for (int y = 0; y < h; ++y) {
        const float* r = &in.v[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        float* o = &scratch.at(0, y);
        const auto clamped = [&](int x) {
            const float a = r[std::max(x - 2, 0)], b = r[std::max(x - 1, 0)], c = r[x],
                        d = r[std::min(x + 1, w - 1)], e = r[std::min(x + 2, w - 1)];
            return (a + e + 4 * (b + d) + 6 * c) * (1.0f / 16);
        };
        for (int x = 0; x < std::min(2, w); ++x) o[x] = clamped(x);
        for (int x = 2; x + 2 < w; ++x)
            o[x] = (r[x - 2] + r[x + 2] + 4 * (r[x - 1] + r[x + 1]) + 6 * r[x]) * (1.0f / 16);
        for (int x = std::max(2, w - 2); x < w; ++x) o[x] = clamped(x);
    }
    for (int y = 0; y < h; ++y) {
        const float* a = &scratch.at(0, std::max(y - 2, 0));
        const float* b = &scratch.at(0, std::max(y - 1, 0));
        const float* c = &scratch.at(0, y);
        const float* d = &scratch.at(0, std::min(y + 1, h - 1));
        const float* e = &scratch.at(0, std::min(y + 2, h - 1));
        float* o = &out.at(0, y);
        for (int x = 0; x < w; ++x) o[x] = (a[x] + e[x] + 4 * (b[x] + d[x]) + 6 * c[x]) * (1.0f / 16);
    }
}

// The noise of the smoothed image over that of one sample: (sum of the kernel's squares)^(1/2) per
// axis, for white noise.
constexpr double SmoothedNoise = 70.0 / 256.0;

// A spot refined from its local maximum on the background-free image: the centre of mass under a
// Gaussian weight of the spot's own width, moved until it stays (the fixed point of a symmetric
// spot is its centre), then its width and peak from the weighted moments.
bool Refine(const Plane& residual, int px, int py, double noise, double gain, FoundSpot& spot) {
    const int w = residual.width, h = residual.height;
    // A first width from the curvature of the logarithm at the maximum.
    const double c = residual.at(px, py);
    if (!(c > 0)) return false;
    double width = 1.5;
    if (px > 0 && py > 0 && px + 1 < w && py + 1 < h) {
        const double l = std::log(std::max(residual.at(px - 1, py), 1e-3f)),
                     r = std::log(std::max(residual.at(px + 1, py), 1e-3f));
        const double u = std::log(std::max(residual.at(px, py - 1), 1e-3f)),
                     d = std::log(std::max(residual.at(px, py + 1), 1e-3f));
        const double lc = std::log(c);
        const double curvature = -0.5 * ((l + r - 2 * lc) + (u + d - 2 * lc));
        if (curvature > 1e-3) width = std::sqrt(1 / curvature);
    }
    width = std::clamp(width, 0.8, 5.0);
    double cx = px, cy = py;
    double weightSum = 0, mass = 0, m2 = 0;
    for (int iteration = 0; iteration < 6; ++iteration) {
        const double sw = width;
        const int reach = std::clamp(static_cast<int>(std::ceil(2.5 * sw)), 2, 12);
        const int x0 = std::max(0, px - reach), x1 = std::min(w - 1, px + reach);
        const int y0 = std::max(0, py - reach), y1 = std::min(h - 1, py + reach);
        const double k = -1 / (2 * sw * sw);
        // The weight is separable: one row and one column of exponentials per step.
        std::array<double, 25> gx{}, gy{};
        for (int x = x0; x <= x1; ++x)
            gx[static_cast<std::size_t>(x - x0)] = std::exp(std::max((x - cx) * (x - cx) * k, -80.0));
        for (int y = y0; y <= y1; ++y)
            gy[static_cast<std::size_t>(y - y0)] = std::exp(std::max((y - cy) * (y - cy) * k, -80.0));
        double s = 0, sx = 0, sy = 0, sr = 0, ws = 0;
        for (int y = y0; y <= y1; ++y) {
            const double dy = y - cy;
            const double wy = gy[static_cast<std::size_t>(y - y0)];
            const float* row = residual.v.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            double rs = 0, rsx = 0, rsxx = 0, rw = 0;
            for (int x = x0; x <= x1; ++x) {
                const double dx = x - cx;
                const double g = gx[static_cast<std::size_t>(x - x0)];
                const double v = g * row[x];
                rs += v;
                rsx += v * dx;
                rsxx += v * dx * dx;
                rw += g * g;
            }
            s += wy * rs;
            sx += wy * rsx;
            sy += wy * rs * dy;
            sr += wy * (rsxx + rs * dy * dy);
            ws += wy * wy * rw;
        }
        if (!(s > 0)) return false;
        const double mx = sx / s, my = sy / s;
        cx += std::clamp(mx, -1.5, 1.5);
        cy += std::clamp(my, -1.5, 1.5);
        weightSum = ws;
        mass = s;
        m2 = std::max(sr / s - mx * mx - my * my, 1e-3);
        // The weighted second moment per axis is sw^2 s^2 / (sw^2 + s^2) for a spot of width s.
        const double e2 = 0.5 * m2;
        const double s2 = e2 < 0.95 * sw * sw ? e2 * sw * sw / (sw * sw - e2) : 9 * sw * sw;
        width = std::clamp(std::sqrt(s2), 0.6, 6.0);
        if (std::fabs(mx) < 1e-3 && std::fabs(my) < 1e-3 && iteration >= 2) break;
        if (std::fabs(cx - px) > 3 || std::fabs(cy - py) > 3) return false;  // walked off to a neighbour
    }
    (void)weightSum;
    // Under a Gaussian weight of width sw a spot of width s and peak A gives A 2 pi e^2, e^2 the
    // product's variance.
    const double sw = width;
    const double e2 = width * width * sw * sw / (width * width + sw * sw);
    const double peak = mass / (2 * std::numbers::pi * e2);
    spot.x = cx;
    spot.y = cy;
    spot.width = width;
    spot.peak = peak;
    spot.intensity = 2 * std::numbers::pi * width * width * peak;
    spot.snr = noise > 0 ? peak / noise : std::numeric_limits<double>::infinity();
    // The position's uncertainty: the spot's own counting noise (width^2 over the electrons in it)
    // and the background's (the bound for a Gaussian on white noise).
    const double electrons = gain > 0 ? spot.intensity / gain : std::numeric_limits<double>::infinity();
    const double shot = width * width / electrons;
    const double flat = 2 / std::numbers::pi * width * width * noise * noise / (peak * peak);
    spot.sigma = std::sqrt(shot + flat + 0.01 * 0.01);
    (void)m2;
    return true;
}

}  // namespace

std::string ImageViewProblem(const ImageView& view) {
    if (view.data == nullptr) return "the image has no samples";
    if (view.width <= 0 || view.height <= 0) return "the image has no pixels";
    if (static_cast<long long>(view.width) * view.height > (1LL << 28))
        return "the image is larger than 256 Mi pixels";
    const std::size_t bytes = SampleBytes(view.type);
    if (bytes == 0) return "the sample type is not one of 8-bit, 16-bit, float or double";
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(bytes) * view.width;
    if (view.stride != 0 && view.stride < row) return "the row stride is shorter than a row";
    if (view.width < 16 || view.height < 16) return "the image is smaller than 16 x 16 pixels";
    return {};
}

SpotsResult FindSpots(const ImageView& view, const SpotOptions& options) {
    SpotsResult result;
    if (std::string problem = ImageViewProblem(view); !problem.empty()) {
        result.refusal = std::move(problem);
        return result;
    }
    const int w = view.width, h = view.height;
    const std::size_t stride = view.stride != 0 ? static_cast<std::size_t>(view.stride)
                                                : SampleBytes(view.type) * static_cast<std::size_t>(w);
    Plane image{w, h, std::vector<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    switch (view.type) {
        case SampleType::UInt8:
            CopyRows<std::uint8_t>(view, stride, image);
            break;
        case SampleType::UInt16:
            CopyRows<std::uint16_t>(view, stride, image);
            break;
        case SampleType::Float32:
            CopyRows<float>(view, stride, image);
            break;
        case SampleType::Float64:
            CopyRows<double>(view, stride, image);
            break;
    }
    // A sample that is not a number is no measurement: the lowest finite value stands in for it.
    float lowest = std::numeric_limits<float>::infinity(), top = -std::numeric_limits<float>::infinity();
    if (view.type == SampleType::Float32 || view.type == SampleType::Float64) {
        for (const float v : image.v)
            if (std::isfinite(v)) {
                lowest = std::min(lowest, v);
                top = std::max(top, v);
            }
        if (!std::isfinite(lowest)) {
            result.refusal = "the image holds no finite sample";
            return result;
        }
        for (float& v : image.v)
            if (!std::isfinite(v)) v = lowest;
    } else {
        for (const float v : image.v) {
            lowest = std::min(lowest, v);
            top = std::max(top, v);
        }
    }

    float saturation = std::numeric_limits<float>::infinity();
    if (options.saturation > 0) {
        saturation = static_cast<float>(options.saturation);
    } else if (top > lowest) {
        std::size_t atTop = 0;
        for (const float v : image.v) atTop += v == top;
        if (atTop >= 3) saturation = top;
    }

    // The beam: the largest saturated region, or else the brightest neighbourhood.
    std::vector<Region> saturated;
    if (std::isfinite(saturation)) saturated = SaturatedRegions(image, saturation);
    FoundBeam beam;
    if (!saturated.empty()) {
        const auto largest =
            std::max_element(saturated.begin(), saturated.end(),
                             [](const Region& a, const Region& b) { return a.pixels < b.pixels; });
        beam.found = true;
        beam.saturated = true;
        beam.x = largest->x;
        beam.y = largest->y;
        beam.radius = std::sqrt(largest->pixels / std::numbers::pi);
        beam.peak = top;
    } else {
        beam = BrightestNeighbourhood(image);
    }

    RadialProfile profile = MeasureProfile(image, beam.x, beam.y, saturation);

    // Close to the beam its profile is so steep that a fraction of a pixel's error in its centre
    // would leave a false spot: nothing is looked for where a quarter pixel moves the background by
    // more than three times the noise.
    double exclusion = beam.saturated ? beam.radius + 1 : 1.5;
    const std::size_t rings = profile.level.size();
    const auto ringRadius = [](std::size_t r) { return (static_cast<double>(r) + 0.5) / RingsPerPixel; };
    const auto slopeAt = [&](std::size_t r) {  // counts per pixel
        return std::fabs(profile.level[r + 1] - profile.level[r - 1]) / 2 * RingsPerPixel;
    };
    for (std::size_t r = 1; r + 1 < rings && ringRadius(r) < 200; ++r) {
        if (0.25 * slopeAt(r) > 3 * std::max(profile.noise[r], 1e-6f))
            exclusion = std::max(exclusion, ringRadius(r) + 0.5);
        if (ringRadius(r) > exclusion + 8) break;
    }
    beam.exclusion = exclusion;
    result.beam = beam;

    // The gain: the noise's variance grows with the background by gain per count, seen where the
    // profile is flat enough within a ring not to widen its quartiles.
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        std::vector<float> noises;
        for (std::size_t r = 1; r + 1 < rings; ++r) {
            if (ringRadius(r) < exclusion + 2) continue;
            noises.push_back(profile.noise[r]);
            if (slopeAt(r) / RingsPerPixel > 0.3 * profile.noise[r]) continue;
            const double x = profile.level[r], y = static_cast<double>(profile.noise[r]) * profile.noise[r];
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double det = n * sxx - sx * sx;
        result.gain = n > 3 && det > 0 ? std::max(0.0, (n * sxy - sx * sy) / det) : 0;
        if (!noises.empty()) {
            std::nth_element(noises.begin(), noises.begin() + static_cast<std::ptrdiff_t>(noises.size() / 2),
                             noises.end());
            result.noise = noises[noises.size() / 2];
        }
    }

    // The image without its background, smoothed for the search.
    float leastNoise = std::numeric_limits<float>::infinity();
    for (const float v : profile.noise)
        if (v > 0) leastNoise = std::min(leastNoise, v);
    if (!std::isfinite(leastNoise)) leastNoise = 1e-6f;
    for (int y = 0; y < h; ++y) {
        const double dy = y - beam.y;
        float* row = &image.at(0, y);
        for (int x = 0; x < w; ++x) {
            const double dx = x - beam.x;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Inside the exclusion the beam's core is no background to subtract: nothing there.
            row[x] = r < exclusion ? 0.0f : row[x] - static_cast<float>(profile.Level(r));
        }
    }
    Plane smooth, scratch;
    Smooth(image, smooth, scratch);
    scratch = Plane{};

    struct Candidate {
        int x, y;
        float value;
    };
    std::vector<Candidate> candidates;
    const float cheapest = static_cast<float>(options.threshold * SmoothedNoise) * leastNoise;
    for (int y = 1; y + 1 < h; ++y) {
        const float* up = &smooth.at(0, y - 1);
        const float* mid = &smooth.at(0, y);
        const float* down = &smooth.at(0, y + 1);
        for (int x = 1; x + 1 < w; ++x) {
            const float v = mid[x];
            if (v <= cheapest) continue;
            // A strict maximum against the samples before it, at least as high as those after, so
            // that a flat top gives one.
            if (!(v > up[x - 1] && v > up[x] && v > up[x + 1] && v > mid[x - 1] && v >= mid[x + 1] &&
                  v >= down[x - 1] && v >= down[x] && v >= down[x + 1]))
                continue;
            const double r = std::hypot(x - beam.x, y - beam.y);
            if (r < exclusion) continue;
            if (v <= options.threshold * SmoothedNoise * profile.Noise(r)) continue;
            candidates.push_back({x, y, v});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.value > b.value; });

    std::vector<FoundSpot> spots;
    for (const Candidate& c : candidates) {
        const double r = std::hypot(c.x - beam.x, c.y - beam.y);
        const double noise = profile.Noise(r);
        FoundSpot spot;
        if (!Refine(image, c.x, c.y, noise, result.gain, spot)) continue;
        if (!(spot.peak > 0) || spot.width < 0.6) continue;
        if (std::hypot(spot.x - beam.x, spot.y - beam.y) < exclusion) continue;
        spot.background = profile.Level(std::hypot(spot.x - beam.x, spot.y - beam.y));
        // A second maximum of one spot (its flat or noisy top) refines to the same place.
        bool twin = false;
        for (const FoundSpot& other : spots) {
            const double dx = other.x - spot.x, dy = other.y - spot.y;
            if (dx * dx + dy * dy < 1.0) {
                twin = true;
                break;
            }
        }
        if (twin) continue;
        for (const Region& region : saturated) {
            if (spot.x >= region.x0 - 2 && spot.x <= region.x1 + 2 && spot.y >= region.y0 - 2 &&
                spot.y <= region.y1 + 2)
                spot.saturated = true;
        }
        spots.push_back(spot);
    }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const FoundSpot& a, const FoundSpot& b) { return a.intensity > b.intensity; });
    if (spots.size() > static_cast<std::size_t>(std::max(options.maxSpots, 0)))
        spots.resize(static_cast<std::size_t>(std::max(options.maxSpots, 0)));
    result.spots = std::move(spots);
    return result;
}

}  // namespace core
