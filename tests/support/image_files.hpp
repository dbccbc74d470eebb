// Image files written from scratch for the reader's tests, not through the libraries the program
// reads them with: a PNG of 8 or 16-bit grey or RGB samples, and an uncompressed TIFF of 8 or
// 16-bit unsigned or 32-bit float samples, one or three to a pixel, in either byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `samples`: width * height * channels values, row after row; each is cut to the bit depth.
std::string PngBytes(int width, int height, int bits, int channels, const std::vector<double>& samples);

enum class TiffSamples { UInt8, UInt16, Float32 };
std::string TiffBytes(int width, int height, TiffSamples type, int channels,
                      const std::vector<double>& samples, bool bigEndian = false);

}  // namespace testsupport
