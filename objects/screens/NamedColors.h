#pragma once
// The 140 named colours of the colour screens, in palette order. They are the CSS colours of
// the same names except that "gray" and "darkgray" trade values, so the first six run from
// light to dark.
#include <array>
#include <string>

struct NamedColor {
    const char* name;
    int red, green, blue;  // 0 to 255
};

inline constexpr std::size_t kNamedColorCount = 140;

const std::array<NamedColor, kNamedColorCount>& namedColors();

// The name of the first entry nearest to (r, g, b) (components 0 to 1) by the sum of the
// absolute component differences.
std::string nearestColorName(double r, double g, double b);
