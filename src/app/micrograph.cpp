/*
 * Reads a PNG or TIFF image into one grey plane of samples, row after row without padding, and
 * hands that plane out as a view. ReadMicrograph opens the file and picks the reader by its first
 * bytes. Each reader settles the sample type, has TakeSize check the size and make room, then
 * decodes rows or tiles and passes them through GreyRow. A refusal travels back as a message, and
 * an empty string means success. libpng reports errors by a jump back into ReadPng, libtiff by
 * return values with a message kept aside.
 */
#include "app/micrograph.hpp"

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/text_file.hpp"

namespace app {
namespace {

// Why the size is refused, or empty; the samples are then made room for.
std::string TakeSize(Micrograph& out, std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return "the image is empty";
    // Each side is checked before the product, so the multiplication is reached only with bounded
    // factors.
    if (width > MaxMicrographSide || height > MaxMicrographSide || width * height > MaxMicrographPixels)
        return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than " + std::to_string(MaxMicrographSide) + " on a side or " +
               std::to_string(MaxMicrographPixels >> 20) + " megapixels";
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // The caller must have set out.type by now, since it fixes the bytes per sample; changing it
    // later would leave the buffer the wrong size.
    out.samples.assign(width * height * core::SampleBytes(out.type), 0);
    return {};
}

// One row of `channels` interleaved samples into grey: the channels' mean, alpha left out.
template <typename T>
void GreyRow(const T* in, int channels, int width, T* out) {
    // One or two channels mean grey, with or without alpha, so the first sample is taken as it is;
    // of four channels the last is never read.
    const int colours = channels >= 3 ? 3 : 1;
    for (int i = 0; i < width; ++i) {
        const T* pixel = in + static_cast<std::ptrdiff_t>(i) * channels;
        if (colours == 1) {
            out[i] = pixel[0];
        } else if constexpr (std::is_floating_point_v<T>) {
            // Summed in double, so three large floats cannot overflow before the division.
            out[i] = static_cast<T>((static_cast<double>(pixel[0]) + pixel[1] + pixel[2]) / 3);
        } else {
            // Adding 1 before dividing by 3 rounds to the nearest whole number: 10, 20 and 32 give
            // 63 / 3 = 21, where 62 / 3 would be cut to 20. The 32-bit sum has room for three
            // 16-bit samples.
            out[i] = static_cast<T>((std::uint32_t{pixel[0]} + pixel[1] + pixel[2] + 1) / 3);
        }
    }
}

// --- PNG ------------------------------------------------------------------------------------------

struct PngFailure {
    std::jmp_buf jump;
    char message[256] = "";
};

// libpng requires that its error handler does not return, so this one keeps the message, cut to
// 255 characters, and jumps to the setjmp in ReadPng. The jump is valid only while that call of
// ReadPng is still running.
void PngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file must stand at its first byte, because libpng checks the signature again. Once the read
// struct exists, each way out destroys it by hand.
std::string ReadPng(std::FILE* file, Micrograph& out) {
    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
    if (!png) return "cannot read the PNG: out of memory";
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row;
    // Nothing with a destructor may be made between here and a longjmp back.
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::string("not a PNG it can read: ") + failure.message;
    }
    // Tested only now because png_error leaves through failure.jump, which setjmp has to fill
    // first.
    if (!info) png_error(png, "out of memory");
    png_init_io(png, file);
    // A header with a longer side then fails inside png_read_info, before any room is made; the
    // limit on the total number of pixels is left to TakeSize.
    png_set_user_limits(png, MaxMicrographSide, MaxMicrographSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    // Palettes and grey of fewer than 8 bits become 8-bit samples; 16-bit ones come in this
    // machine's byte order.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Transparency becomes an alpha channel of its own, which GreyRow then leaves out of the mean.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) {
        // PNG stores the high byte first. If the lowest address of the value 1 holds the 1, this
        // machine stores the low byte first and the samples need swapping.
        const std::uint16_t probe = 1;
        if (*reinterpret_cast<const std::uint8_t*>(&probe) == 1) png_set_swap(png);
    }
    png_set_interlace_handling(png);
    // The channel count and row size asked for below describe the converted rows only after this
    // call, so the conversions have to be requested above it. A palette image, for example, now
    // reports 3 channels, or 4 with transparency.
    png_read_update_info(png, info);
    out.format = "PNG";
    out.bitsPerSample = depth == 16 ? 16 : 8;
    out.channels = png_get_channels(png, info);
    out.type = depth == 16 ? core::SampleType::UInt16 : core::SampleType::UInt8;
    if (const std::string refused = TakeSize(out, width, height); !refused.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return refused;
    }
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // An interlaced image needs all of its rows at once; a plain one a row at a time.
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    row.assign(rowBytes * (interlaced ? height : 1), 0);
    const auto grey = [&](std::size_t y, const std::uint8_t* bytes) {
        std::uint8_t* target = out.samples.data() + y * width * core::SampleBytes(out.type);
        if (out.type == core::SampleType::UInt8)
            GreyRow(bytes, out.channels, static_cast<int>(width), target);
        else
            GreyRow(reinterpret_cast<const std::uint16_t*>(bytes), out.channels, static_cast<int>(width),
                    reinterpret_cast<std::uint16_t*>(target));
    };
    if (interlaced) {
        std::vector<png_bytep> rows(height);
        // The row pointers all lead into the one block, so libpng can refine the same rows in each
        // interlace pass; grey conversion waits until the last pass is done.
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = row.data() + y * rowBytes;
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y) grey(y, rows[y]);
    } else {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            grey(y, row.data());
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
}

// --- TIFF -----------------------------------------------------------------------------------------

// libtiff says what went wrong through a handler; the last message is kept for the refusal.
thread_local std::string tiffMessage;

void TiffError(const char*, const char* format, va_list arguments) {
    char message[256];
    std::vsnprintf(message, sizeof message, format, arguments);
    tiffMessage = message;
}

void TiffWarning(const char*, const char*, va_list) {}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The TIFF of the file open on `descriptor` (libtiff is given a descriptor of its own, which it
// closes), named `path` in its messages.
std::string ReadTiff(int descriptor, const std::string& path, Micrograph& out) {
    // libtiff's handlers are set for the whole process, while tiffMessage is kept per thread, so
    // reads on two threads do not mix their messages. Clearing it keeps an earlier file's error
    // out of this one's refusal.
    TIFFSetErrorHandler(TiffError);
    TIFFSetWarningHandler(TiffWarning);
    tiffMessage.clear();
    // TIFFClose closes the descriptor it was given; the duplicate leaves the caller's FILE with
    // its own still open.
    const int own = ::dup(descriptor);
    // The header is read where the descriptor stands: at the start (dup shares the position).
    if (own < 0 || ::lseek(own, 0, SEEK_SET) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        if (own >= 0) ::close(own);
        return std::string("cannot read the TIFF: ") + std::strerror(error);
    }
    // "m": read with plain reads, not a map of the file, which a file cut short would turn into a
    // fault rather than an error.
    TIFF* const opened = TIFFFdOpen(own, path.c_str(), "rm");
    // When the open fails, libtiff has not taken the descriptor over, so it is closed here; after
    // a success TiffCloser does it.
    if (!opened) ::close(own);
    const std::unique_ptr<TIFF, TiffCloser> tiff(opened);
    const auto failed = [](const char* what) {
        return std::string(what) + (tiffMessage.empty() ? "" : ": " + tiffMessage);
    };
    if (!tiff) return failed("not a TIFF it can read");
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, channels = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG,
                  photometric = PHOTOMETRIC_MINISBLACK;
    // A missing size tag leaves the 0 in place, and TakeSize then refuses the image as empty. The
    // tags below fall back to the format's defaults instead.
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &channels);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    out.format = "TIFF";
    out.bitsPerSample = bits;
    out.channels = channels;
    // Width and format must match together: 8 or 16 bits unsigned, or 32 bits floating-point. A
    // 12-bit unsigned file falls through to the refusal, as does a 16-bit floating-point one.
    if (format == SAMPLEFORMAT_UINT && bits == 8) {
        out.type = core::SampleType::UInt8;
    } else if (format == SAMPLEFORMAT_UINT && bits == 16) {
        out.type = core::SampleType::UInt16;
    } else if (format == SAMPLEFORMAT_IEEEFP && bits == 32) {
        out.type = core::SampleType::Float32;
    } else {
        return "the TIFF holds " + std::to_string(bits) + "-bit " +
               (format == SAMPLEFORMAT_IEEEFP ? "floating-point"
                : format == SAMPLEFORMAT_INT  ? "signed"
                                              : "other") +
               " samples: 8 or 16-bit unsigned or 32-bit floating-point ones are read";
    }
    // Palette samples are indices into a colour table, so their values say nothing about
    // brightness.
    if (photometric == PHOTOMETRIC_PALETTE)
        return "the TIFF is a palette image: a grey or colour one is read";
    // With a single channel the planar setting makes no difference, so it only counts from two
    // channels up.
    if (channels < 1 || channels > 4 || (planar != PLANARCONFIG_CONTIG && channels > 1))
        return "the TIFF's " + std::to_string(channels) +
               " channels are not stored together: a grey or RGB image is read";
    if (const std::string refused = TakeSize(out, width, height); !refused.empty()) return refused;
    const std::size_t sample = core::SampleBytes(out.type);
    const std::size_t pixelBytes = sample * channels;
    // Writes `count` grey pixels into row y from column x0 on. Rows pass x0 = 0 and the full
    // width, tiles their own left edge and clipped width.
    const auto grey = [&](std::uint32_t y, std::uint32_t x0, std::uint32_t count, const std::uint8_t* bytes) {
        std::uint8_t* target = out.samples.data() + (static_cast<std::size_t>(y) * width + x0) * sample;
        const int n = static_cast<int>(count);
        if (out.type == core::SampleType::UInt8)
            GreyRow(bytes, channels, n, target);
        else if (out.type == core::SampleType::UInt16)
            GreyRow(reinterpret_cast<const std::uint16_t*>(bytes), channels, n,
                    reinterpret_cast<std::uint16_t*>(target));
        else
            GreyRow(reinterpret_cast<const float*>(bytes), channels, n, reinterpret_cast<float*>(target));
    };
    if (TIFFIsTiled(tiff.get())) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff.get(), TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &tileHeight);
        // A tile side of 0 would keep the loops below from ever advancing.
        if (tileWidth == 0 || tileHeight == 0 || tileWidth > MaxMicrographSide ||
            tileHeight > MaxMicrographSide)
            return "the TIFF's tiles have no size it can read";
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tiff.get())));
        // libtiff states the tile's size in bytes; it must cover the rows as they are addressed
        // below, or grey would read past the buffer.
        if (tile.size() < std::size_t{tileWidth} * tileHeight * pixelBytes)
            return "the TIFF's tiles are too small";
        for (std::uint32_t ty = 0; ty < height; ty += tileHeight)
            for (std::uint32_t tx = 0; tx < width; tx += tileWidth) {
                if (TIFFReadTile(tiff.get(), tile.data(), tx, ty, 0, 0) < 0)
                    return failed("cannot read the TIFF");
                // Tiles at the right and bottom edges are stored full size, so the surplus is cut
                // off: at width 1000 with tiles of 256, the last one starts at 768 and gives 232
                // columns. The step between its rows remains the full tile width.
                for (std::uint32_t y = ty; y < std::min(height, ty + tileHeight); ++y)
                    grey(y, tx, std::min(tileWidth, width - tx),
                         tile.data() + (y - ty) * tileWidth * pixelBytes);
            }
    } else {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tiff.get())));
        if (line.size() < std::size_t{width} * pixelBytes) return "the TIFF's rows are too short";
        // Rows are asked for from the top down, the order in which compressed strips can be
        // decoded without going back.
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0) return failed("cannot read the TIFF");
            grey(y, 0, width, line.data());
        }
    }
    // A camera's image has its intensity rising with the counts; one stored the other way is turned.
    if (photometric == PHOTOMETRIC_MINISWHITE && out.type != core::SampleType::Float32) {
        // Each sample is mirrored in its range, so an 8-bit 200 becomes 55. Floating-point samples
        // have no fixed top and stay as stored.
        const std::uint32_t top = out.type == core::SampleType::UInt8 ? 0xFF : 0xFFFF;
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            if (out.type == core::SampleType::UInt8)
                out.samples[i] = static_cast<std::uint8_t>(top - out.samples[i]);
            else
                reinterpret_cast<std::uint16_t*>(out.samples.data())[i] =
                    static_cast<std::uint16_t>(top - reinterpret_cast<std::uint16_t*>(out.samples.data())[i]);
        }
    }
    return {};
}

}  // namespace

// The view is given a pointer into `samples`, so it must not outlive this Micrograph or a new read
// into it.
core::ImageView Micrograph::View() const {
    return {samples.data(), width, height, static_cast<std::ptrdiff_t>(width * core::SampleBytes(type)),
            type};
}

// Clears `out` before anything else, so an earlier image is gone even if this read fails. After a
// refusal `out` may be partly filled, with a format but no samples for instance; use it only when
// the returned string is empty.
std::string ReadMicrograph(const std::string& path, Micrograph& out) {
    out = {};
    // Only a regular file is read (a FIFO named by mistake is refused, not waited on).
    int error = 0;
    const char* reason = nullptr;
    const int descriptor = base::OpenRegularFile(path, error, reason);
    if (descriptor < 0) return std::string("cannot open it: ") + (reason ? reason : std::strerror(error));
    std::FILE* opened = ::fdopen(descriptor, "rb");
    if (!opened) {
        // Kept before close can change errno, with EIO standing in if no error number was set.
        error = errno > 0 ? errno : EIO;
        ::close(descriptor);
        return std::string("cannot open it: ") + std::strerror(error);
    }
    // From here on fclose also closes the descriptor, so no later path closes it separately.
    const std::unique_ptr<std::FILE, FileCloser> file(opened);
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    // The content decides, not the file's extension. A file shorter than 8 bytes cannot be a PNG,
    // and `got` keeps the zeros left in `head` from being taken for file bytes.
    if (got == 8 && png_sig_cmp(head, 0, 8) == 0) {
        std::rewind(file.get());
        return ReadPng(file.get(), out);
    }
    // II marks low byte first and MM high byte first, so the version number 42, or 43 for BigTIFF,
    // sits in the third byte or the fourth.
    if (got >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                     (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
        return ReadTiff(::fileno(file.get()), path, out);
    return "neither a PNG nor a TIFF";
}

}  // namespace app
