// The paged help text: system\<name>, one page at a time over the screen below the title bar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.hpp"

namespace screens {

// One drawn row of a help page: its text at (30, 40 + 10 * row) in `colour`.
struct HelpRow {
    int row = 0;
    int colour = 0;
    std::string text;
};

// What one view of a page shows, as read from the help file.
struct HelpPage {
    int pageCount = 0;  // from line 1
    bool markerFound = false;
    std::string marker;  // "page " + k + " ", also drawn as the page's label
    std::vector<HelpRow> rows;
    int lastRow = 0;  // the row counter after the last body line (0: empty page)
    // A file that cannot be opened or read, or whose first line holds no page count: nothing of
    // the page is shown.
    base::FileProblem problem;
};

// The colour of a colour mark: the up to five characters after a "#". A whole number 0..15 after
// optional leading blanks; anything else (a trailing blank included) gives 0.
int HelpColourMark(std::string_view mark);

// Reads page `page` of the help file `dosName` (the whole DOS path). Stops at the end of the file
// whatever the file holds: a missing marker gives an empty page, a last page without its end line
// shows the lines there are. The help file is the user's to edit, so a file that cannot be read
// or a first line without a whole number is the page's problem (code 106 for the number), never
// an error stop.
HelpPage ReadHelpPage(const std::string& dosName, int page);

// The help viewer. `name` is the file name without directory ("pelor.hlp"); the file is
// "system\" + name. Returns on Quit, or after a notice when the help file cannot be shown, with
// the screen below row 20 as it was and the viewport (0, 20)-(639, 479) still set.
void ShowHelp(const std::string& name);

}  // namespace screens
