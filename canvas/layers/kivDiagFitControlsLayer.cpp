/*
 * Tracks one press on a three-button panel and turns a completed press into a new diagram size.
 * touchesBegan records the button under the touch, touchesMoved drops it once the touch leaves,
 * and touchesEnded runs act if the press still stands. The shared buttonID_ also tells drawRect
 * which button to highlight, so it is changed through press, which requests the redraw.
 */
#include "canvas/layers/kivDiagFitControlsLayer.h"

#include "canvas/layers/CanvasLayerHost.h"
#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;

// The rectangles lie 10 apart and do not overlap, so the order in which buttonAt tests them has no
// effect. An unknown button gets an empty rectangle.
Rect kivDiagFitControlsLayer::buttonRect(int64_t button) {
    switch (button) {
        case ButtonFit: return {50, 50, 40, 40};
        case ButtonWiden: return {50, 10, 40, 30};
        case ButtonHeighten: return {10, 50, 30, 40};
        default: return {};
    }
}

int64_t kivDiagFitControlsLayer::buttonAt(const platform::Point& p) {
    for (int64_t b : {ButtonFit, ButtonWiden, ButtonHeighten}) {
        if (buttonRect(b).contains(p)) return b;
    }
    return ButtonNone;
}

// A step that would pass the mark stops on it: 1000 gives 1024, and the next step gives 1074. From
// 974 the plain step lands on 1024 by itself.
double kivDiagFitControlsLayer::widened(double w) {
    return (kWidthMark - w < kStep && w < kWidthMark) ? kWidthMark : w + kStep;
}

// The same rule with the height mark: 920 gives 954, then 1004.
double kivDiagFitControlsLayer::heightened(double h) {
    return (kHeightMark - h < kStep && h < kHeightMark) ? kHeightMark : h + kStep;
}

// Passing ButtonNone ends the press and removes the highlight.
void kivDiagFitControlsLayer::press(int64_t button) {
    buttonID_ = button;
    setNeedsDisplay();
}

void kivDiagFitControlsLayer::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    auto t = touches.anyObject();
    if (!t) return;
    if (int64_t b = buttonAt(t->locationInView(this)); b != ButtonNone) press(b);
}

void kivDiagFitControlsLayer::touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    auto t = touches.anyObject();
    // Leaving the button abandons the press, even if the touch comes back.
    if (t && buttonID_ != ButtonNone && !buttonRect(buttonID_).contains(t->locationInView(this))) press(ButtonNone);
}

void kivDiagFitControlsLayer::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    auto t = touches.anyObject();
    const int64_t pressed = buttonID_;
    // The position is tested again on release, so a touch that ends outside does nothing even if
    // no move reported it leaving.
    if (t && pressed != ButtonNone && buttonRect(pressed).contains(t->locationInView(this))) act(pressed);
    press(ButtonNone);
}

void kivDiagFitControlsLayer::touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event&) {
    if (buttonID_ != ButtonNone) press(ButtonNone);
}

// Needs a parent with a diagram, otherwise the press has no effect. An unknown button returns
// before the diagram is marked for saving.
void kivDiagFitControlsLayer::act(int64_t button) {
    if (parent() == nullptr || !parent()->diagramm()) return;
    auto d = parent()->diagramm();
    // r is a local copy, so a changed width or height reaches the diagram only through setRect;
    // the position and the other dimension go back unchanged.
    Rect r = d->rect();
    switch (button) {
        case ButtonFit: d->fitSize(); break;
        case ButtonWiden:
            r.width = widened(r.width);
            d->setRect(r);
            break;
        case ButtonHeighten:
            r.height = heightened(r.height);
            d->setRect(r);
            break;
        default: return;
    }
    d->setIsNeedSave(true);
    // This comes after the size change, so that the canvas resets its frame from the new size.
    parent()->resetDiagrammFrame();
    parent()->showCorner();
}

void kivDiagFitControlsLayer::drawRect(platform::gfx::Context& ctx, const Rect&) {
    ColorBuffer stroke{0, 0, 0, 1};
    kivObject::setColor(ctBase, stroke);
    ctx.save();
    ctx.setStrokeColor(platform::gfx::Color::rgba(stroke[0], stroke[1], stroke[2], stroke[3]));
    ctx.setFillColor(platform::gfx::Color::rgba(0, 0, 1, 0.4));
    ctx.setLineJoin(platform::gfx::LineJoin::Bevel);
    ctx.setLineCap(platform::gfx::LineCap::Square);
    // The highlight is filled first, so the outlines and symbols are drawn on top of it.
    if (buttonID_ != ButtonNone) {
        ctx.beginPath();
        ctx.addRoundedRect(buttonRect(buttonID_), 5);
        ctx.fill();
    }
    ctx.setLineWidth(2);
    ctx.beginPath();
    for (int64_t b : {ButtonFit, ButtonWiden, ButtonHeighten}) ctx.addRoundedRect(buttonRect(b), 5);
    ctx.stroke();
    ctx.setLineWidth(1.5);
    ctx.beginPath();
    // Fit: both diagonals with a corner mark at each end.
    addPolyline(ctx, {{60, 60}, {80, 80}});
    addPolyline(ctx, {{80, 60}, {60, 80}});
    addPolyline(ctx, {{65, 60}, {60, 60}, {60, 65}});
    addPolyline(ctx, {{65, 80}, {60, 80}, {60, 75}});
    addPolyline(ctx, {{80, 75}, {80, 80}, {75, 80}});
    addPolyline(ctx, {{75, 60}, {80, 60}, {80, 65}});
    // Widen: a right arrow; heighten: a down arrow.
    addPolyline(ctx, {{60, 25}, {80, 25}});
    addPolyline(ctx, {{75, 20}, {80, 25}, {75, 30}});
    addPolyline(ctx, {{25, 60}, {25, 80}});
    addPolyline(ctx, {{20, 75}, {25, 80}, {30, 75}});
    ctx.stroke();
    ctx.restore();
}
