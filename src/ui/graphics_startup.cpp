#include "ui/graphics_startup.hpp"

#include <cstdint>

#include "platform/platform.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace ui {

void StartGraphics() {
    platform::OpenScreen();
    InitGraph();
    SetPointerShape(1);
}

void StopGraphics() {
    CloseGraph();
    platform::CloseScreen();
}

void FadeOutPalette() {
    constexpr int Rounds = 64;  // enough to bring the brightest component, 63, to 0
    auto lower = [](std::uint8_t component) {
        return static_cast<std::uint8_t>(component > 0 ? component - 1 : 0);
    };
    for (int round = 0; round < Rounds; ++round) {
        // Colour 0 is the background and is black already.
        for (int index = 1; index <= 15; ++index) {
            const platform::PaletteEntry entry = platform::GetPaletteEntry(index);
            platform::SetPaletteEntry(index, {lower(entry.red), lower(entry.green), lower(entry.blue)});
        }
        platform::PresentFrame();
    }
}

}  // namespace ui
