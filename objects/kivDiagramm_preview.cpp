// A diagram's thumbnail drawn into a rectangle (the drill-down preview of an object): the
// content scaled between fixed limits, the neighbouring layers faded, what does not fit
// clipped and its edges marked with dashed zigzag lines.
#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"

namespace {

// The preview's margin inside its rectangle.
constexpr double kPreviewInset = 2;
constexpr double kMinScale = 0.08, kMaxScale = 0.25;
// How much a clipped side gives up, and the room a zigzag needs.
constexpr double kClipCut = 5, kClipEdgeCut = 3;
constexpr double kRightZigzagMinHeight = 150, kBottomZigzagMinWidth = 70;

// The opacity of a layer by its distance to the active one; 0 leaves it out.
double layerAlpha(int64_t layer, int64_t active) {
    if (layer == active + 2) return 0.1;
    if (layer == active + 1) return 0.3;
    if (layer == active) return 1.0;
    if (layer == active - 1) return 0.07;
    return 0;
}

// The clipped edges: the right side from its top down, the bottom from its right end to the
// left, each with its zigzag when it has one.
void addRightEdge(platform::gfx::Context& ctx, const platform::Rect& b, bool zigzag) {
    const double right = b.x + b.width, m = b.y + b.height / 2;
    if (zigzag) {
        ctx.lineTo(right, m - 20);
        ctx.lineTo(right - 5, m - 5);
        ctx.lineTo(right + 5, m + 5);
        ctx.lineTo(right, m + 20);
    }
    ctx.lineTo(right, b.y + b.height);
}

void addBottomEdge(platform::gfx::Context& ctx, const platform::Rect& b, bool zigzag) {
    const double bottom = b.y + b.height, c = b.x + b.width / 2;
    if (zigzag) {
        ctx.lineTo(c + 20, bottom);
        ctx.lineTo(c + 5, bottom + 5);
        ctx.lineTo(c - 5, bottom - 5);
        ctx.lineTo(c - 20, bottom);
    }
    ctx.lineTo(b.x, bottom);
}

}  // namespace

platform::Rect kivDiagramm::drawPreview(platform::gfx::Context& ctx, const platform::Rect& r) {
    const platform::Rect content = contentRect();
    if (content.width == 0 || content.height == 0) return {};
    const double ax = r.x + kPreviewInset, ay = r.y + kPreviewInset;
    double aw = r.width - 2 * kPreviewInset, ah = r.height - 2 * kPreviewInset;
    const double s = std::clamp(std::min(aw / content.width, ah / content.height), kMinScale, kMaxScale);

    const int64_t active = activeLayer();
    int64_t lo = active, hi = active;
    if (kivLayers_) {
        lo = active == 0 ? active : active - 1;
        hi = lo + 3;
    }

    const double pw = content.width * s, ph = content.height * s;
    double left = ax;
    bool clippedRight = false, clippedBottom = false;
    if (pw < aw + 2) {
        left = ax + std::round(static_cast<float>((aw - pw) / 2));
    } else {
        aw -= kClipCut;
        clippedRight = true;
    }
    double areaHeight = ah;
    if (ph < ah + 2) {
        areaHeight = ph;
    } else {
        ah -= kClipCut;
        areaHeight = ah;
        clippedBottom = true;
    }

    ctx.save();
    platform::Rect b{ax - kPreviewInset, ay - kPreviewInset, aw + 2 * kPreviewInset, areaHeight + 2 * kPreviewInset};
    bool rightZigzag = false, bottomZigzag = false;
    ctx.save();
    if (!clippedRight && !clippedBottom) {
        ctx.clipToRect(b);
    } else {
        if (clippedRight && b.height >= kRightZigzagMinHeight) b.width -= kClipEdgeCut;
        if (clippedBottom) b.height -= kClipEdgeCut;
        rightZigzag = clippedRight && b.height >= kRightZigzagMinHeight;
        bottomZigzag = clippedBottom && b.width >= kBottomZigzagMinWidth;
        ctx.beginPath();
        ctx.moveTo(b.x, b.y + b.height);
        ctx.lineTo(b.x, b.y);
        ctx.lineTo(b.x + b.width, b.y);
        addRightEdge(ctx, b, rightZigzag);
        addBottomEdge(ctx, b, bottomZigzag);
        ctx.closePath();
        ctx.clip();
    }

    const platform::Point at{left, ay};
    const platform::Point shift = content.origin();
    for (int64_t layer = hi; layer >= lo; --layer) {
        const double alpha = layerAlpha(layer, active);
        if (alpha == 0) continue;
        ctx.setAlpha(alpha);
        for (const auto& g : groups_)
            if (g->isInLayer(layer)) g->drawPreview(ctx, at, s, shift);
        for (const auto& l : kivLinks_)
            if (static_cast<int64_t>(l->layer()) == layer) l->drawPreview(ctx, at, s, shift);
        for (const auto& o : kivObjects_)
            if (o->kivType() != ObjectTypeGroup && o->isInLayer(layer)) o->drawPreview(ctx, at, s, shift);
    }
    ctx.restore();  // the clip

    if (clippedRight || clippedBottom) {
        ColorBuffer color{0, 0, 0, 1};
        setColor(ctBase, color);
        ctx.setStrokeColor(platform::gfx::Color{color[0], color[1], color[2], color[3]});
        ctx.setLineDash(0, {5, 5});
        ctx.setLineWidth(1);
        ctx.beginPath();
        if (clippedRight) {
            ctx.moveTo(b.x + b.width, b.y);
            addRightEdge(ctx, b, rightZigzag);
        }
        if (clippedBottom) {
            ctx.moveTo(b.x + b.width, b.y + b.height);
            addBottomEdge(ctx, b, bottomZigzag);
        }
        ctx.stroke();
    }
    ctx.restore();
    return {ax, ay, aw, areaHeight};
}
