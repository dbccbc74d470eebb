// Entering and leaving the graphics screen, and the fade to black at the end of the program.
#pragma once

namespace ui {

// Opens the 640x480, 16-colour screen with a clean drawing state and readies the arrow pointer.
// The pointer stays hidden; the first drawing of the main screen shows it.
void StartGraphics();
// Closes the screen.
void StopGraphics();
// Fades every colour but 0 to black in 64 even steps, one frame each (a little over a second).
// The palette stays black afterwards.
void FadeOutPalette();

}  // namespace ui
