// The main screen: its fixed layout and the redraws of its parts after a change.
#pragma once

namespace mainscreen {

// Sets the start values of the state and draws the whole main screen (with the title screen).
void InitialiseState();
void RedrawVectorGrid();
void RedrawParameterPanel();
void RedrawColourSwatches();
void ClearDrawingArea();
void DrawTitleStars();
// The box at the top left, like the EXIT box, where a click opens the title screen.
void DrawCreditsBox();
// The file-name field alone, after a save under a new name.
void RedrawFileNameField();

}  // namespace mainscreen
