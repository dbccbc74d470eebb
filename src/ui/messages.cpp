#include "ui/messages.hpp"

#include <string_view>
#include <vector>

#include "base/text_conversions.hpp"
#include "platform/platform.hpp"
#include "ui/file_utils.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace ui {
namespace {

constexpr int MessageSlot = 3;
constexpr int NoticeSlot = 4;
constexpr int BoxLeft = 115;
constexpr int BoxTop = 295;                // of a box with one line
constexpr std::size_t OneLineLength = 50;  // 400 pixels at 8 per character
// A wrapped line keeps a character's width clear of each side of the frame.
constexpr std::size_t WrappedLineLength = 48;
constexpr int LineStep = 12;
// Keeps the tallest box on the screen, whatever line breaks a message holds.
constexpr std::size_t MaxLines = 20;

// Tops of the boxes still open in a slot, the innermost last: a box of several lines is taller and
// starts higher than the one-line box, and closing it must put back exactly what it saved.
std::vector<int>& OpenBoxTops(int slot) {
    static std::vector<int> messages;
    static std::vector<int> notices;
    return slot == NoticeSlot ? notices : messages;
}

void TrimTrailingBlanks(std::string& line) {
    line.erase(line.find_last_not_of(' ') + 1);
}

// Greedy word wrap; a word longer than a line is cut where the line ends.
void WrapParagraph(std::string_view text, std::vector<std::string>& lines) {
    while (text.size() > WrappedLineLength) {
        std::size_t cut = text.rfind(' ', WrappedLineLength);
        std::size_t next = cut + 1;
        if (cut == std::string_view::npos || cut == 0) cut = next = WrappedLineLength;
        lines.emplace_back(text.substr(0, cut));
        TrimTrailingBlanks(lines.back());
        text.remove_prefix(next);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    lines.emplace_back(text);
    TrimTrailingBlanks(lines.back());
}

// A word longer than a line (a long file name) keeps its beginning and its end around "...", so
// that what follows it, the reason, still shows.
std::string ShortenLongWords(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\n') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
        const std::string_view word = text.substr(i, end - i);
        if (word.size() > WrappedLineLength) {
            const std::size_t kept = WrappedLineLength - 3;
            out.append(word.substr(0, kept / 2))
                .append("...")
                .append(word.substr(word.size() - (kept - kept / 2)));
        } else {
            out.append(word);
        }
        i = end;
    }
    return out;
}

// A message that fits the one-line box stays one line; a longer one, or one with line breaks of
// its own, is wrapped paragraph by paragraph.
std::vector<std::string> MessageLines(const std::string& message) {
    if (message.size() <= OneLineLength && message.find('\n') == std::string::npos) return {message};
    const std::string text = base::CutText(ShortenLongWords(message));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        WrapParagraph(std::string_view(text).substr(start, end - start), lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() > MaxLines) lines.resize(MaxLines);
    return lines;
}

// Each line more makes the box 12 pixels taller, half above and half below the one-line box.
void DrawMessageBox(const std::string& message, int slot) {
    // File names in it as the font shows them.
    const std::vector<std::string> lines = MessageLines(FontText(message));
    const int extra = LineStep * (static_cast<int>(lines.size()) - 1);
    const int top = BoxTop - extra / 2;
    SaveRegion(BoxLeft, top, 525, top + 50 + extra, slot);
    DrawButton(120, top + 5, 400, 40 + extra, DarkGray, LightGray, DarkGray, Black, "");
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawCentredShadowText(120, 520, top + 20 + LineStep * static_cast<int>(i), LightCyan, lines[i]);
    OpenBoxTops(slot).push_back(top);
}

void CloseMessageBox(int slot) {
    std::vector<int>& tops = OpenBoxTops(slot);
    int top = BoxTop;
    if (!tops.empty()) {
        top = tops.back();
        tops.pop_back();
    }
    RestoreRegion(BoxLeft, top, slot);
}

}  // namespace

void ShowNoticeAndWait(const std::string& message) {
    platform::DiscardKeys();  // a key typed before the notice must not close it unread
    DrawMessageBox(message, NoticeSlot);
    ShortPause();
    for (;;) {
        if (ReadButtonPress(0).status != 0 || platform::KeyWaiting()) break;
    }
    CloseMessageBox(NoticeSlot);
    ShortPause();
    // The key that ended the wait, and any typed with it or while it closed, closed the notice and
    // do nothing more.
    platform::DiscardKeys();
}

void ShowMessage(const std::string& message) {
    DrawMessageBox(message, MessageSlot);
}

void HideMessage() {
    CloseMessageBox(MessageSlot);
}

void FlashMessage(const std::string& message) {
    ShowMessage(message);
    platform::Delay(500);
    HideMessage();
}

void ShowDone() {
    ShowMessage("Done !");
    platform::Delay(1000);
    HideMessage();
}

void ForgetOpenMessageBoxes() {
    OpenBoxTops(MessageSlot).clear();
    OpenBoxTops(NoticeSlot).clear();
}

void ShortPause() {
    platform::Delay(400);
}

void Beep() {
    platform::SoundOn(5000);
    platform::Delay(10);
    platform::SoundOff();
}

}  // namespace ui
