#pragma once
// The base of every control: states (enabled, highlighted, selected), touch tracking, and
// actions registered per control event.
//
// The rule every control keeps: a value set from code fires no action; only the user's
// change sends ValueChanged (or the editing events). Actions are keyed by an owner so a
// caller can replace the one it attached (removeTarget, then addTarget) on every reuse.
//
// Tracking: a touch that begins on an enabled control highlights it and sends TouchDown; the
// touch stays "inside" while within kTrackingSlop points of the bounds; lifting sends
// TouchUpInside or TouchUpOutside, a cancelled touch TouchCancel.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/views/View.h"

namespace platform::ui {

class Touch;

enum ControlEvent : std::uint32_t {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x0FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : std::uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    // How far outside its bounds a tracked touch still counts as inside.
    static constexpr double kTrackingSlop = 70;
    // The smallest area a tap hits, however small the control is drawn.
    static constexpr double kMinimumHitSize = 44;

    explicit Control(const Rect& frame = {});

    // --- actions ---
    void addTarget(const void* owner, Action action, std::uint32_t events);
    // Removes the owner's actions for these events (a null owner: everyone's).
    void removeTarget(const void* owner, std::uint32_t events = ControlEventAllEvents);
    std::size_t actionCount(std::uint32_t events = ControlEventAllEvents) const;
    // Runs the actions registered for any of `events`, in the order they were added.
    void sendActionsForControlEvents(std::uint32_t events);

    // --- state ---
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    std::uint32_t state() const;
    const gfx::Color& tintColor() const { return tint_; }
    virtual void setTintColor(const gfx::Color& color);
    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // --- tracking ---
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    // Whether a drag on this control belongs to it rather than to a scroll view around it.
    virtual bool tracksDrags() const { return false; }

    bool pointInside(Point p) const override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Subclasses follow the touch here; beginTracking answering false stops tracking.
    virtual bool beginTracking(const Touch& touch) { return true; }
    virtual bool continueTracking(const Touch& touch) { return true; }
    virtual void endTracking(const Touch& touch) {}
    virtual void cancelTracking() {}
    // Called after enabled, highlighted or selected changed.
    virtual void stateChanged() { setNeedsDisplay(); }

private:
    struct Target {
        const void* owner;
        Action action;
        std::uint32_t events;
        std::uint64_t id;
    };
    void finishTracking(const Touch& touch, bool cancelled);

    std::vector<Target> targets_;
    std::uint64_t nextTargetId_ = 1;
    gfx::Color tint_;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    bool trackingStopped_ = false;
};

}  // namespace platform::ui
