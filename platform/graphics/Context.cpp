#include "platform/graphics/Context.h"

#include <algorithm>

namespace platform::gfx {

void Context::addPath(const Path& path) {
    using K = Path::Kind;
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

Rect imageRect(Size imageSize, const Rect& r, ImageFit fit) {
    if (fit == ImageFit::Stretch || imageSize.width <= 0 || imageSize.height <= 0) return r;
    double sx = r.width / imageSize.width, sy = r.height / imageSize.height;
    double s = fit == ImageFit::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    double w = imageSize.width * s, h = imageSize.height * s;
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

}  // namespace platform::gfx
