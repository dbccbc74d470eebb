// Numbers to text for the screen and for every file the program writes, and the small text helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The one number formatter: `value` (its exact binary value) is rounded half-up to 18 significant
// digits, then half away from zero to `decimals` decimals (no point when decimals is 0), signed with
// "-" when negative (also when it rounds to zero) and right-aligned in `width` characters; a longer
// result is never cut.
std::string FormatFixed(double value, int width, int decimals);
// The same, appended to `out`: lines of many numbers are built in one string.
void AppendFixed(std::string& out, double value, int width, int decimals);
// The same for a stored real, the same bytes as AppendFixed(out, value, ...): a single's exact value
// is short enough that, below 2^24 and at up to nine decimals, it is rounded in one integer sum.
void AppendFixedSingle(std::string& out, float value, int width, int decimals);
// `count` stored reals as AppendFixedSingle writes them, one blank between them, appended in one
// piece: a line of coordinates costs one append.
void AppendFixedSingles(std::string& out, const float* values, std::size_t count, int width, int decimals);
// A whole number right-aligned in `width` characters (0: no padding), never cut.
std::string FormatInt(long value, int width);
void AppendInt(std::string& out, long value, int width);

std::string IntToText(long n);
std::string IntToTextSpaced(long n);
std::string TrimText(std::string_view s);  // removes blanks (code 32 only) at both ends
std::string RealToText(float x, int width, int decimals);
std::string RealToTextSpaced(float x, int width, int decimals);
std::string ReplaceAll(std::string s, std::string_view find, std::string_view replacement);
std::string TwoDigitText(unsigned n);
// "(hh:mm/d.m.yyyy)" of a date and time the caller read off the clock.
std::string TimeStampText(int year, int month, int day, int hour, int minute);

// A text cut to the most characters its field can hold.
std::string CutText(std::string_view s, std::size_t maxLength = 255);

}  // namespace base
