/*
 * Scrolls by moving the origin of its own bounds, driven by drags, the wheel, a timer or calls
 * from code, and zooms a subview that the delegate names. Offsets reach the bounds in applyOffset,
 * which then tells the delegate. Moves made by the user or the timer go through setContentOffset
 * with internalMove_ set, so that the setter does not stop the scrolling that caused them. One
 * timer serves both animated moves and the deceleration after a drag; animatingTo_ says which, and
 * stopScrolling ends either.
 */
#include "platform/ui/views/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Animations.h"

namespace platform::ui {
namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr double kScrollAnimationDuration = 0.3;

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->setMaximumNumberOfTouches(1);
    pan_->addAction([this](GestureRecognizer&) { panned(); }, this);
    // A drag on a control that follows drags (a slider, a switch) is the control's.
    pan_->shouldReceiveTouch = [](GestureRecognizer&, const Touch& touch) {
        auto* control = dynamic_cast<const Control*>(touch.view().get());
        return control == nullptr || !control->tracksDrags() || !control->isEnabled();
    };
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->addAction([this](GestureRecognizer&) { pinched(); }, this);
    pinch_->setEnabled(false);
    addGestureRecognizer(pinch_);
}

ScrollView::~ScrollView() {
    // The timer's callback holds a plain this, so it must not fire after the view is gone.
    if (decelerationTimer_) decelerationTimer_->invalidate();
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // Shrinking content may leave the offset too far down: 600 points of content in a 400-point
    // view, without insets, bring an offset of 500 back to 200.
    Point clamped = clampOffset(contentOffset());
    if (clamped != contentOffset()) applyOffset(clamped);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (insets == contentInset_) return;
    Point old = contentOffset();
    // Keep the content where it was on screen: a larger top inset moves the resting offset up.
    double dy = old.y == -contentInset_.top ? insets.top - contentInset_.top : 0;
    contentInset_ = insets;
    // At rest at the top, with the top inset growing from 0 to 64, the offset goes from 0 to -64.
    // Elsewhere dy is 0 and only the new limits can move it.
    applyOffset(clampOffset({old.x, old.y - dy}));
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    double x = contentSize_.width + contentInset_.right - bounds().width;
    double y = contentSize_.height + contentInset_.bottom - bounds().height;
    // std::clamp needs its limits in order. With 100 points of content, a 400-point view and a top
    // inset of 64, y is -300 and becomes -64, so short content stays at the top.
    return {std::max(lo.x, x), std::max(lo.y, y)};
}

Point ScrollView::clampOffset(Point offset) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    Point target = clampOffset(offset);
    if (internalMove_) {
        applyOffset(target);
        return;
    }
    stopScrolling();
    if (!animated || !Animations::enabled()) {
        applyOffset(target);
        if (animated) {
            if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        }
        return;
    }
    animatingTo_ = true;
    animationTarget_ = target;
    animationLeft_ = kScrollAnimationDuration;
    decelerationTimer_ = Timer::scheduled(kFrameInterval, true, [this](Timer&) { step(kFrameInterval); });
}

void ScrollView::applyOffset(Point offset) {
    if (offset == contentOffset()) return;
    if (!internalMove_ && (dragging_ || decelerationTimer_ || zooming_)) {
        // The user's moves go through the overridable setter.
        internalMove_ = true;
        // Comes back to applyOffset with internalMove_ set, which then writes the bounds. A
        // subclass that overrides the setter thus sees these moves too.
        setContentOffset(offset, false);
        internalMove_ = false;
        return;
    }
    Rect b = bounds();
    setBounds({offset.x, offset.y, b.width, b.height});
    contentOffsetChanged();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    // What lies under the insets (bars over the view) is not shown: the rectangle goes
    // between them, its top-left corner winning where it does not fit.
    const EdgeInsets& in = contentInset_;
    const Rect b = bounds();
    const double shownWidth = b.width - in.left - in.right, shownHeight = b.height - in.top - in.bottom;
    Point o = contentOffset();
    // The near edge is tested last and so wins. With a 400-point view, a top inset of 64 and
    // offset 0, a rectangle from 500 to 550 passes the shown end at 400 and moves the offset to
    // 550 - 336 - 64 = 150.
    if (rect.maxY() > o.y + in.top + shownHeight) o.y = rect.maxY() - shownHeight - in.top;
    if (rect.minY() < o.y + in.top) o.y = rect.minY() - in.top;
    if (rect.maxX() > o.x + in.left + shownWidth) o.x = rect.maxX() - shownWidth - in.left;
    if (rect.minX() < o.x + in.left) o.x = rect.minX() - in.left;
    setContentOffset(o, animated);
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::stopScrolling() {
    if (decelerationTimer_) decelerationTimer_->invalidate();
    decelerationTimer_.reset();
    animatingTo_ = false;
    velocity_ = {};
}

bool ScrollView::scrollWheel(Point location, double dx, double dy) {
    if (!scrollEnabled_) return View::scrollWheel(location, dx, dy);
    Point before = contentOffset();
    Point target = clampOffset({before.x + dx, before.y + dy});
    if (target == before) return View::scrollWheel(location, dx, dy);  // at the edge: an outer view may scroll
    stopScrolling();
    internalMove_ = true;
    setContentOffset(target, false);
    internalMove_ = false;
    return true;
}

void ScrollView::panned() {
    auto& pan = *pan_;
    switch (pan.state()) {
        case GestureState::Began:
            stopScrolling();
            dragging_ = true;
            panStartOffset_ = contentOffset();
            lockedAxis_ = 0;
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        case GestureState::Changed: {
            // Measured in the window's axes: the view's own move with the bounds it scrolls.
            Point tw = pan.translationInView(nullptr);
            // Fixed by the first movement that is not zero and kept until the next drag: 1 is
            // horizontal, 2 vertical, and equal distances count as vertical.
            if (directionalLock_ && lockedAxis_ == 0 && (tw.x != 0 || tw.y != 0))
                lockedAxis_ = std::abs(tw.x) > std::abs(tw.y) ? 1 : 2;
            bool horizontal = contentSize_.width + contentInset_.left + contentInset_.right > bounds().width;
            double x = horizontal && lockedAxis_ != 2 ? panStartOffset_.x - tw.x : contentOffset().x;
            // Counted from the offset at the start of the drag, so clamping at an edge adds up no
            // error. A finger 30 points up from a start at 100 gives 130.
            double y = lockedAxis_ != 1 ? panStartOffset_.y - tw.y : contentOffset().y;
            applyOffset(clampOffset({x, y}));
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled: {
            dragging_ = false;
            Point v = pan.velocityInView(nullptr);
            bool momentum = pan.state() == GestureState::Ended && Animations::enabled() &&
                            std::hypot(v.x, v.y) > kStopSpeed;
            if (auto d = delegate()) d->scrollViewDidEndDragging(*this, momentum);
            if (momentum) startDeceleration({-v.x, -v.y});
            break;
        }
        default: break;
    }
}

void ScrollView::startDeceleration(Point velocity) {
    velocity_ = velocity;
    if (lockedAxis_ == 1) velocity_.y = 0;
    if (lockedAxis_ == 2) velocity_.x = 0;
    decelerationTimer_ = Timer::scheduled(kFrameInterval, true, [this](Timer&) { step(kFrameInterval); });
}

void ScrollView::step(double dt) {
    // The delegate calls below may release the last other owner of the view.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (animatingTo_) {
        Point from = contentOffset();
        animationLeft_ -= dt;
        if (animationLeft_ <= 0) {
            stopScrolling();
            applyOffset(animationTarget_);
            if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
            return;
        }
        // The share of the remaining distance that this step covers, which keeps the speed even:
        // with 0.3 s to go and steps of 0.1, f is 1/3, then 1/2, and the last step sets the target
        // itself.
        double f = dt / (animationLeft_ + dt);
        applyOffset({from.x + (animationTarget_.x - from.x) * f, from.y + (animationTarget_.y - from.y) * f});
        return;
    }
    Point before = contentOffset();
    Point next = clampOffset({before.x + velocity_.x * dt, before.y + velocity_.y * dt});
    applyOffset(next);
    double decay = std::pow(kDecelerationPerSecond, dt);
    velocity_ = {velocity_.x * decay, velocity_.y * decay};
    // An unchanged offset means that both axes are at an edge or still; one axis at its edge does
    // not stop the other.
    if (next == before || std::hypot(velocity_.x, velocity_.y) < kStopSpeed) {
        stopScrolling();
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    }
}

// --- zooming ---

View* ScrollView::zoomView() {
    auto d = delegate();
    return d ? d->viewForZooming(*this) : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
    // Kept above zero because zoomAbout divides by the current scale. The other limit moves along
    // when crossed, since std::clamp needs them in order.
    minZoom_ = std::max(scale, 1e-3);
    if (maxZoom_ < minZoom_) maxZoom_ = minZoom_;
    pinch_->setEnabled(maxZoom_ > minZoom_);
}

void ScrollView::setMaximumZoomScale(double scale) {
    maxZoom_ = std::max(scale, 1e-3);
    if (minZoom_ > maxZoom_) minZoom_ = maxZoom_;
    pinch_->setEnabled(maxZoom_ > minZoom_);
}

void ScrollView::zoomAbout(double scale, Point anchor) {
    View* v = zoomView();
    scale = std::clamp(scale, minZoom_, maxZoom_);
    if (v == nullptr || v->superview() != this) return;
    double old = zoomScale_;
    Point offset = contentOffset();
    // The content point under the anchor, in the zoomed view's own (unscaled) units.
    Point unscaled{anchor.x / old, anchor.y / old};
    zoomScale_ = scale;
    Rect vb = v->bounds();
    v->setTransform(AffineTransform::scaling(scale, scale));
    // A centre at half the scaled size puts the view's top left corner at the content's origin.
    v->setCenter({vb.width * scale / 2, vb.height * scale / 2});
    // Set directly: setContentSize would clamp the old offset to the new size and might scroll
    // before the right offset is known.
    contentSize_ = {vb.width * scale, vb.height * scale};
    // Keeps the point at its old distance from the view's corner. From scale 1 to 2 with offset
    // (0, 0) and anchor (100, 50), the point is now at (200, 100) and the offset becomes (100,
    // 50).
    Point next{unscaled.x * scale - (anchor.x - offset.x), unscaled.y * scale - (anchor.y - offset.y)};
    bool was = internalMove_;
    internalMove_ = true;
    setContentOffset(clampOffset(next), false);
    internalMove_ = was;
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool) {
    if (zoomView() == nullptr) return;
    zoomAbout(scale, bounds().center());
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    View* v = zoomView();
    if (v == nullptr || rect.isEmpty()) return;
    Rect b = bounds();
    double scale = std::clamp(std::min(b.width / rect.width, b.height / rect.height), minZoom_, maxZoom_);
    setZoomScale(scale, animated);
    // rect is in the zoomed view's unscaled units. A 100-point square at (100, 100) in a 400 by
    // 300 view gives scale 3, if the limits allow it, and its centre (150, 150) leads to the
    // offset (250, 300).
    Point c = rect.center();
    setContentOffset({c.x * scale - b.width / 2, c.y * scale - b.height / 2}, false);
}

void ScrollView::pinched() {
    auto& pinch = *pinch_;
    switch (pinch.state()) {
        case GestureState::Began:
            stopScrolling();
            zooming_ = true;
            pinchStartScale_ = zoomScale_;
            if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, zoomView());
            [[fallthrough]];
        case GestureState::Changed:
            // The pinch's scale counts from the start of the gesture, so it multiplies the scale
            // saved then, not the current one.
            zoomAbout(pinchStartScale_ * pinch.scale(), pinch.locationInView(this));
            break;
        case GestureState::Ended:
        case GestureState::Cancelled:
            zooming_ = false;
            if (auto d = delegate()) d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
            break;
        default: break;
    }
}

bool ScrollView::magnify(Point location, double factor) {
    if (maxZoom_ <= minZoom_ || zoomView() == nullptr || factor <= 0) return View::magnify(location, factor);
    std::shared_ptr<View> keep = shared_from_this();
    stopScrolling();
    // To the delegate each step is a whole zoom, begun and ended here, as no gesture marks its
    // start and end.
    if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, zoomView());
    zoomAbout(zoomScale_ * factor, convertFromWindow(location));
    if (auto d = delegate()) d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
    return true;
}

}  // namespace platform::ui
