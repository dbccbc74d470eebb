// The screen as a PNG picture, for people and for the batch tool's --png: whatever backend holds
// the framebuffer, the picture is made through the platform door.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// 640x480 pixels as 0x00RRGGBB, as the bytes of an 8-bit RGB PNG file. Throws std::runtime_error
// when the encoder fails.
std::string XrgbPng(const std::uint32_t* xrgb);
// The framebuffer through the current palette, without the pointer.
std::string ScreenPng();

// The picture of XrgbPng written to the host path `path` whole: into a hidden file beside it that
// replaces it only when complete. Throws std::runtime_error with the reason.
void WriteXrgbPng(const std::string& path, const std::uint32_t* xrgb);

}  // namespace platform
