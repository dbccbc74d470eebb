// The platform as a real window: SDL2 video, mouse, keyboard and audio.
//
// The picture reaches the window in one of two ways. By default this file writes it into the
// window's own surface, scaled by a whole number and letterboxed, and hands over only the rows that
// changed: no graphics driver is loaded, which saves most of the start time and memory, and a
// 640x480 picture of 16 colours is cheap to copy. PELORANTIS_RENDERER=accelerated draws it with
// SDL's accelerated renderer through a streaming texture instead. Each is the other's fallback.
//
// Frames are presented only when the program polls or waits, at most about 60 a second, and only
// when something changed. A poll sleeps on the event queue until input arrives or something falls
// due: a frame waiting to be shown, the end of a Delay, the moment given to WakeUpAt, or the closing
// of the idle audio device. A program waiting for a click sleeps in the kernel.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/input/input.hpp"
#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

namespace {

using platform::PaletteEntry;
using platform::ScreenHeight;
using platform::ScreenWidth;
using Clock = std::chrono::steady_clock;

constexpr auto FrameInterval = std::chrono::microseconds(1000000 / 60);
// The longest a wait sleeps without looking around. SDL turns SIGTERM into a quit event only when it
// takes events; a signal that lands just before the sleep begins waits for the next look.
constexpr auto LongestSleep = std::chrono::seconds(1);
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

// Where the 640x480 picture lies in a window surface: the largest whole scale that fits (at least
// 1), centred. In a surface smaller than the picture only its middle shows.
struct Placement {
    int scale = 1;
    int left = 0;
    int top = 0;
};

Placement PlaceIn(int width, int height) {
    const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
    return {scale, (width - ScreenWidth * scale) / 2, (height - ScreenHeight * scale) / 2};
}

// Screen rows first..last; empty when first > last.
struct Rows {
    int first = ScreenHeight;
    int last = -1;

    bool Empty() const { return first > last; }
    int Count() const { return last - first + 1; }
    void Add(int from, int to) {
        from = std::max(from, 0);
        to = std::min(to, ScreenHeight - 1);
        if (from > to) return;
        first = std::min(first, from);
        last = std::max(last, to);
    }
};

constexpr Rows AllRows{0, ScreenHeight - 1};

// The picture, and the picture as last presented. Zero before the program starts, with no code to
// make them so: their pages are touched only when they are used.
constinit std::array<std::uint8_t, ScreenWidth * ScreenHeight> framebuffer{};
constinit std::array<std::uint8_t, ScreenWidth * ScreenHeight> shown{};

struct Backend {
    std::vector<std::uint32_t> pixels;  // XRGB8888, for the renderer's texture or a blit
    std::array<PaletteEntry, 16> palette = platform::StandardPalette;
    bool paletteChanged = true;
    bool mustPresent = true;  // exposed, resized, or never presented: everything, borders too
    bool framebufferTouched = true;
    Clock::time_point lastPresent{};

    SDL_Window* window = nullptr;
    // Either the renderer and its texture, or the window's surface.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixelSurface = nullptr;   // `pixels` as a surface, to blit into a surface of another format
    SDL_Surface* windowSurface = nullptr;  // as last drawn into; another one (after a resize) is drawn whole
    int windowSurfaceWidth = 0;
    int windowSurfaceHeight = 0;

    platform::PointerImage shownPointerImage;
    platform::PointerOverlay shownPointer;

    std::optional<Clock::time_point> wakeUpAt;

    bool audioUnavailable = false;
    SDL_AudioDeviceID audio = 0;
    int sampleRate = 0;
    Tone tone;  // shared with the audio callback: touch only with the device locked
    Clock::time_point toneOn{};
    Clock::time_point toneOff{};
};

Backend state;

bool screenOpen = false;  // between OpenScreen and CloseScreen; the window follows: see OpenScreen

// Makes the pages of the `size` bytes at `data` present now, with one call, rather than one fault at
// a time as they are first written: where faults are dear (in some virtual machines each costs tens
// of microseconds) that is most of what writing a whole picture costs. A hint, ignored where unknown.
void PopulatePages(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto first = from & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), from + size - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

std::string SdlError() {
    return SDL_GetError();
}

void OpenWindow();

// Opens the window of an open screen when it is not open yet; before anything that needs it.
void OpenPendingWindow() {
    if (screenOpen && !state.window) OpenWindow();
}

// The picture's place in the window as it is now (the surface has the window's size).
Placement WindowPlacement() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    return PlaceIn(width, height);
}

// A mouse event's window position as a screen pixel (not yet confined to the screen). The renderer
// maps its events itself.
void WindowToScreen(int& x, int& y) {
    if (state.renderer || !state.window) return;
    const Placement place = WindowPlacement();
    auto toScreen = [&](int position, int offset) {
        const int inPicture = position - offset;
        return inPicture >= 0 ? inPicture / place.scale : -1;
    };
    x = toScreen(x, place.left);
    y = toScreen(y, place.top);
}

// ---- presenting ---------------------------------------------------------------------------------

bool FramePending() {
    return screenOpen && (state.mustPresent || state.paletteChanged || platform::input::PointerChanged() ||
                          state.framebufferTouched);
}

void AddPointerRows(Rows& rows, const platform::PointerOverlay& pointer,
                    const platform::PointerImage& image) {
    if (pointer.visible) rows.Add(pointer.y - image.hotY, pointer.y - image.hotY + 15);
}

// The rows whose picture differs from what the window shows.
Rows ChangedRows() {
    if (state.mustPresent || state.paletteChanged) return AllRows;
    Rows rows;
    auto same = [](int row) {
        const std::size_t at = static_cast<std::size_t>(row) * ScreenWidth;
        return std::memcmp(framebuffer.data() + at, shown.data() + at, ScreenWidth) == 0;
    };
    int top = 0;
    while (top < ScreenHeight && same(top)) ++top;
    if (top < ScreenHeight) {
        int bottom = ScreenHeight - 1;
        while (same(bottom)) --bottom;
        rows.Add(top, bottom);
    }
    if (platform::input::PointerChanged()) {
        AddPointerRows(rows, state.shownPointer, state.shownPointerImage);
        AddPointerRows(rows, platform::input::DrawnPointer(), platform::input::PointerShape());
    }
    return rows;
}

using Colours = std::array<std::uint32_t, 16>;

Colours PaletteColours() {
    Colours colours{};
    for (int i = 0; i < 16; ++i) colours[i] = platform::ToXrgb(state.palette[i]);
    return colours;
}

// Screen row y as XRGB8888 pixels with the pointer on top: what platform::ComposeXrgb makes of it.
void ComposeRow(int y, const Colours& colours, std::uint32_t* out) {
    platform::ComposeRow(framebuffer.data(), colours, platform::input::PointerShape(),
                         platform::input::DrawnPointer(), y, out);
}

// The rows into `pixels`, the whole screen 640 to a line; made when first needed.
void ComposeIntoPixels(Rows rows, const Colours& colours) {
    state.pixels.resize(std::size_t{ScreenWidth} * ScreenHeight);
    for (int y = rows.first; y <= rows.last; ++y)
        ComposeRow(y, colours, state.pixels.data() + y * ScreenWidth);
}

// The rows straight into an XRGB8888 surface, each pixel `scale` times across and down.
void ComposeScaled(SDL_Surface* surface, const Placement& place, Rows rows, const Colours& colours) {
    const int scale = place.scale;
    // Only at scale 1 can the picture be larger than the surface (a window below its minimum size).
    const int firstX = std::max(0, -place.left);
    const int endX = std::min(ScreenWidth, (surface->w - place.left) / scale);
    if (firstX >= endX) return;
    const std::size_t lineBytes = std::size_t(endX - firstX) * scale * sizeof(std::uint32_t);
    std::array<std::uint32_t, ScreenWidth> line{};
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = rows.first; y <= rows.last; ++y) {
        ComposeRow(y, colours, line.data());
        const std::uint32_t* firstCopy = nullptr;
        for (int copy = 0; copy < scale; ++copy) {
            const int surfaceY = place.top + y * scale + copy;
            if (surfaceY < 0 || surfaceY >= surface->h) continue;
            auto* to = reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t{surfaceY} * surface->pitch) +
                       place.left + firstX * scale;
            if (firstCopy) {
                std::memcpy(to, firstCopy, lineBytes);
            } else if (scale == 1) {
                std::memcpy(to, line.data() + firstX, lineBytes);
            } else {
                std::uint32_t* out = to;
                for (int x = firstX; x < endX; ++x) out = std::fill_n(out, scale, line[x]);
            }
            if (!firstCopy) firstCopy = to;
        }
    }
}

void ShowOnSurface(SDL_Surface* surface, Rows rows, bool whole) {
    const Colours colours = PaletteColours();
    const Placement place = PlaceIn(surface->w, surface->h);
    const bool bordered = place.left > 0 || place.top > 0 || ScreenWidth * place.scale < surface->w ||
                          ScreenHeight * place.scale < surface->h;
    if (whole && bordered) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect target{place.left, place.top + rows.first * place.scale, ScreenWidth * place.scale,
                    rows.Count() * place.scale};
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
        ComposeScaled(surface, place, rows, colours);
    } else {
        // Another pixel format: SDL converts while it scales.
        ComposeIntoPixels(rows, colours);
        if (!state.pixelSurface) {
            state.pixelSurface =
                SDL_CreateRGBSurfaceWithFormatFrom(state.pixels.data(), ScreenWidth, ScreenHeight, 32,
                                                   ScreenWidth * 4, SDL_PIXELFORMAT_XRGB8888);
        }
        SDL_Rect source{0, rows.first, ScreenWidth, rows.Count()};
        if (state.pixelSurface) SDL_BlitScaled(state.pixelSurface, &source, surface, &target);
    }
    const SDL_Rect all{0, 0, surface->w, surface->h};
    SDL_Rect visible{};
    if (whole) {
        SDL_UpdateWindowSurface(state.window);
    } else if (SDL_IntersectRect(&target, &all, &visible)) {
        SDL_UpdateWindowSurfaceRects(state.window, &visible, 1);
    }
}

void ShowWithRenderer(Rows rows) {
    ComposeIntoPixels(rows, PaletteColours());
    const SDL_Rect band{0, rows.first, ScreenWidth, rows.Count()};
    SDL_UpdateTexture(state.texture, &band, state.pixels.data() + rows.first * ScreenWidth,
                      ScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr);
    SDL_RenderPresent(state.renderer);
}

// Shows what changed since the last frame, now.
void PresentNow() {
    if (!screenOpen) return;
    OpenPendingWindow();
    SDL_Surface* surface = nullptr;
    if (!state.renderer) {
        surface = SDL_GetWindowSurface(state.window);
        if (surface != state.windowSurface || !surface || surface->w != state.windowSurfaceWidth ||
            surface->h != state.windowSurfaceHeight) {
            state.mustPresent = true;
            state.windowSurface = surface;
            state.windowSurfaceWidth = surface ? surface->w : 0;
            state.windowSurfaceHeight = surface ? surface->h : 0;
        }
    }
    const Rows rows = ChangedRows();
    if (!rows.Empty()) {
        state.lastPresent = Clock::now();
        if (!state.renderer && !surface) return;  // no surface this time: again at the next frame
        if (state.renderer) {
            ShowWithRenderer(rows);
        } else {
            ShowOnSurface(surface, rows, state.mustPresent);
        }
        const std::size_t from = static_cast<std::size_t>(rows.first) * ScreenWidth;
        std::memcpy(shown.data() + from, framebuffer.data() + from,
                    static_cast<std::size_t>(rows.Count()) * ScreenWidth);
        state.mustPresent = false;
        static bool firstFrame = true;
        if (firstFrame) TraceMoment("first-frame");
        firstFrame = false;
    }
    state.shownPointer = platform::input::DrawnPointer();
    state.shownPointerImage = platform::input::PointerShape();
    platform::input::PointerShown();
    state.paletteChanged = state.framebufferTouched = false;
}

// Presents when a frame is due and the picture may have changed.
void PresentIfDue() {
    if (FramePending() && Clock::now() - state.lastPresent >= FrameInterval) PresentNow();
}

// Once the program first asks for input, the first moment its picture is shown whole.
void TraceMainScreen() {
    if (!TraceStart || mainScreenTraced || !inputAwaited || FramePending()) return;
    mainScreenTraced = true;
    TraceMoment("main-screen");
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
    platform::CloseScreen();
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
    platform::input::Noted();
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
        case SDL_MOUSEMOTION: {
            int x = event.motion.x;
            int y = event.motion.y;
            WindowToScreen(x, y);
            platform::input::MovePointer(x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int x = event.button.x;
            int y = event.button.y;
            WindowToScreen(x, y);
            platform::input::MovePointer(x, y);
            const int button = ButtonIndex(event.button.button);
            if (button < 0) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                platform::input::Press(button, event.button.timestamp, event.button.clicks);
            } else {
                platform::input::Release(button);
            }
            break;
        }
        case SDL_TEXTINPUT:
            platform::ForEachUtf8Char(event.text.text, [](int code) {
                if (code >= 32 && code != 127) platform::input::Key(code);
            });
            break;
        case SDL_KEYDOWN:
            // Keys that type no text but a control character.
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    platform::input::Key(13);
                    break;
                case SDLK_BACKSPACE:
                    platform::input::Key(8);
                    break;
                case SDLK_ESCAPE:
                    platform::input::Key(27);
                    break;
                case SDLK_UP:
                    platform::input::Arrow(platform::ArrowUp);
                    break;
                case SDLK_DOWN:
                    platform::input::Arrow(platform::ArrowDown);
                    break;
                case SDLK_LEFT:
                    platform::input::Arrow(platform::ArrowLeft);
                    break;
                case SDLK_RIGHT:
                    platform::input::Arrow(platform::ArrowRight);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// ---- a window destroyed by another client ---------------------------------------------------------
//
// An X window can go without a request to close it: another client destroys it (xdotool windowclose,
// a window manager's kill). SDL then works on a window that is no more, and the errors that follow
// would reach Xlib's default handler, which prints them and ends the program with status 1. Errors
// on the program's own window are taken as the window closed: the program ends as it does when the
// window is closed, and the errors of what went with it are ignored. Others go on to the handler
// there was. The handler may not talk to the display: it only notes, and the event loop ends.

#if defined(SDL_VIDEO_DRIVER_X11)
using XErrorHandler = int (*)(Display*, XErrorEvent*);
XErrorHandler previousXErrorHandler = nullptr;
Window programWindow = 0;
#endif
bool windowDestroyed = false;

#if defined(SDL_VIDEO_DRIVER_X11)
int OnXError(Display* display, XErrorEvent* error) {
    if (error->resourceid == programWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        windowDestroyed = true;
    if (windowDestroyed) return 0;
    return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}
#endif

// After the window is open. Xlib is SDL's, loaded with it, not the program's: its handler is set
// through the library SDL loaded.
void WatchForDestroyedWindow() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(state.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    if (!setHandler) return;
    programWindow = info.info.x11.window;
    previousXErrorHandler = setHandler(OnXError);
#endif
}

// The program ends as it does when the window is closed, but without asking SDL to close a window
// that is no more: SDL would put the old error handler back first, and the display's last errors
// would reach it. The exit hooks still remove the temporary files.
void EndIfWindowDestroyed() {
    if (!windowDestroyed) return;
    if (state.audio != 0) SDL_CloseAudioDevice(state.audio);
    state.audio = 0;
    std::exit(0);
}

// Takes every pending event, waiting up to `ms` for the first; true when there was one.
bool TakeEvents(int ms) {
    OpenPendingWindow();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Delay(static_cast<Uint32>(std::max(ms, 0)));
        return false;
    }
    SDL_Event event;
    const bool taken = SDL_WaitEventTimeout(&event, std::max(ms, 0)) != 0;
    if (taken) {
        HandleEvent(event);
        while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    EndIfWindowDestroyed();
    return taken;
}

void AfterWaking() {
    PresentIfDue();
    IdleAudio();
    TraceMainScreen();
}

// Sleeps until `deadline` or until events arrive (and takes them), and shows the frames that fall
// due meanwhile. True when events arrived.
bool WaitUntil(Clock::time_point deadline) {
    for (;;) {
        AfterWaking();
        const Clock::time_point now = Clock::now();
        Clock::time_point wake = std::min(deadline, now + LongestSleep);
        if (FramePending()) wake = std::min(wake, state.lastPresent + FrameInterval);
        if (state.audio != 0 && state.toneOff >= state.toneOn) {
            wake = std::min(wake, std::max(state.toneOff + AudioIdleClose, now + AudioIdleClose / 10));
        }
        const int ms =
            wake > now ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count())
                       : 0;
        if (TakeEvents(ms)) {
            AfterWaking();
            return true;
        }
        if (Clock::now() >= deadline) return false;
    }
}

// A poll for the program's input, by the input model's one rule for every poll (see
// platform::input::PollMayWait): it sleeps until input arrives or the moment given to WakeUpAt
// when it may, and otherwise only takes what has arrived.
void PollInput() {
    inputAwaited = true;
    state.framebufferTouched = true;  // the program may have drawn through a pointer it kept
    const bool mayWait = platform::input::PollMayWait();
    const Clock::time_point now = Clock::now();
    WaitUntil(mayWait ? state.wakeUpAt.value_or(Clock::time_point::max()) : now);
    if (state.wakeUpAt && Clock::now() >= *state.wakeUpAt) {
        // The moment has come: the caller's loop goes round once more before anyone sleeps.
        state.wakeUpAt.reset();
        platform::input::Noted();
    }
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
// Without it (or set empty), the largest that fits. A value that is no such number is not taken;
// either way a line on standard error says what is used instead.
int ChooseScale() {
    const int fitting = LargestFittingScale();
    const int fallback = std::max(fitting, 1);
    const char* text = std::getenv("PELORANTIS_SCALE");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long scale = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || scale < 1 || scale > 16) {
        std::fprintf(stderr, "pelorantis: PELORANTIS_SCALE=%s is not a whole number from 1 to 16; using %d\n",
                     text, fallback);
        return fallback;
    }
    if (fitting == 0 || scale <= fitting) return static_cast<int>(scale);
    std::fprintf(stderr, "pelorantis: PELORANTIS_SCALE=%ld does not fit the display; using %d\n", scale,
                 fitting);
    return fallback;
}

// PELORANTIS_RENDERER: "software" (the window surface, the default) or "accelerated".
bool WantAccelerated() {
    const char* text = std::getenv("PELORANTIS_RENDERER");
    if (!text || std::strcmp(text, "software") == 0) return false;
    if (std::strcmp(text, "accelerated") == 0) return true;
    std::fprintf(stderr,
                 "pelorantis: PELORANTIS_RENDERER=%s is neither software nor accelerated; using software\n",
                 text);
    return false;
}

bool OpenRenderer() {
    state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_ACCELERATED);
    if (!state.renderer) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Integer scaling, letterboxed; SDL also maps mouse positions back into 640x480.
    SDL_RenderSetLogicalSize(state.renderer, ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(state.renderer, SDL_TRUE);
    state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      ScreenWidth, ScreenHeight);
    if (state.texture) return true;
    SDL_DestroyRenderer(state.renderer);
    state.renderer = nullptr;
    return false;
}

bool OpenSurface() {
    return SDL_GetWindowSurface(state.window) != nullptr;
}

// ---- the input method's Compose table -------------------------------------------------------------
//
// SDL opens the X input method when the video starts, and the X library then reads the locale's
// Compose table: under a UTF-8 locale some 5,700 sequences, two thirds of the instructions to the
// first frame. The program's text is code page 437, and every sequence that makes a character of
// it starts with a compose key (Multi_key) or a dead key; the few that start otherwise (Greek,
// Arabic and Khmer keys) make characters it does not have. On a keyboard with neither key no
// sequence can begin, so the input method gets an empty table and typing stays as it was. A
// keyboard with one, or a Compose file of the user's own (XCOMPOSEFILE, ~/.XCompose), keeps the
// table as before.

// Whether a keyboard whose keys give these keysyms can begin a Compose sequence that types a
// character of code page 437.
bool CanBeginComposeSequence(const unsigned long* keysyms, std::size_t count) {
    constexpr unsigned long MultiKey = 0xff20;
    constexpr unsigned long FirstDeadKey = 0xfe50;  // dead_grave
    constexpr unsigned long LastDeadKey = 0xfe9f;   // the dead keys' block
    for (std::size_t i = 0; i < count; ++i)
        if (keysyms[i] == MultiKey || (keysyms[i] >= FirstDeadKey && keysyms[i] <= LastDeadKey)) return true;
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Whether the keyboard of the display SDL is about to open can begin a Compose sequence; true when
// that cannot be found out. Xlib is loaded as SDL loads it, through its own connection here.
bool KeyboardCanCompose() {
    if (!std::getenv("DISPLAY")) return true;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!xlib) return true;
    using OpenDisplay = Display* (*)(const char*);
    using DisplayKeycodes = int (*)(Display*, int*, int*);
    using GetKeyboardMapping = KeySym* (*)(Display*, KeyCode, int, int*);
    using Free = int (*)(void*);
    using CloseDisplay = int (*)(Display*);
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    const auto displayKeycodes = reinterpret_cast<DisplayKeycodes>(dlsym(xlib, "XDisplayKeycodes"));
    const auto getKeyboardMapping = reinterpret_cast<GetKeyboardMapping>(dlsym(xlib, "XGetKeyboardMapping"));
    const auto freeData = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    bool canCompose = true;
    if (openDisplay && displayKeycodes && getKeyboardMapping && freeData && closeDisplay) {
        if (Display* display = openDisplay(nullptr)) {
            int first = 0;
            int last = 0;
            displayKeycodes(display, &first, &last);
            int perKeycode = 0;
            // Every group and level of every key (XKB lays them all out in the core map).
            if (KeySym* keysyms =
                    getKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode)) {
                static_assert(sizeof(KeySym) == sizeof(unsigned long));
                canCompose = CanBeginComposeSequence(
                    reinterpret_cast<const unsigned long*>(keysyms),
                    static_cast<std::size_t>(last - first + 1) * static_cast<std::size_t>(perKeycode));
                freeData(keysyms);
            }
            closeDisplay(display);
        }
    }
    // SDL loads the library again at once: it stays.
    return canCompose;
}
#endif

// Before the video starts: true when the input method is to open with an empty Compose table (and
// the environment says so until EndEmptyComposeTable).
bool BeginEmptyComposeTable() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (std::getenv("XCOMPOSEFILE")) return false;
    if (const char* home = std::getenv("HOME");
        home && access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0)
        return false;
    if (KeyboardCanCompose()) return false;
    // The X library reads the file this names in place of the locale's table; it is set for the
    // video's start alone.
    return setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
#else
    return false;
#endif
}

void EndEmptyComposeTable(bool begun) {
    if (begun) unsetenv("XCOMPOSEFILE");
}

[[noreturn]] void FailToOpen(const std::string& what) {
    platform::Terminate(1, "pelorantis: cannot open the window: " + what + ": " + SdlError());
}

void OpenWindow() {
    // Without this the window surface would be a texture of a renderer, with a graphics driver behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A program that waits for a click has no reason to keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        const bool emptyComposeTable = BeginEmptyComposeTable();
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        EndEmptyComposeTable(emptyComposeTable);
        if (!started) FailToOpen("video");
    }
    TraceMoment("video");
    const int scale = ChooseScale();
    state.window = SDL_CreateWindow("PELORANTIS 1.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    ScreenWidth * scale, ScreenHeight * scale,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state.window) FailToOpen("window");
    TraceMoment("window");
    const bool accelerated = WantAccelerated();
    if (!(accelerated ? OpenRenderer() || OpenSurface() : OpenSurface() || OpenRenderer()))
        FailToOpen("renderer");
    TraceMoment("renderer");
    // Smaller, the letterboxed picture would be cut down to its middle. Set after the renderer,
    // which may make the window anew without the limit.
    SDL_SetWindowMinimumSize(state.window, ScreenWidth, ScreenHeight);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    WatchForDestroyedWindow();
    if (!state.renderer) {
        // The first frame writes every pixel of it.
        if (SDL_Surface* surface = SDL_GetWindowSurface(state.window))
            PopulatePages(surface->pixels, static_cast<std::size_t>(surface->pitch) * surface->h);
    }
}

}  // namespace

namespace platform {

// The window itself opens when the program first waits or polls, which is when its first picture
// (the title) is shown: the drawing comes first, and the window is not on the screen empty meanwhile.
void OpenScreen() {
    if (screenOpen) return;
    screenOpen = true;
    PopulatePages(framebuffer.data(), framebuffer.size());
    PopulatePages(shown.data(), shown.size());
    framebuffer.fill(0);
    state.palette = StandardPalette;
    // Shown at the first wait, as every picture is: the first frame then holds what the program drew
    // first (the title), and the program's first pause begins once it is on the screen.
    state.mustPresent = true;
    state.lastPresent = {};
}

void CloseScreen() {
    screenOpen = false;
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.pixelSurface) SDL_FreeSurface(state.pixelSurface);
    if (state.window) SDL_DestroyWindow(state.window);
    state.texture = nullptr;
    state.renderer = nullptr;
    state.pixelSurface = nullptr;
    state.windowSurface = nullptr;
    state.window = nullptr;
}

std::uint8_t* Framebuffer() {
    state.framebufferTouched = true;
    return framebuffer.data();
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
    if (!screenOpen) return;
    for (;;) {
        const auto wait = state.lastPresent + FrameInterval - Clock::now();
        if (wait <= Clock::duration::zero()) break;
        TakeEvents(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }
    PresentNow();
    state.lastPresent = Clock::now();  // a frame of the fade, even when nothing changed
}

MouseSample PollMouse(bool takeLatch) {
    PollInput();
    return input::Sample(takeLatch);
}

void WarpMouse(int x, int y) {
    input::MovePointer(x, y);
    if (!screenOpen) return;
    OpenPendingWindow();
    int windowX = 0;
    int windowY = 0;
    // Aim at the middle of the screen pixel so that the motion event maps back to it.
    if (state.renderer) {
        SDL_RenderLogicalToWindow(state.renderer, float(input::HostX()) + 0.5f, float(input::HostY()) + 0.5f,
                                  &windowX, &windowY);
    } else {
        const Placement place = WindowPlacement();
        windowX = place.left + input::HostX() * place.scale + place.scale / 2;
        windowY = place.top + input::HostY() * place.scale + place.scale / 2;
    }
    SDL_WarpMouseInWindow(state.window, windowX, windowY);
}

void DiscardKeys() {
    WaitUntil(Clock::now());
    input::DropKeys();
}

bool KeyWaiting() {
    if (!input::KeyQueued()) {
        PollInput();
    } else {
        input::Noted();  // an answer without a poll: as a poll with an answer counts it
    }
    return input::KeyQueued();
}

int ReadKey() {
    while (!input::KeyQueued()) PollInput();
    return input::TakeKey();
}

void WakeUpAt(std::uint32_t milliseconds) {
    // As a difference, so that the count wrapping around after 49 days does no harm.
    const auto ahead = static_cast<std::int32_t>(milliseconds - Milliseconds());
    state.wakeUpAt = Clock::now() + std::chrono::milliseconds(std::max(ahead, 0));
}

std::uint32_t Milliseconds() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - StartTime).count());
}

void Delay(unsigned milliseconds) {
    // A pause lasts its whole length with the picture drawn before it on the screen: the frame that is
    // due is shown first (the title at the start, once the window is open), and then the pause counts.
    PresentIfDue();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        WaitUntil(end);
    } while (Clock::now() < end);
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
    input::HidePointer();
    CloseEverything();
    std::exit(exitCode);
}

}  // namespace platform
