/*
 * Holds the drawing code that does not depend on the target. Path replay and the rectangle and
 * ellipse shortcuts go through the virtual path and paint calls, so an implementation gets them by
 * supplying those. The two free functions draw nothing: they only work out where an image, or its
 * slices, should land.
 */
#include "platform/graphics/Context.h"

#include <algorithm>

namespace platform::gfx {

void Context::addPath(const Path& path) {
    using K = Path::Kind;
    // Steps are appended to the current path, as there is no beginPath here. Each element must
    // carry the values its kind reads, up to six for Curve and Arc, because the indexing is
    // unchecked.
    for (const Path::Element& e : path.elements()) {
        const std::vector<double>& v = e.values;
        switch (e.kind) {
            case K::Move: moveTo(v[0], v[1]); break;
            case K::Line: lineTo(v[0], v[1]); break;
            case K::Curve: curveTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
            case K::QuadCurve: quadCurveTo(v[0], v[1], v[2], v[3]); break;
            case K::Arc: addArc(v[0], v[1], v[2], v[3], v[4], static_cast<int>(v[5])); break;
            case K::Rect: addRect({v[0], v[1], v[2], v[3]}); break;
            case K::Ellipse: addEllipse({v[0], v[1], v[2], v[3]}); break;
            case K::RoundedRect: addRoundedRect({v[0], v[1], v[2], v[3]}, v[4]); break;
            case K::Close: closePath(); break;
        }
    }
}

void Context::fillRect(const Rect& r) {
    beginPath();
    addRect(r);
    fill();
}

void Context::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    stroke();
}

void Context::fillEllipse(const Rect& r) {
    beginPath();
    addEllipse(r);
    fill();
}

void Context::strokeEllipse(const Rect& r) {
    beginPath();
    addEllipse(r);
    stroke();
}

std::vector<ImageSlice> stretchableSlices(Size size, const Rect& r, const EdgeInsets& caps) {
    std::vector<ImageSlice> slices;
    Rect dest = r.standardized();
    if (dest.isEmpty()) return slices;
    // The left and top caps win when caps overlap in the source: for an image 30 wide, caps of 20
    // and 20 become 20 and 10.
    double left = std::clamp(caps.left, 0.0, size.width), right = std::clamp(caps.right, 0.0, size.width - left);
    double top = std::clamp(caps.top, 0.0, size.height), bottom = std::clamp(caps.bottom, 0.0, size.height - top);
    // Caps shrink by one common factor per axis: 10 + 10 in a target 10 wide gives 0.5, so each
    // side takes 5 and the empty middle column is dropped below.
    double fx = left + right > dest.width ? dest.width / (left + right) : 1;
    double fy = top + bottom > dest.height ? dest.height / (top + bottom) : 1;
    const double srcX[4] = {0, left, size.width - right, size.width};
    const double srcY[4] = {0, top, size.height - bottom, size.height};
    const double dstX[4] = {dest.x, dest.x + left * fx, dest.maxX() - right * fx, dest.maxX()};
    const double dstY[4] = {dest.y, dest.y + top * fy, dest.maxY() - bottom * fy, dest.maxY()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect s{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            Rect d{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            if (s.width > 0 && s.height > 0 && d.width > 0 && d.height > 0) slices.push_back({s, d});
        }
    return slices;
}

Rect imageRect(Size imageSize, const Rect& r, ImageFit fit) {
    if (fit == ImageFit::Stretch || imageSize.width <= 0 || imageSize.height <= 0) return r;
    double sx = r.width / imageSize.width, sy = r.height / imageSize.height;
    // A 100x50 image in a 200x200 rectangle has factors 2 and 4: AspectFit takes 2 (200x100, 50
    // down), AspectFill takes 4 (400x200, starting 100 left of the rectangle).
    double s = fit == ImageFit::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    double w = imageSize.width * s, h = imageSize.height * s;
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

}  // namespace platform::gfx
