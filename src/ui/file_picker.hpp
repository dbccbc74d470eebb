// A panel of the files that match a mask, in four columns, picked with the mouse.
#pragma once

#include <string>

namespace ui {

// Rows of the picker's columns for n names: n / 4 rounded (halves to even), plus one.
int PickerRows(int n);

// Shows the matching files (the first 100 by name; the count line then says how many match, as in
// "100 of 120 files") and waits for a click. Returns the bare name under the pointer, or an empty
// text when the click is on no name. Saves and restores the whole screen through the strip files
// "v_1".."v_3" in the current directory.
std::string PickFile(const std::string& mask);

}  // namespace ui
