/*
 * A plain value type: the factories and withAlpha return new colours, nothing here clamps a
 * component to 0...1, and equality compares the four doubles exactly, with no tolerance.
 */
#pragma once
// RGBA colour with components in 0...1 (not premultiplied).
namespace platform::gfx {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::gfx
