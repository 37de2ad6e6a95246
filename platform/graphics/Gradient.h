#pragma once
// A linear gradient's colour stops, locations in 0...1 in increasing order.
#include <vector>

#include "platform/graphics/Color.h"

namespace platform::gfx {

struct GradientStop {
    double location = 0;
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
    std::vector<GradientStop> stops;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

}  // namespace platform::gfx
