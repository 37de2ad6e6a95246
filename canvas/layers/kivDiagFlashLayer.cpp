/*
 * Moves a small view to a point, shows it at once and fades it out.
 */
#include "canvas/layers/kivDiagFlashLayer.h"

#include "platform/graphics/Context.h"
#include "platform/ui/views/Animations.h"

kivDiagFlashLayer::kivDiagFlashLayer(const platform::Rect& frame) : View(frame) {
    setAlpha(0);
    // Touches pass through to the canvas.
    setUserInteractionEnabled(false);
}

void kivDiagFlashLayer::flashAt(const platform::Point& p) {
    setCenter(p);
    // Set outside the animation, so the circle appears immediately and only its disappearance is
    // gradual.
    setAlpha(1);
    platform::ui::Animations::animate(kFadeDuration, [this] { setAlpha(0); });
}

void kivDiagFlashLayer::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    ctx.save();
    ctx.setLineWidth(2);
    ctx.setStrokeColor(platform::gfx::Color::rgba(0, 0, 1, 0.7));
    ctx.setLineDash(0, {10, 10});
    // The inset leaves room for the 2 wide stroke within the bounds.
    ctx.strokeEllipse(bounds().inset(5, 5));
    ctx.restore();
}
