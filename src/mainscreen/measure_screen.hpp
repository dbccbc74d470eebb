// The measure screen: over the drawing area, the values measured on a two-fold pattern (psi, rho,
// the holder's readings at G and at zone axes, eta, the uncertainties) and the ten best (Q, P) of
// the phase for them. A click on one sets V1 to it and runs it as execute does, then shows its tilt
// plan in a panel, with what the readings leave open.
#pragma once

#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

// Until Escape or a click outside the panel; the screen is then as it was, unless a set was run.
void RunMeasureScreen(core::RunSession& session, ScreenState& screen);

}  // namespace mainscreen
