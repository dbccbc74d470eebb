#include "ui/graphics_startup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace {

class GraphicsStartup : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshProgram();
        ui::InitMouse();
    }
};

bool SamePalette(platform::PaletteEntry a, platform::PaletteEntry b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(GraphicsStartup, OpensABlackScreenWithTheArrowHidden) {
    platform::Framebuffer()[1234] = 7;
    ui::StartGraphics();
    EXPECT_TRUE(headless::ScreenOpen());
    EXPECT_EQ(headless::PixelIndex(1234 % 640, 1234 / 640), 0);
    EXPECT_EQ(ui::GetMaxX(), 639);
    EXPECT_EQ(ui::GetMaxY(), 479);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(SamePalette(platform::GetPaletteEntry(i), platform::StandardPalette[i]))
            << "colour " << i;
    }
    const headless::PointerState pointer = headless::Pointer();
    EXPECT_FALSE(pointer.visible);
    EXPECT_EQ(pointer.cursorMask[1], 0x4000);  // the arrow
    EXPECT_EQ(pointer.screenMask[12], 0x10FF);
    // One show makes it visible: start-up left it hidden one level deep.
    ui::ShowPointer();
    EXPECT_TRUE(headless::Pointer().visible);

    ui::StopGraphics();
    EXPECT_FALSE(headless::ScreenOpen());
}

TEST_F(GraphicsStartup, FadeReachesBlackInSixtyFourEvenSteps) {
    ui::StartGraphics();
    platform::SetPaletteEntry(0, {5, 5, 5});  // colour 0 is left alone
    platform::SetPaletteEntry(15, {63, 63, 63});
    platform::SetPaletteEntry(5, {21, 0, 42});
    const unsigned framesBefore = headless::FramesPresented();
    const std::uint32_t start = platform::Milliseconds();

    ui::FadeOutPalette();

    ASSERT_EQ(headless::FramesPresented() - framesBefore, 64u);
    const auto& frames = headless::PresentedPalettes();
    ASSERT_EQ(frames.size(), 64u);
    for (int round = 1; round <= 64; ++round) {
        const auto& palette = frames[round - 1];
        const int white = std::max(0, 63 - round);
        EXPECT_TRUE(SamePalette(palette[15], {std::uint8_t(white), std::uint8_t(white), std::uint8_t(white)}))
            << "round " << round;
        const int red = std::max(0, 21 - round);
        const int blue = std::max(0, 42 - round);
        EXPECT_TRUE(SamePalette(palette[5], {std::uint8_t(red), 0, std::uint8_t(blue)})) << "round " << round;
        EXPECT_TRUE(SamePalette(palette[0], {5, 5, 5})) << "round " << round;
    }
    // (21, 0, 42) is black from round 42 on; white needs the rounds up to 63.
    EXPECT_TRUE(SamePalette(frames[41][5], {0, 0, 0}));
    EXPECT_FALSE(SamePalette(frames[40][5], {0, 0, 0}));
    EXPECT_FALSE(SamePalette(frames[61][15], {0, 0, 0}));
    for (int i = 1; i <= 15; ++i) {
        EXPECT_TRUE(SamePalette(platform::GetPaletteEntry(i), {0, 0, 0})) << "colour " << i;
    }
    // One frame a round at 60 frames a second.
    EXPECT_NEAR(platform::Milliseconds() - start, 64 * 1000.0 / 60, 20.0);
}

}  // namespace
