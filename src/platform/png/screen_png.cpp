/*
 * Turns a screen of 0x00RRGGBB pixels into PNG bytes in memory with libpng, and can put those
 * bytes in a file. ScreenPng composes the pixels from the framebuffer and palette, then hands them
 * to XrgbPng, which WriteXrgbPng also uses. Encoding finishes before any file is opened, so an
 * encoder failure leaves the disk untouched.
 */
#include "platform/png/screen_png.hpp"

#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

namespace platform {
namespace {

struct PngWriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on return and on every throw; info is passed only once it has been created.
    ~PngWriteGuard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// The string needs no flushing, but with a null callback libpng would use its default, which takes
// the io pointer for a FILE*.
void NoFlush(png_structp) {}

}  // namespace

std::string XrgbPng(const std::uint32_t* xrgb) {
    const std::size_t pixels = std::size_t{ScreenWidth} * ScreenHeight;
    std::vector<png_byte> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        // The casts keep the low byte: 0x00AA5500 becomes AA, 55, 00, and the top byte is dropped.
        rgb[3 * i] = static_cast<png_byte>(xrgb[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(xrgb[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(xrgb[i]);
    }
    std::string bytes;
    PngWriteGuard guard;
    guard.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!guard.png) throw std::runtime_error("the PNG encoder failed");
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) throw std::runtime_error("the PNG encoder failed");
    // These pointers lead into rgb, which must stay unresized until the image is written.
    std::vector<png_bytep> rows(ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y) rows[y] = rgb.data() + std::size_t(y) * ScreenWidth * 3;
    // libpng reports errors by longjmp; nothing with a destructor is created between here and the end.
    if (setjmp(png_jmpbuf(guard.png))) throw std::runtime_error("the PNG encoder failed");
    png_set_write_fn(guard.png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(guard.png, guard.info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(guard.png, guard.info);
    png_write_image(guard.png, rows.data());
    png_write_end(guard.png, nullptr);
    return bytes;
}

std::string ScreenPng() {
    std::array<PaletteEntry, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = GetPaletteEntry(i);
    std::vector<std::uint32_t> xrgb(std::size_t{ScreenWidth} * ScreenHeight);
    ComposeXrgb(Framebuffer(), palette, PointerImage{}, PointerOverlay{}, xrgb.data());
    return XrgbPng(xrgb.data());
}

void WriteXrgbPng(const std::string& path, const std::uint32_t* xrgb) {
    if (path.empty()) throw std::runtime_error("cannot create a picture without a name");
    const std::string bytes = XrgbPng(xrgb);
    const std::size_t slash = path.rfind('/');
    // In the target's own directory, so the rename stays within one file system: "out/a.png" with
    // process 123 gives "out/.pelorantis-123-png".
    const std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                                  ".pelorantis-" + std::to_string(::getpid()) + "-png";
    const auto fail = [&](const char* what, int error) {
        std::remove(temporary.c_str());
        throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(error ? error : EIO));
    };
    errno = 0;
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    // An "x" open refuses an existing file, so this path must not call fail, which would remove a
    // file not created here.
    if (!file) {
        const int error = errno;
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(error ? error : EIO));
    }
    errno = 0;
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // Saved before fclose, which may change errno. A zero is reported as EIO.
    const int error = errno;
    if (std::fclose(file) != 0 || !written) fail("cannot write", written ? errno : error);
    errno = 0;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot write", errno);
}

}  // namespace platform
