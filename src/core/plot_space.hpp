// The plot space of the pattern and its geometry: the ten-fold axis A at the screen pixel
// (PlotOriginX, PlotOriginY), X to the right and Y upwards in page units of one pixel; the edges
// A-H (along X) and A-G (at 36 degrees) of the fundamental triangle.
#pragma once

#include <cmath>

#include "base/numeric.hpp"
#include "core/run_result.hpp"

namespace core {

constexpr int PlotOriginX = 130;
constexpr int PlotOriginY = 400;

inline int ScreenXOf(double plotX) {
    return base::Pixel(PlotOriginX + plotX);
}
inline int ScreenYOf(double plotY) {
    return base::Pixel(PlotOriginY - plotY);
}
inline PlotPoint PlotPointOfPixel(int screenX, int screenY) {
    return {static_cast<double>(screenX) - PlotOriginX, PlotOriginY - static_cast<double>(screenY)};
}

// Projected distance from A of a polar angle in degrees (stereographic).
double ProjectedRadius(float thetaDegrees);
PlotPoint PointOnEdgeAH(float thetaDegrees);          // h(θ)
PlotPoint PointOnEdgeAG(float thetaDegrees);          // g(θ)
PlotPoint MirroredPointOnEdgeAG(float thetaDegrees);  // g'(θ), g mirrored in edge A-H

// Vertex k (0..10) of the marker of the ten-fold axis, the decagon of radius 10 around A; the
// eleventh closes it (up to rounding).
inline PlotPoint PoleMarkerVertex(int k) {
    const double a = 36.0 * k * base::DegreeFactor;
    return {10.0 * std::cos(a), 10.0 * std::sin(a)};
}

}  // namespace core
