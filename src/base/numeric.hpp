// Numeric conventions shared by every part of the program: how reals become pixels, how radians
// become degrees, and where a value is narrowed to a stored (single-precision) real.
#pragma once

#include <cmath>

namespace base {

// Radians to degrees is always a division by this constant, not by the exact π/180.
constexpr double DegreeFactor = 0.01745329;

inline double Degrees(double radians) {
    return radians / DegreeFactor;
}

// Stored reals are single precision: every value that is stored or handed to an operation that
// takes a stored real passes through here, so that the narrowing shows.
constexpr float Single(double value) {
    return static_cast<float>(value);
}

// A screen pixel from a real: the nearest whole number, halves to the even neighbour.
inline int Pixel(double value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace base
