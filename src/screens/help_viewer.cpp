#include "screens/help_viewer.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/error_stop.hpp"
#include "base/text_conversions.hpp"
#include "base/text_file.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace screens {
namespace {

constexpr std::size_t MaxLineLength = 255;
constexpr const char* PageEnd = "------";
constexpr const char* ScreenFiles = "TMP\\hlp";
constexpr int TitleColour = ui::LightMagenta;
constexpr int BodyColour = ui::LightGray;
// Rows stand at y = 40 + 10 * row in the help's viewport, which ends at y = 459: row 42 and beyond
// are never seen.
constexpr int LastShownRow = 41;

// An optional sign and decimal digits, nothing else; false when the text is not such a number or
// does not fit `low`..`high`.
bool ParseWhole(std::string_view text, long low, long high, long& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && rest == end && value >= low && value <= high;
}

// Line 1: leading blanks, the number up to the first blank, the rest of the line ignored. A line
// without such a number is kept as the file's problem.
int ReadPageCount(base::TextFile& file) {
    const std::string line = base::ReadLine(file, MaxLineLength);
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string word = start == std::string::npos
                                 ? std::string()
                                 : line.substr(start, line.find_first_of(" \t", start) - start);
    long count = 0;
    if (!ParseWhole(word, -32768, 32767, count) && !file.problem.Failed())
        file.problem = {base::MalformedNumberCode, "line 1 holds no page count", file.name, ""};
    return static_cast<int>(count);
}

bool BeginsWithStar(const std::string& line) {
    return !line.empty() && line.front() == '*';
}

}  // namespace

int HelpColourMark(std::string_view mark) {
    mark = mark.substr(0, 5);
    while (!mark.empty() && mark.front() == ' ') mark.remove_prefix(1);
    long colour = 0;
    return ParseWhole(mark, 0, 15, colour) ? static_cast<int>(colour) : 0;
}

HelpPage ReadHelpPage(const std::string& dosName, int page) {
    HelpPage result;
    result.marker = "page " + base::IntToText(page) + " ";
    base::TextFile file;
    if (base::OpenUserTextFile(file, dosName).Failed()) {
        result.problem = file.problem;
        return result;
    }
    result.pageCount = ReadPageCount(file);

    // The first matching line anywhere wins; the blank appended lets a marker end its line, and
    // keeps "page 1 " from matching the marker of page 10.
    while (!file.problem.Failed() && !result.markerFound && !base::AtEndOfFile(file))
        result.markerFound =
            (base::ReadLine(file, MaxLineLength) + ' ').find(result.marker) != std::string::npos;

    // The page is read line by line; only the rows the screen can show are kept, however long it is.
    const auto keep = [&result](const HelpRow& row) {
        if (row.row <= LastShownRow) result.rows.push_back(row);
    };
    int row = 0;
    while (result.markerFound && !base::AtEndOfFile(file)) {
        const std::string line = base::ReadLine(file, MaxLineLength);
        if (line.find(PageEnd) != std::string::npos) break;
        ++row;
        const int colour = row == 1 ? TitleColour : BodyColour;
        const std::size_t hash = line.find('#');
        if (hash == std::string::npos && !BeginsWithStar(line)) keep({row, colour, line});
        // The title keeps an empty row below it; a title with a colour mark or a star therefore
        // lands on row 2.
        if (row == 1) row = 2;
        if (hash != std::string::npos)
            keep({row, HelpColourMark(std::string_view(line).substr(hash + 1)), line.substr(0, hash)});
    }
    result.lastRow = row;
    base::CloseTextFile(file);
    result.problem = file.problem;
    if (result.problem.Failed()) result.rows.clear();
    return result;
}

namespace {

// False, after a notice that names the file and the reason, when the help file cannot be shown.
bool DrawHelpPage(const std::string& dosName, int page, int& pageCount) {
    const HelpPage content = ReadHelpPage(dosName, page);
    if (content.problem.Failed()) {
        ui::ShowNoticeAndWait(content.problem.Text());
        return false;
    }
    ui::DrawZoomPanel(20, 30, 600, 320, ui::DarkGray, ui::Black, ui::LightGray, ui::LightGray, "");
    ui::DrawButton(20, 380, 150, 30, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::LightGray,
                   "Scroll backward");
    ui::DrawButton(180, 380, 150, 30, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::LightGray,
                   "Scroll forward");
    ui::DrawButton(340, 380, 150, 30, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::LightGray,
                   "Goto Page ...");
    ui::DrawButton(510, 380, 70, 30, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::LightGray, "Quit");

    ui::HidePointer();
    pageCount = content.pageCount;
    ui::SetColor(ui::Cyan);
    ui::OutTextXY(550, 30, content.marker);
    for (const HelpRow& row : content.rows) {
        ui::SetColor(row.colour);
        ui::OutTextXY(30, 40 + 10 * row.row, row.text);
    }
    ui::ShowPointer();
    return true;
}

// The screen back as it was; the keys typed into the help, which reads none, go with it.
void CloseHelp() {
    ui::RestoreScreenFromFiles(ScreenFiles);
    ui::DeleteScreenFiles(ScreenFiles);
    ui::DropTypedKeys();
}

// The page asked for, within 1..pageCount; page 1 when the file counts no pages at all.
int ClampPage(std::int64_t page, int pageCount) {
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(page, pageCount)));
}

}  // namespace

void ShowHelp(const std::string& name) {
    const std::string dosName = "system\\" + name;
    ui::SetViewPort(0, 20, 639, 479, true);
    ui::SaveScreenToFiles(ScreenFiles);
    ui::FillGreyArea(0, 0, 639, 480);
    ui::DrawDialogPanel(5, 8, 629, 418, ui::LightGray);

    int page = 1;
    int pageCount = 0;
    bool pauseAfterDraw = false;
    for (;;) {
        if (!DrawHelpPage(dosName, page, pageCount)) {
            CloseHelp();
            return;
        }
        // A click lasts longer than drawing a page: without the pause one click would turn
        // several pages. A held button still turns them, one per pause.
        if (pauseAfterDraw) ui::ShortPause();
        pauseAfterDraw = false;
        bool turned = false;
        while (!turned) {
            const ui::Click click = ui::WaitClick();
            const int x = click.x;
            const int y = click.y;
            if (ui::PointInBox(x, y, 20, 403, 170, 437)) {
                if (page > 1) {
                    --page;
                    turned = pauseAfterDraw = true;
                    ui::RepeatWhileHeld(ui::BoxArea(20, 403, 170, 437));
                } else {
                    ui::Beep();
                }
            } else if (ui::PointInBox(x, y, 180, 403, 330, 437)) {
                if (page < pageCount) {
                    ++page;
                    turned = pauseAfterDraw = true;
                    ui::RepeatWhileHeld(ui::BoxArea(180, 403, 330, 437));
                } else {
                    ui::Beep();
                }
            } else if (ui::PointInBox(x, y, 340, 403, 490, 437)) {
                page = ClampPage(
                    ui::AskPageNumber("Goto Page (1-" + base::IntToTextSpaced(pageCount) + "): ", page),
                    pageCount);
                turned = true;
            } else if (ui::PointInBox(x, y, 510, 403, 580, 437)) {
                CloseHelp();
                return;
            }
        }
    }
}

}  // namespace screens
