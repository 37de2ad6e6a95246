#pragma once
// One finger on the screen, from touch-down to lift or cancel. The window updates the same
// object through the sequence, so a touch kept for later reads its latest state.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::ui {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    // The finger's identity given by the host (unique among the touches down at once).
    std::int64_t identifier() const { return identifier_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // Taps in quick succession at about the same place count up (double tap = 2).
    int tapCount() const { return tapCount_; }

    // The view hit at touch-down (the window when nothing under it took it).
    std::shared_ptr<View> view() const { return view_.lock(); }
    // The window it arrived in; valid while that window lives.
    Window* window() const { return window_; }
    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // The location in `view`'s coordinates; null means the window's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return location_; }

    bool isActive() const { return phase_ != TouchPhase::Ended && phase_ != TouchPhase::Cancelled; }

    Touch(std::int64_t identifier, Window* window) : identifier_(identifier), window_(window) {}

private:
    friend class Window;
    std::int64_t identifier_;
    Window* window_;
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    Point location_;
    Point previous_;
    std::weak_ptr<View> view_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    // Delivery to the view: began withheld by a recognizer that delays it, or stopped for
    // good once a recognizer took the touch.
    bool beganDelivered_ = false;
    bool beganWithheld_ = false;
    bool viewCancelled_ = false;
    bool ignoredByView_ = false;  // a second finger on a view without multiple touch
};

// The touches of one delivery. Only anyObject() matters to most handlers.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<std::shared_ptr<Touch>> touches) : touches_(std::move(touches)) {}

    std::shared_ptr<Touch> anyObject() const { return touches_.empty() ? nullptr : touches_.front(); }
    std::size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    bool contains(const Touch* t) const;
    void add(std::shared_ptr<Touch> t);
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }
    const std::vector<std::shared_ptr<Touch>>& all() const { return touches_; }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
};

}  // namespace platform::ui
