// The pointer readout: after a run, a left click picks the spot of the session's last run nearest
// the pointer and lists the zone axes found for it, until a right click ends the readout.
#pragma once

#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"
#include "mainscreen/simulated_pattern.hpp"

namespace mainscreen {

// Spots are numbered 1..MaxSpots; a readout lists up to MaxCandidates zone axes of a spot.
constexpr int MaxSpots = 100;
constexpr int MaxCandidates = 15;

// Switches the "indexing" marker and the pointer's confinement to the drawing area on or off.
void ToggleIndexingMode(ScreenState& screen);
// Left clicks show the readout of the nearest spot, and S the simulated pattern of what it lists;
// returns after a right click. Returns at once when no readout is active.
void ReadoutLoop(const core::RunSession& session, const ScreenState& screen);
// The number (1..100) of the last run's spot nearest to the screen point (x, y), ties to the lower
// number; the pointer is moved onto it. With no spot (no run, or a load since) it is 100, at (0, 0).
int NearestSpot(const core::RunSession& session, int x, int y);
// The readout panel of spot m (1..100): its trace angle, and each accepted candidate with its deviation.
void ShowReadout(const core::RunSession& session, int m);

// The zone axes the readout panel of spot m lists, in its order, with the run's phase and the
// spot's V; none before a run, after a load, or for a spot with no accepted candidate.
ListedZoneAxes ListedZoneAxesOf(const core::RunSession& session, int m);

// The whole readout as the right button starts it: marker on, clicks until a right click, marker off.
void RunPointerReadout(const core::RunSession& session, ScreenState& screen);

}  // namespace mainscreen
