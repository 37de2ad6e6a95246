/*
 * Converts a touch's stored window position into a view's coordinates on every call, and picks an
 * event's touches for one view or one recognizer by linear search.
 */
#include "platform/ui/views/Touch.h"

#include <algorithm>

#include "platform/ui/views/Event.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

Point Touch::locationInView(const View* view) const {
    return view != nullptr ? view->convertFromWindow(location_) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
    return view != nullptr ? view->convertFromWindow(previous_) : previous_;
}

bool TouchSet::contains(const Touch* t) const {
    return std::any_of(touches_.begin(), touches_.end(), [t](const auto& x) { return x.get() == t; });
}

void TouchSet::add(std::shared_ptr<Touch> t) {
    // Null and repeated touches are dropped, so one that matches twice in a loop below is still
    // listed once.
    if (t && !contains(t.get())) touches_.push_back(std::move(t));
}

// A touch whose view has been destroyed yields null here and so matches no live view.
TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (const auto& t : all_)
        if (t->view().get() == view) out.add(t);
    return out;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
    TouchSet out;
    for (const auto& t : all_)
        for (const auto& g : t->gestureRecognizers())
            if (g.lock().get() == recognizer) out.add(t);
    return out;
}

}  // namespace platform::ui
