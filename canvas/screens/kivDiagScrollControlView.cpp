/*
 * Keeps a fading overlay in step with a scroll view. setHV compares content with visible size,
 * show and hide record the screen's wish, and the overlay appears when both agree. A tap toggles
 * the lock by disabling scrolling on the shared scroll view. The flags do not follow the scroll
 * view by themselves, so setHV has to run again after its size, content or insets change.
 */
#include "canvas/screens/kivDiagScrollControlView.h"

#include "objects/PathPainting.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ScrollView.h"

using platform::Rect;

// Starts transparent, in line with isHide_ being true, so the first show or setHV can fade it in.
kivDiagScrollControlView::kivDiagScrollControlView(const Rect& frame) : View(frame) { setAlpha(0); }

kivDiagScrollControlView::~kivDiagScrollControlView() { scrollToControl_.reset(); }

void kivDiagScrollControlView::fadeTo(double alpha) {
    platform::ui::Animations::animate(kFadeDuration, [this, alpha] { setAlpha(alpha); });
}

void kivDiagScrollControlView::setHV() {
    isH_ = false;
    isV_ = false;
    if (!scrollToControl_) return;
    const auto& s = *scrollToControl_;
    const auto insets = s.contentInset();
    isH_ = s.bounds().width < s.contentSize().width;
    // Only the vertical test takes off the insets: bounds 600 high with insets of 50 and 30 leave
    // 520, so content 550 high scrolls.
    isV_ = s.bounds().height - insets.top - insets.bottom < s.contentSize().height;
    setNeedsDisplay();
    if (!isH_ && !isV_) {
        fadeTo(0);
    } else if (!isHide_ && alpha() == 0) {
        fadeTo(1);
    }
}

void kivDiagScrollControlView::show() {
    isHide_ = false;
    // The wish is recorded even when nothing scrolls, so a later setHV can fade the overlay in.
    if (alpha() != 1 && (isH_ || isV_)) fadeTo(1);
}

void kivDiagScrollControlView::hide() {
    isHide_ = true;
    // The lock is released here because a hidden overlay gives the user no way to tap it off.
    if (isBlock_ && scrollToControl_) {
        isBlock_ = false;
        scrollToControl_->setScrollEnabled(true);
        setNeedsDisplay();
    }
    if (alpha() != 0) fadeTo(0);
}

void kivDiagScrollControlView::touchesEnded(const platform::ui::TouchSet&, const platform::ui::Event&) {
    isBlock_ = !isBlock_;
    if (scrollToControl_) scrollToControl_->setScrollEnabled(!isBlock_);
    setNeedsDisplay();
}

void kivDiagScrollControlView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    const double x = b.x, y = b.y, w = b.width, h = b.height, cx = x + w / 2, cy = y + h / 2;
    ctx.save();
    ctx.setFillColor(platform::gfx::Color::rgba(0, 0, 0, 0.3));
    ctx.beginPath();
    ctx.addRoundedRect(b, 5);
    ctx.fill();
    ctx.setFillColor(platform::gfx::Color::white(1));
    ctx.beginPath();
    if (isH_) {
        // A double arrow with heads 4 long and a shaft 2 thick; in a 40 wide view the tips lie at
        // x 5 and 35.
        addPolyline(ctx, {{x + 5, cy}, {x + 9, cy - 4}, {x + 9, cy - 1}, {x + w - 9, cy - 1}, {x + w - 9, cy - 4}, {x + w - 5, cy},
                 {x + w - 9, cy + 4}, {x + w - 9, cy + 1}, {x + 9, cy + 1}, {x + 9, cy + 4}}, true);
    }
    if (isV_) {
        addPolyline(ctx, {{cx, y + 5}, {cx - 4, y + 9}, {cx - 1, y + 9}, {cx - 1, y + h - 9}, {cx - 4, y + h - 9}, {cx, y + h - 5},
                 {cx + 4, y + h - 9}, {cx + 1, y + h - 9}, {cx + 1, y + 9}, {cx + 4, y + 9}}, true);
    }
    ctx.fill();
    if (isBlock_) {
        // A stop bracket at each arrow tip.
        ctx.setStrokeColor(platform::gfx::Color::rgba(1.0, 0.2, 0.0, 1));
        ctx.setLineWidth(2);
        ctx.beginPath();
        if (isH_) {
            // The brackets stand 3 from the edge, just outside the tips at 5, and open towards the
            // centre.
            addPolyline(ctx, {{x + 6, cy - 5}, {x + 3, cy - 5}, {x + 3, cy + 5}, {x + 6, cy + 5}});
            addPolyline(ctx, {{x + w - 6, cy - 5}, {x + w - 3, cy - 5}, {x + w - 3, cy + 5}, {x + w - 6, cy + 5}});
        }
        if (isV_) {
            addPolyline(ctx, {{cx - 5, y + 6}, {cx - 5, y + 3}, {cx + 5, y + 3}, {cx + 5, y + 6}});
            addPolyline(ctx, {{cx - 5, y + h - 6}, {cx - 5, y + h - 3}, {cx + 5, y + h - 3}, {cx + 5, y + h - 6}});
        }
        ctx.stroke();
    }
    ctx.restore();
}
