#pragma once
// The responder chain: views, their controllers, the window and the application. Touch,
// key, text and wheel events that a responder does not handle go to its next responder.
//
// Invariant: a window's first responder points back at that window (firstResponderOf_), so
// whichever of the two dies first clears the other's pointer; neither dangles.
#include <string>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/views/KeyEvent.h"

namespace platform::ui {

class Event;
class TouchSet;
class Window;

class Responder {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The next responder in the chain; null at its end.
    virtual Responder* nextResponder() const { return nullptr; }

    // Raw touches. The defaults pass them on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // Keys, typed text and the mouse wheel. Return whether handled; the defaults pass on.
    virtual bool keyDown(const KeyEvent& event);
    virtual bool insertText(const std::string& text);
    // `location` in the window; deltas in points (positive dy scrolls the content up).
    virtual bool scrollWheel(Point location, double dx, double dy);
    // A zoom step (Ctrl and the wheel): scale by `factor` about `location` in the window.
    virtual bool magnify(Point location, double factor);

    // Edit actions by name ("copy:", "cut:", "delete:", "paste:", or a menu item's own): the
    // edit menu offers an action only where the first responder can perform it.
    virtual bool canPerformAction(const std::string& action) const { return false; }
    virtual void performAction(const std::string& action) {}

    // First responder. becomeFirstResponder succeeds only for a responder that can become it,
    // that is in a window, and when the current one agrees to resign.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponderOf_ != nullptr; }

    // The window this responder lives in, if any.
    virtual Window* responderWindow() const { return nullptr; }

    // Called after the responder gained or lost first-responder status.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    friend class Window;
    Window* firstResponderOf_ = nullptr;
};

}  // namespace platform::ui
