// The pointer readout: after a run, a left click picks the recorded spot nearest the pointer and
// lists the zone axes found for it, until a right click ends the readout.
#pragma once

namespace mainscreen {

// Switches the "indexing" marker and the pointer's confinement to the drawing area on or off.
void ToggleIndexingMode();
// Left clicks show the readout of the nearest spot; returns after a right click. Returns at once
// when no readout is active.
void ReadoutLoop();
// The number (1..100) of the recorded spot nearest to the screen point (x, y), ties to the spot
// recorded first; the pointer is moved onto it. With no spot recorded it is 100.
int NearestSpot(int x, int y);
// The readout panel of spot m (1..100): its trace angle, and each accepted candidate with its deviation.
void ShowReadout(int m);

// The whole readout as the right button starts it: marker on, clicks until a right click, marker off.
void RunPointerReadout();

}  // namespace mainscreen
