// The spots of a diffraction pattern's image, found without clicks: each at sub-pixel precision with
// its uncertainty, its peak and its integrated intensity over a background that follows the beam's
// halo. The transmitted beam, saturated or not, is found as the beam and kept out of the spots.
// Pure: a view of samples the caller owns, no file, no clock, no global.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace core {

// Float64 samples are read as the nearest float (beyond float's range, its largest of that sign):
// a micrograph's counts need no more, and every type is then worked on alike.
enum class SampleType { UInt8, UInt16, Float32, Float64 };

// The bytes of one sample of the type.
std::size_t SampleBytes(SampleType type);

// Samples in rows: pixel (i, j) at data + j * stride bytes + i samples, its centre at x = i, y = j.
struct ImageView {
    const void* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next; 0: width samples
    SampleType type = SampleType::UInt16;
};

struct SpotOptions {
    double threshold = 5;  // a spot's smoothed peak over the noise there, in standard deviations
    // Samples at or above this are saturated; 0: the image's largest value when at least three
    // samples reach it (a camera clips at a value of its own, not always the type's largest).
    double saturation = 0;
    int maxSpots = 3000;  // the brightest kept
};

struct FoundSpot {
    double x = 0;  // pixels
    double y = 0;
    double sigma = 0;      // the position's standard uncertainty, pixels (each coordinate)
    double width = 0;      // the spot's Gaussian sigma, pixels
    double peak = 0;       // above the background
    double intensity = 0;  // integrated above the background
    double background = 0;
    double snr = 0;  // the peak over the noise of one sample there
    bool saturated = false;
};

struct FoundBeam {
    bool found = false;
    double x = 0;
    double y = 0;
    bool saturated = false;
    double radius = 0;     // of its saturated plateau, pixels (0 unsaturated)
    double peak = 0;       // its largest sample
    double exclusion = 0;  // pixels: no spot is looked for closer to it than this
};

struct SpotsResult {
    std::string refusal;           // why nothing could be found (an empty or malformed view), or empty
    std::vector<FoundSpot> spots;  // brightest (integrated) first
    FoundBeam beam;
    double noise = 0;  // the median noise of one sample, counts
    double gain = 0;   // the noise's variance per count of background (0: no shot noise seen)
};

// Why `view` cannot be read (no data, a size or stride that does not fit), or empty.
std::string ImageViewProblem(const ImageView& view);

SpotsResult FindSpots(const ImageView& view, const SpotOptions& options = {});

}  // namespace core
