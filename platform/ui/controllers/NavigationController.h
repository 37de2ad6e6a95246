#pragma once
// A stack of screens with a navigation bar over them and an optional toolbar below: the top
// screen shows, the bar shows its navigation item, the toolbar its toolbar items; the back
// button pops. Pushing or popping moves the appearance of the two screens involved (see
// ViewController for the order) while the navigation controller itself is on screen.
//
// Invariants: the stack's controllers are this controller's children, in order; only the
// top one's view is in the content area once a transition has ended. A transition that is
// still running when the next begins is ended at once first.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Pops the top screen (never the root); returns it.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    // Replaces the stack; the old top and the new top trade appearance as in a push (or a pop
    // when the new top was already in the stack).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    Toolbar& toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    // --- ViewController ---
    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    double childTopInset(const ViewController* child) const override;
    double childBottomInset(const ViewController* child) const override;
    Size panelContentSize() const override;

protected:
    void childBarsChanged(ViewController* child) override;
    void preferredSizeChanged() override;

private:
    class ContainerView;
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool forward,
                    bool animated, std::vector<std::shared_ptr<ViewController>> leaving);
    void finishTransition();
    void updateBars();
    void layoutChildren();
    Rect contentFrame() const;
    double topBarHeight() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    std::function<void()> pendingEnd_;  // ends the running transition
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
};

}  // namespace platform::ui
