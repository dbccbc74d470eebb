#include "ui/ui_test_support.hpp"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"

namespace uitest {

Pixels PixelsOf(int colour, int x1, int y1, int x2, int y2) {
    Pixels result;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (ScreenPixel(x, y) == colour) result.insert({x, y});
        }
    }
    return result;
}

int StopCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Terminated& stop) {
        return stop.exitCode;
    }
    return 0;
}

std::vector<std::uint8_t> Screen() {
    const std::uint8_t* pixels = platform::Framebuffer();
    return {pixels, pixels + platform::ScreenWidth * platform::ScreenHeight};
}

int ScreenPixel(int x, int y) {
    return platform::Framebuffer()[y * platform::ScreenWidth + x];
}

Pixels TextPixels(int x, int y, const std::string& text) {
    const std::vector<std::uint8_t> saved = Screen();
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

int ChangedPixels(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                  const std::function<bool(int x, int y)>& where) {
    int changed = 0;
    for (int y = 0; y < platform::ScreenHeight; ++y) {
        for (int x = 0; x < platform::ScreenWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * platform::ScreenWidth + x);
            changed += where(x, y) && before[at] != after[at];
        }
    }
    return changed;
}

void PaintTestPattern() {
    std::uint8_t* pixels = platform::Framebuffer();
    for (int y = 0; y < platform::ScreenHeight; ++y) {
        for (int x = 0; x < platform::ScreenWidth; ++x) {
            pixels[y * platform::ScreenWidth + x] = static_cast<std::uint8_t>((x / 3 + y * 5 + x * y) % 16);
        }
    }
}

void UiTest::SetUp() {
    headless::Reset();
    ui::InitMouse();
    ui::InitGraph();
    ui::ShowPointer();
    regionsAtStart = ui::SavedRegionCount();
    regionBytesAtStart = ui::SavedRegionBytes();
}

std::size_t UiTest::RegionsHeld() const {
    return ui::SavedRegionCount() - regionsAtStart;
}
std::size_t UiTest::RegionBytesHeld() const {
    return ui::SavedRegionBytes() - regionBytesAtStart;
}

ScratchDirectory::ScratchDirectory() {
    namespace fs = std::filesystem;
    static std::mt19937_64 random{std::random_device{}()};
    previous = fs::current_path();
    for (;;) {
        path = fs::temp_directory_path() /
               ("pelorantis-ui-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(path)) break;
    }
    fs::current_path(path);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

void ScratchDirectory::Write(const std::string& relativePath, const std::string& bytes) const {
    const std::filesystem::path file = path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ScratchDirectory::Read(const std::string& relativePath) const {
    std::ifstream in(path / relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace uitest
