/*
 * Places a controller in the responder chain through its loaded view; neither lookup loads one,
 * and both give null without it.
 */
#include "platform/ui/controllers/ViewControllerBase.h"

namespace platform::ui {

Responder* ViewControllerBase::nextResponder() const {
    View* v = loadedView();
    return v != nullptr ? v->superview() : nullptr;
}

Window* ViewControllerBase::responderWindow() const {
    View* v = loadedView();
    return v != nullptr ? v->window() : nullptr;
}

}  // namespace platform::ui
