// Turning the framebuffer of palette indices into colours, with the mouse pointer drawn on top.
// Shared by both backends so that the window and the headless screenshots agree pixel for pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/platform.hpp"

namespace platform {

struct PointerImage {
    // Transparent until a shape is set: every pixel keeps its colour.
    std::array<std::uint16_t, 16> screenMask{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::array<std::uint16_t, 16> cursorMask{};
    int hotX = 0;
    int hotY = 0;
};

struct PointerOverlay {
    bool visible = false;
    int x = 0;
    int y = 0;
};

struct PointerBox {
    int xmin = 0;
    int xmax = ScreenWidth - 1;
    int ymin = 0;
    int ymax = ScreenHeight - 1;
};

inline int ConfineX(const PointerBox& box, int x) {
    return std::clamp(x, box.xmin, box.xmax);
}
inline int ConfineY(const PointerBox& box, int y) {
    return std::clamp(y, box.ymin, box.ymax);
}

// In the 16-colour mode the masks act on all four colour planes at once: a screen-mask bit of 0 clears
// the pixel to colour 0 and a cursor-mask bit of 1 inverts all four bits of its colour.
constexpr std::uint8_t PointerPixel(std::uint8_t index, bool screenBit, bool cursorBit) {
    return static_cast<std::uint8_t>((screenBit ? index : 0) ^ (cursorBit ? 15 : 0));
}

constexpr std::uint32_t ToXrgb(PaletteEntry entry) {
    return (std::uint32_t{DacToByte(entry.red)} << 16) | (std::uint32_t{DacToByte(entry.green)} << 8) |
           std::uint32_t{DacToByte(entry.blue)};
}

// The palette index shown at (x, y): the framebuffer's, or the pointer's where the pointer covers it.
inline std::uint8_t ShownIndex(const std::uint8_t* framebuffer, const PointerImage& image,
                               const PointerOverlay& pointer, int x, int y) {
    std::uint8_t index = framebuffer[y * ScreenWidth + x] & 15;
    if (!pointer.visible) return index;
    const int column = x - (pointer.x - image.hotX);
    const int row = y - (pointer.y - image.hotY);
    if (column < 0 || column > 15 || row < 0 || row > 15) return index;
    const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> column);
    return PointerPixel(index, (image.screenMask[row] & bit) != 0, (image.cursorMask[row] & bit) != 0);
}

// Writes the whole screen as 32-bit pixels, 640 to a row, each the entry of `colours` for its
// palette index, with the pointer on top when visible.
inline void ComposePixels(const std::uint8_t* framebuffer, const std::array<std::uint32_t, 16>& colours,
                          const PointerImage& image, const PointerOverlay& pointer, std::uint32_t* out) {
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) out[i] = colours[framebuffer[i] & 15];
    if (!pointer.visible) return;
    const int left = pointer.x - image.hotX;
    const int top = pointer.y - image.hotY;
    for (int row = 0; row < 16; ++row) {
        const int y = top + row;
        if (y < 0 || y >= ScreenHeight) continue;
        for (int column = 0; column < 16; ++column) {
            const int x = left + column;
            if (x < 0 || x >= ScreenWidth) continue;
            out[y * ScreenWidth + x] = colours[ShownIndex(framebuffer, image, pointer, x, y)];
        }
    }
}

// Screen row y alone, 640 pixels into `out`, as ComposePixels makes it: for a backend that puts
// only the rows that changed, or one row at a time.
inline void ComposeRow(const std::uint8_t* framebuffer, const std::array<std::uint32_t, 16>& colours,
                       const PointerImage& image, const PointerOverlay& pointer, int y, std::uint32_t* out) {
    const std::uint8_t* from = framebuffer + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) out[x] = colours[from[x] & 15];
    const int top = pointer.y - image.hotY;
    if (!pointer.visible || y < top || y > top + 15) return;
    const int left = pointer.x - image.hotX;
    for (int x = std::max(left, 0); x <= std::min(left + 15, ScreenWidth - 1); ++x)
        out[x] = colours[ShownIndex(framebuffer, image, pointer, x, y)];
}

// The same as XRGB8888 pixels.
inline void ComposeXrgb(const std::uint8_t* framebuffer, const std::array<PaletteEntry, 16>& palette,
                        const PointerImage& image, const PointerOverlay& pointer, std::uint32_t* out) {
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = ToXrgb(palette[i]);
    ComposePixels(framebuffer, colours, image, pointer, out);
}

}  // namespace platform
