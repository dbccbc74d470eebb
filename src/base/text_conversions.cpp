#include "base/text_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace base {
namespace {

constexpr std::uint64_t PowersOfTen[19] = {1ULL,
                                           10ULL,
                                           100ULL,
                                           1000ULL,
                                           10000ULL,
                                           100000ULL,
                                           1000000ULL,
                                           10000000ULL,
                                           100000000ULL,
                                           1000000000ULL,
                                           10000000000ULL,
                                           100000000000ULL,
                                           1000000000000ULL,
                                           10000000000000ULL,
                                           100000000000000ULL,
                                           1000000000000000ULL,
                                           10000000000000000ULL,
                                           100000000000000000ULL,
                                           1000000000000000000ULL};

// 128-bit products keep the fast path exact (a compiler extension, hence the marker).
__extension__ typedef unsigned __int128 Wide;

// A finite, positive double as m * 2^-s exactly (m < 2^53; s may be negative for large values).
struct BinaryValue {
    std::uint64_t m;
    int s;
};

BinaryValue Decompose(double magnitude) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);  // the web build's library has no std::bit_cast
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (biased == 0) return {fraction, 1074};  // subnormal
    return {fraction | (1ULL << 52), 1075 - biased};
}

// The common case, |x| < 2^32 with at most five decimals, in integers: |x| * 10^d rounded as
// FormatFixed describes. False when the value needs the general path.
//
// With T = |x| * 10^d = A + t (A whole, 0 <= t < 1), the 18-digit rounding happens at the unit
// u = 10^-p of T, p = 17 - E - d >= 1 (E: the decimal exponent of |x|). Rounding t half-up to u
// and the result half-up to 1 rounds up exactly when t >= 1/2 - u/2, because 1/2 is a multiple of u.
bool ScaledFast(double magnitude, int decimals, std::uint64_t& scaled) {
    if (decimals > 5 || !(magnitude < 4294967296.0)) return false;
    // Below a quarter of the last decimal: rounding to 18 digits cannot lift it to the half.
    // Rounding the product is monotonic, so a product below 0.25 means the exact one is too.
    if (magnitude * static_cast<double>(PowersOfTen[decimals]) < 0.25) {
        scaled = 0;
        return true;
    }
    // Below 2^32 the value has fraction bits: s > 20. 2^s times 10^p must stay within 128 bits
    // (p <= 18 here).
    const BinaryValue v = Decompose(magnitude);
    if (v.s > 67) return false;
    const Wide one = Wide{1} << v.s;
    const Wide product = Wide{v.m} * PowersOfTen[decimals];
    const auto whole = static_cast<std::uint64_t>(product >> v.s);
    const Wide rest = product & (one - 1);

    bool up = 2 * rest >= one;
    if (!up) {
        const Wide gap = one - 2 * rest;  // 2^s * (1 - 2t)
        // The 18-digit rounding can only lift t to the half from within u/2 of it, and u <= 10^-3:
        // farther away (1 - 2t > 2^-9) the decimal exponent is not needed.
        if (gap <= one >> 9) {
            int exponent = 0;  // floor(log10 |x|)
            const std::uint64_t integer = v.s >= 64 ? 0 : v.m >> v.s;
            if (integer > 0) {
                while (integer >= PowersOfTen[exponent + 1]) ++exponent;
            } else {
                // |x| >= 0.25 * 10^-d, so 10^-(d + 1) <= |x| and the search ends by then.
                exponent = -1;
                while (Wide{v.m} * PowersOfTen[-exponent] < one) --exponent;
            }
            const int p = 17 - exponent - decimals;
            up = gap * PowersOfTen[p] <= one;
        }
    }
    scaled = whole + (up ? 1 : 0);
    return true;
}

// A whole number held as base-10^9 limbs, least significant first: enough for the exact decimal
// expansion of any double.
struct BigDecimal {
    std::vector<std::uint32_t> limbs;

    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(t % 1000000000U);
            carry = t / 1000000000U;
        }
        while (carry > 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000U));
            carry /= 1000000000U;
        }
    }

    std::string Digits() const {
        std::string text = std::to_string(limbs.back());
        char block[16];
        for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
            std::snprintf(block, sizeof block, "%09u", static_cast<unsigned>(*it));
            text += block;
        }
        return text;
    }
};

// The exact decimal expansion of a finite positive double: value = digits * 10^exponent10.
std::string ExactDigits(double magnitude, int& exponent10) {
    BinaryValue v = Decompose(magnitude);
    while ((v.m & 1) == 0) {
        v.m >>= 1;
        --v.s;
    }
    BigDecimal n;
    n.limbs = {static_cast<std::uint32_t>(v.m % 1000000000U),
               static_cast<std::uint32_t>(v.m / 1000000000U % 1000000000U),
               static_cast<std::uint32_t>(v.m / 1000000000000000000ULL)};
    while (n.limbs.size() > 1 && n.limbs.back() == 0) n.limbs.pop_back();
    exponent10 = 0;
    if (v.s < 0) {
        // m * 2^k, 2^29 at a time.
        for (int k = -v.s; k > 0; k -= 29) n.MultiplyBy(1U << std::min(k, 29));
    } else {
        // m / 2^s = m * 5^s / 10^s, 5^13 at a time.
        for (int k = v.s; k > 0; k -= 13) {
            std::uint32_t factor = 1;
            for (int i = 0; i < std::min(k, 13); ++i) factor *= 5;
            n.MultiplyBy(factor);
        }
        exponent10 = -v.s;
    }
    return n.Digits();
}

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

// The general case: |value| * 10^decimals rounded as FormatFixed describes, from the exact decimal
// expansion, as a digit string without leading zeros ("0" for zero).
std::string ScaledDigitsExact(double magnitude, int decimals) {
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return "0";
    int exponent10 = 0;
    std::string digits = ExactDigits(magnitude, exponent10);
    // value = d.ddd... * 10^exponent
    int exponent = exponent10 + static_cast<int>(digits.size()) - 1;
    if (digits.size() < 19) digits.resize(19, '0');
    // Round half-up to 18 significant digits: only the first dropped digit decides.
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

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the whole number n ending at `end`; returns the first character.
template <typename Unsigned>
char* WriteWhole(char* end, Unsigned n) {
    char* p = end;
    while (n >= 100) {
        const Unsigned rest = n / 100;
        p -= 2;
        std::memcpy(p, DigitPairs + 2 * static_cast<unsigned>(n - rest * 100), 2);
        n = rest;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, DigitPairs + 2 * static_cast<unsigned>(n), 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    return p;
}

// Writes n with the point before its last `decimals` digits (a zero before the point at least),
// ending at `end`; returns the first character. Instantiated for 32 bits, which most values fit.
template <typename Unsigned>
char* WriteScaled(char* end, Unsigned n, int decimals) {
    char* p = end;
    int count = decimals;
    for (; count >= 2; count -= 2) {
        const Unsigned rest = n / 100;
        p -= 2;
        std::memcpy(p, DigitPairs + 2 * static_cast<unsigned>(n - rest * 100), 2);
        n = rest;
    }
    if (count == 1) {
        const Unsigned rest = n / 10;
        *--p = static_cast<char>('0' + (n - rest * 10));
        n = rest;
    }
    if (decimals > 0) *--p = '.';
    return WriteWhole(p, n);
}

// Appends the padding and then `text`, as one piece.
void AppendPadded(std::string& out, const char* text, std::size_t length, int width) {
    if (width > 0 && length < static_cast<std::size_t>(width)) out.append(width - length, ' ');
    out.append(text, length);
}

// WriteScaled at three decimals, the page's coordinates, without its loops.
char* WriteThousandths(char* end, std::uint32_t n) {
    const std::uint32_t whole = n / 1000;
    const std::uint32_t thousandths = n - whole * 1000;
    const std::uint32_t tens = thousandths / 10;
    end[-1] = static_cast<char>('0' + (thousandths - tens * 10));
    std::memcpy(end - 3, DigitPairs + 2 * tens, 2);
    end[-4] = '.';
    return WriteWhole(end - 4, whole);
}

// Writes what ScaledFast or ScaledSingle found, signed and padded to `width`, ending at `end`;
// returns the first character. Takes up to 19 characters and the padding.
char* WriteSigned(char* end, std::uint64_t scaled, bool negative, int width, int decimals) {
    char* p = nullptr;
    if (scaled > 0xFFFFFFFFU) {
        p = WriteScaled(end, scaled, decimals);
    } else if (decimals == 3) {
        p = WriteThousandths(end, static_cast<std::uint32_t>(scaled));
    } else {
        p = WriteScaled(end, static_cast<std::uint32_t>(scaled), decimals);
    }
    if (negative) *--p = '-';
    const long padding = width - (end - p);
    if (padding > 0) {
        p -= padding;
        std::memset(p, ' ', static_cast<std::size_t>(padding));
    }
    return p;
}

// The padding of every width the program uses fits the buffers below, so that the text goes out
// in one piece.
constexpr int BufferedWidth = 40;

void AppendScaled(std::string& out, std::uint64_t scaled, bool negative, int width, int decimals) {
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    const char* p = WriteSigned(end, scaled, negative, width <= BufferedWidth ? width : 0, decimals);
    const auto length = static_cast<std::size_t>(end - p);
    if (width > BufferedWidth) out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(p, length);
}

// A single's magnitude below 2^24 at up to nine decimals, rounded as FormatFixed describes, in one
// 64-bit sum. False when it needs the double path.
//
// The single is x = m * 2^-s exactly (m < 2^24, s >= 0 below 2^24), so x * 10^d = P / 2^s with
// P = m * 10^d < 2^54, and half away from zero is floor((P + 2^(s-1)) / 2^s). The 18-digit step
// changes nothing: a half h = (k + 1/2) * 10^-d the value lies below is at least
// 1 / (2 * 10^d * 2^s) away (an integer numerator over that denominator), while the step moves x by
// at most u/2 = 10^(E-17) / 2 (E: the decimal exponent of x, 10^E <= x). Since
// 2^s = m / x < 2^24 / 10^E <= 10^(17 - d - E) when d <= 9, the gap is larger than the step, so the
// step never lifts x to a half; nor does it drop a value at or above a half below it, as h has at
// most 8 + d + 1 <= 18 digits and so is itself a value of the 18-digit grid.
bool ScaledSingle(float magnitude, int decimals, std::uint64_t& scaled) {
    if (decimals > 9 || !(magnitude < 16777216.0F)) return false;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);  // the web build's library has no std::bit_cast
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t fraction = bits & ((1U << 23) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (1U << 23);
    const int s = biased == 0 ? 149 : 150 - biased;  // 0..149 (subnormals: 149)
    const std::uint64_t product = m * PowersOfTen[decimals];
    if (s == 0) {
        scaled = product;
    } else if (s > 54) {
        scaled = 0;  // product < 2^54 <= 2^(s-1): below the half of the last decimal
    } else {
        scaled = (product + (std::uint64_t{1} << (s - 1))) >> s;
    }
    return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    const bool negative = std::signbit(value);
    // A value that is no number is written as zero, at any number of decimals.
    const double magnitude = std::isfinite(value) ? std::fabs(value) : 0.0;
    std::uint64_t scaled = 0;
    if (ScaledFast(magnitude, decimals, scaled)) {
        AppendScaled(out, scaled, negative, width, decimals);
        return;
    }
    std::string digits = ScaledDigitsExact(magnitude, decimals);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    if (negative) digits.insert(0, 1, '-');
    AppendPadded(out, digits.data(), digits.size(), width);
}

void AppendFixedSingle(std::string& out, float value, int width, int decimals) {
    std::uint64_t scaled = 0;
    if (decimals >= 0 && ScaledSingle(std::fabs(value), decimals, scaled)) {
        AppendScaled(out, scaled, std::signbit(value), width, decimals);
        return;
    }
    AppendFixed(out, value, width, decimals);
}

void AppendFixedSingles(std::string& out, const float* values, std::size_t count, int width, int decimals) {
    // Written backwards from the last value, each in at most BufferedWidth + 1 characters.
    constexpr std::size_t MaxBuffered = 4;
    if (count <= MaxBuffered && decimals >= 0 && width <= BufferedWidth) {
        char buffer[MaxBuffered * (BufferedWidth + 1)];
        char* const end = buffer + sizeof buffer;
        char* p = end;
        std::size_t i = count;
        for (; i > 0; --i) {
            const float value = values[i - 1];
            std::uint64_t scaled = 0;
            if (!ScaledSingle(std::fabs(value), decimals, scaled)) break;
            p = WriteSigned(p, scaled, std::signbit(value), width, decimals);
            if (i > 1) *--p = ' ';
        }
        if (i == 0) {
            out.append(p, static_cast<std::size_t>(end - p));
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        AppendFixedSingle(out, values[i], width, decimals);
    }
}

std::string FormatFixed(double value, int width, int decimals) {
    std::string text;
    AppendFixed(text, value, width, decimals);
    return text;
}

void AppendInt(std::string& out, long value, int width) {
    // Digits into a small buffer, then padding and digits onto the line being built.
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    unsigned long n = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (value < 0) *--p = '-';
    const auto length = static_cast<std::size_t>(end - p);
    if (width > 0 && length < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(p, length);
}

std::string FormatInt(long value, int width) {
    std::string text;
    AppendInt(text, value, width);
    return text;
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

std::string TimeStampText(int year, int month, int day, int hour, int minute) {
    return "(" + TwoDigitText(static_cast<unsigned>(hour)) + ":" +
           TwoDigitText(static_cast<unsigned>(minute)) + "/" + IntToText(day) + "." + IntToText(month) + "." +
           IntToText(year) + ")";
}

std::string CutText(std::string_view s, std::size_t maxLength) {
    return std::string(s.substr(0, std::min(s.size(), maxLength)));
}

}  // namespace base
