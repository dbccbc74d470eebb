#include "support/screen.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/error_stop.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "ui/graphics.hpp"

namespace testsupport {

ScreenImage Screen() {
    const std::uint8_t* pixels = platform::Framebuffer();
    return {pixels, pixels + platform::ScreenWidth * platform::ScreenHeight};
}

int ScreenPixel(int x, int y) {
    return platform::Framebuffer()[y * platform::ScreenWidth + x];
}

void PaintTestPattern() {
    std::uint8_t* pixels = platform::Framebuffer();
    for (int y = 0; y < platform::ScreenHeight; ++y)
        for (int x = 0; x < platform::ScreenWidth; ++x)
            pixels[y * platform::ScreenWidth + x] = static_cast<std::uint8_t>((x / 3 + y * 5 + x * y) % 16);
}

Pixels PixelsOf(int colour, int x1, int y1, int x2, int y2) {
    Pixels result;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (ScreenPixel(x, y) == colour) result.insert({x, y});
    return result;
}

int CountPixels(int colour, int x1, int y1, int x2, int y2) {
    return static_cast<int>(PixelsOf(colour, x1, y1, x2, y2).size());
}

Pixels TextPixels(int x, int y, const std::string& text) {
    const ScreenImage saved = Screen();
    const ui::ViewPortSettings view = ui::GetViewSettings();
    const int colour = ui::GetColor();
    const int cpX = ui::GetX();
    const int cpY = ui::GetY();
    std::fill_n(platform::Framebuffer(), saved.size(), 0);
    ui::SetViewPort(0, 0, ui::GetMaxX(), ui::GetMaxY(), true);
    ui::SetColor(ui::White);
    ui::OutTextXY(x, y, text);
    const Pixels result = PixelsOf(ui::White);
    std::copy(saved.begin(), saved.end(), platform::Framebuffer());
    ui::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.clip);
    ui::MoveTo(cpX, cpY);
    ui::SetColor(colour);
    return result;
}

bool TextAt(int x, int y, int colour, const std::string& text) {
    const Pixels glyphs = TextPixels(x, y, text);
    for (int py = y; py < y + 8; ++py)
        for (int px = x; px < x + 8 * static_cast<int>(text.size()); ++px) {
            if (px < 0 || py < 0 || px >= platform::ScreenWidth || py >= platform::ScreenHeight) continue;
            if (glyphs.contains({px, py}) != (ScreenPixel(px, py) == colour)) return false;
        }
    return true;
}

int ChangedPixels(const ScreenImage& before, const ScreenImage& after,
                  const std::function<bool(int x, int y)>& where) {
    int changed = 0;
    for (int y = 0; y < platform::ScreenHeight; ++y)
        for (int x = 0; x < platform::ScreenWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * platform::ScreenWidth + x);
            changed += where(x, y) && before[at] != after[at];
        }
    return changed;
}

int BeepCount() {
    int beeps = 0;
    for (const headless::SoundEvent& event : headless::SoundLog()) beeps += event.frequencyHz == 5000;
    return beeps;
}

int StopCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::Stop& stop) {
        return stop.code;
    }
    return 0;
}

bool RunUntilScriptEnds(const std::function<void()>& screen) {
    try {
        screen();
    } catch (const headless::ScriptExhausted&) {
        return true;
    }
    return false;
}

void KeepScreenshot(const std::string& name) {
    const char* directory = std::getenv("SCREENSHOT_DIR");
    if (!directory) return;
    std::filesystem::create_directories(directory);
    headless::WriteScreenPng((std::filesystem::path(directory) / (name + ".png")).string());
}

}  // namespace testsupport
