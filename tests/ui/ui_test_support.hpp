// Shared set-up of the toolkit's tests: a fresh headless screen, mouse and graphics state, a scratch
// working directory, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

using Pixels = std::set<std::pair<int, int>>;

// Screen pixels of one colour inside a screen rectangle (inclusive).
Pixels PixelsOf(int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479);
// The whole framebuffer.
std::vector<std::uint8_t> Screen();
int ScreenPixel(int x, int y);
// The screen pixels a text sets when drawn at the screen point (x, y), worked out without
// disturbing the screen or the drawing state.
Pixels TextPixels(int x, int y, const std::string& text);
// The exit code of the error stop that `action` runs into, or 0 when it runs through.
int StopCode(const std::function<void()>& action);
// How many pixels differ between two screens at the points (x, y) for which `where` is true.
int ChangedPixels(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                  const std::function<bool(int x, int y)>& where);
// Fills the screen with a pattern of all sixteen colours, so that any pixel a routine fails to
// put back shows.
void PaintTestPattern();

// The program's start: headless backend reset, mouse driver found, graphics open, pointer shown
// once as the main screen does.
// Region slots are the program's and outlive a test; a test that stops inside a dialog leaves its
// image there, so the counts below are relative to the test's start.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::size_t RegionsHeld() const;
    std::size_t RegionBytesHeld() const;

private:
    std::size_t regionsAtStart = 0;
    std::size_t regionBytesAtStart = 0;
};

// A fresh empty directory made the working directory for the lifetime of the object.
struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes a file (relative to the scratch directory) with exactly these bytes.
    void Write(const std::string& relativePath, const std::string& bytes) const;
    std::string Read(const std::string& relativePath) const;

    std::filesystem::path path;
    std::filesystem::path previous;
};

// A UiTest that runs in a scratch directory.
class UiFileTest : public UiTest {
protected:
    ScratchDirectory scratch;
};

}  // namespace uitest
