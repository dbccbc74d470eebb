// The main screen: its fixed layout and the redraws of its parts after a change.
#pragma once

#include <string>

#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace mainscreen {

// Draws the whole main screen (with the title screen) for the session's parameters.
void DrawMainScreen(const core::RunSession& session, const ScreenState& screen);
void RedrawVectorGrid(const core::Parameters& parameters, const ScreenState& screen);
void RedrawParameterPanel(const core::RunSession& session);
void RedrawColourSwatches(const ScreenState& screen);
void ClearDrawingArea();
void DrawTitleStars();
// The box at the top left, like the EXIT box, where a click opens the title screen.
void DrawCreditsBox();
// The file-name field alone, after a save under a new name.
void RedrawFileNameField(const std::string& paramFileName);

}  // namespace mainscreen
