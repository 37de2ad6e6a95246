/*
 * Paints a queue row from the back to the front: stripes, selection tint, diagram names, then the
 * task itself. The setters only store state and ask for a redraw, so the layout is worked out
 * entirely in drawRect. That pass also records the task's rectangle, which the cell later uses for
 * touches; until the next pass it still describes the previous drawing.
 */
#include "execution/screens/kivQueueItemObjectLayer.h"

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivRoundedRectPath.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

kivQueueItemObjectLayer::kivQueueItemObjectLayer(const Rect& frame) : View(frame) {
    setBackgroundColor(kivObject::getColor(ctBaseFill).color);
    // The layout depends on the bounds, so a resize has to repaint instead of stretching the old
    // picture.
    setContentMode(platform::ui::ContentMode::Redraw);
}

void kivQueueItemObjectLayer::setObject(const std::shared_ptr<kivObject>& obj) {
    object_ = obj;
    setNeedsDisplay();
}

void kivQueueItemObjectLayer::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void kivQueueItemObjectLayer::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const double w = bounds().width;
    const double h = bounds().height;
    // Without a task only a dashed frame is drawn, and objectRect_ keeps its earlier value.
    if (!object_) {
        ColorBuffer grid{0, 0, 0, 1};
        kivObject::setColor(ctGrid, grid);
        ctx.save();
        ctx.beginPath();
        kivRoundedRectPath(ctx, 20, 30, w - 40, h - 60, 8);
        ctx.closePath();
        ctx.setLineWidth(4);
        ctx.setLineDash(0, {7, 7});
        ctx.setStrokeColor(Color::rgba(grid[0], grid[1], grid[2], grid[3]));
        ctx.stroke();
        ctx.restore();
        return;
    }
    if (kivTaskQueueManager::isMicroTask(object_)) {
        ctx.save();
        ctx.setFillColor(Color::rgba(1, 0, 0, 0.1));
        ctx.beginPath();
        // Each stripe is 20 wide, repeats every 40 and leans left by the full height. The loop
        // therefore runs to w + h: at w = 300 and h = 100 the stripe starting at 360 reaches the
        // bottom at 260 to 280, inside the row.
        for (double x = 0; x < w + h; x += 40) {
            ctx.moveTo(x, 0);
            ctx.lineTo(x + 20, 0);
            ctx.lineTo(x + 20 - h, h);
            ctx.lineTo(x - h, h);
            ctx.closePath();
        }
        ctx.fill();
        ctx.restore();
    }
    if (selected_) {
        ctx.setFillColor(Color::rgba(0.8, 0.8, 1.0, 0.2));
        ctx.fillRect(bounds());
    }
    // The names of the diagrams above the task, up to the first one directly in a folder.
    const Color text = kivObject::getColor(ctBaseText).color;
    long lines = 0;
    auto d = object_->diagramm();
    static const auto rollup = screenArtwork("navRollup");
    // Has to stop where kivQueueItemCell::objectLines stops, since the row height allows 20 points
    // for each name. A diagram without a parent is not listed.
    while (d) {
        auto parent = d->parent();
        if (!parent) break;
        const std::string name = d->name().value_or("");
        if (lines == 0) {
            ctx.drawText(name, {20, 10, w - 40, 18}, Font::boldSystemFont(14), text, platform::gfx::TextAlignment::Left,
                         platform::gfx::LineBreakMode::TruncateTail);
        } else {
            if (rollup) ctx.drawImage(*rollup, {20, 12 + 20.0 * lines, 10, 10});
            ctx.drawText(name, {35, 10 + 20.0 * lines, w - 55, 18}, Font::systemFont(12), text,
                         platform::gfx::TextAlignment::Left, platform::gfx::LineBreakMode::TruncateTail);
        }
        ++lines;
        if (parent->kivType() == ObjectTypeFolder) break;
        d = parent->diagramm();
    }
    const double top = 20.0 * lines + 15;
    // The drawing ends 25 points above the bottom, or 45 when selected, to clear the button strip
    // that starts 35 above it. A row 295 high with two names gives a top of 55 and a height of
    // 215, or 195 when selected.
    Rect r{20, top, w - 40, h - (top + 25)};
    if (selected_) r.height -= 20;
    objectRect_ = r;
    ctx.save();
    object_->draw(ctx, r);
    ctx.restore();
}
