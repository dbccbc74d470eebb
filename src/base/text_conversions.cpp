#include "base/text_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.hpp"

namespace base {
namespace {

// Adds one to the decimal digit string, in place; returns true when it grew by a digit ("99" -> "100").
bool IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), ' ');
    return text;
}

// |value| * 10^decimals rounded as described for FormatFixed, as a digit string without leading zeros
// ("0" for zero).
std::string ScaledDigits(double magnitude, int decimals) {
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return "0";
    // 41 significant digits hold the exact expansion far enough to round correctly at digit 18.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.40e", magnitude);
    std::string digits;
    int exponent = 0;
    for (const char* p = buffer; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits.push_back(*p);
        } else if (*p == 'e') {
            exponent = std::atoi(p + 1);
            break;
        }
    }
    // Round half-up to 18 significant digits: value = digits * 10^(exponent - 17).
    const bool roundUp = digits[18] >= '5';
    digits.resize(18);
    if (roundUp && IncrementDigits(digits)) {
        digits.pop_back();
        ++exponent;
    }
    // Shift to 10^-decimals units and round half away from zero.
    const int shift = exponent - 17 + decimals;
    if (shift >= 0) return digits + std::string(shift, '0');
    const int dropped = -shift;
    if (dropped > 18) return "0";
    std::string kept = digits.substr(0, 18 - dropped);
    const bool up = digits[18 - dropped] >= '5';
    if (kept.empty()) kept = "0";
    if (up) IncrementDigits(kept);
    const auto nonZero = kept.find_first_not_of('0');
    return nonZero == std::string::npos ? "0" : kept.substr(nonZero);
}

}  // namespace

std::string FormatFixed(double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    std::string digits = ScaledDigits(std::fabs(value), decimals);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    if (std::signbit(value)) digits.insert(0, 1, '-');
    return PadLeft(std::move(digits), width);
}

std::string FormatInt(long value, int width) {
    return PadLeft(std::to_string(value), width);
}

std::string IntToText(long n) {
    return std::to_string(n);
}

std::string IntToTextSpaced(long n) {
    return IntToText(n) + ' ';
}

std::string TrimText(std::string_view s) {
    const auto begin = s.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(' ');
    return std::string(s.substr(begin, end - begin + 1));
}

std::string RealToText(float x, int /*width*/, int decimals) {
    // The width only pads, and the padding is dropped again.
    return FormatFixed(x, 0, decimals);
}

std::string RealToTextSpaced(float x, int width, int decimals) {
    return RealToText(x, width, decimals) + ' ';
}

std::string ReplaceAll(std::string s, std::string_view find, std::string_view replacement) {
    if (find.empty()) return s;
    // Each search starts again from the front. A replacement that holds the searched text would make
    // that loop endless, so then the search goes on behind the replacement instead.
    const bool restartFromFront = replacement.find(find) == std::string_view::npos;
    std::size_t from = 0;
    for (auto pos = s.find(find, from); pos != std::string::npos; pos = s.find(find, from)) {
        s.replace(pos, find.size(), replacement);
        from = restartFromFront ? 0 : pos + replacement.size();
    }
    return s;
}

std::string TwoDigitText(unsigned n) {
    std::string text = std::to_string(n);
    return text.size() == 1 ? "0" + text : text;
}

std::string TimeStampText() {
    const platform::DateTime now = platform::Now();
    return "(" + TwoDigitText(now.hour) + ":" + TwoDigitText(now.minute) + "/" + IntToText(now.day) + "." +
           IntToText(now.month) + "." + IntToText(now.year) + ")";
}

std::string CutText(std::string_view s, std::size_t maxLength) {
    return std::string(s.substr(0, std::min(s.size(), maxLength)));
}

}  // namespace base
