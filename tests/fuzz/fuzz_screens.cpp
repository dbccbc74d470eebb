// The part of the fuzz targets' support that opens screens: the program afresh as at start-up,
// screen and all, on the headless backend. The targets that only read and compute link
// fuzz_core.cpp instead, and no backend.
#include <algorithm>
#include <array>
#include <cstdint>

#include "fuzz_support.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace fuzz {

void ProgramAfresh() {
    testsupport::FreshProgram();
}

namespace {

// Kept from input to input, so that no input pays for a fresh screen-sized allocation.
std::array<std::uint8_t, platform::ScreenWidth * platform::ScreenHeight> keptScreen;
constexpr std::size_t TitleBar = 20 * platform::ScreenWidth;

}  // namespace

void KeepScreen() {
    std::copy_n(platform::Framebuffer(), keptScreen.size(), keptScreen.begin());
}

bool ScreenAsKept() {
    return std::equal(keptScreen.begin() + TitleBar, keptScreen.end(), platform::Framebuffer() + TitleBar);
}

void OpenPatternedScreen() {
    ui::InitMouse();
    ui::InitGraph();
    ui::SetPointerShape(1);
    ui::ShowPointer();
    testsupport::PaintTestPattern();
}

}  // namespace fuzz
