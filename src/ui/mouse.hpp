// The mouse driver: hide/show count, pointer ranges and shape, button presses, over the platform's
// host pointer. Pointer positions are screen pixels, independent of the graphics viewport.
#pragma once

#include <functional>

namespace ui {

extern bool MousePresent;

// buttons: the mask of the buttons down (1 left, 2 right, 3 both); x, y: the pointer.
struct Click {
    int x = 0;
    int y = 0;
    int buttons = 0;
};

// What ReadButtonPress reports: status, the mask of the buttons down; count, the presses of the
// asked button since it was last read; x, y, where that button was last pressed.
struct ButtonPress {
    int status = 0;
    int count = 0;
    int x = 0;
    int y = 0;
};

// What ReadPointer reports: the buttons held now, and the pointer confined to the ranges.
struct PointerReading {
    int buttons = 0;
    int x = 0;
    int y = 0;
};

void InitMouse();
void ResetMouse();
void ShowPointer();
void HidePointer();
PointerReading ReadPointer();
void SetPointerPosition(int x, int y);
// button: 0 left, 1 right. status: the mask of the buttons down whose press has not been reported
// yet. A press is reported once: a button still held after it was reported reads as up until it is
// let go and pressed again, or until RepeatWhileHeld.
ButtonPress ReadButtonPress(int button);
void SetPointerRangeX(int min, int max);
void SetPointerRangeY(int min, int max);
void SetPointerShape(int n);
void SetMouseRange(int xmin, int xmax, int ymin, int ymax);
void ResetMouseRange();
// Waits until a button is down. buttons: 1 left, 2 right, 3 both. Every press counts, once, in order,
// with the position where it was made, however late the program comes for it; a held stepper's
// repeat (RepeatWhileHeld) is given where the pointer is now. One poll a round, the same whatever
// else ends the wait (a key, a request), so no read waits where another would not.
Click WaitClick();
// The same, but a key typed ends the wait too: then buttons is 0 and the key is left waiting.
Click WaitClickOrKey();
// The same, but an arrow key pressed ends the wait too (buttons 0, the arrow left waiting).
Click WaitClickKeyOrArrow();
// A run asked for by what hosts the program (the web page's measure panel): the phase 1..8 and V1.
struct HostRequest {
    int phase = 0;
    int q = 0;
    int p = 0;
};
// The same as WaitClickOrKey, but a request from the host ends the wait too (buttons 0, the
// request left waiting): for the one screen that carries requests out.
Click WaitClickKeyOrRequest();
// The oldest request from the host; false when none waits.
bool TakeHostRequest(HostRequest& request);
// Where a held button repeats its control: true while the pointer is on it. It never waits: the
// web page's build assumes that nothing called through a pointer does (cmake/layers.cmake).
using ControlArea = std::function<bool(int x, int y)>;
ControlArea BoxArea(int x1, int y1, int x2, int y2);  // as PointInBox
// For a control that steps while held: the buttons still down are reported again by the next
// WaitClick, as long as the pointer is still on `control` then. Off it, the repeat ends and the
// button reads as up until it is let go. Its caller pauses 400 ms first, which sets the rate.
void RepeatWhileHeld(ControlArea control);
bool PointInBox(int x, int y, int x1, int y1, int x2, int y2);

}  // namespace ui
