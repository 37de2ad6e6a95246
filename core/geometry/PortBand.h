#pragma once
// The stretch of one side of an object on which the router puts ports: on the grid, off the
// object's corner insets by 10 more points.
#include <cstdint>

#include "core/Vocabulary.h"
#include "core/kivObject.h"

struct PortBand {
    int64_t side;  // the Direction of the side; any other value counts as left
    double fixed;  // x of a left or right side, y of a top or bottom side
    double lo, hi;

    static PortBand of(const kivObject& o, int64_t side) {
        constexpr double kMargin = 10;
        const platform::Rect& r = o.rect();
        const double gR = o.gR(), gH = o.gH();
        auto g = [](double v) { return static_cast<double>(kivObject::toGird(static_cast<float>(v))); };
        switch (side) {
            case DirectionRight:
                return {side, r.x + r.width, g(r.y + gR + gH + kMargin), g(r.y + r.height - gR - kMargin)};
            case DirectionTop:
                return {side, r.y, g(r.x + gR + kMargin), g(r.x + r.width - gR - kMargin - gH)};
            case DirectionBottom:
                return {side, r.y + r.height, g(r.x + gR + gH + kMargin), g(r.x + r.width - gR - kMargin)};
            default:
                return {DirectionLeft, r.x, g(r.y + gR + kMargin), g(r.y + r.height - gR - kMargin - gH)};
        }
    }

    // Ports on a top or bottom side run along x.
    bool alongX() const { return side == DirectionTop || side == DirectionBottom; }
    platform::Point at(double v) const { return alongX() ? platform::Point{v, fixed} : platform::Point{fixed, v}; }
    bool holds(double v) const { return lo <= v && v <= hi; }
};
