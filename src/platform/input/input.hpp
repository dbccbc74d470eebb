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
void Request(const HostRequest& request);

// ---- what the backend reads ---------------------------------------------------------------------

int HostX();
int HostY();
// A poll's answer, once the backend has taken the host's events (see platform::PollMouse).
MouseSample Sample(bool takeLatch);
// A press not reported yet, or a button held and not settled: the program has an answer waiting, so
// a poll need not wait for the host.
bool ButtonsBusy();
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
