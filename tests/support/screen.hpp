// Looking at what the program drew, for every test that draws: the headless framebuffer as a
// snapshot, single pixels, the pixels a text sets, and a pattern that shows any pixel not put back.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ScreenImage = std::vector<std::uint8_t>;
using Pixels = std::set<std::pair<int, int>>;

// The whole framebuffer (palette indices, row by row), without the pointer.
ScreenImage Screen();
int ScreenPixel(int x, int y);
// Fills the screen with a pattern of all sixteen colours, so that any pixel a routine fails to
// put back shows.
void PaintTestPattern();

// Screen pixels of one colour inside a screen rectangle (inclusive).
Pixels PixelsOf(int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479);
int CountPixels(int colour, int x1, int y1, int x2, int y2);
// The screen pixels a text sets when drawn at the screen point (x, y), worked out without
// disturbing the screen or the drawing state.
Pixels TextPixels(int x, int y, const std::string& text);
// True when `text` stands at the screen point (x, y) in `colour`: every pixel of its glyphs has
// that colour and no other pixel of its character cells has it.
bool TextAt(int x, int y, int colour, const std::string& text);
// How many pixels differ between two screens at the points (x, y) for which `where` is true.
int ChangedPixels(const ScreenImage& before, const ScreenImage& after,
                  const std::function<bool(int x, int y)>& where);

// Beeps heard since the backend's last reset.
int BeepCount();
// The exit code of the error stop that `action` runs into, or 0 when it runs through.
int StopCode(const std::function<void()>& action);
// Runs `screen` until the scripted user has nothing more to do while the screen still waits, so
// the test can look at the screen as the user sees it then. False when the screen returned.
bool RunUntilScriptEnds(const std::function<void()>& screen);
// A screenshot for people, kept under the build directory (SCREENSHOT_DIR) when it is set.
void KeepScreenshot(const std::string& name);

}  // namespace testsupport
