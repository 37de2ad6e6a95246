/*
 * Builds paths on a drawing context and paints them with the colours and line settings it already
 * has. The fill and stroke helpers begin a new path, dropping any unfinished one, while
 * addPolyline only appends, so its caller begins and paints the path.
 */
#include "objects/PathPainting.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

void addPolyline(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points, bool close) {
    bool first = true;
    for (const auto& p : points) {
        // Moving to the first point keeps the polyline from being joined to what the path already
        // holds.
        if (first) {
            ctx.moveTo(p.x, p.y);
        } else {
            ctx.lineTo(p.x, p.y);
        }
        first = false;
    }
    if (close) ctx.closePath();
}

void fillPolygon(platform::gfx::Context& ctx, std::initializer_list<platform::Point> points) {
    ctx.beginPath();
    addPolyline(ctx, points, true);
    ctx.fill();
}

void fillPath(platform::gfx::Context& ctx, const platform::gfx::Path& path) {
    ctx.beginPath();
    ctx.addPath(path);
    ctx.fill();
}

void strokePath(platform::gfx::Context& ctx, const platform::gfx::Path& path) {
    ctx.beginPath();
    ctx.addPath(path);
    ctx.stroke();
}

void drawCentredText(platform::gfx::Context& ctx, const std::string& text, const platform::Rect& r,
                     const platform::gfx::Font& font) {
    // The restore undoes the clip, which would otherwise limit later drawing.
    ctx.save();
    ctx.clipToRect(r);
    ctx.drawText(text, r, font, ctx.fillColor(), platform::gfx::TextAlignment::Center,
                 platform::gfx::LineBreakMode::Clip);
    ctx.restore();
}
