// A screen composed a row at a time (the backends that put only the rows that changed) is the
// screen composed whole, the pointer included wherever it stands, the screen's edges too.
#include "platform/screen_compose.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(ScreenCompose, RowByRowIsTheWholeScreen) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> framebuffer(platform::ScreenWidth * platform::ScreenHeight);
    for (std::uint8_t& index : framebuffer) index = static_cast<std::uint8_t>(random() & 0xFF);
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = 0x10101u * static_cast<std::uint32_t>(i) + 3;
    platform::PointerImage image;
    for (std::size_t row = 0; row < 16; ++row) {
        image.screenMask[row] = static_cast<std::uint16_t>(random());
        image.cursorMask[row] = static_cast<std::uint16_t>(random());
    }
    image.hotX = 3;
    image.hotY = 5;
    const platform::PointerOverlay places[] = {{false, 100, 100}, {true, 100, 100}, {true, 0, 0},
                                               {true, 639, 479},  {true, 632, 2},   {true, 1, 474}};
    for (const platform::PointerOverlay& pointer : places) {
        SCOPED_TRACE(std::to_string(pointer.x) + "," + std::to_string(pointer.y));
        std::vector<std::uint32_t> whole(framebuffer.size()), rows(framebuffer.size());
        platform::ComposePixels(framebuffer.data(), colours, image, pointer, whole.data());
        for (int y = 0; y < platform::ScreenHeight; ++y)
            platform::ComposeRow(framebuffer.data(), colours, image, pointer, y,
                                 rows.data() + y * platform::ScreenWidth);
        EXPECT_EQ(rows, whole);
    }
}

}  // namespace
