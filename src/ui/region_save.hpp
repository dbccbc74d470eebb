// Putting back what a dialog or an overlaying screen covered. Small rectangles are kept in memory
// in four numbered slots, each a last-in, first-out stack; the whole screen goes to three strip files
// because it does not fit one image block.
#pragma once

#include <cstddef>
#include <string>

namespace ui {

constexpr int FirstRegionSlot = 1;
constexpr int LastRegionSlot = 4;

// Saves the rectangle (viewport coordinates) on top of the slot's stack.
void SaveRegion(int x1, int y1, int x2, int y2, int slot);
// Puts the slot's most recent image back with its top left corner at (x, y) and releases it.
// A slot with nothing saved puts nothing back.
void RestoreRegion(int x, int y, int slot);

// The whole screen in three strips of 161, 160 and 159 rows, in the files base + "_1", "_2", "_3".
void SaveScreenToFiles(const std::string& base);
void RestoreScreenFromFiles(const std::string& base);
void DeleteScreenFiles(const std::string& base);

// Every slot emptied, as at the program's start.
void DiscardSavedRegions();
// What the slots hold now: images and bytes, over all slots.
std::size_t SavedRegionCount();
std::size_t SavedRegionBytes();

}  // namespace ui
