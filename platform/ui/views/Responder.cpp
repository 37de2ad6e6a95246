/*
 * Passes on each touch, key, text, wheel or zoom event that a responder does not override, and
 * takes or gives up first-responder status through the window. The defaults call the same method
 * on nextResponder, so an event climbs until an override takes it; at the end of the chain touches
 * are dropped and the others return false.
 */
#include "platform/ui/views/Responder.h"

#include "platform/ui/views/Window.h"

namespace platform::ui {

Responder::~Responder() {
    // Derived parts are already destroyed here, so virtual calls on this object would reach only
    // Responder's own versions.
    if (firstResponderOf_ != nullptr) firstResponderOf_->forgetFirstResponder(this);
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::keyDown(const KeyEvent& event) {
    Responder* next = nextResponder();
    return next != nullptr && next->keyDown(event);
}
bool Responder::insertText(const std::string& text) {
    Responder* next = nextResponder();
    return next != nullptr && next->insertText(text);
}
bool Responder::scrollWheel(Point location, double dx, double dy) {
    Responder* next = nextResponder();
    return next != nullptr && next->scrollWheel(location, dx, dy);
}

bool Responder::magnify(Point location, double factor) {
    Responder* next = nextResponder();
    return next != nullptr && next->magnify(location, factor);
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    Window* window = responderWindow();
    // Without a window there is nothing to record the status, so the request fails.
    if (window == nullptr) return false;
    return window->makeFirstResponder(this);
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    firstResponderOf_->makeFirstResponder(nullptr);
    return true;
}

}  // namespace platform::ui
