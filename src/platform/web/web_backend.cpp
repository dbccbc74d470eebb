// The platform in a browser page: a canvas, the page's mouse and keyboard, Web Audio, the browser's
// clock (built with emscripten; the browser's side is web_host.js).
//
// The program's waits stay blocking: every wait gives the browser its turn through ASYNCIFY
// (JsWait), and the events the page gathered meanwhile are taken at the next poll. As in the
// window, frames are presented only when the program polls or waits, at most about 60 a second,
// only when something changed, and then only the rows that changed go to the canvas.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/input/input.hpp"
#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

// The bodies only call into WebHost (web_host.js), where the JavaScript lives.
EM_JS(void, JsOpenCanvas, (), { WebHost.open(); });
EM_JS(void, JsPresent, (const void* rgba, const void* bands, int count),
      { WebHost.present(rgba, bands, count); });
EM_JS(int, JsTakeEvents, (int* buffer, int capacity), { return WebHost.takeEvents(buffer, capacity); });
EM_ASYNC_JS(void, JsWait, (int milliseconds), { await WebHost.wait(milliseconds); });
EM_JS(void, JsPolled, (), { WebHost.polled(); });
EM_JS(void, JsNow, (int* out), { WebHost.now(out); });
EM_JS(void, JsSoundOn, (int frequency), { WebHost.soundOn(frequency); });
EM_JS(void, JsSoundOff, (), { WebHost.soundOff(); });

namespace {

using platform::PaletteEntry;
using platform::ScreenHeight;
using platform::ScreenWidth;

constexpr double FrameIntervalMs = 1000.0 / 60;
constexpr int PollWaitMs = 20;  // how long a poll gives the browser when no event is pending
// The framebuffer is compared with the picture shown when the program has asked for it since the
// last comparison, and otherwise now and then, in case it kept the pointer and wrote through it.
constexpr double UntouchedCompareIntervalMs = 250;

// The event kinds of web_host.js.
enum EventKind {
    EventMove = 1,
    EventPress = 2,
    EventRelease = 3,
    EventKey = 4,
    EventExpose = 5,
    EventRequest = 6
};

const double StartMs = emscripten_get_now();

// Screen rows [first, last) to put on the canvas; at most one band per two rows.
struct Band {
    int first = 0;
    int last = 0;
};
static_assert(sizeof(Band) == 2 * sizeof(int), "web_host.js reads the bands as pairs of ints");

struct Backend {
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> framebuffer{};
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> shown{};  // as last presented
    // What the canvas holds, pixel for pixel: rows are made again only where they changed.
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(ScreenWidth * ScreenHeight);
    std::array<PaletteEntry, 16> palette = platform::StandardPalette;
    platform::PointerImage shownPointerImage;
    platform::PointerOverlay shownPointer;
    std::array<Band, ScreenHeight / 2 + 1> bands{};
    bool open = false;
    bool paletteChanged = true;
    bool mustPresent = true;
    bool framebufferTouched = true;
    double lastPresent = -1e9;
    double lastCompare = -1e9;
};

Backend state;

double NowMs() {
    return emscripten_get_now();
}

// ---- presenting ---------------------------------------------------------------------------------

// Two bands closer than this go to the canvas as one: a put has a cost of its own that a few rows
// more do not have.
constexpr int BandGapRows = 8;

// The canvas takes bytes R, G, B, A in that order.
std::uint32_t XrgbToRgba(std::uint32_t xrgb) {
    return 0xFF000000u | ((xrgb & 0xFFu) << 16) | (xrgb & 0xFF00u) | ((xrgb >> 16) & 0xFFu);
}

void MarkPointerRows(std::array<bool, ScreenHeight>& changed, const platform::PointerOverlay& pointer,
                     const platform::PointerImage& image) {
    if (!pointer.visible) return;
    const int top = pointer.y - image.hotY;
    for (int y = std::max(top, 0); y <= std::min(top + 15, ScreenHeight - 1); ++y) changed[y] = true;
}

// The bands of rows whose picture differs from the canvas's: rows of the framebuffer that differ
// from those shown, and the rows of the pointer where it was drawn and where it is drawn now. All of
// them when the palette changed or the canvas must be drawn again. Returns how many bands.
int ChangedBands() {
    if (state.mustPresent || state.paletteChanged) {
        state.bands[0] = {0, ScreenHeight};
        return 1;
    }
    std::array<bool, ScreenHeight> changed{};
    for (int y = 0; y < ScreenHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * ScreenWidth;
        changed[y] = std::memcmp(state.framebuffer.data() + at, state.shown.data() + at, ScreenWidth) != 0;
    }
    if (platform::input::PointerChanged()) {
        MarkPointerRows(changed, state.shownPointer, state.shownPointerImage);
        MarkPointerRows(changed, platform::input::DrawnPointer(), platform::input::PointerShape());
    }
    int count = 0;
    for (int y = 0; y < ScreenHeight;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int last = y + 1;
        while (last < ScreenHeight && changed[last]) ++last;
        if (count > 0 && y - state.bands[count - 1].last < BandGapRows) {
            state.bands[count - 1].last = last;
        } else {
            state.bands[count++] = {y, last};
        }
        y = last;
    }
    return count;
}

// Puts the bands of rows on the canvas. A frame is counted even when there are none, as the
// program asked for one.
void PresentBands(int count) {
    if (count > 0) {
        std::array<std::uint32_t, 16> colours{};
        for (int i = 0; i < 16; ++i) colours[i] = XrgbToRgba(platform::ToXrgb(state.palette[i]));
        for (int b = 0; b < count; ++b) {
            const Band band = state.bands[b];
            for (int y = band.first; y < band.last; ++y)
                platform::ComposeRow(state.framebuffer.data(), colours, platform::input::PointerShape(),
                                     platform::input::DrawnPointer(), y, state.rgba.data() + y * ScreenWidth);
            const std::size_t at = static_cast<std::size_t>(band.first) * ScreenWidth;
            std::memcpy(state.shown.data() + at, state.framebuffer.data() + at,
                        static_cast<std::size_t>(band.last - band.first) * ScreenWidth);
        }
    }
    JsPresent(state.rgba.data(), state.bands.data(), count);
    state.shownPointer = platform::input::DrawnPointer();
    state.shownPointerImage = platform::input::PointerShape();
    platform::input::PointerShown();
    state.paletteChanged = state.mustPresent = state.framebufferTouched = false;
    state.lastPresent = state.lastCompare = NowMs();
}

void PresentNow() {
    if (state.open) PresentBands(ChangedBands());
}

bool FrameDue(double now) {
    return now - state.lastPresent >= FrameIntervalMs;
}

// Presents when a frame is due and the picture changed.
void PresentIfDue() {
    if (!state.open) return;
    const double now = NowMs();
    if (!FrameDue(now)) return;
    const bool flagged = state.mustPresent || state.paletteChanged || platform::input::PointerChanged();
    if (!flagged && !state.framebufferTouched && now - state.lastCompare < UntouchedCompareIntervalMs) return;
    state.lastCompare = now;
    state.framebufferTouched = false;
    const int count = ChangedBands();
    if (count > 0 || flagged) PresentBands(count);
}

// ---- events -------------------------------------------------------------------------------------

// Returns whether the program acts on the event (a press, a release, a key or a request): a move
// or an expose only changes what the next frame shows.
bool HandleEvent(const int* event) {
    switch (event[0]) {
        case EventMove:
            platform::input::MovePointer(event[1], event[2]);
            return false;
        case EventPress:
            platform::input::MovePointer(event[2], event[3]);
            // The button, and four times the page's click count (2 and more: a double click).
            if (event[1] >= 0 && event[1] % 4 <= 2)
                platform::input::Press(event[1] % 4, platform::Milliseconds(), event[1] / 4);
            return true;
        case EventRelease:
            // A release the page saw off the canvas (or when it lost the focus) has no position.
            if (event[2] >= 0) platform::input::MovePointer(event[2], event[3]);
            if (event[1] >= 0 && event[1] <= 2) platform::input::Release(event[1]);
            return true;
        case EventKey: {
            const int code = event[1];
            if (event[2] == 1) {  // an arrow key, not a character
                if (code >= platform::ArrowUp && code <= platform::ArrowRight)
                    platform::input::Arrow(static_cast<platform::ArrowKey>(code));
            } else if (code == 13 || code == 8 || code == 27) {
                platform::input::Key(code);
            } else {
                const int cp437 = platform::UnicodeToCp437(static_cast<char32_t>(code));
                if (cp437 >= 32 && cp437 != 127) platform::input::Key(cp437);
            }
            return true;
        }
        case EventExpose:
            state.mustPresent = true;
            return false;
        case EventRequest:
            platform::input::Request({event[1], event[2], event[3]});
            return true;
        default:
            return false;
    }
}

// Takes the events that came; returns whether the program acts on any of them.
bool TakeEvents() {
    constexpr int Capacity = 64;
    std::array<int, Capacity * 4> buffer{};
    bool acts = false;
    for (;;) {
        const int count = JsTakeEvents(buffer.data(), Capacity);
        for (int i = 0; i < count; ++i) acts = HandleEvent(buffer.data() + 4 * i) || acts;
        if (count > 0) platform::input::Noted();
        if (count < Capacity) break;
    }
    return acts;
}

// How long a poll gives the browser: its turn only, when the input model's rule says the poll may
// not wait (something came since the last poll began, or a press or a held button is still to be
// reported: the program is about to act on it, and a frame's wait here came before every click's
// command), as the window's poll does not sleep then.
int PollWait() {
    return platform::input::PollMayWait() ? PollWaitMs : 0;
}

// Gives the browser its turn for at most `ms` (less when an event comes), wakes up in time for a
// frame that is waiting to be shown, and takes the events that came. When the program is about to
// act on one (a click, a key), the frame waits for what it draws: the next poll or wait shows both
// at once, and a frame put now would hold back that one for a frame's interval (an execute's
// pattern came after its beep).
void WaitAndPresent(int ms) {
    PresentIfDue();
    if (state.open) {
        const double untilFrame = state.lastPresent + FrameIntervalMs - NowMs();
        if (untilFrame > 0) ms = std::min(ms, static_cast<int>(untilFrame) + 1);
    }
    JsWait(std::max(ms, 0));
    if (!TakeEvents()) PresentIfDue();
}

}  // namespace

// For the page's tests: the whole screen as a present of every row would put it on the canvas now
// (RGBA, 640 to a row), made the way the first frame is, so that a row the presents missed shows.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* pelorantis_whole_screen() {
    static std::vector<std::uint32_t> whole;
    whole.resize(std::size_t{ScreenWidth} * ScreenHeight);
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = XrgbToRgba(platform::ToXrgb(state.palette[i]));
    platform::ComposePixels(state.framebuffer.data(), colours, platform::input::PointerShape(),
                            platform::input::DrawnPointer(), whole.data());
    return whole.data();
}

namespace platform {

void OpenScreen() {
    if (state.open) return;
    JsOpenCanvas();
    state.open = true;
    state.framebuffer.fill(0);
    state.palette = StandardPalette;
    state.mustPresent = true;
    PresentNow();
}

// The canvas keeps the last picture; nothing is presented any more.
void CloseScreen() {
    state.open = false;
}

std::uint8_t* Framebuffer() {
    state.framebufferTouched = true;
    return state.framebuffer.data();
}

void SetPaletteEntry(int index, PaletteEntry entry) {
    if (index < 0 || index > 15) return;
    auto cap = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::min<int>(c, 63)); };
    state.palette[index] = {cap(entry.red), cap(entry.green), cap(entry.blue)};
    state.paletteChanged = true;
}

PaletteEntry GetPaletteEntry(int index) {
    if (index < 0 || index > 15) return {};
    return state.palette[index];
}

void PresentFrame() {
    if (!state.open) return;
    for (;;) {
        const double wait = state.lastPresent + FrameIntervalMs - NowMs();
        if (wait <= 0) break;
        JsWait(static_cast<int>(wait) + 1);
        TakeEvents();
    }
    PresentNow();
}

MouseSample PollMouse(bool takeLatch) {
    WaitAndPresent(PollWait());
    JsPolled();
    return input::Sample(takeLatch);
}

// A page cannot move the host's pointer: the drawn pointer goes there until the mouse moves.
void WarpMouse(int x, int y) {
    input::MovePointer(x, y);
}

// A poll here gives the browser at most PollWaitMs, so it is never later than a deadline by more.
void WakeUpAt(std::uint32_t) {}

void DiscardKeys() {
    WaitAndPresent(0);
    input::DropKeys();
}

bool KeyWaiting() {
    if (!input::KeyQueued()) {
        WaitAndPresent(PollWait());
        JsPolled();
    }
    return input::KeyQueued();
}

int ReadKey() {
    while (!input::KeyQueued()) {
        WaitAndPresent(PollWait());
        JsPolled();
    }
    return input::TakeKey();
}

std::uint32_t Milliseconds() {
    return static_cast<std::uint32_t>(NowMs() - StartMs);
}

void Delay(unsigned milliseconds) {
    const double end = NowMs() + milliseconds;
    for (;;) {
        const double left = end - NowMs();
        if (left <= 0) break;
        WaitAndPresent(static_cast<int>(left) + 1);
    }
    PresentIfDue();
}

DateTime Now() {
    std::array<int, 8> v{};
    JsNow(v.data());
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

void SoundOn(int frequencyHz) {
    JsSoundOn(frequencyHz);
}

void SoundOff() {
    JsSoundOff();
}

// The message goes to the page (standard error is shown there); the exit runs the program's exit
// hooks, as in the window, and the page says that the program has ended.
void Terminate(int exitCode, const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    input::HidePointer();
    PresentNow();
    JsSoundOff();
    std::exit(exitCode);
}

}  // namespace platform
