// Rounding a drawing coordinate to whole points, in single precision as stored rectangles are.
#pragma once

#include <cmath>

inline double wholePoints(double v) { return std::round(static_cast<float>(v)); }
