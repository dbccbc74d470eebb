#include "ui/input_fields.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace ui {

const std::string TextFieldChars =
    std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ: .,;_/\\%$") + '\x15' + "&#*~^+-!?=(){}[]";
const std::string RealFieldChars = "+-.0123456789";
const std::string IntegerFieldChars = "+-0123456789";

namespace {

constexpr int DialogSlot = 3;
constexpr int Enter = 13;
constexpr int Backspace = 8;
constexpr unsigned RightButtonAlone = 2;
constexpr std::size_t EditLineMaxLength = 72;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The rest of the text after leading blanks and one optional sign, and whether the sign was "-".
std::string_view NumberBody(const std::string& text, bool& negative) {
    std::string_view body = text;
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    return body;
}

// Draws the dialog panel, runs the entry loop and puts the screen back; returns what was typed.
std::string RunDialog(const std::string& prompt, const std::string& allowed) {
    platform::DiscardKeys();  // typed before the dialog was there: not an answer to it
    HidePointer();
    SaveRegion(115, 215, 525, 265, DialogSlot);
    DrawDialogPanel(120, 220, 400, 40, LightMagenta);
    DrawShadowText(130, 237, LightMagenta, prompt);
    ShortPause();
    std::string text;
    EditField(prompt, allowed, text);
    return text;
}

void CloseDialog() {
    RestoreRegion(115, 215, DialogSlot);
    ShowPointer();
}

}  // namespace

float ReadRealText(const std::string& text) {
    bool negative = false;
    const std::string_view body = NumberBody(text, negative);
    // Digits with at most one decimal point, nothing else, and at least one character.
    if (body.empty()) return 0;
    int points = 0;
    bool digits = false;
    for (char c : body) {
        if (c == '.') {
            ++points;
        } else if (IsDigit(c)) {
            digits = true;
        } else {
            return 0;
        }
    }
    if (points > 1 || !digits) return 0;
    const float value = std::strtof(std::string(body).c_str(), nullptr);
    return negative ? -value : value;
}

std::int16_t ReadIntegerText(const std::string& text) {
    bool negative = false;
    const std::string_view body = NumberBody(text, negative);
    if (body.empty()) return 0;
    std::int64_t value = 0;
    for (char c : body) {
        if (!IsDigit(c)) return 0;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return 0;  // beyond a 32-bit value: does not read
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

void EditField(const std::string& prompt, const std::string& allowed, std::string& text) {
    const int promptLength = static_cast<int>(prompt.size());
    const int left = 8 * promptLength + 146;
    const long maxLength = std::lrint((369.0 - 8.0 * promptLength) / 8.0);
    text.clear();
    SetFillStyle(SolidFill, DarkGray);
    int ch = 0;
    int status = 0;
    do {
        SetColor(LightCyan);
        ch = ' ';
        status = ReadButtonPress(0).status;
        if (platform::KeyWaiting()) {
            ch = platform::ReadKey();
            if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
            if (ch > 0 && ch < 256 && allowed.find(static_cast<char>(ch)) != std::string::npos &&
                static_cast<long>(text.size()) < maxLength) {
                text.push_back(static_cast<char>(ch));
            }
            if (ch == Backspace && !text.empty()) text.pop_back();
            Bar(left, 224, 516, 256);
            OutTextXY(left, 237, text);
        }
    } while (ch != Enter && static_cast<unsigned>(status) != RightButtonAlone);
    ShortPause();
}

std::string AskText(const std::string& prompt, const std::string& defaultText) {
    const std::string text = RunDialog(prompt, TextFieldChars);
    const std::string result = text.empty() ? defaultText : text;
    CloseDialog();
    return result;
}

float AskReal(const std::string& prompt, float defaultValue) {
    const std::string text = RunDialog(prompt, RealFieldChars);
    const float result = text.empty() ? defaultValue : ReadRealText(text);
    CloseDialog();
    return result;
}

std::int16_t AskInteger(const std::string& prompt, std::int16_t defaultValue) {
    const std::string text = RunDialog(prompt, IntegerFieldChars);
    const std::int16_t result = text.empty() ? defaultValue : ReadIntegerText(text);
    CloseDialog();
    return result;
}

std::int64_t AskPageNumber(const std::string& prompt, std::int64_t defaultValue) {
    const std::string text = RunDialog(prompt, IntegerFieldChars);
    std::int64_t result = 0;
    if (text.empty()) {
        result = defaultValue;
    } else {
        bool negative = false;
        const std::string_view body = NumberBody(text, negative);
        bool whole = !body.empty();
        for (const char c : body) {
            if (!IsDigit(c)) whole = false;
            if (!whole) break;
            const int digit = c - '0';
            result = result > (INT64_MAX - digit) / 10 ? INT64_MAX : result * 10 + digit;
        }
        result = !whole ? 0 : negative ? -result : result;
    }
    CloseDialog();
    return result;
}

std::string EditLine(const std::string& initialText, int x, int y, int colour) {
    std::string text = initialText;
    platform::DiscardKeys();
    SetFillStyle(SolidFill, Black);
    ShortPause();
    int ch = 0;
    int status = 0;
    do {
        SetColor(colour);
        ch = 0;
        status = ReadButtonPress(0).status;
        if (platform::KeyWaiting()) {
            ch = platform::ReadKey();
            if (ch >= 32 && ch <= 175 && text.size() < EditLineMaxLength)
                text.push_back(static_cast<char>(ch));
            if (ch == Backspace && !text.empty()) text.pop_back();
            Bar(x + 8 * static_cast<int>(text.size()), y, 605, y + 8);
            OutTextXY(x, y, text);
        }
    } while (ch != Enter && status == 0);
    if (static_cast<unsigned>(status) == RightButtonAlone || text.empty()) return initialText;
    return text;
}

int TakeWaitingKey() {
    return platform::KeyWaiting() ? platform::ReadKey() : -1;
}

void DropTypedKeys() {
    platform::DiscardKeys();
}

int TakeArrowKey() {
    return platform::TakeArrowKey();
}

void DropArrowKeys() {
    platform::DiscardArrowKeys();
}

}  // namespace ui
