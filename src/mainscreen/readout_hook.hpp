// The commands that open other screens: the pointer readout after a right click, and the help,
// clock and report viewer buttons.
#pragma once

#include "core/run_session.hpp"
#include "mainscreen/button_map.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

// The readout of the spots' zone axes, run before the command of a right click.
void RunReadout(const core::RunSession& session, ScreenState& screen);
// Help, clock or report viewer, by their command codes.
void RunAuxiliaryScreen(const core::RunSession& session, CommandId code);

}  // namespace mainscreen
