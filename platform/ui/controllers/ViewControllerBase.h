#pragma once
// What the window and the views need of a view controller; the controller layer's view
// controllers derive from it. The window shows its root controller's view filling the window
// and brackets the view's arrival and departure with appearance transitions.
#include <memory>

#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ViewControllerBase : public Responder, public std::enable_shared_from_this<ViewControllerBase> {
public:
    // The controller's root view, made on first use.
    virtual std::shared_ptr<View> view() = 0;

    // Appearance bracket: begin(true) ... end() around appearing, begin(false) ... end()
    // around disappearing.
    virtual void beginAppearanceTransition(bool appearing) {}
    virtual void endAppearanceTransition() {}

    // Around the root view's layoutSubviews.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Escape, asked of a window's root: whether something in front of its screens hides
    // `responder`, and closing what is in front (false: nothing is in front).
    virtual bool frontHides(const Responder* responder) { return false; }
    virtual bool escapeFront() { return false; }

    // After the view: its superview (for a window's root, the window).
    Responder* nextResponder() const override;
    Window* responderWindow() const override;

protected:
    // The loaded view, if any, without loading it.
    virtual View* loadedView() const = 0;
};

}  // namespace platform::ui
