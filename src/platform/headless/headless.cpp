// The platform in memory: a framebuffer nobody sees, input from the test's script, a virtual clock.
#include "platform/headless/headless.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/cp437.hpp"
#include "platform/input/input.hpp"
#include "platform/platform.hpp"
#include "platform/png/screen_png.hpp"
#include "platform/screen_compose.hpp"

namespace {

using platform::PaletteEntry;
using platform::ScreenHeight;
using platform::ScreenWidth;

struct Item {
    enum Kind { Move, Press, Release, Keys, Hold, Action } kind = Move;
    int x = 0;
    int y = 0;
    int button = 0;
    unsigned ms = 0;
    std::vector<int> keys;
    std::function<void()> action;
};

struct Backend {
    // Zero as a global before any code runs, and from {} in Backend{}: without an initializer of
    // its own, starting the batch tool does not write its 300 KB (a page fault every 4 KB).
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> framebuffer;
    std::array<PaletteEntry, 16> palette = platform::StandardPalette;
    bool open = false;

    std::deque<Item> script;
    std::uint64_t holdFromUs = 0;   // where a Hold after the last step counts from
    std::uint64_t stepDueUs = 0;    // when the step being carried out fell due
    std::uint64_t notBeforeUs = 0;  // when the next step may be carried out
    bool gapIsDefault = true;       // notBeforeUs is the think time, not set by a Hold
    int idlePolls = 0;
    unsigned keysRead = 0;  // by ReadKey, and their number at the last poll
    unsigned keysReadAtLastPoll = 0;
    int idlePollLimit = headless::DefaultIdlePollLimit;
    unsigned polls = 0;

    std::uint64_t clockUs = 0;
    std::optional<std::uint64_t> wakeUpUs;  // the moment given to WakeUpAt, until it comes
    bool dateTimeSet = false;
    std::time_t baseTime = 0;  // the set date and time, as if it were UTC
    int baseHundredths = 0;
    std::uint64_t baseClockUs = 0;

    unsigned frames = 0;
    std::uint64_t lastFrameUs = 0;
    std::vector<std::array<PaletteEntry, 16>> presentedPalettes;
    std::vector<headless::SoundEvent> soundLog;
};

Backend state;

constexpr std::uint64_t FrameUs = 1000000 / 60;

std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(state.clockUs / 1000);
}

bool IsButtonItem(const Item& item) {
    return item.kind == Item::Press || item.kind == Item::Release;
}

void ApplyButtonItem(const Item& item) {
    if (item.kind == Item::Press) {
        // Stamped when the user pressed, as a real backend's events are: a step that falls due
        // during a pause reaches the program late, but happened on time.
        platform::input::Press(item.button, static_cast<std::uint32_t>(state.stepDueUs / 1000));
    } else {
        platform::input::Release(item.button);
    }
}

// When the next step of the script falls due; none when the script is used up. The Hold items
// before it are taken into its time.
std::optional<std::uint64_t> NextStepDueUs() {
    while (!state.script.empty() && state.script.front().kind == Item::Hold) {
        const unsigned ms = state.script.front().ms;
        if (state.gapIsDefault) {
            state.notBeforeUs = state.holdFromUs + std::uint64_t{ms} * 1000;
            state.gapIsDefault = false;
        } else {
            state.notBeforeUs += std::uint64_t{ms} * 1000;
        }
        state.script.pop_front();
    }
    if (state.script.empty()) return std::nullopt;
    return state.notBeforeUs;
}

// Carries out the next step of the script when it is due; at most one step at a time.
void RunDueStep() {
    const std::optional<std::uint64_t> due = NextStepDueUs();
    if (!due || state.clockUs < *due) return;
    platform::input::Noted();

    Item& first = state.script.front();
    // The hand keeps its own rhythm: a Hold after a move or a press counts from when that step fell
    // due, however late the program met it (a double click stays a double click across a pause);
    // after typing or a test's action it counts, as the think time does, from when it was carried out.
    const bool handStep = first.kind == Item::Move || IsButtonItem(first);
    const std::uint64_t dueUs = std::min(state.notBeforeUs, state.clockUs);
    state.stepDueUs = dueUs;
    if (first.kind == Item::Keys) {
        for (const int key : first.keys) platform::input::Key(key);
        state.script.pop_front();
    } else if (first.kind == Item::Action) {
        const std::function<void()> action = std::move(first.action);
        state.script.pop_front();
        action();
    } else {
        if (first.kind == Item::Move) {
            platform::input::MovePointer(first.x, first.y);
            state.script.pop_front();
        }
        while (!state.script.empty() && IsButtonItem(state.script.front())) {
            ApplyButtonItem(state.script.front());
            state.script.pop_front();
        }
    }
    state.holdFromUs = handStep ? dueUs : state.clockUs;
    state.notBeforeUs = state.clockUs + std::uint64_t{headless::DefaultGapMs} * 1000;
    state.gapIsDefault = true;
}

// A poll that may wait, as the real window's poll sleeps in the event queue: the time passes until
// the user's next step or the moment given to WakeUpAt. With nothing left in the script it does not
// wait; the idle polls then end the program's wait (see Pump).
void WaitForNews() {
    const std::optional<std::uint64_t> due = NextStepDueUs();
    if (!due) return;
    const std::uint64_t until = state.wakeUpUs ? std::min(*due, *state.wakeUpUs) : *due;
    state.clockUs = std::max(state.clockUs, until);
}

// One poll of the host: time passes, the user may act.
void Pump() {
    state.clockUs += std::uint64_t{headless::PollStepMs} * 1000;
    ++state.polls;
    if (platform::input::PollMayWait()) WaitForNews();
    RunDueStep();
    if (state.wakeUpUs && state.clockUs >= *state.wakeUpUs) {
        // The moment has come: the caller's loop goes round once more before a poll waits again.
        state.wakeUpUs.reset();
        platform::input::Noted();
    }
    // Keys waiting keep the wait going only while the program reads them: a screen that reads no
    // keys would wait for ever.
    const bool readingKeys = platform::input::KeyQueued() && state.keysRead != state.keysReadAtLastPoll;
    state.keysReadAtLastPoll = state.keysRead;
    if (state.script.empty() && !readingKeys && !platform::input::PressUnreported() &&
        !platform::HostRequestWaiting()) {
        if (++state.idlePolls > state.idlePollLimit) {
            throw headless::ScriptExhausted(
                "headless: the program waits for input but the script is used up (" +
                std::to_string(state.idlePolls - 1) + " polls found nothing more)");
        }
    } else {
        state.idlePolls = 0;
    }
}

void Append(Item item) {
    if (state.script.empty()) {
        // A script added after a quiet spell starts at the next poll, not back when the last step
        // happened.
        if (state.clockUs >= state.notBeforeUs) {
            state.holdFromUs = state.clockUs + std::uint64_t{headless::PollStepMs} * 1000;
            state.notBeforeUs = state.holdFromUs;
            state.gapIsDefault = true;
        }
        state.idlePolls = 0;
    }
    state.script.push_back(std::move(item));
}

void CheckButton(headless::Button button) {
    if (button < headless::Left || button > headless::Middle) {
        throw std::invalid_argument("headless: no such mouse button");
    }
}

std::time_t AsUtc(const platform::DateTime& when) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    return timegm(&tm);
}

platform::DateTime FromTm(const std::tm& tm, int hundredths) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     hundredths, tm.tm_wday};
}

}  // namespace

// ---- the platform door ----------------------------------------------------------------------------

namespace platform {

void OpenScreen() {
    if (state.open) return;
    state.open = true;
    state.framebuffer.fill(0);
    state.palette = StandardPalette;
}

void CloseScreen() {
    state.open = false;
}

std::uint8_t* Framebuffer() {
    return state.framebuffer.data();
}

void SetPaletteEntry(int index, PaletteEntry entry) {
    if (index < 0 || index > 15) return;
    auto cap = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::min<int>(c, 63)); };
    state.palette[index] = {cap(entry.red), cap(entry.green), cap(entry.blue)};
}

PaletteEntry GetPaletteEntry(int index) {
    if (index < 0 || index > 15) return {};
    return state.palette[index];
}

void PresentFrame() {
    if (state.frames > 0 && state.clockUs < state.lastFrameUs + FrameUs) {
        state.clockUs = state.lastFrameUs + FrameUs;
    }
    state.lastFrameUs = state.clockUs;
    ++state.frames;
    state.presentedPalettes.push_back(state.palette);
}

MouseSample PollMouse(bool takeLatch) {
    Pump();
    return input::Sample(takeLatch);
}

void WarpMouse(int x, int y) {
    input::MovePointer(x, y);
}

// Without a poll: the script's next step is the user's next action, which comes after the dialog
// has opened; only what is in the buffer now was typed before.
void DiscardKeys() {
    input::DropKeys();
}

// As the window's: a key waiting is an answer without a poll, and counts as news for the next one.
bool KeyWaiting() {
    if (input::KeyQueued()) {
        input::Noted();
        return true;
    }
    Pump();
    return input::KeyQueued();
}

int ReadKey() {
    while (!input::KeyQueued()) {
        if (state.script.empty()) {
            throw headless::ScriptExhausted("headless: the program reads a key but nothing is left to type");
        }
        Pump();
    }
    ++state.keysRead;
    return input::TakeKey();
}

std::uint32_t Milliseconds() {
    return NowMs();
}

void WakeUpAt(std::uint32_t milliseconds) {
    // As a difference, so that the count wrapping around after 49 days does no harm.
    const auto ahead = static_cast<std::int32_t>(milliseconds - NowMs());
    state.wakeUpUs = state.clockUs + std::uint64_t(std::max(ahead, 0)) * 1000;
}

// A hand that keeps its own time goes on meanwhile, as the real window takes the events that come
// during a pause: the steps timed by a Hold that fall due before the end are carried out at their
// time, for the next poll to find. The user's think time before a step of its own counts from the
// end of the pause: the user answers what the program shows when it is ready.
void Delay(unsigned milliseconds) {
    const std::uint64_t end = state.clockUs + std::uint64_t{milliseconds} * 1000;
    bool carriedOut = false;
    std::optional<std::uint64_t> due;
    while ((due = NextStepDueUs()) && !state.gapIsDefault && *due <= end) {
        state.clockUs = std::max(state.clockUs, *due);
        RunDueStep();
        carriedOut = true;
    }
    state.clockUs = end;
    if (carriedOut && due && state.gapIsDefault)
        state.notBeforeUs = std::max(state.notBeforeUs, end + std::uint64_t{headless::DefaultGapMs} * 1000);
}

DateTime Now() {
    if (state.dateTimeSet) {
        const std::uint64_t elapsedMs =
            (state.clockUs - state.baseClockUs) / 1000 + std::uint64_t(state.baseHundredths) * 10;
        const std::time_t t = state.baseTime + static_cast<std::time_t>(elapsedMs / 1000);
        std::tm tm{};
        gmtime_r(&t, &tm);
        return FromTm(tm, static_cast<int>(elapsedMs % 1000) / 10);
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    return FromTm(tm, static_cast<int>(ms) / 10);
}

void SoundOn(int frequencyHz) {
    state.soundLog.push_back({NowMs(), frequencyHz});
}

void SoundOff() {
    state.soundLog.push_back({NowMs(), 0});
}

void Terminate(int exitCode, const std::string& message) {
    input::HidePointer();
    throw Terminated{exitCode, message};
}

}  // namespace platform

// ---- test controls --------------------------------------------------------------------------------

namespace headless {

Script& Script::Move(int x, int y) {
    Item item;
    item.kind = Item::Move;
    item.x = x;
    item.y = y;
    Append(std::move(item));
    return *this;
}

Script& Script::Press(Button button) {
    CheckButton(button);
    Item item;
    item.kind = Item::Press;
    item.button = button;
    Append(std::move(item));
    return *this;
}

Script& Script::Release(Button button) {
    CheckButton(button);
    Item item;
    item.kind = Item::Release;
    item.button = button;
    Append(std::move(item));
    return *this;
}

Script& Script::Click(Button button) {
    return Press(button).Release(button);
}

Script& Script::Click(int x, int y, Button button) {
    return Move(x, y).Press(button).Release(button);
}

Script& Script::Hold(unsigned ms) {
    Item item;
    item.kind = Item::Hold;
    item.ms = ms;
    Append(std::move(item));
    return *this;
}

Script& Script::Type(std::string_view text) {
    Item item;
    item.kind = Item::Keys;
    platform::ForEachUtf8Char(text, [&](int code) {
        if (code < 0) throw std::invalid_argument("headless: no code page 437 code for a character typed");
        item.keys.push_back(code == '\n' ? 13 : code);
    });
    if (!item.keys.empty()) Append(std::move(item));
    return *this;
}

Script& Script::Arrow(platform::ArrowKey arrow) {
    return Do([arrow] { platform::input::Arrow(arrow); });
}

Script& Script::Request(const platform::HostRequest& request) {
    return Do([request] { platform::input::Request(request); });
}

Script& Script::Do(std::function<void()> action) {
    Item item;
    item.kind = Item::Action;
    item.action = std::move(action);
    Append(std::move(item));
    return *this;
}

Script& Script::Key(int code) {
    Item item;
    item.kind = Item::Keys;
    item.keys.push_back(code);
    Append(std::move(item));
    return *this;
}

void Reset() {
    state = Backend{};
    platform::input::Reset();
}

std::size_t PendingScriptItems() {
    return state.script.size();
}

void SetIdlePollLimit(int polls) {
    state.idlePollLimit = std::max(0, polls);
}

void SetDateTime(const platform::DateTime& when) {
    state.dateTimeSet = true;
    state.baseTime = AsUtc(when);
    state.baseHundredths = std::clamp(when.hundredths, 0, 99);
    state.baseClockUs = state.clockUs;
}

bool ScreenOpen() {
    return state.open;
}

std::uint8_t PixelIndex(int x, int y) {
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) throw std::out_of_range("headless: pixel");
    return state.framebuffer[y * ScreenWidth + x];
}

std::array<std::uint8_t, 3> ShownRgb(int x, int y, bool withPointer) {
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) throw std::out_of_range("headless: pixel");
    platform::PointerOverlay pointer = platform::input::DrawnPointer();
    if (!withPointer) pointer.visible = false;
    const PaletteEntry entry = state.palette[platform::ShownIndex(
        state.framebuffer.data(), platform::input::PointerShape(), pointer, x, y)];
    return {platform::DacToByte(entry.red), platform::DacToByte(entry.green),
            platform::DacToByte(entry.blue)};
}

void WriteScreenPng(const std::string& path, bool withPointer) {
    platform::PointerOverlay pointer = platform::input::DrawnPointer();
    if (!withPointer) pointer.visible = false;
    std::vector<std::uint32_t> xrgb(ScreenWidth * ScreenHeight);
    platform::ComposeXrgb(state.framebuffer.data(), state.palette, platform::input::PointerShape(), pointer,
                          xrgb.data());
    platform::WriteXrgbPng(path, xrgb.data());
}

PointerState Pointer() {
    const platform::PointerOverlay& pointer = platform::input::DrawnPointer();
    const platform::PointerImage& image = platform::input::PointerShape();
    return {pointer.visible,  pointer.x,  pointer.y, image.screenMask,
            image.cursorMask, image.hotX, image.hotY};
}

unsigned PollCount() {
    return state.polls;
}

unsigned FramesPresented() {
    return state.frames;
}

const std::vector<std::array<platform::PaletteEntry, 16>>& PresentedPalettes() {
    return state.presentedPalettes;
}

const std::vector<SoundEvent>& SoundLog() {
    return state.soundLog;
}

}  // namespace headless
