#pragma once
// A path kept as a list of building steps, so it can be stored and added to any context
// later (Context::addPath replays the steps through the context's own path calls).
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {

enum class FillRule { NonZero, EvenOdd };

class Path {
public:
    enum class Kind { Move, Line, Curve, QuadCurve, Arc, Rect, Ellipse, RoundedRect, Close };
    // Values per kind: Move/Line x y; Curve c1x c1y c2x c2y x y; QuadCurve cx cy x y;
    // Arc cx cy r start end clockwise; Rect/Ellipse x y w h; RoundedRect x y w h radius.
    struct Element {
        Kind kind;
        std::vector<double> values;
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void quadCurveTo(double cx, double cy, double x, double y);
    // Clockwise 0 runs towards growing angles, 1 towards falling ones (y down); a line joins
    // the current point to the arc's start.
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle, int clockwise);
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void close();

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // Exact bounds of the filled area, and a fill test for hit testing.
    Rect bounds() const;
    bool contains(Point p, FillRule rule = FillRule::NonZero) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<Element> elements_;
};

}  // namespace platform::gfx
