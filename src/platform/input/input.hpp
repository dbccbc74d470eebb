// The backends' side of the one input model (input.cpp). A backend feeds it what the host's user did
// (moves, presses, releases, keys) and what the host asked for, and draws the pointer it keeps; the
// door's reads of the buttons, the pointer and the requests (platform.hpp) answer from it, the same
// for every backend. Only the backends see this header.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

namespace platform::input {

// Everything as at the start: no buttons, keys or requests; the host pointer in the middle of the
// screen (a host sends no position before its pointer first moves); the drawn pointer hidden, without
// a shape, confined to the whole screen.
void Reset();

// ---- events in ----------------------------------------------------------------------------------

// The host pointer is at (x, y), kept on the screen; the drawn pointer follows it, confined.
void MovePointer(int x, int y);
// `button` (0 left, 1 right, 2 middle) went down where the host pointer is, at `time` in the backend's
// milliseconds; systemClicks: the click count the host gave the press (2 and more: a double click),
// 0 when the host cannot tell.
void Press(int button, std::uint32_t time, int systemClicks = 0);
void Release(int button);
// A character typed (code page 437), after those waiting.
void Key(int code);
// An arrow key pressed (platform::ArrowKey), after those waiting.
void Arrow(int arrow);
void Request(const HostRequest& request);

// ---- polls ----------------------------------------------------------------------------------------

// News for the program: an event of any kind came from the host, or a moment set by WakeUpAt came.
void Noted();
// A poll of the program begins. True when it may wait for the host (until its next event, or the
// moment set by WakeUpAt): nothing came since the previous poll began, whose news the caller may not
// have acted on yet (a loop that polls the keyboard and then the mouse must not wait in the second
// poll on a click taken by the first), and no press or held button waits for the program (a held
// stepper repeats after the program's own pause, with no event to wake it). A poll that has an
// answer counts as news itself, so that the rest of the caller's loop goes round once too. Every
// poll of a backend that can wait asks this, whether it reads the mouse or the keyboard: one rule,
// so that no read waits where another would not.
bool PollMayWait();

// ---- what the backend reads ---------------------------------------------------------------------

int HostX();
int HostY();
// A poll's answer, once the backend has taken the host's events (see platform::PollMouse).
MouseSample Sample(bool takeLatch);
// A press that no poll or click read has reported yet.
bool PressUnreported();

bool KeyQueued();
int TakeKey();  // the oldest waiting character; only when KeyQueued()
void DropKeys();

const PointerImage& PointerShape();
const PointerOverlay& DrawnPointer();
// The drawn pointer or its shape changed since the backend last showed it.
bool PointerChanged();
void PointerShown();
// The pointer is not drawn any more: the program ends.
void HidePointer();

}  // namespace platform::input
