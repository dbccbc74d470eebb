// The mouse driver over the platform's host pointer. The driver's position is the host position
// confined to the ranges; the pointer the backend draws always shows that position and the driver's
// hide/show count.
#include "ui/mouse.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "platform/platform.hpp"

namespace ui {

bool MousePresent = false;

namespace {

constexpr int MaxX = platform::ScreenWidth - 1;
constexpr int MaxY = platform::ScreenHeight - 1;

struct PointerShape {
    std::array<std::uint16_t, 16> screenMask;
    std::array<std::uint16_t, 16> cursorMask;
    int hotX;
    int hotY;
};

// A shape drawn as text: '.' leaves the screen as it is, 'X' is black, '#' is white.
constexpr PointerShape ShapeFromArt(const char* const (&art)[16], int hotX, int hotY) {
    PointerShape shape{{}, {}, hotX, hotY};
    for (int row = 0; row < 16; ++row) {
        std::uint16_t screen = 0;
        std::uint16_t cursor = 0;
        for (int column = 0; column < 16; ++column) {
            const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> column);
            const char c = art[row][column];
            if (c == '.') screen |= bit;
            if (c == '#') cursor |= bit;
        }
        shape.screenMask[row] = screen;
        shape.cursorMask[row] = cursor;
    }
    return shape;
}

constexpr PointerShape Arrow{{0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F,
                              0x000F, 0x00FF, 0x10FF, 0xF87F, 0xF87F, 0xF87F},
                             {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7FC0,
                              0x7C00, 0x6600, 0x0600, 0x0300, 0x0300, 0x0000},
                             0,
                             0};

constexpr const char* UpArrowArt[16] = {
    ".......X........", "......X#X.......", ".....X###X......", "....X#####X.....",
    "...X#######X....", "..XXXX###XXXX...", ".....X###X......", ".....X###X......",
    ".....X###X......", ".....X###X......", ".....X###X......", ".....XXXXX......",
    "................", "................", "................", "................"};
constexpr const char* LeftArrowArt[16] = {
    "....XX..........", "...X#X..........", "..X##XXXXXXXXXX.", ".X############X.",
    "X#############X.", ".X############X.", "..X##XXXXXXXXXX.", "...X#X..........",
    "....XX..........", "................", "................", "................",
    "................", "................", "................", "................"};
constexpr const char* CheckMarkArt[16] = {
    "............XX..", "...........X##X.", "..........X##X..", ".........X##X...",
    "XX......X##X....", "X#X....X##X.....", "X##X..X##X......", ".X##XX##X.......",
    "..X####X........", "...X##X.........", "....XX..........", "................",
    "................", "................", "................", "................"};
constexpr const char* HandArt[16] = {
    ".....XX.........", "....X##X........", "....X##X........", "....X##X........",
    "....X##XXXXXX...", "....X##X##X##XX.", ".XXXX##X##X##X#X", "X##XX##########X",
    "X###X##########X", ".X############X.", "..X###########X.", "..X##########X..",
    "...X#########X..", "...X########X...", "....X#######X...", "....XXXXXXXXX..."};
constexpr const char* CrossArt[16] = {
    "................", "..XX.........XX.", "..X#X.......X#X.", "...X#X.....X#X..",
    "....X#X...X#X...", ".....X#X.X#X....", "......X#X#X.....", ".......X#X......",
    "......X#X#X.....", ".....X#X.X#X....", "....X#X...X#X...", "...X#X.....X#X..",
    "..X#X.......X#X.", "..XX.........XX.", "................", "................"};
constexpr const char* HourglassArt[16] = {
    "..XXXXXXXXXXXXX.", "..X###########X.", "...X#########X..", "....X#######X...",
    ".....X#####X....", "......X###X.....", ".......X#X......", "........X.......",
    ".......X#X......", "......X###X.....", ".....X#####X....", "....X#######X...",
    "...X#########X..", "..X###########X.", "..XXXXXXXXXXXXX.", "................"};
constexpr const char* LongLeftArrowArt[16] = {
    "................", "................", "................", "................",
    "................", "....XX..........", "...X#X..........", "..X##XXXXXXXXXXX",
    ".X#############X", "..X##XXXXXXXXXXX", "...X#X..........", "....XX..........",
    "................", "................", "................", "................"};
constexpr const char* LongRightArrowArt[16] = {
    "................", "................", "................", "................",
    "................", "..........XX....", "..........X#X...", "XXXXXXXXXXX##X..",
    "X#############X.", "XXXXXXXXXXX##X..", "..........X#X...", "..........XX....",
    "................", "................", "................", "................"};
constexpr const char* LongUpArrowArt[16] = {
    "................", ".......X........", "......X#X.......", ".....X###X......",
    "....XXX#XXX.....", "......X#X.......", "......X#X.......", "......X#X.......",
    "......X#X.......", "......X#X.......", "......X#X.......", "......X#X.......",
    "......X#X.......", "......X#X.......", "......X#X.......", "......XXX......."};
constexpr const char* LongDownArrowArt[16] = {
    "......XXX.......", "......X#X.......", "......X#X.......", "......X#X.......",
    "......X#X.......", "......X#X.......", "......X#X.......", "......X#X.......",
    "......X#X.......", "......X#X.......", "......X#X.......", "....XXX#XXX.....",
    ".....X###X......", "......X#X.......", ".......X........", "................"};

// Numbered from 1, as the driver's callers number them.
constexpr std::array<PointerShape, 12> PointerShapes{Arrow,
                                                     ShapeFromArt(UpArrowArt, 7, 0),
                                                     ShapeFromArt(LeftArrowArt, 0, 4),
                                                     ShapeFromArt(CheckMarkArt, 5, 8),
                                                     ShapeFromArt(HandArt, 5, 0),
                                                     ShapeFromArt(CrossArt, 8, 7),
                                                     ShapeFromArt(HourglassArt, 8, 8),
                                                     Arrow,
                                                     ShapeFromArt(LongLeftArrowArt, 1, 8),
                                                     ShapeFromArt(LongRightArrowArt, 14, 8),
                                                     ShapeFromArt(LongUpArrowArt, 7, 1),
                                                     ShapeFromArt(LongDownArrowArt, 7, 14)};

// The shape numbered n (1..12).
const PointerShape& PointerShapeAt(int n) {
    if (n < 1 || n > static_cast<int>(PointerShapes.size())) throw std::out_of_range("pointer shape number");
    return PointerShapes[static_cast<std::size_t>(n - 1)];
}

struct Range {
    int xmin = 0;
    int xmax = MaxX;
    int ymin = 0;
    int ymax = MaxY;
};

struct Driver {
    int hiddenLevel = 1;  // visible only at 0
    Range range;
    std::array<int, 3> pressX{};
    std::array<int, 3> pressY{};
    ControlArea repeating;  // the control whose held button repeats, until the next press
    bool exitHookInstalled = false;
};

Driver driver;

int ConfinedX(int x) {
    return std::clamp(x, driver.range.xmin, driver.range.xmax);
}
int ConfinedY(int y) {
    return std::clamp(y, driver.range.ymin, driver.range.ymax);
}

void SyncOverlay(int x, int y) {
    platform::SetPointerOverlay(driver.hiddenLevel == 0, x, y);
}

// Without polling: for changes of visibility and range, which must not consume input.
void SyncOverlayToHost() {
    const platform::MouseSample host = platform::PeekMouse();
    SyncOverlay(ConfinedX(host.x), ConfinedY(host.y));
}

void EndRepeat() {
    if (!driver.repeating) return;
    driver.repeating = nullptr;
    platform::EndRepeat();
}

void HidePointerAtExit() {
    if (MousePresent) HidePointer();
}

}  // namespace

void InitMouse() {
    MousePresent = true;
    ResetMouse();
    if (!driver.exitHookInstalled) {
        driver.exitHookInstalled = true;
        std::atexit(HidePointerAtExit);
    }
}

void ResetMouse() {
    if (!MousePresent) return;
    driver.hiddenLevel = 1;
    driver.range = {};
    driver.pressX.fill(0);
    driver.pressY.fill(0);
    driver.repeating = nullptr;
    int x = 0;
    int y = 0;
    for (int button = 0; button < 3; ++button) platform::TakeButtonPresses(button, x, y);
    platform::SetPointerConfinement(0, MaxX, 0, MaxY);
    SetPointerShape(1);
    SyncOverlayToHost();
}

void ShowPointer() {
    if (!MousePresent) return;
    if (driver.hiddenLevel > 0) --driver.hiddenLevel;
    SyncOverlayToHost();
}

void HidePointer() {
    if (!MousePresent) return;
    ++driver.hiddenLevel;
    SyncOverlayToHost();
}

PointerReading ReadPointer() {
    if (!MousePresent) return {};
    // The buttons held now: a quick click stays latched for the next ReadButtonPress.
    const platform::MouseSample sample = platform::PollMouse(false);
    PointerReading reading;
    reading.buttons = static_cast<int>(sample.buttons);
    reading.x = ConfinedX(sample.x);
    reading.y = ConfinedY(sample.y);
    SyncOverlay(reading.x, reading.y);
    return reading;
}

void SetPointerPosition(int x, int y) {
    if (!MousePresent) return;
    x = ConfinedX(x);
    y = ConfinedY(y);
    platform::WarpMouse(x, y);
    SyncOverlay(x, y);
}

ButtonPress ReadButtonPress(int button) {
    if (!MousePresent) return {};
    // Only the click read of the control that repeats takes its repeat.
    EndRepeat();
    const platform::MouseSample sample = platform::PollMouse();
    ButtonPress press;
    press.status = static_cast<int>(sample.buttons);
    // Each press is reported once: whatever acts on it (a command, or the closing of a dialog)
    // must not see it again, and neither must the screen that comes next, until it is let go.
    platform::SettleButtons(sample.buttons);
    if (button >= 0 && button <= 2) {
        const auto index = static_cast<std::size_t>(button);
        int pressX = 0;
        int pressY = 0;
        const unsigned presses = platform::TakeButtonPresses(button, pressX, pressY);
        if (presses > 0) {
            driver.pressX[index] = ConfinedX(pressX);
            driver.pressY[index] = ConfinedY(pressY);
        }
        press.count = static_cast<int>(std::min<unsigned>(presses, 0xFFFF));
        press.x = driver.pressX[index];
        press.y = driver.pressY[index];
    }
    SyncOverlay(ConfinedX(sample.x), ConfinedY(sample.y));
    return press;
}

namespace {

// The backend keeps the drawn pointer within the new ranges as the host pointer moves.
void ApplyRange() {
    platform::SetPointerConfinement(driver.range.xmin, driver.range.xmax, driver.range.ymin,
                                    driver.range.ymax);
    SyncOverlayToHost();
}

}  // namespace

void SetPointerRangeX(int min, int max) {
    if (!MousePresent) return;
    if (min > max) std::swap(min, max);
    driver.range.xmin = std::clamp(min, 0, MaxX);
    driver.range.xmax = std::clamp(max, 0, MaxX);
    ApplyRange();
}

void SetPointerRangeY(int min, int max) {
    if (!MousePresent) return;
    if (min > max) std::swap(min, max);
    driver.range.ymin = std::clamp(min, 0, MaxY);
    driver.range.ymax = std::clamp(max, 0, MaxY);
    ApplyRange();
}

void SetPointerShape(int n) {
    if (!MousePresent || n < 1 || n > static_cast<int>(PointerShapes.size())) return;
    const PointerShape& shape = PointerShapeAt(n);
    platform::SetPointerImage(shape.screenMask.data(), shape.cursorMask.data(), shape.hotX, shape.hotY);
}

void SetMouseRange(int xmin, int xmax, int ymin, int ymax) {
    SetPointerRangeX(xmin, xmax);
    SetPointerRangeY(ymin, ymax);
}

void ResetMouseRange() {
    SetMouseRange(0, MaxX, 0, MaxY);
}

namespace {
Click WaitClickOrKey(bool endOnKey, bool endOnRequest, bool endOnArrow = false);
}  // namespace

Click WaitClick() {
    return WaitClickOrKey(false, false);
}

Click WaitClickOrKey() {
    return WaitClickOrKey(true, false);
}

Click WaitClickKeyOrRequest() {
    return WaitClickOrKey(true, true);
}

Click WaitClickKeyOrArrow() {
    return WaitClickOrKey(true, false, true);
}

bool TakeHostRequest(HostRequest& request) {
    platform::HostRequest taken;
    if (!platform::TakeHostRequest(taken)) return false;
    request = {taken.phase, taken.q, taken.p};
    return true;
}

namespace {

Click WaitClickOrKey(bool endOnKey, bool endOnRequest, bool endOnArrow) {
    for (;;) {
        // Without a mouse the wait never ends; keep the host alive (the window can still be closed).
        if (!MousePresent) {
            platform::PollMouse();
            continue;
        }
        // One poll a round: a key read polls the mouse's events too, and by the same rule, so the
        // main screen's wait and the help's are one. Polls come at the pace a waiting program has
        // always polled, which the web page's "the program waits" reading counts on.
        if (endOnKey) {
            if (platform::KeyWaiting() || (endOnRequest && platform::HostRequestWaiting()) ||
                (endOnArrow && platform::ArrowKeyWaiting())) {
                SyncOverlayToHost();
                const platform::MouseSample host = platform::PeekMouse();
                return {ConfinedX(host.x), ConfinedY(host.y), 0};
            }
        } else {
            platform::PollMouse(false);
        }
        platform::MouseSample press;
        if (platform::TakeClick(press)) {
            // A press acts where it was made, however late the program comes for it. No poll here:
            // the round's one poll has brought it, and a second one could wait for the host.
            driver.repeating = nullptr;
            SyncOverlayToHost();
            return {ConfinedX(press.x), ConfinedY(press.y), static_cast<int>(press.buttons)};
        }
        if (const platform::MouseSample now = platform::PeekMouse(); now.buttons != 0) {
            // A button held since its press was reported: the repeat of a stepper, while the pointer
            // stays on it.
            const int x = ConfinedX(now.x);
            const int y = ConfinedY(now.y);
            if (driver.repeating && !driver.repeating(x, y)) {
                EndRepeat();
                continue;
            }
            platform::SettleButtons(now.buttons);
            SyncOverlay(x, y);
            return {x, y, static_cast<int>(now.buttons)};
        }
    }
}

}  // namespace

ControlArea BoxArea(int x1, int y1, int x2, int y2) {
    return [=](int x, int y) { return PointInBox(x, y, x1, y1, x2, y2); };
}

void RepeatWhileHeld(ControlArea control) {
    if (!MousePresent) return;
    driver.repeating = std::move(control);
    platform::RepeatHeldButtons();
}

bool PointInBox(int x, int y, int x1, int y1, int x2, int y2) {
    return x1 < x && x < x2 && y1 < y && y < y2;
}

}  // namespace ui
