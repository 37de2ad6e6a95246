/*
 * Keeps a control's state flags, follows one touch at a time and runs the registered actions. The
 * touch handlers update tracking_ and trackingStopped_, call the subclass hooks and pass event
 * bits to sendActionsForControlEvents; a lift and a cancel both end in finishTracking.
 * trackingStopped_ marks a touch still down that a hook or setEnabled gave up: its moves are
 * ignored, while its end is still recognised.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>

#include "platform/ui/views/Event.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

Control::Control(const Rect& frame) : View(frame), tint_(look::tint()) {}

void Control::addTarget(const void* owner, Action action, std::uint32_t events) {
    // An empty action would throw when called, and a zero mask could match no event.
    if (!action || events == 0) return;
    targets_.push_back({owner, std::move(action), events, nextTargetId_++});
}

void Control::removeTarget(const void* owner, std::uint32_t events) {
    // Removal works on bits: an action added for TouchDown and TouchUpInside, then removed for
    // TouchDown, stays for TouchUpInside. An entry goes once its mask is empty.
    for (auto& t : targets_)
        if (owner == nullptr || t.owner == owner) t.events &= ~events;
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.events == 0; }),
                   targets_.end());
}

std::size_t Control::actionCount(std::uint32_t events) const {
    return static_cast<std::size_t>(
        std::count_if(targets_.begin(), targets_.end(), [&](const Target& t) { return (t.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(std::uint32_t events) {
    // An action may add or remove actions, or drop the last reference to this control: run
    // a snapshot, skipping entries removed meanwhile.
    std::shared_ptr<View> keep = weak_from_this().lock();
    std::vector<std::pair<std::uint64_t, Action>> run;
    for (const auto& t : targets_)
        if ((t.events & events) != 0) run.emplace_back(t.id, t.action);
    for (auto& [id, action] : run) {
        // Looked up by id, since removals shift the positions in targets_. An action added during
        // the run is not in the snapshot and waits for the next send.
        bool still = std::any_of(targets_.begin(), targets_.end(),
                                 [&, id = id](const Target& t) { return t.id == id && (t.events & events) != 0; });
        if (still) action(*this);
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled_ && tracking_) {
        tracking_ = false;
        trackingStopped_ = true;
        // Set directly rather than through setHighlighted, so stateChanged runs once for both
        // changes.
        highlighted_ = false;
        cancelTracking();
    }
    stateChanged();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateChanged();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    stateChanged();
}

std::uint32_t Control::state() const {
    std::uint32_t s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::setTintColor(const gfx::Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

bool Control::pointInside(Point p) const {
    Rect b = bounds();
    // A side under 44 points grows evenly: a width of 20 gains 12 on each side, a width of 60
    // gains nothing.
    double dx = std::max(0.0, (kMinimumHitSize - b.width) / 2), dy = std::max(0.0, (kMinimumHitSize - b.height) / 2);
    return b.inset(-dx, -dy).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch || !enabled_ || tracking_) return;
    trackingStopped_ = false;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    std::shared_ptr<View> keep = shared_from_this();
    // Both bits go in one send, so an action registered for both runs once.
    sendActionsForControlEvents(ControlEventTouchDown |
                                (touch->tapCount() > 1 ? ControlEventTouchDownRepeat : 0u));
    // An action may have disabled the control, which already called cancelTracking; beginTracking
    // must not follow that.
    if (!tracking_) return;
    if (!beginTracking(*touch)) {
        tracking_ = false;
        trackingStopped_ = true;
    }
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch || trackingStopped_) return;
    bool inside = bounds().inset(-kTrackingSlop, -kTrackingSlop).contains(touch->locationInView(this));
    std::uint32_t events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // The crossing bit joins the drag bit in the same send: leaving gives DragOutside and DragExit
    // together.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    std::shared_ptr<View> keep = shared_from_this();
    setHighlighted(inside);
    // A false answer takes effect from the next move; this move's events are still sent.
    if (tracking_ && !continueTracking(*touch)) {
        tracking_ = false;
        trackingStopped_ = true;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (touch) finishTracking(*touch, false);
}

void Control::touchesCancelled(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (touch) finishTracking(*touch, true);
}

void Control::finishTracking(const Touch& touch, bool cancelled) {
    bool wasTracking = tracking_;
    bool stopped = trackingStopped_;
    // Cleared before the hooks and actions run, so they see a control that is no longer tracking.
    tracking_ = false;
    trackingStopped_ = false;
    if (!wasTracking && !stopped) return;
    std::shared_ptr<View> keep = shared_from_this();
    setHighlighted(false);
    if (cancelled) {
        if (wasTracking) cancelTracking();
        sendActionsForControlEvents(ControlEventTouchCancel);
        return;
    }
    bool inside = bounds().inset(-kTrackingSlop, -kTrackingSlop).contains(touch.locationInView(this));
    touchInside_ = inside;
    // The hook runs before the touch-up actions, so a ValueChanged sent from it, as PageControl
    // does, arrives first.
    if (wasTracking) endTracking(touch);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

}  // namespace platform::ui
