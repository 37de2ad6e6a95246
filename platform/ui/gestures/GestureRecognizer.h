#pragma once
// Gesture recognizers watch the touches that fall on their view (or its subviews) before the
// view gets them, and turn them into taps, presses, pans and pinches.
//
// State machine:
//   Possible -> Ended ("recognized") | Failed                      (discrete: tap)
//   Possible -> Began -> Changed* -> Ended | Cancelled | Failed    (continuous: press, pan, pinch)
// Actions run on every move into Began, Changed, Ended and Cancelled. A recognizer in Ended,
// Cancelled or Failed takes no new touches; it goes back to Possible (reset) once its touches
// are all up. Recognizing (Began, or Ended from Possible) fails the other Possible recognizers
// of the same touches, unless a delegate hook lets them run together, and - with
// cancelsTouchesInView - sends the view touchesCancelled and keeps the rest of the sequence from
// it. A recognizer that requires another to fail waits in Possible while the other may still
// recognize. On recognizing, rivals fail and the view's touches are cancelled before the
// actions run.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    GestureState state() const { return state_; }
    View* view() const { return view_; }

    // Actions run in the order added; `owner` groups them for removal.
    void addAction(Action action, const void* owner = nullptr);
    void removeActions(const void* owner);

    bool isEnabled() const { return enabled_; }
    // Disabling stops a gesture under way (Cancelled, or Failed when not yet recognized).
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // Withholds touchesBegan from the view until this recognizer fails (scroll views use it).
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }

    // This recognizer does not recognize until `other` has failed; if `other` recognizes,
    // this one fails.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    // Delegate hooks (all optional).
    std::function<bool(GestureRecognizer&)> shouldBegin;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;
    std::function<bool(GestureRecognizer&, GestureRecognizer& other)> shouldRecognizeSimultaneously;

    // The centroid of the touches down (once all are up, of the last to lift), in `view`'s
    // coordinates (null: the window's).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const;
    Point locationOfTouch(std::size_t index, const View* view) const;

    // Touch input, from the window.
    virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
    // Default: Cancelled once recognized, else Failed.
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

protected:
    // Moves the state machine; illegal moves are ignored.
    void setState(GestureState next);
    // Back to the start of a new gesture (the base has already cleared its touches).
    virtual void reset() {}
    // The touches this recognizer tracks, in order; the active ones are still down.
    std::vector<std::shared_ptr<Touch>> activeTouches() const;
    // Centroid in window coordinates of the active touches (see locationInView).
    Point centroid() const;

private:
    friend class View;
    friend class Window;
    void attachToView(View* view) { view_ = view; }
    void detachFromView();
    void track(const std::shared_ptr<Touch>& touch);
    bool isTracking(const Touch* touch) const;
    bool hasActiveTouches() const;
    void resetIfFinished();
    void applyState(GestureState next);
    void requirementFailed();
    void requirementRecognized();
    bool waitsForRequirement() const;

    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;
    std::vector<std::pair<Action, const void*>> actions_;
    std::vector<std::shared_ptr<Touch>> touches_;
    std::vector<std::weak_ptr<GestureRecognizer>> requirements_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    GestureState pending_ = GestureState::Possible;  // held while a requirement may recognize
    Point lastLocation_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
};

}  // namespace platform::ui
