#include "screens/data_viewer.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/text_conversions.hpp"
#include "base/text_file.hpp"
#include "ui/file_picker.hpp"
#include "ui/file_utils.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace screens {

std::string ViewerLineText(std::string_view line) {
    return base::ReplaceAll(std::string(line.substr(0, ViewerLineLength)), "\t", "   ");
}

int ViewerPageCount(int lineCount) {
    return lineCount / ViewerLinesPerPage + 1;
}

int ViewerHighlightColour(int textColour) {
    return textColour == ui::LightGreen || textColour == ui::Green ? ui::LightRed : ui::LightGreen;
}

namespace {

constexpr const char* ScreenFiles = "tmp\\vf";
constexpr const char* ReportDirectory = "OUTPUT\\";

constexpr std::size_t WholeLine = static_cast<std::size_t>(-1);

// What the viewer shows and edits: the working copy view.tmp as a rule, or its lines in memory
// once the disk cannot take it (full, or a folder that cannot be written), so that an edit is never
// lost to a write; Save and "to" write from whichever holds the text.
class WorkingText {
public:
    // The copy of `source`, which is there. A copy that cannot be written is kept in memory, and a
    // notice says so.
    void Load(const std::string& source) {
        const base::FileProblem problem = ui::CopyTextFileWhole(source, WorkingCopy);
        if (!problem.Failed()) {
            memory_.reset();
            return;
        }
        memory_ = ReadLines(source);
        NoticeKeptInMemory(problem);
    }

    int LineCount() const {
        if (memory_) return static_cast<int>(memory_->size());
        base::TextFile file;
        base::OpenTextFile(file, WorkingCopy);
        int lines = 0;
        for (; !base::AtEndOfFile(file); ++lines) base::SkipLine(file);
        base::CloseTextFile(file);
        return lines;
    }

    // `count` lines after the first `skip` ones, each cut to 255 characters; empty past the end.
    std::vector<std::string> Lines(int skip, int count) const {
        std::vector<std::string> lines;
        if (memory_) {
            for (int k = skip; k < skip + count; ++k)
                lines.push_back(k < static_cast<int>(memory_->size())
                                    ? (*memory_)[static_cast<std::size_t>(k)].substr(0, MaxShownLength)
                                    : std::string());
            return lines;
        }
        base::TextFile file;
        base::OpenTextFile(file, WorkingCopy);
        for (int skipped = 0; skipped < skip && !base::AtEndOfFile(file); ++skipped) base::SkipLine(file);
        for (int k = 0; k < count; ++k)
            lines.push_back(base::AtEndOfFile(file) ? std::string() : base::ReadLine(file));
        base::CloseTextFile(file);
        return lines;
    }

    // Line n, as the line editor starts from it (n = 0 and 1 both the first line).
    std::string Line(int n) const {
        if (!memory_) return ui::ReadLineOfFile(WorkingCopy, n);
        const std::size_t index = static_cast<std::size_t>(std::max(n, 1) - 1);
        return index < memory_->size() ? (*memory_)[index].substr(0, MaxShownLength) : std::string();
    }

    void Replace(int n, const std::string& text) {
        if (!memory_) {
            const base::FileProblem problem = ui::ReplaceLineInFile(n, WorkingCopy, text);
            if (!problem.Failed()) return;
            // The working copy is as it was before this edit: take it over, and the edit with it.
            memory_ = ReadLines(WorkingCopy);
            NoticeKeptInMemory(problem);
        }
        if (n >= 1 && n <= static_cast<int>(memory_->size()))
            (*memory_)[static_cast<std::size_t>(n - 1)] = text;
    }

    base::FileProblem SaveTo(const std::string& target) const {
        if (!memory_) return ui::CopyTextFileWhole(WorkingCopy, target);
        base::TextFile out;
        base::CreateWholeFile(out, target);
        for (std::size_t k = 0; k < memory_->size() && !out.problem.Failed(); ++k)
            base::WriteLine(out, (*memory_)[k]);
        return base::FinishWholeFile(out);
    }

private:
    static constexpr std::size_t MaxShownLength = 255;

    static std::vector<std::string> ReadLines(const std::string& name) {
        std::vector<std::string> lines;
        base::TextFile in;
        base::OpenTextFile(in, name);
        while (!base::AtEndOfFile(in)) lines.push_back(base::ReadLine(in, WholeLine));
        base::CloseTextFile(in);
        return lines;
    }

    static void NoticeKeptInMemory(const base::FileProblem& problem) {
        ui::ShowNoticeAndWait(problem.Text() +
                              "\nthe text and its edits are kept in memory: \"Save\" and \"to\" still work");
    }

    std::optional<std::vector<std::string>> memory_;
};

struct Viewer {
    std::string path;
    WorkingText text;
    int page = 1;
    int pages = 1;
    int offset = 0;
    int textColour = ui::LightGreen;
    bool pauseAfterDraw = false;
};

enum class Outcome { Nothing, Redraw, Restart, Quit };

bool CanOpen(const std::string& name) {
    base::TextFile probe;
    if (!base::TryOpenTextFile(probe, name)) return false;
    base::CloseTextFile(probe);
    return true;
}

bool StartsWithReportDirectory(const std::string& path) {
    const std::string prefix = ReportDirectory;
    return path.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// Lines of the working copy before the first row shown. The same base serves drawing and editing,
// so an edited row is always the line it shows; an offset left negative on page 1 (by a page
// change) starts at line 1.
int FirstLineBase(const Viewer& viewer) {
    return std::max(0, (viewer.page - 1) * ViewerLinesPerPage + viewer.offset);
}

void DrawViewerScreen() {
    ui::FillGreyArea(0, 0, 639, 479);
    ui::DrawDialogPanel(5, 8, 629, 438, ui::LightGray);

    ui::SetColor(ui::Black);
    for (int k = 0; k <= 14; ++k) {
        ui::Rectangle(618, 25 + 22 * k, 623, 47 + 22 * k);
        ui::SetFillStyle(ui::SolidFill, k + 1);
        ui::FloodFill(621, 35 + 22 * k, ui::Black);
    }

    ui::DrawSunkenFrame(18, 420, 315, 13, 1);
    const auto button = [](int x, int y, int width, const char* caption) {
        ui::DrawButton(x, y, width, 15, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::Cyan, caption);
    };
    button(20, 395, 150, "Scroll backward");
    button(180, 395, 150, "Scroll forward");
    button(340, 395, 150, "Goto Page ...");
    button(340, 420, 150, "Open file");
    button(510, 395, 70, "Quit");
    button(510, 420, 40, "Save");
    button(557, 420, 23, "to");

    ui::DrawSunkenFrame(590, 384, 33, 55, 1);
    ui::SetColor(ui::Black);
    ui::MoveTo(606, 389);
    ui::LineRel(10, 20);
    ui::LineRel(-20, 0);
    ui::LineRel(10, -20);
    ui::MoveTo(606, 434);
    ui::LineRel(-10, -20);
    ui::LineRel(20, 0);
    ui::LineRel(-10, 20);
    ui::SetFillStyle(ui::SolidFill, ui::Blue);
    ui::FloodFill(606, 399, ui::Black);
    ui::FloodFill(606, 429, ui::Black);

    ui::DrawShadowBox(20, 21, 590, 350, 1, ui::LightGray, ui::Black);
}

// Page 1, offset 0, the line count of the working copy and the file-name field.
void CountAndLabel(Viewer& viewer) {
    viewer.page = 1;
    viewer.offset = 0;
    viewer.pages = ViewerPageCount(viewer.text.LineCount());
    ui::DrawBevelPanel(18, 420, 315, 13, ui::Black, ui::LightGray);
    ui::DrawCentredShadowText(18, 333, 423, ui::LightGray, "File:  " + ui::FontText(viewer.path));
}

void DrawPage(Viewer& viewer) {
    ui::FillGreyArea(18, 377, 400, 390);
    ui::HidePointer();
    ui::DrawShadowText(18, 380, ui::LightGray,
                       "page " + base::IntToText(viewer.page) + " of " + base::IntToTextSpaced(viewer.pages));
    ui::SetColor(viewer.textColour);
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    const std::vector<std::string> lines = viewer.text.Lines(FirstLineBase(viewer), ViewerLinesPerPage);
    for (int row = 1; row <= ViewerLinesPerPage; ++row) {
        ui::Bar(23, 10 * row + 18, 607, 10 * row + 29);
        ui::OutTextXY(30, 10 * row + 20, ViewerLineText(lines[static_cast<std::size_t>(row - 1)]));
    }
    ui::ShowPointer();
    if (viewer.pauseAfterDraw) {
        viewer.pauseAfterDraw = false;
        ui::ShortPause();
    }
}

// Edits the row under screen position y; true when the working copy was changed.
bool EditRow(Viewer& viewer, int y) {
    const int row = (y - 55) / 10 + 1;
    const int lineNumber = FirstLineBase(viewer) + row;
    const int highlight = ViewerHighlightColour(viewer.textColour);
    const int textY = 10 * row + 20;

    ui::HidePointer();
    ui::FillGreyArea(175, 378, 500, 389);
    ui::DrawShadowText(178, 380, ui::LightGray, "edit line " + base::IntToTextSpaced(lineNumber));
    const std::string unedited = ViewerLineText(viewer.text.Line(lineNumber));

    ui::SetColor(highlight);
    ui::Rectangle(23, 10 * row + 18, 607, 10 * row + 29);
    ui::OutTextXY(30, textY, unedited);
    const std::string edited = ui::EditLine(unedited, 30, textY, highlight);
    ui::SetColor(ui::Black);
    ui::Rectangle(23, 10 * row + 18, 607, 10 * row + 29);
    ui::SetColor(viewer.textColour);
    ui::OutTextXY(30, textY, edited);
    ui::ShowPointer();

    if (edited == unedited) {
        // Nothing to write or to draw again: only the label goes, as a redraw would take it.
        ui::FillGreyArea(175, 378, 500, 389);
        return false;
    }
    viewer.text.Replace(lineNumber, edited);
    return true;
}

// The target is written whole: a target that cannot be written is named in a notice, and the old
// file, the working copy and its edits stay as they were.
void SaveWorkingCopy(Viewer& viewer, const std::string& target) {
    // Not over one of the program's temporary files, in any spelling: the working copy is what the
    // save reads, and the screen strips are what puts the screen back on Quit.
    if (base::IsTemporaryFile(target)) {
        ui::Beep();
        return;
    }
    const base::FileProblem problem = viewer.text.SaveTo(target);
    if (problem.Failed()) {
        ui::ShowNoticeAndWait(problem.Text());
    } else {
        ui::Beep();
        ui::ShowDone();
        ui::ShortPause();
    }
}

Outcome OpenAnotherFile(Viewer& viewer) {
    const std::string chosen = ui::PickFile("OUTPUT\\*.dat");
    // No choice: the current file and any unsaved edits stay as they are.
    if (chosen.empty()) return Outcome::Nothing;
    const std::string path = ReportDirectory + chosen;
    // A file gone since it was listed: said in a notice; the current text stays under its own name.
    if (!CanOpen(path)) {
        ui::CopyTextFile(path, WorkingCopy);
        return Outcome::Nothing;
    }
    viewer.path = path;
    viewer.text.Load(viewer.path);
    return Outcome::Restart;
}

// The seven buttons. Nothing when no button was hit or the button only beeped.
Outcome ActOnButtons(Viewer& viewer, int x, int y) {
    if (ui::PointInBox(x, y, 20, 418, 170, 437)) {
        if (viewer.page > 1) {
            --viewer.page;
            viewer.pauseAfterDraw = true;
            ui::RepeatWhileHeld(ui::BoxArea(20, 418, 170, 437));
            return Outcome::Redraw;
        }
        viewer.offset = 0;
        ui::Beep();
    } else if (ui::PointInBox(x, y, 180, 418, 330, 437)) {
        if (viewer.page < viewer.pages) {
            ++viewer.page;
            viewer.pauseAfterDraw = true;
            ui::RepeatWhileHeld(ui::BoxArea(180, 418, 330, 437));
            return Outcome::Redraw;
        }
        viewer.offset = 0;
        ui::Beep();
    } else if (ui::PointInBox(x, y, 340, 418, 490, 437)) {
        const std::int64_t answer =
            ui::AskPageNumber("Goto Page (1-" + base::IntToTextSpaced(viewer.pages) + "): ", viewer.page);
        viewer.page = static_cast<int>(std::clamp<std::int64_t>(answer, 1, std::max(1, viewer.pages)));
        return Outcome::Redraw;
    } else if (ui::PointInBox(x, y, 340, 443, 490, 458)) {
        return OpenAnotherFile(viewer);
    } else if (ui::PointInBox(x, y, 510, 418, 582, 433)) {
        return Outcome::Quit;
    } else if (ui::PointInBox(x, y, 510, 443, 552, 458)) {
        SaveWorkingCopy(viewer, viewer.path);
        return Outcome::Redraw;
    } else if (ui::PointInBox(x, y, 555, 443, 582, 458)) {
        const std::string target = ui::AskText("SAVE AS: ", viewer.path);
        SaveWorkingCopy(viewer, target);
        return Outcome::Redraw;
    }
    return Outcome::Nothing;
}

// A line arrow moves one line a press, and one more a pause while it is held there.
Outcome StepOneLine(Viewer& viewer, ui::ControlArea arrow) {
    viewer.pauseAfterDraw = true;
    ui::RepeatWhileHeld(std::move(arrow));
    return Outcome::Redraw;
}

// Swatches, text rows and the line arrows.
Outcome ActOnPanel(Viewer& viewer, int x, int y, int buttons) {
    if (ui::PointInBox(x, y, 617, 50, 624, 380)) {
        viewer.textColour = (y - 50) / 22 + 1;
        viewer.pauseAfterDraw = true;
        return Outcome::Redraw;
    }
    if (buttons == 1 && ui::PointInBox(x, y, 30, 55, 605, 390))
        return EditRow(viewer, y) ? Outcome::Redraw : Outcome::Nothing;
    if (ui::PointInBox(x, y, 590, 404, 623, 432)) {
        if (viewer.page > 1 || viewer.offset > 0) {
            --viewer.offset;
            if (viewer.offset < -ViewerLinesPerPage) {
                --viewer.page;
                viewer.offset = 0;
            }
            return StepOneLine(viewer, ui::BoxArea(590, 404, 623, 432));
        }
    } else if (ui::PointInBox(x, y, 590, 434, 623, 461)) {
        if (viewer.page < viewer.pages) {
            ++viewer.offset;
            if (viewer.offset > ViewerLinesPerPage) {
                ++viewer.page;
                viewer.offset = 0;
            }
            return StepOneLine(viewer, ui::BoxArea(590, 434, 623, 461));
        }
    }
    return Outcome::Nothing;
}

// The screen back as it was; the keys typed into the viewer outside its dialogs and line edits go
// with it.
void CloseViewer() {
    ui::DeleteFileIfPresent(WorkingCopy);
    ui::SetViewPort(0, 20, 639, 479, true);
    ui::RestoreScreenFromFiles(ScreenFiles);
    ui::DeleteScreenFiles(ScreenFiles);
    ui::DropTypedKeys();
}

}  // namespace

void ViewDataFile(const std::string& path) {
    Viewer viewer;
    viewer.path = path;
    ui::SetViewPort(0, 20, 639, 479, true);
    ui::SaveScreenToFiles(ScreenFiles);
    ui::HidePointer();
    DrawViewerScreen();
    ui::ShowPointer();

    ui::ShowMessage("loading file ...");
    if (!CanOpen(viewer.path)) {
        ui::FlashMessage(viewer.path + "  does not exist !");
        // A bare name may be a report in OUTPUT\; a path already there has nowhere else to be.
        if (!StartsWithReportDirectory(viewer.path)) viewer.path = ReportDirectory + viewer.path;
    }
    base::RegisterTemporaryFile(WorkingCopy);
    if (!CanOpen(viewer.path)) {
        ui::CopyTextFile(viewer.path, WorkingCopy);  // says in a notice that it is not there
        // Nothing to show: an old view.tmp must not be shown under this name.
        ui::HideMessage();
        CloseViewer();
        return;
    }
    viewer.text.Load(viewer.path);
    ui::HideMessage();

    Outcome outcome = Outcome::Restart;
    for (;;) {
        if (outcome == Outcome::Restart) CountAndLabel(viewer);
        DrawPage(viewer);
        outcome = Outcome::Nothing;
        while (outcome == Outcome::Nothing) {
            const ui::Click click = ui::WaitClick();
            outcome = ActOnButtons(viewer, click.x, click.y);
            if (outcome == Outcome::Nothing) outcome = ActOnPanel(viewer, click.x, click.y, click.buttons);
        }
        if (outcome == Outcome::Quit) {
            CloseViewer();
            return;
        }
    }
}

}  // namespace screens
