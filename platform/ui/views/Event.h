#pragma once
// A touch event: every touch down at the time of one change, the changed ones in their new
// phase and the others Stationary.
#include "platform/ui/views/Touch.h"

namespace platform::ui {

class Event {
public:
    Event(double timestamp, TouchSet all) : timestamp_(timestamp), all_(std::move(all)) {}

    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return all_; }
    // The touches whose view is `view`.
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

private:
    double timestamp_;
    TouchSet all_;
};

}  // namespace platform::ui
