#include "platform/ui/views/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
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
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() {
    if (decelerationTimer_) decelerationTimer_->invalidate();
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    Point clamped = clampOffset(contentOffset());
    if (clamped != contentOffset()) applyOffset(clamped);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (insets == contentInset_) return;
    Point old = contentOffset();
    // Keep the content where it was on screen: a larger top inset moves the resting offset up.
    double dy = old.y == -contentInset_.top ? insets.top - contentInset_.top : 0;
    contentInset_ = insets;
    applyOffset(clampOffset({old.x, old.y - dy}));
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    double x = contentSize_.width + contentInset_.right - bounds().width;
    double y = contentSize_.height + contentInset_.bottom - bounds().height;
    return {std::max(lo.x, x), std::max(lo.y, y)};
}

Point ScrollView::clampOffset(Point offset) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    Point target = clampOffset(offset);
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
    Rect b = bounds();
    setBounds({offset.x, offset.y, b.width, b.height});
    contentOffsetChanged();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect b = bounds();
    Point o = contentOffset();
    if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.height;
    if (rect.minY() < o.y) o.y = rect.minY();
    if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.width;
    if (rect.minX() < o.x) o.x = rect.minX();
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
    applyOffset(target);
    return true;
}

void ScrollView::panned() {
    auto& pan = *pan_;
    switch (pan.state()) {
        case GestureState::Began:
            stopScrolling();
            dragging_ = true;
            panStartOffset_ = contentOffset();
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        case GestureState::Changed: {
            // Measured in the window's axes: the view's own move with the bounds it scrolls.
            Point tw = pan.translationInView(nullptr);
            bool horizontal = contentSize_.width + contentInset_.left + contentInset_.right > bounds().width;
            applyOffset(clampOffset({horizontal ? panStartOffset_.x - tw.x : contentOffset().x, panStartOffset_.y - tw.y}));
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
    decelerationTimer_ = Timer::scheduled(kFrameInterval, true, [this](Timer&) { step(kFrameInterval); });
}

void ScrollView::step(double dt) {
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
        double f = dt / (animationLeft_ + dt);
        applyOffset({from.x + (animationTarget_.x - from.x) * f, from.y + (animationTarget_.y - from.y) * f});
        return;
    }
    Point before = contentOffset();
    Point next = clampOffset({before.x + velocity_.x * dt, before.y + velocity_.y * dt});
    applyOffset(next);
    double decay = std::pow(kDecelerationPerSecond, dt);
    velocity_ = {velocity_.x * decay, velocity_.y * decay};
    if (next == before || std::hypot(velocity_.x, velocity_.y) < kStopSpeed) {
        stopScrolling();
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    }
}

}  // namespace platform::ui
