// Keyboard entry in graphics mode: the three dialogs that ask for a text, a real or a whole number,
// their shared entry loop, and the in-place line editor of the report viewer.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// What AskText accepts (63 characters, code 21 the section sign of code page 437).
extern const std::string TextFieldChars;
extern const std::string RealFieldChars;
extern const std::string IntegerFieldChars;

// The typed text, or defaultText when nothing was typed.
std::string AskText(const std::string& prompt, const std::string& defaultText);
// The number read from the typed text (0 when it does not read in full), or the default when
// nothing was typed.
float AskReal(const std::string& prompt, float defaultValue);
std::int16_t AskInteger(const std::string& prompt, std::int16_t defaultValue);
// The same for a page number, kept whole: a number beyond the range of the result reads as its
// largest (or smallest) value, which the caller brings into its range.
std::int64_t AskPageNumber(const std::string& prompt, std::int64_t defaultValue);

// The entry loop of the dialogs; the prompt serves only for its length. Ends on Enter or on the
// right button alone, keeping what was typed.
void EditField(const std::string& prompt, const std::string& allowed, std::string& text);

// Edits the text already shown at (x, y) in place. Returns the edited text, or initialText when the
// right button cancelled or the text ended empty.
std::string EditLine(const std::string& initialText, int x, int y, int colour);

// The key waiting (code page 437, Enter 13, Escape 27), taken; -1 when none waits.
int TakeWaitingKey();
// Drops every key typed so far. A screen that reads no keys calls it when it closes: what was typed
// into it is for nothing behind it, as what was typed before a dialog is not for the dialog.
void DropTypedKeys();
enum ArrowKey : int { ArrowUp = 1, ArrowDown = 2, ArrowLeft = 3, ArrowRight = 4 };  // as the platform's
// The arrow key waiting, taken; 0 when none waits. Arrows type no character: only a screen that asks for them
// sees them.
int TakeArrowKey();
// Drops the arrows pressed so far, as a screen that reads them opens: they were for what was before.
void DropArrowKeys();

// The number reading of the dialogs: leading blanks, an optional sign, then the number using the
// whole rest of the text; anything else reads as 0.
float ReadRealText(const std::string& text);
// A signed 32-bit value of which the low 16 bits are kept.
std::int16_t ReadIntegerText(const std::string& text);

}  // namespace ui
