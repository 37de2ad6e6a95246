/*
 * Keeps a stack of screens and shows the last one beneath a shared bar and toolbar. The methods
 * that change the stack update stack_ first, then hand the old and new top to transition, which
 * places the views, refills the bars, sends the appearance calls and starts the slide. What must
 * happen at the end of a move waits in pendingEnd_ and is run by finishTransition, when the slide
 * is over or before the next change. So stack_ already has its final order while the old screen is
 * still sliding and a popped one is still a child.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/Transition.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

// The navigation controller's root view: lays out the bars and the top screen.
class NavigationController::ContainerView : public View {
public:
    ContainerView(NavigationController* owner, const Rect& frame) : View(frame), owner_(owner) {}
    void layoutSubviews() override {
        if (owner_ != nullptr) owner_->layoutChildren();
    }
    // Not owned. The controller's destructor clears it, since the view can outlive the controller.
    NavigationController* owner_;
};

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        addChildViewController(root);
        stack_.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    // Asks for loadedView so that destruction does not create a view. The bar's callback captures
    // this and is cut as well, in case the bar lives on.
    if (auto* v = dynamic_cast<ContainerView*>(loadedView())) v->owner_ = nullptr;
    if (bar_) bar_->onBack = nullptr;
}

void NavigationController::loadView() {
    Size s = Device::screenSize();
    auto v = std::make_shared<ContainerView>(this, Rect{0, 0, s.width, s.height});
    v->setBackgroundColor(look::plainBackground());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
    // Both bars must exist before the lines below add them and layoutChildren sets their frames.
    navigationBar();
    toolbar();
    v->addSubview(toolbar_);
    v->addSubview(bar_);
    // At index 0 the screen lies beneath both bars.
    if (auto top = topViewController()) v->insertSubview(top->view(), 0);
    updateBars();
    layoutChildren();
}

NavigationBar& NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>();
        bar_->onBack = [this] { popViewController(true); };
    }
    return *bar_;
}

Toolbar& NavigationController::toolbar() {
    if (!toolbar_) {
        toolbar_ = std::make_shared<Toolbar>();
        toolbar_->setHidden(toolbarHidden_);
    }
    return *toolbar_;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

// --- layout ---

double NavigationController::topBarHeight() const {
    return barHidden_ ? 0 : look::kNavigationBarHeight;
}

// A child's view fills the whole container, so what covers its top is this controller's own inset
// plus the bar when shown. childBottomInset does the same with the toolbar.
double NavigationController::childTopInset(const ViewController*) const {
    return topLayoutGuideLength() + topBarHeight();
}

double NavigationController::childBottomInset(const ViewController*) const {
    return bottomLayoutGuideLength() + (toolbarHidden_ ? 0 : look::kToolbarHeight);
}

Size NavigationController::panelContentSize() const {
    Size own = preferredContentSize();
    // A size set on this controller is taken as it is, with nothing added for bars. Otherwise the
    // top screen's size grows by the bars on show: 300 by 400 with the toolbar hidden becomes 300
    // by 400 plus the navigation bar's height. A width or height of zero means no size is known,
    // and an empty size is returned.
    if (own.width > 0 && own.height > 0) return own;
    auto top = topViewController();
    Size s = top ? top->panelContentSize() : Size{};
    if (s.width <= 0 || s.height <= 0) return {};
    return {s.width, s.height + topBarHeight() + (toolbarHidden_ ? 0 : look::kToolbarHeight)};
}

Rect NavigationController::contentFrame() const {
    View* v = loadedView();
    return v != nullptr ? v->bounds() : Rect{};
}

void NavigationController::layoutChildren() {
    View* v = loadedView();
    if (v == nullptr) return;
    Rect b = v->bounds();
    double status = topLayoutGuideLength();
    bar_->setHidden(barHidden_);
    bar_->setStatusAreaHeight(status);
    bar_->setFrame({0, 0, b.width, status + look::kNavigationBarHeight});
    toolbar_->setHidden(toolbarHidden_);
    toolbar_->setFrame({0, b.height - look::kToolbarHeight - bottomLayoutGuideLength(), b.width, look::kToolbarHeight});
    // During a slide both the old and the new view are in the container, so both are resized, not
    // just the top one.
    for (auto& c : stack_)
        if (View* cv = c->loadedView(); cv != nullptr && cv->superview() == v) cv->setFrame(b);
    if (auto top = topViewController()) top->adjustScrollInsets();
}

void NavigationController::updateBars() {
    if (!bar_) return;
    auto top = topViewController();
    if (!top) {
        bar_->show("", NavigationItem{}, std::nullopt);
        toolbar_->setItems({});
        return;
    }
    std::string title = top->navigationItem().title().value_or(top->title());
    std::optional<std::string> back;
    if (stack_.size() > 1) {
        const auto& below = stack_[stack_.size() - 2];
        // The first title that is set wins: the back title, the item's title, then the
        // controller's own. An empty string counts as set, and the bar then reads "Back". With a
        // single screen, back stays unset and no back button shows.
        back = below->navigationItem().backButtonTitle().value_or(
            below->navigationItem().title().value_or(below->title()));
    }
    bar_->show(title, top->navigationItem(), back);
    toolbar_->setItems(top->toolbarItems());
}

// Whichever child reports a change, the bars are refilled from the top screen.
void NavigationController::childBarsChanged(ViewController*) { updateBars(); }

void NavigationController::preferredSizeChanged() { panelSizeChanged(); }

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    if (View* v = loadedView()) v->setNeedsLayout();
    layoutChildren();
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    if (hidden == toolbarHidden_) return;
    toolbarHidden_ = hidden;
    if (View* v = loadedView()) v->setNeedsLayout();
    layoutChildren();
    panelSizeChanged();
}

// --- the stack ---

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    // The top screen alone follows when this controller appears or leaves; the ones under it are
    // not on show.
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // Ends a move still under way first. pendingEnd_ holds one end step, and a new move would
    // overwrite it, losing the old screen's end calls and removal.
    finishTransition();
    // The edit menu belongs to the screen the new one covers.
    MenuController::shared().setMenuVisible(false);
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    transition(from, controller, true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    finishTransition();
    // The root stays: with one screen or none, nothing is popped and null is returned.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, stack_.back(), false, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                      bool animated) {
    finishTransition();
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    // A controller that is not in the stack, or is already the top, changes nothing.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // With A, B, C, D and a pop to B, leaving is C and D. D slides away over B, and C is dropped
    // at the end without being shown.
    std::vector<std::shared_ptr<ViewController>> leaving(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, stack_.back(), false, animated, leaving);
    return leaving;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    finishTransition();
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& c : stack_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) leaving.push_back(c);
    bool forward = from == nullptr || std::find(controllers.begin(), controllers.end(), from) == controllers.end();
    // Screens kept from the old stack are already children and are not added again.
    for (auto& c : controllers)
        if (c->parentViewController() != this) addChildViewController(c);
    stack_ = std::move(controllers);
    auto to = topViewController();
    // The same top stays on show, so there are no appearance calls and no slide, and the dropped
    // screens go at once. The bars are still refilled, because the screen below, and so the back
    // title, may differ.
    if (to == from) {
        for (auto& c : leaving) {
            if (View* cv = c->loadedView(); cv != nullptr && cv->superview() == loadedView()) cv->removeFromSuperview();
            c->removeFromParentViewController();
        }
        updateBars();
        return;
    }
    transition(from, to, forward, animated, leaving);
}

// Expects stack_ to hold its final order already, since updateBars reads it. Either from or to may
// be null; leaving lists the screens to drop as children once the move ends.
void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool forward, bool animated, std::vector<std::shared_ptr<ViewController>> leaving) {
    // Keeps this controller alive if an appearance call drops the last other reference.
    // shared_from_this needs a shared_ptr owner, so a constructor must not come here.
    auto keep = std::static_pointer_cast<NavigationController>(shared_from_this());
    View* container = loadedView();
    bool onScreen = appearanceState() == AppearanceState::Appeared && container != nullptr && container->window() != nullptr;
    // A slide needs a window and two screens; otherwise the change is made without one.
    animated = animated && onScreen && from != nullptr && to != nullptr;
    if (container != nullptr && to) {
        std::shared_ptr<View> toView = to->view();
        toView->setFrame(container->bounds());
        toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        View* fromView = from ? from->loadedView() : nullptr;
        if (fromView != nullptr && fromView->superview() == container) {
            // Pushing puts the new view over the old; popping puts it beneath, so the old one
            // uncovers it while sliding away.
            if (forward) container->insertSubviewAbove(toView, fromView);
            else container->insertSubviewBelow(toView, fromView);
        } else {
            container->insertSubviewBelow(toView, bar_.get());
        }
    }
    updateBars();

    AppearanceState state = appearanceState();
    // A controller neither on show nor appearing sends its screens no appearance calls here.
    bool callbacks = onScreen || state == AppearanceState::Appearing;
    if (state == AppearanceState::Appearing) {
        // The navigation controller is itself appearing: the new top takes the old one's place
        // in the move under way, and the old one leaves at once.
        if (from) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        if (to) to->beginAppearanceTransition(true, animated);
        for (auto& f : forwarded_)
            if (f == from) f = to;
        if (std::find(forwarded_.begin(), forwarded_.end(), to) == forwarded_.end() && to) forwarded_.push_back(to);
        // The end step must not end these calls: from has been ended above, and to stays begun,
        // listed in forwarded_.
        callbacks = false;
    } else if (callbacks) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }

    // The end step holds from and to weakly but the leaving screens strongly, so a popped screen
    // lives at least until it is removed as a child.
    std::weak_ptr<ViewController> weakFrom = from, weakTo = to;
    pendingEnd_ = [this, weakFrom, weakTo, leaving, callbacks] {
        auto from = weakFrom.lock();
        auto to = weakTo.lock();
        View* container = loadedView();
        if (from && from != to) {
            // Taken out only if it is still in this container. The transform is cleared because a
            // push leaves the view shifted, and it must stand in place when shown again.
            if (View* fv = from->loadedView(); fv != nullptr && fv->superview() == container) {
                fv->removeFromSuperview();
                fv->setTransform(AffineTransform::identity());
            }
        }
        if (to) {
            if (View* tv = to->loadedView()) tv->setTransform(AffineTransform::identity());
        }
        // These calls come before the parent link is cut below, so a leaving screen still has its
        // parent when told that it has gone.
        if (callbacks) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        for (auto& c : leaving)
            if (c->parentViewController() == this) c->removeFromParentViewController();
    };

    double width = container != nullptr ? container->bounds().width : 0;
    View* toView = to ? to->loadedView() : nullptr;
    View* fromView = from ? from->loadedView() : nullptr;
    if (animated && toView != nullptr && fromView != nullptr) {
        // The new screen slides in from the right over the old; popping, the old slides out.
        if (forward) toView->setTransform(AffineTransform::translation(width, 0));
    }
    std::weak_ptr<NavigationController> weakSelf = keep;
    runTransition(
        animated, look::kPushDuration,
        [&] {
            if (toView == nullptr || fromView == nullptr) return;
            // At a width of 300 a pushed view goes from 300 to 0 while the old one drifts to -100.
            // On a pop the old one goes from 0 to 300 and the new top lies still beneath it.
            if (forward) {
                toView->setTransform(AffineTransform::identity());
                fromView->setTransform(AffineTransform::translation(-width / 3, 0));
            } else {
                fromView->setTransform(AffineTransform::translation(width, 0));
            }
        },
        [weakSelf] {
            // This may run after the controller has gone, hence the weak reference. The function
            // before it captures locals by reference and so has to run before transition returns.
            if (auto self = weakSelf.lock()) self->finishTransition();
        });
}

void NavigationController::finishTransition() {
    // Taken out and cleared before it runs, so a push or pop made from inside one of its calls
    // finds nothing to finish and the step runs once.
    auto end = std::move(pendingEnd_);
    pendingEnd_ = nullptr;
    if (end) end();
}

}  // namespace platform::ui
