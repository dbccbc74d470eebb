// A micrograph read from a file for the spot finder: PNG (8 or 16-bit, grey or colour) and TIFF
// (8 or 16-bit unsigned, 32-bit float; grey or colour), decoded into samples core takes as a view.
// Colour becomes grey (the mean of the channels, which keeps a grey image that was saved as colour
// exactly as it was). The file is only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/spots.hpp"

namespace app {

struct Micrograph {
    std::string format;  // "PNG" or "TIFF"
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;  // as stored: 8, 16, 32 (float)
    int channels = 0;       // as stored: 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    core::SampleType type = core::SampleType::UInt16;
    std::vector<std::uint8_t> samples;  // width * height samples of `type`, in rows

    core::ImageView View() const;
};

// The largest image read: a micrograph is a few megapixels; a file that claims more is refused
// before anything of that size is allocated.
constexpr int MaxMicrographSide = 16384;
constexpr std::uint64_t MaxMicrographPixels = std::uint64_t{1} << 26;  // 64 megapixels

// Reads `path` (a path of this system) into `out`; the reason it cannot, or empty.
std::string ReadMicrograph(const std::string& path, Micrograph& out);

}  // namespace app
