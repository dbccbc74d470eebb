// The only door to the machine. Three implementations, chosen at link time: platform/sdl (the real
// window), platform/headless (tests and the batch tool) and platform/web (a canvas in a web page).
// What the door says of the buttons, the pointer and the host's requests is one input model for all
// three (platform/input/), which each backend feeds with the host's events.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// ---- screen -------------------------------------------------------------------------------------

// A 6-bit DAC colour (components 0..63), as the palette of the 16-colour mode holds it.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The colours of the 16-colour mode as the DAC holds them after the mode is set: 0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9 light blue, 10 light green,
// 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white.
constexpr std::array<PaletteEntry, 16> StandardPalette{{{0, 0, 0},
                                                        {0, 0, 42},
                                                        {0, 42, 0},
                                                        {0, 42, 42},
                                                        {42, 0, 0},
                                                        {42, 0, 42},
                                                        {42, 21, 0},
                                                        {42, 42, 42},
                                                        {21, 21, 21},
                                                        {21, 21, 63},
                                                        {21, 63, 21},
                                                        {21, 63, 63},
                                                        {63, 21, 21},
                                                        {63, 21, 63},
                                                        {63, 63, 21},
                                                        {63, 63, 63}}};

// A 6-bit DAC component (0..63) as an 8-bit intensity (0..255); 42 gives 170, 21 gives 85.
constexpr std::uint8_t DacToByte(int component) {
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

// Opens the window (or the in-memory screen) with the standard 16-colour palette and a black
// framebuffer. Calling it again while open does nothing.
void OpenScreen();
// Closes the window; the framebuffer stays readable.
void CloseScreen();

// The 640x480 framebuffer of palette indices (0..15), row by row. The graphics layer draws into it;
// the backend shows it at the next poll or wait.
std::uint8_t* Framebuffer();

// index 0..15 (other indices are ignored; GetPaletteEntry gives black for them); components above 63
// are taken as 63.
void SetPaletteEntry(int index, PaletteEntry entry);
PaletteEntry GetPaletteEntry(int index);

// Shows the framebuffer now (the fade presents one frame per round). Blocks until the next
// frame slot (about 1/60 s) when frames come faster than that.
void PresentFrame();

// The mouse pointer is drawn by the backend on top of the framebuffer, never into it.
// Masks: 16 rows, bit 15 the leftmost pixel; a pixel becomes (screen AND screenMask) XOR cursorMask.
void SetPointerImage(const std::uint16_t screenMask[16], const std::uint16_t cursorMask[16], int hotX,
                     int hotY);
// Where (screen pixels) and whether the pointer is drawn.
void SetPointerOverlay(bool visible, int x, int y);
// The rectangle the drawn pointer is kept in. Whenever the host pointer moves, the overlay follows it,
// confined to this rectangle, so the pointer moves during waits too. Full screen until changed.
void SetPointerConfinement(int xmin, int xmax, int ymin, int ymax);

// ---- mouse --------------------------------------------------------------------------------------

struct MouseSample {
    int x = 0;  // host pointer position in screen pixels 0..639, 0..479
    int y = 0;
    unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// Polls pending events (and presents a frame when one is due); a poll with nothing new since the one
// before it, and no press or held button for the program, may wait for the host (see
// platform/input/input.hpp, PollMayWait). A button pressed since the last poll
// that took the press latch is reported as down by this poll even when it has been released
// already. A poll with takeLatch false reports only the buttons held now and leaves the latch for
// the next poll that takes it: a position read between two button reads must not swallow a click.
MouseSample PollMouse(bool takeLatch = true);

// The host pointer and the buttons held as the last poll left them; does not poll.
MouseSample PeekMouse();

// Presses of `button` (0 left, 1 right, 2 middle) since the last call for that button, and the
// position of the last of them (x and y are left alone when there was none). Does not poll: it
// counts what the polls so far have gathered, so call PollMouse first for fresh news.
unsigned TakeButtonPresses(int button, int& x, int& y);

// The buttons of `mask` that are held now read as up (to PollMouse and PeekMouse) until they are
// let go: a press that has been acted on must not act again on what the next screen shows there.
void SettleButtons(unsigned mask);
// Settled buttons that are still held read as down again: a control that steps while it is held.
// A press that continues a double click on it acts as a press of its own.
void RepeatHeldButtons();
// The buttons that RepeatHeldButtons made read as down again read as up until they are let go.
void EndRepeat();

// The oldest press not reported yet, in the order the presses came, with the presses of other buttons
// made while it was held (click.buttons, the mask of them all) and where it was made; the buttons of
// it that are still held are settled. False when none waits.
// A press that continues a double click on something that acted on its first press (anything but a
// control that steps while held, see RepeatHeldButtons) is part of that gesture and is dropped.
// Does not poll.
bool TakeClick(MouseSample& click);
// True when a press waits for TakeClick. Does not poll.
bool PressWaiting();

// Moves the host pointer (screen pixels).
void WarpMouse(int x, int y);

// ---- keyboard -----------------------------------------------------------------------------------

// True when a character is waiting; polls events when none is, as PollMouse does (the same poll:
// it waits no longer than a mouse poll would). The character stays waiting.
bool KeyWaiting();
// Polls, then drops every character waiting: what was typed before a dialog opened is not for it.
void DiscardKeys();
// The next waiting character as a code page 437 code (Enter 13, Backspace 8, Escape 27). Waits for
// one. Keys that give no character (arrows, function keys) deliver nothing.
int ReadKey();

// The arrow keys give no character: they are kept apart from the characters, for the screens that
// read them, so that nothing that reads characters (a field, "any key") sees them. `arrow` is one of
// these; the queue keeps the last few pressed.
enum ArrowKey : int { ArrowUp = 1, ArrowDown = 2, ArrowLeft = 3, ArrowRight = 4 };
// The oldest arrow key pressed and not taken yet; 0 when none waits. Does not poll (a poll gathers
// them).
int TakeArrowKey();
bool ArrowKeyWaiting();
void DiscardArrowKeys();

// ---- requests from the host -------------------------------------------------------------------

// A run asked for by what hosts the program (the web page's measure panel): the phase, and V1 as the
// one vector. Checked by the program, not here.
struct HostRequest {
    int phase = 0;  // 1..8: T2..T16
    int q = 0;      // 1..4: t, 1, 1/t, 1/tt
    int p = 0;
};

// The oldest request not taken yet; false when none waits. Does not poll (a poll gathers them).
// Only the web backend receives requests; the headless one takes them from its tests.
bool TakeHostRequest(HostRequest& request);
bool HostRequestWaiting();

// ---- time and sound -----------------------------------------------------------------------------

std::uint32_t Milliseconds();  // since the program started (virtual in the headless backend)
// A poll that finds no input may sleep until input arrives. The polls that follow this call sleep no
// later than the moment Milliseconds() reaches `milliseconds`, and the first poll that returns then
// lets the next one through at once: for a loop that polls and has something to do at a set time.
void WakeUpAt(std::uint32_t milliseconds);
// Waits. Frames are still presented and input arriving meanwhile is kept for the next poll; the
// program reads none of it during the wait.
void Delay(unsigned milliseconds);

struct DateTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
    int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};
DateTime Now();  // the system's calendar date and time of day; the program never sets them

// A square-wave tone until SoundOff.
void SoundOn(int frequencyHz);
void SoundOff();

// ---- ending -------------------------------------------------------------------------------------

// Ends the program with `exitCode`. The real backend writes `message` (when not empty) to standard
// error, hides the pointer, closes the window and exits; the headless backend throws
// `Terminated`, so that a test or the batch tool can see the code and the message.
[[noreturn]] void Terminate(int exitCode, const std::string& message);

struct Terminated {
    int exitCode = 0;
    std::string message;
};

}  // namespace platform
