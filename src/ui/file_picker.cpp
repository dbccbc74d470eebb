#include "ui/file_picker.hpp"

#include <cmath>
#include <vector>

#include "base/text_conversions.hpp"
#include "ui/file_utils.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace ui {
namespace {

constexpr std::size_t ShownNameLength = 18;  // what fits a column of 150 pixels

struct Cell {
    int column = 1;
    int row = 1;
    int index = 1;
};

void WriteName(const std::vector<std::string>& names, const Cell& cell, int colour) {
    SetColor(colour);
    OutTextXY(50 + 150 * (cell.column - 1), 60 + 10 * cell.row,
              FontText(names[static_cast<std::size_t>(cell.index - 1)], true).substr(0, ShownNameLength));
}

// "12 files"; when the list is full and more files match, how many were left out shows:
// "100 of 120 files".
std::string CountLine(int listed, std::size_t matched) {
    const std::string of = matched > static_cast<std::size_t>(listed)
                               ? "of " + base::IntToTextSpaced(static_cast<long>(matched))
                               : "";
    return base::IntToTextSpaced(listed) + of + "files";
}

}  // namespace

int PickerRows(int n) {
    return static_cast<int>(std::nearbyint(n / 4.0)) + 1;
}

std::string PickFile(const std::string& mask) {
    std::size_t matched = 0;
    const std::vector<std::string> names = FindFiles(mask, MaxListedFiles, &matched);
    const int count = static_cast<int>(names.size());
    const int rows = PickerRows(count);
    auto inList = [&](int i) { return i >= 1 && i <= count; };

    SaveScreenToFiles("v");
    HidePointer();
    DrawDialogPanel(25, 45, 590, rows * 12 + 25, Yellow);
    DrawShadowText(50, 52, Yellow, CountLine(count, matched));
    for (int i = 1; i <= count; ++i) {
        WriteName(names, {(i - 1) / rows + 1, (i - 1) % rows + 1, i}, LightGray);
    }
    SetMouseRange(40, 600, 97, rows * 10 + 89);
    ShowPointer();
    ShortPause();

    Cell previous;
    int index = 0;
    int status = 0;
    do {
        status = ReadButtonPress(0).status;
        const PointerReading pointer = ReadPointer();
        const int x = pointer.x;
        const int y = pointer.y;
        // Pointer positions are screen coordinates; the names stand 20 rows lower in the viewport
        // the callers set, which the row formula allows for.
        const Cell cell{(x - 40) / 150 + 1, (y - 65) / 10 - 2, 0};
        index = (cell.column - 1) * rows + cell.row;
        if (index != previous.index && inList(index)) {
            HidePointer();
            if (inList(previous.index)) WriteName(names, previous, LightGray);
            WriteName(names, {cell.column, cell.row, index}, LightGreen);
            ShowPointer();
            previous = {cell.column, cell.row, index};
        }
    } while (status == 0);
    const std::string picked = inList(index) ? names[static_cast<std::size_t>(index - 1)] : "";

    ResetMouseRange();
    RestoreScreenFromFiles("v");
    DeleteScreenFiles("v");
    DropTypedKeys();  // the picker reads no keys
    return picked;
}

}  // namespace ui
