#pragma once
// Points, sizes, rectangles and affine transforms in points, origin at the top left, y down.
// A rectangle may carry a negative width or height; the min/max helpers and the set
// operations work on its standardized form.
#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Distances in from each edge (content insets, cap insets of stretchable images).
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    Rect(Point origin, Size size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double midX() const { return x + width / 2; }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    double midY() const { return y + height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return width == 0 || height == 0; }

    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    // Half-open on the far edges, as hit testing expects.
    bool contains(Point p) const {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool contains(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() &&
               r.minY() >= minY() && r.maxY() <= maxY();
    }
    bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }
    // Empty rectangle (all zero) when they do not overlap.
    Rect intersection(const Rect& r) const {
        double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
        double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
        if (isEmpty() || r.isEmpty() || x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // An empty rectangle adds nothing to the union.
    Rect unionWith(const Rect& r) const {
        if (isEmpty()) return r.standardized();
        if (r.isEmpty()) return standardized();
        double x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
        double y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect inset(double dx, double dy) const {
        Rect s = standardized();
        return {s.x + dx, s.y + dy, s.width - 2 * dx, s.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const {
        Rect s = standardized();
        return {s.x + e.left, s.y + e.top, s.width - e.left - e.right, s.height - e.top - e.bottom};
    }
    Rect offset(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // The smallest rectangle on whole numbers that contains this one.
    Rect integral() const {
        if (isEmpty()) return standardized();
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive angles turn +x towards +y (clockwise on screen, y being down).
    static AffineTransform rotation(double angle) {
        double cs = std::cos(angle), sn = std::sin(angle);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // `first` applied, then `then`.
    static AffineTransform concat(const AffineTransform& first, const AffineTransform& then) {
        return {first.a * then.a + first.b * then.c, first.a * then.b + first.b * then.d,
                first.c * then.a + first.d * then.c, first.c * then.b + first.d * then.d,
                first.tx * then.a + first.ty * then.c + then.tx,
                first.tx * then.b + first.ty * then.d + then.ty};
    }
    // The transform that applies `t` in this one's space: translate/scale/rotate of a context.
    AffineTransform prepending(const AffineTransform& t) const { return concat(t, *this); }
    AffineTransform translated(double x, double y) const { return prepending(translation(x, y)); }
    AffineTransform scaled(double sx, double sy) const { return prepending(scaling(sx, sy)); }
    AffineTransform rotated(double angle) const { return prepending(rotation(angle)); }
    bool isIdentity() const { return *this == AffineTransform{}; }
    double determinant() const { return a * d - b * c; }
    // Identity when the transform cannot be inverted.
    AffineTransform inverted() const {
        double det = determinant();
        if (det == 0) return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed corners.
    Rect apply(const Rect& r) const {
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
