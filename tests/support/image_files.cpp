#include "support/image_files.hpp"

#include <zlib.h>

#include <cstring>

namespace testsupport {
namespace {

void Big32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Big32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    Big32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A value of `bytes` bytes in the file's byte order.
void Put(std::string& out, std::uint64_t value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

std::string PngBytes(int width, int height, int bits, int channels, const std::vector<double>& samples) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int i = 0; i < width * channels; ++i) {
            const auto value =
                static_cast<std::uint32_t>(samples[static_cast<std::size_t>(y) * width * channels + i]);
            if (bits == 16) raw += static_cast<char>(value >> 8);
            raw += static_cast<char>(value & 0xFF);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string header;
    Big32(header, static_cast<std::uint32_t>(width));
    Big32(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(bits);
    header += static_cast<char>(channels == 3 ? 2 : 0);  // RGB or grey
    header += std::string("\0\0\0", 3);
    std::string png = "\x89PNG\r\n\x1A\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

std::string TiffBytes(int width, int height, TiffSamples type, int channels,
                      const std::vector<double>& samples, bool bigEndian) {
    const int bytes = type == TiffSamples::UInt8 ? 1 : type == TiffSamples::UInt16 ? 2 : 4;
    std::string data;
    for (const double value : samples) {
        if (type == TiffSamples::Float32) {
            const float f = static_cast<float>(value);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            Put(data, bits, 4, bigEndian);
        } else {
            Put(data, static_cast<std::uint64_t>(value), bytes, bigEndian);
        }
    }
    // Header, then the samples in one strip, then the directory; BitsPerSample is a list for RGB.
    std::string tiff = bigEndian ? "MM" : "II";
    Put(tiff, 42, 2, bigEndian);
    const std::uint32_t dataOffset = 8;
    const std::uint32_t bitsOffset = dataOffset + static_cast<std::uint32_t>(data.size());
    const std::uint32_t directory = bitsOffset + 8;
    Put(tiff, directory, 4, bigEndian);
    tiff += data;
    for (int c = 0; c < 4; ++c) Put(tiff, static_cast<std::uint64_t>(8 * bytes), 2, bigEndian);
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::uint16_t Short = 3, Long = 4;
    const Entry entries[] = {
        {256, Long, 1, static_cast<std::uint32_t>(width)},
        {257, Long, 1, static_cast<std::uint32_t>(height)},
        {258, Short, static_cast<std::uint32_t>(channels),
         channels == 1 ? static_cast<std::uint32_t>(8 * bytes) : bitsOffset},
        {259, Short, 1, 1},                                                  // no compression
        {262, Short, 1, static_cast<std::uint32_t>(channels == 3 ? 2 : 1)},  // RGB or black is zero
        {273, Long, 1, dataOffset},
        {277, Short, 1, static_cast<std::uint32_t>(channels)},
        {278, Long, 1, static_cast<std::uint32_t>(height)},
        {279, Long, 1, static_cast<std::uint32_t>(data.size())},
        {284, Short, 1, 1},                                                                 // interleaved
        {339, Short, 1, static_cast<std::uint32_t>(type == TiffSamples::Float32 ? 3 : 1)},  // sample format
    };
    Put(tiff, std::size(entries), 2, bigEndian);
    for (const Entry& e : entries) {
        Put(tiff, e.tag, 2, bigEndian);
        Put(tiff, e.type, 2, bigEndian);
        Put(tiff, e.count, 4, bigEndian);
        // A short value sits in the first two bytes of the field, whatever the byte order.
        if (e.type == Short && e.count == 1) {
            Put(tiff, e.value, 2, bigEndian);
            Put(tiff, 0, 2, bigEndian);
        } else {
            Put(tiff, e.value, 4, bigEndian);
        }
    }
    Put(tiff, 0, 4, bigEndian);
    return tiff;
}

}  // namespace testsupport
