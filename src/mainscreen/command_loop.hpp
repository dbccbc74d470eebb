// The program's main loop: wait for a click, find its command, carry it out, until EXIT.
#pragma once

#include <string>

#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

void CommandLoop(core::RunSession& session, ScreenState& screen);

// Loads "INPUT\" + the session's paramFileName; a refused file is shown in a notice and the
// session stays as it was, with `previousName` back as the file name. Returns true when the file
// was taken.
bool LoadParametersOrNotify(core::RunSession& session, ScreenState& screen, const std::string& previousName);

// The name dialog of the save button, then the file; a refused name is shown in a notice.
void SaveParameters(core::RunSession& session);

}  // namespace mainscreen
