// Test controls of the headless backend: the scripted user, the virtual clock and calendar, and
// what the screen, the pointer and the speaker did.
//
// The script is a queue of user actions that the program meets when it polls the mouse or the
// keyboard. Each poll advances the virtual clock by PollStepMs and carries out at most one step of the
// script; the next step is due DefaultGapMs (the user's think time) after it was carried out, or
// after the time of the Hold/Wait items that follow it. A Hold after a move or a press counts from
// when that step fell due, as a hand keeps its rhythm while the program is busy (a double click
// stays one across a pause), and presses are stamped with that time; after typing or a Do it counts
// from when the step was carried out. A script added while nothing waits starts at the next poll.
//
// Polls wait as the real window's do (the input model's one rule, platform::input::PollMayWait):
// a poll with no news since the poll before it began, and no press or held button for the program,
// lets the time pass until the next step falls due (or the moment given to WakeUpAt) and carries it
// out; so a read that would sleep in the window sleeps here too. A Delay lets the steps that a Hold
// times fall due during it and carries them out then, as the window takes the events that come
// during a pause; a step after the think time waits for a poll (the user answers what the program
// shows), and its think time counts from the end of the pause.
// A step is one of
//   - a Move, together with the presses and releases that follow it at once (a Click is one step:
//     press and release fall between two polls, and the latch reports the button down to that poll),
//   - a run of presses and releases,
//   - a Type or Key (the characters go into the keyboard buffer),
//   - a Do (the test's own code runs).
// So after `Click(100, 50).Click(300, 200)` the program's read of the position after the first
// click still sees (100, 50).
//
// A program that waits for input after the script is used up throws ScriptExhausted: a read of a key
// with nothing left to type at once, a poll once more than IdlePollLimit polls in a row have found
// the script empty, no unreported press and no key being read (keys left waiting in a screen that
// reads none do not keep it waiting). So no test can hang on a wait.
//
//     headless::Reset();
//     headless::Script().Click(60, 30).Type("3.9").Enter().Hold(500).Click(600, 10, headless::Right);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace headless {

enum Button : int { Left = 0, Right = 1, Middle = 2 };

constexpr unsigned PollStepMs = 5;
constexpr unsigned DefaultGapMs = 100;
constexpr int DefaultIdlePollLimit = 100;

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appends to the backend's one script; build it in one expression or in several, as suits the test.
struct Script {
    Script& Move(int x, int y);
    Script& Press(Button button = Left);
    Script& Release(Button button = Left);
    // Press and release at once, at the current position or after moving to (x, y).
    Script& Click(Button button = Left);
    Script& Click(int x, int y, Button button = Left);
    // Time passes before the next step: the button stays down for `ms` after a Press, the next
    // action waits. Replaces the default gap; several add up.
    Script& Hold(unsigned ms);
    Script& Wait(unsigned ms) { return Hold(ms); }
    // UTF-8 text typed as code page 437 codes; "\r" or "\n" is Enter (13), "\b" Backspace (8).
    // A character without a code page 437 code is a mistake in the test: std::invalid_argument.
    Script& Type(std::string_view text);
    Script& Key(int code);                    // one raw code, e.g. 27 for Escape
    Script& Arrow(platform::ArrowKey arrow);  // an arrow key, which types no character
    // Runs `action` when the program meets this step: a change to the machine under a running
    // screen, such as a disk that fills up.
    Script& Do(std::function<void()> action);
    // The host asks for a run, as the web page's measure panel does.
    Script& Request(const platform::HostRequest& request);
    Script& Enter() { return Key(13); }
    Script& Backspace() { return Key(8); }
};

// Everything back to the start: black closed screen with the standard palette, no pointer shape,
// pointer at (0, 0) hidden, no buttons, no keys, empty script, clock at 0, system date and time,
// the idle limit at its default, the logs emptied.
void Reset();

// Items of the script not yet carried out (Hold items included).
std::size_t PendingScriptItems();
void SetIdlePollLimit(int polls);

// From now on Now() gives this date and time, advancing with the virtual clock. dayOfWeek is worked
// out; the one given is ignored.
void SetDateTime(const platform::DateTime& when);

// ---- what happened ------------------------------------------------------------------------------

bool ScreenOpen();
std::uint8_t PixelIndex(int x, int y);  // the framebuffer, without the pointer
// The colour shown at (x, y), 8 bits a component, through the current palette.
std::array<std::uint8_t, 3> ShownRgb(int x, int y, bool withPointer = true);
// The screen through the current palette, optionally with the pointer, as an 8-bit RGB PNG.
// Throws std::runtime_error when the file cannot be written.
void WriteScreenPng(const std::string& path, bool withPointer = true);

struct PointerState {
    bool visible = false;
    int x = 0;
    int y = 0;
    std::array<std::uint16_t, 16> screenMask{};
    std::array<std::uint16_t, 16> cursorMask{};
    int hotX = 0;
    int hotY = 0;
};
PointerState Pointer();  // the drawn pointer; platform::PeekMouse gives the host pointer

unsigned PollCount();        // polls since Reset
unsigned FramesPresented();  // PresentFrame calls since Reset
// The palette at each PresentFrame since Reset.
const std::vector<std::array<platform::PaletteEntry, 16>>& PresentedPalettes();

struct SoundEvent {
    std::uint32_t milliseconds = 0;
    int frequencyHz = 0;  // 0: the tone stopped
};
const std::vector<SoundEvent>& SoundLog();

}  // namespace headless
