// The platform as a real window: SDL2 video, mouse, keyboard and audio.
//
// Frames are presented only when the program polls or waits, at most about 60 a second, and only when
// something changed; a poll blocks briefly on the event queue, so a program waiting for a click
// sleeps in the kernel instead of spinning.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/button_state.hpp"
#include "platform/cp437.hpp"
#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

namespace {

using platform::PaletteEntry;
using platform::ScreenHeight;
using platform::ScreenWidth;
using Clock = std::chrono::steady_clock;

constexpr auto FrameInterval = std::chrono::microseconds(1000000 / 60);
constexpr int PollWaitMs = 20;  // how long a poll waits for an event when none is pending
// The framebuffer is compared with the picture shown when the program has asked for it since the
// last comparison, and otherwise now and then, in case it kept the pointer and wrote through it.
constexpr auto UntouchedCompareInterval = std::chrono::milliseconds(250);
constexpr auto AudioIdleClose = std::chrono::seconds(3);
constexpr int ToneAmplitude = 6000;

const Clock::time_point StartTime = Clock::now();

// PELORANTIS_TRACE_START=1 writes the moments of the start to standard error, for
// bench/window_start.sh: "pelorantis-start <moment> <seconds since the epoch> <CPU seconds used>".
const bool TraceStart = [] {
    const char* text = std::getenv("PELORANTIS_TRACE_START");
    return text && *text && std::strcmp(text, "0") != 0;
}();
bool inputAwaited = false;  // the program has asked for input: what it drew is complete
bool mainScreenTraced = false;

void TraceMoment(const char* moment) {
    if (!TraceStart) return;
    timespec now{};
    timespec used{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::fprintf(stderr, "pelorantis-start %s %lld.%06ld %lld.%06ld\n", moment,
                 static_cast<long long>(now.tv_sec), now.tv_nsec / 1000, static_cast<long long>(used.tv_sec),
                 used.tv_nsec / 1000);
}

struct Tone {
    int frequency = 0;
    std::int64_t samplesLeft = 0;  // -1: until SoundOff
    std::int64_t played = 0;
    double phase = 0.0;
};

struct Backend {
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> framebuffer{};
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> shown{};  // as last presented
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(ScreenWidth * ScreenHeight);
    std::array<PaletteEntry, 16> palette = platform::StandardPalette;
    bool paletteChanged = true;
    bool pointerChanged = true;
    bool mustPresent = true;  // exposed, resized, or never presented
    bool framebufferTouched = true;
    Clock::time_point lastPresent{};
    Clock::time_point lastCompare{};

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    platform::PointerImage pointerImage;
    platform::PointerOverlay pointer;
    platform::PointerBox confinement;

    int hostX = ScreenWidth / 2;
    int hostY = ScreenHeight / 2;
    platform::ButtonState buttons;
    std::deque<int> keys;

    bool audioUnavailable = false;
    SDL_AudioDeviceID audio = 0;
    int sampleRate = 0;
    Tone tone;  // shared with the audio callback: touch only with the device locked
    Clock::time_point toneOn{};
    Clock::time_point toneOff{};
};

Backend state;

std::string SdlError() {
    return SDL_GetError();
}

bool SameOverlay(const platform::PointerOverlay& a, const platform::PointerOverlay& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y;
}

void SetOverlay(const platform::PointerOverlay& overlay) {
    if (!SameOverlay(state.pointer, overlay) && (state.pointer.visible || overlay.visible)) {
        state.pointerChanged = true;
    }
    state.pointer = overlay;
}

void SetHost(int x, int y) {
    state.hostX = std::clamp(x, 0, ScreenWidth - 1);
    state.hostY = std::clamp(y, 0, ScreenHeight - 1);
    SetOverlay({state.pointer.visible, platform::ConfineX(state.confinement, state.hostX),
                platform::ConfineY(state.confinement, state.hostY)});
}

// ---- presenting ---------------------------------------------------------------------------------

void PresentNow() {
    if (!state.window) return;
    platform::ComposeXrgb(state.framebuffer.data(), state.palette, state.pointerImage, state.pointer,
                          state.pixels.data());
    SDL_UpdateTexture(state.texture, nullptr, state.pixels.data(), ScreenWidth * 4);
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr);
    SDL_RenderPresent(state.renderer);
    state.shown = state.framebuffer;
    state.paletteChanged = state.pointerChanged = state.mustPresent = state.framebufferTouched = false;
    state.lastPresent = state.lastCompare = Clock::now();
    static bool firstFrame = true;
    if (firstFrame) TraceMoment("first-frame");
    firstFrame = false;
}

bool FrameDue(Clock::time_point now) {
    return now - state.lastPresent >= FrameInterval;
}

// Presents when a frame is due and the picture changed.
void PresentIfDue() {
    if (!state.window) return;
    const Clock::time_point now = Clock::now();
    if (!FrameDue(now)) return;
    bool changed = state.mustPresent || state.paletteChanged || state.pointerChanged;
    if (!changed && (state.framebufferTouched || now - state.lastCompare >= UntouchedCompareInterval)) {
        state.lastCompare = now;
        state.framebufferTouched = false;
        changed = std::memcmp(state.framebuffer.data(), state.shown.data(), state.framebuffer.size()) != 0;
    }
    if (changed) PresentNow();
}

// ---- sound ----------------------------------------------------------------------------------------

void AudioCallback(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    Tone& tone = state.tone;
    const double step = state.sampleRate > 0 ? double(tone.frequency) / state.sampleRate : 0.0;
    for (int i = 0; i < count; ++i) {
        if (tone.samplesLeft != 0 && tone.frequency > 0) {
            out[i] = static_cast<Sint16>(tone.phase < 0.5 ? ToneAmplitude : -ToneAmplitude);
            tone.phase += step;
            if (tone.phase >= 1.0) tone.phase -= 1.0;
            if (tone.samplesLeft > 0) --tone.samplesLeft;
            ++tone.played;
        } else {
            out[i] = 0;
        }
    }
}

// Runs `open` with standard error sent to /dev/null: the sound libraries report a missing device
// there, which is no error of this program (it then stays silent).
template <typename Open>
void WithoutStderr(Open open) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    open();
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

// The audio device is opened for a tone and closed again after some silence, so that an idle program
// keeps no audio thread busy. Without a sound device the program stays silent.
bool OpenAudio() {
    if (state.audio != 0) return true;
    if (state.audioUnavailable) return false;
    WithoutStderr([] {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = AudioCallback;
        SDL_AudioSpec have{};
        state.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        state.sampleRate = have.freq;
    });
    if (state.audio == 0) {
        state.audioUnavailable = true;
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    state.tone = {};
    SDL_PauseAudioDevice(state.audio, 0);
    return true;
}

void IdleAudio() {
    if (state.audio == 0 || Clock::now() - state.toneOff < AudioIdleClose) return;
    SDL_LockAudioDevice(state.audio);
    const bool silent = state.tone.samplesLeft == 0;
    SDL_UnlockAudioDevice(state.audio);
    if (silent) {
        SDL_CloseAudioDevice(state.audio);
        state.audio = 0;
    }
}

// ---- events ---------------------------------------------------------------------------------------

void CloseEverything() {
    if (state.audio != 0) SDL_CloseAudioDevice(state.audio);
    state.audio = 0;
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    state.texture = nullptr;
    state.renderer = nullptr;
    state.window = nullptr;
    SDL_Quit();
}

int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Closing the window ends the program at once.
            CloseEverything();
            std::exit(0);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN) {
                state.mustPresent = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            state.mustPresent = true;
            break;
        case SDL_MOUSEMOTION:
            SetHost(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            SetHost(event.button.x, event.button.y);
            const int button = ButtonIndex(event.button.button);
            if (button < 0) break;
            state.buttons.Press(button, state.hostX, state.hostY);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            SetHost(event.button.x, event.button.y);
            const int button = ButtonIndex(event.button.button);
            if (button >= 0) state.buttons.Release(button);
            break;
        }
        case SDL_TEXTINPUT:
            platform::ForEachUtf8Char(event.text.text, [](int code) {
                if (code >= 32 && code != 127) state.keys.push_back(code);
            });
            break;
        case SDL_KEYDOWN:
            // Keys that type no text but a control character.
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    state.keys.push_back(13);
                    break;
                case SDLK_BACKSPACE:
                    state.keys.push_back(8);
                    break;
                case SDLK_ESCAPE:
                    state.keys.push_back(27);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Waits up to `ms` for the first event, then takes every pending one.
void WaitForEvents(int ms) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Delay(static_cast<Uint32>(std::max(ms, 0)));
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(ms, 0))) {
        HandleEvent(event);
        DrainEvents();
    }
}

// Once the program first asks for input, the first moment its picture is shown whole.
void TraceMainScreen() {
    if (!TraceStart || mainScreenTraced || !inputAwaited) return;
    if (state.mustPresent || state.paletteChanged || state.pointerChanged ||
        std::memcmp(state.framebuffer.data(), state.shown.data(), state.framebuffer.size()) != 0) {
        return;
    }
    mainScreenTraced = true;
    TraceMoment("main-screen");
}

// Waits at most `ms`, but wakes up in time for a frame that is waiting to be shown.
void WaitAndPresent(int ms) {
    PresentIfDue();
    if (state.window) {
        const auto untilFrame = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    state.lastPresent + FrameInterval - Clock::now())
                                    .count();
        if (untilFrame > 0) ms = std::min<int>(ms, static_cast<int>(untilFrame) + 1);
    }
    WaitForEvents(ms);
    PresentIfDue();
    IdleAudio();
    TraceMainScreen();
}

// ---- window ---------------------------------------------------------------------------------------

// The largest scale whose window, with room for a title bar, fits the usable area of the display
// (at least 1); 0 when the display's size is unknown.
int LargestFittingScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    constexpr int TitleBarAllowance = 32;
    const int scale = std::min(usable.w / ScreenWidth, (usable.h - TitleBarAllowance) / ScreenHeight);
    return std::max(scale, 1);
}

// PELORANTIS_SCALE when it is a whole number from 1 to 16 that fits the display; a larger one is
// reduced to the largest that fits, so the window (and EXIT with it) never reaches off the screen.
// Without it, the largest that fits.
int ChooseScale() {
    const int fitting = LargestFittingScale();
    if (const char* text = std::getenv("PELORANTIS_SCALE")) {
        char* end = nullptr;
        const long scale = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && scale >= 1 && scale <= 16) {
            if (fitting == 0 || scale <= fitting) return static_cast<int>(scale);
            std::fprintf(stderr, "pelorantis: PELORANTIS_SCALE=%ld does not fit the display; using %d\n",
                         scale, fitting);
        }
    }
    return std::max(fitting, 1);
}

[[noreturn]] void FailToOpen(const std::string& what) {
    platform::Terminate(1, "pelorantis: cannot open the window: " + what + ": " + SdlError());
}

}  // namespace

namespace platform {

void OpenScreen() {
    if (state.window) return;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailToOpen("video");
    }
    TraceMoment("video");
    const int scale = ChooseScale();
    state.window = SDL_CreateWindow("PELORANTIS 1.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    ScreenWidth * scale, ScreenHeight * scale,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state.window) FailToOpen("window");
    TraceMoment("window");
    state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_ACCELERATED);
    if (!state.renderer) state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    if (!state.renderer) FailToOpen("renderer");
    // Smaller, the letterboxed picture would be cut down to its middle. Set after the renderer,
    // which may make the window anew without the limit.
    SDL_SetWindowMinimumSize(state.window, ScreenWidth, ScreenHeight);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Integer scaling, letterboxed; SDL also maps mouse positions back into 640x480.
    SDL_RenderSetLogicalSize(state.renderer, ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(state.renderer, SDL_TRUE);
    state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      ScreenWidth, ScreenHeight);
    if (!state.texture) FailToOpen("texture");
    TraceMoment("renderer");
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    state.framebuffer.fill(0);
    state.palette = StandardPalette;
    state.mustPresent = true;
    PresentNow();
}

void CloseScreen() {
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    state.texture = nullptr;
    state.renderer = nullptr;
    state.window = nullptr;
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
    if (!state.window) return;
    for (;;) {
        const auto wait = state.lastPresent + FrameInterval - Clock::now();
        if (wait <= Clock::duration::zero()) break;
        WaitForEvents(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }
    PresentNow();
}

void SetPointerImage(const std::uint16_t screenMask[16], const std::uint16_t cursorMask[16], int hotX,
                     int hotY) {
    std::copy(screenMask, screenMask + 16, state.pointerImage.screenMask.begin());
    std::copy(cursorMask, cursorMask + 16, state.pointerImage.cursorMask.begin());
    state.pointerImage.hotX = hotX;
    state.pointerImage.hotY = hotY;
    state.pointerChanged = true;
}

void SetPointerOverlay(bool visible, int x, int y) {
    SetOverlay({visible, std::clamp(x, 0, ScreenWidth - 1), std::clamp(y, 0, ScreenHeight - 1)});
}

void SetPointerConfinement(int xmin, int xmax, int ymin, int ymax) {
    state.confinement = {std::min(xmin, xmax), std::max(xmin, xmax), std::min(ymin, ymax),
                         std::max(ymin, ymax)};
}

MouseSample PollMouse(bool takeLatch) {
    inputAwaited = true;
    WaitAndPresent(PollWaitMs);
    return state.buttons.Sample(state.hostX, state.hostY, takeLatch);
}

MouseSample PeekMouse() {
    return {state.hostX, state.hostY, state.buttons.held & ~state.buttons.settled};
}

void SettleButtons(unsigned mask) {
    state.buttons.Settle(mask);
}

void RepeatHeldButtons() {
    state.buttons.Unsettle();
}

unsigned TakeButtonPresses(int button, int& x, int& y) {
    return state.buttons.TakePresses(button, x, y);
}

void WarpMouse(int x, int y) {
    SetHost(x, y);
    if (!state.window) return;
    int windowX = 0;
    int windowY = 0;
    // Aim at the middle of the logical pixel so that the motion event maps back to it.
    SDL_RenderLogicalToWindow(state.renderer, float(state.hostX) + 0.5f, float(state.hostY) + 0.5f, &windowX,
                              &windowY);
    SDL_WarpMouseInWindow(state.window, windowX, windowY);
}

void DiscardKeys() {
    WaitAndPresent(0);
    state.keys.clear();
}

bool KeyWaiting() {
    inputAwaited = true;
    if (state.keys.empty()) WaitAndPresent(PollWaitMs);
    return !state.keys.empty();
}

int ReadKey() {
    inputAwaited = true;
    while (state.keys.empty()) WaitAndPresent(PollWaitMs);
    const int key = state.keys.front();
    state.keys.pop_front();
    return key;
}

std::uint32_t Milliseconds() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - StartTime).count());
}

void Delay(unsigned milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = end - Clock::now();
        if (left <= Clock::duration::zero()) break;
        WaitAndPresent(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    PresentIfDue();
}

DateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900,         tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(ms) / 10, tm.tm_wday};
}

void SoundOn(int frequencyHz) {
    if (!OpenAudio()) return;
    SDL_LockAudioDevice(state.audio);
    state.tone = {frequencyHz, -1, 0, 0.0};
    SDL_UnlockAudioDevice(state.audio);
    state.toneOn = Clock::now();
}

// The tone plays for as long as it was on, however late the audio device started on it.
void SoundOff() {
    if (state.audio == 0) return;
    const auto onFor =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - state.toneOn).count();
    SDL_LockAudioDevice(state.audio);
    if (state.tone.samplesLeft < 0) {
        const std::int64_t wanted = onFor * state.sampleRate / 1000000;
        state.tone.samplesLeft = std::max<std::int64_t>(0, wanted - state.tone.played);
    }
    SDL_UnlockAudioDevice(state.audio);
    state.toneOff = Clock::now();
}

void Terminate(int exitCode, const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    state.pointer.visible = false;
    CloseEverything();
    std::exit(exitCode);
}

}  // namespace platform
