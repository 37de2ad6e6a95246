/*
 * Runs the life of a screen: loads its view on demand, steps it through appearing and
 * disappearing, and links it to a parent and children or to a presenter and presented screen.
 * Whoever shows or hides a controller brackets the change with beginAppearanceTransition() and
 * endAppearanceTransition(), which pass it on to the children on screen. Presentations hang on the
 * root of the parent chain, so a child presents and dismisses through its outermost ancestor.
 * Owners hold children and presentations by shared pointer; the pointers back are plain and must
 * be cleared when the owner goes.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/EscapeKey.h"
#include "platform/ui/controllers/PresentationContainer.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

ViewController::ViewController() {
    navigationItem_.onChange = [this] { barsChanged(); };
    // Registered with this as the owner so the destructor can remove it; otherwise a later memory
    // warning would call into a destroyed controller.
    memoryObserver_ = NotificationCenter::defaultCenter().addObserver(
        kApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const Notification&) { didReceiveMemoryWarning(); },
        this);
}

ViewController::~ViewController() {
    NotificationCenter::defaultCenter().removeObserversOf(this);
    // Others may still hold a child or the presented controller, so their plain pointers to this
    // one are cleared.
    for (auto& child : children_) child->parent_ = nullptr;
    if (presentation_) presentation_->presented()->presenter_ = nullptr;
    if (view_ && view_->owningController().get() == this) view_->setOwningController({});
}

// --- the view ---

std::shared_ptr<View> ViewController::view() {
    // The flag keeps a loadView() that asks for view() from recursing; such a call gets null until
    // setView() has run. It is cleared before viewDidLoad(), which can use the view normally.
    if (!view_ && !loadingView_) {
        std::shared_ptr<ViewControllerBase> keep = weak_from_this().lock();
        loadingView_ = true;
        loadView();
        // An override that sets no view gets the default one, so viewDidLoad() does not run
        // without a view.
        if (!view_) ViewController::loadView();
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    // The old view is released only if it still names this controller; it may belong to another by
    // now.
    if (view_ && view_->owningController().get() == this) view_->setOwningController({});
    view_ = std::move(view);
    if (view_) view_->setOwningController(weak_from_this());
}

void ViewController::loadView() {
    Size s = Device::screenSize();
    auto v = std::make_shared<View>(Rect{0, 0, s.width, s.height});
    v->setBackgroundColor(look::plainBackground());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(std::move(v));
}

// --- appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A repeated call in the same direction is ignored. A reversal halfway is accepted: going from
    // Appearing to Disappearing calls viewWillDisappear() with no viewDidAppear() before it, and
    // the end call then reports viewDidDisappear(). The local pointer keeps the controller alive
    // if a callback drops the last other reference.
    std::shared_ptr<ViewControllerBase> keep = weak_from_this().lock();
    if (appearing) {
        if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) return;
        // Loaded before the state changes, so viewDidLoad() comes ahead of viewWillAppear().
        view();
        appearance_ = AppearanceState::Appearing;
        appearingAnimated_ = animated;
        adjustScrollInsets();
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
        appearance_ = AppearanceState::Disappearing;
        appearingAnimated_ = animated;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, appearing, animated);
}

void ViewController::endAppearanceTransition() {
    std::shared_ptr<ViewControllerBase> keep = weak_from_this().lock();
    // Without an open transition neither branch runs, so a surplus end call has no effect.
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(appearingAnimated_);
        forwardAppearance(false, true, appearingAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearingAnimated_);
        forwardAppearance(false, false, appearingAnimated_);
    }
}

void ViewController::forwardAppearance(bool begin, bool appearing, bool animated) {
    if (begin) {
        // The children are noted at the start and the same ones get the end call, so a child added
        // in between does not receive an end without a beginning.
        forwarded_ = childrenForAppearance();
        for (auto& child : forwarded_) child->beginAppearanceTransition(appearing, animated);
    } else {
        // Moved out first, because a callback may remove a child and so edit forwarded_ during the
        // loop.
        auto children = std::move(forwarded_);
        forwarded_.clear();
        for (auto& child : children) child->endAppearanceTransition();
    }
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    for (const auto& child : children_)
        if (child->view_ && child->view_->isDescendantOf(view_.get())) out.push_back(child);
    return out;
}

// --- layout ---

bool ViewController::coversScreen() const {
    if (inPanel_) return false;
    // A presented controller covers the screen only if its container says so: full screen does,
    // OverFullScreen does not. One without a presenter, such as the window's root, counts as
    // covering.
    if (presenter_ != nullptr) {
        auto* p = presenter_->presentation_.get();
        return p != nullptr && p->presented().get() == this && p->coversPresenter();
    }
    return true;
}

double ViewController::topLayoutGuideLength() const {
    // The parent answers for its child, since its own bars may take up room above it.
    if (parent_ != nullptr) return parent_->childTopInset(this);
    if (inPanel_ || !coversScreen()) return 0;
    return Application::shared().isStatusBarHidden() ? 0 : look::kStatusBarHeight;
}

double ViewController::bottomLayoutGuideLength() const {
    if (parent_ != nullptr) return parent_->childBottomInset(this);
    return 0;
}

EdgeInsets ViewController::safeAreaInsets() const {
    EdgeInsets device = (inPanel_ || !coversScreen()) ? EdgeInsets{} : Device::safeAreaInsets();
    // The larger value is taken, not the sum, because both are measured from the same edge: a
    // guide of 64 with a device inset of 20 gives 64, not 84.
    return {std::max(topLayoutGuideLength(), device.top), device.left, std::max(bottomLayoutGuideLength(), device.bottom),
            device.right};
}

void ViewController::adjustScrollInsets() {
    if (!adjustsScrollInsets_ || !view_) return;
    auto* scroll = dynamic_cast<ScrollView*>(view_.get());
    if (scroll == nullptr) return;
    // Starting from the current insets keeps left and right as they were; top and bottom are
    // overwritten.
    EdgeInsets insets = scroll->contentInset();
    insets.top = topLayoutGuideLength();
    insets.bottom = bottomLayoutGuideLength();
    scroll->setContentInset(insets);
}

void ViewController::setPreferredContentSize(Size size) {
    // Stopping on an equal size keeps a setter called during layout from starting another round.
    if (size == preferredContentSize_) return;
    preferredContentSize_ = size;
    if (parent_ != nullptr) parent_->preferredSizeChanged();
    panelSizeChanged();
}

void ViewController::panelSizeChanged() {
    // The controller may sit in a form sheet or in a popover, so both are told.
    if (presenter_ != nullptr && presenter_->presentation_) presenter_->presentation_->relayout();
    PopoverController::contentSizeChanged(this);
}

// --- rotation ---

namespace {

void collectOnScreen(ViewController* vc, std::vector<std::shared_ptr<ViewController>>& out) {
    if (vc == nullptr) return;
    auto self = std::dynamic_pointer_cast<ViewController>(vc->shared_from_this());
    if (!self) return;
    out.push_back(self);
    for (auto& child : vc->childrenForAppearance()) collectOnScreen(child.get(), out);
    // Adds a controller before its children, and those before the presented screen.
    // presentedViewController() gives the same answer for the whole parent chain, so only the root
    // follows it; otherwise each child would add that screen again.
    if (auto presented = vc->presentedViewController(); presented && vc->rootAncestor() == vc)
        collectOnScreen(presented.get(), out);
}

}  // namespace

void ViewController::rotateInterface(Orientation to) {
    Orientation from = Device::orientation();
    auto window = Application::shared().keyWindow();
    // Shared pointers keep these controllers alive through the loops below, even if a callback
    // closes a screen.
    std::vector<std::shared_ptr<ViewController>> controllers;
    if (window) {
        if (auto root = std::dynamic_pointer_cast<ViewController>(window->rootViewController()))
            collectOnScreen(root.get(), controllers);
        for (auto& popover : PopoverController::visiblePopovers())
            collectOnScreen(popover->contentViewController().get(), controllers);
    }
    bool portrait = to == Orientation::Portrait || to == Orientation::PortraitUpsideDown;
    Size s = Device::screenSize();
    bool wasPortrait = s.height > s.width;
    // The sides swap only when the shape changes: 768 by 1024 turned to landscape becomes 1024 by
    // 768, and turning on to the opposite landscape keeps that.
    Size next = portrait == wasPortrait ? s : Size{s.height, s.width};
    constexpr double kRotationDuration = 0.4;
    // Each round reaches the whole list before the next begins. These two come while the device
    // still reports the old size.
    for (auto& c : controllers) c->willRotateToInterfaceOrientation(to, kRotationDuration);
    for (auto& c : controllers) c->viewWillTransitionToSize(next);
    // The device is updated before the window, so layout set off by the new frame reads the new
    // orientation and size.
    Device::setOrientation(to);
    Device::setScreenSize(next);
    if (window) window->setFrame({0, 0, next.width, next.height});
    // Asked for afresh, as the callbacks may have opened or closed popovers.
    for (auto& popover : PopoverController::visiblePopovers()) popover->relayout();
    for (auto& c : controllers) c->willAnimateRotationToInterfaceOrientation(to, kRotationDuration);
    for (auto& c : controllers) c->didRotateFromInterfaceOrientation(from);
}

// --- title and bars ---

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    barsChanged();
}

void ViewController::setToolbarItems(NavigationItem::Items items, bool animated) {
    toolbarItems_ = std::move(items);
    barsChanged();
}

void ViewController::barsChanged() {
    // Changes to the title, toolbar items and navigation item reach the container this way; with
    // no parent there is nobody to tell.
    if (parent_ != nullptr) parent_->childBarsChanged(this);
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    if (!editItem_) {
        // Made on first request, labelled for the current state; setEditing() updates it from then
        // on.
        editItem_ = BarButtonItem::system(editing_ ? SystemItem::Done : SystemItem::Edit);
        editItem_->setAction([this](BarButtonItem&) { setEditing(!editing_, true); });
    }
    return editItem_;
}

void ViewController::setEditing(bool editing, bool animated) {
    editing_ = editing;
    if (editItem_) {
        editItem_->setTitle(editing ? "Done" : "Edit");
        editItem_->setStyle(editing ? BarItemStyle::Done : BarItemStyle::Plain);
    }
}

// --- containment ---

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // Leaving the old parent first keeps a controller in one list of children at a time.
    child->removeFromParentViewController();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (parent == nullptr) return;
    // The parent's list may hold the last reference; without this, the first erase could destroy
    // the controller while the second still needs it.
    auto keep = std::dynamic_pointer_cast<ViewController>(shared_from_this());
    parent_ = nullptr;
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
    // A child removed in mid-transition gets no end call from the parent it left.
    auto& fwd = parent->forwarded_;
    fwd.erase(std::remove_if(fwd.begin(), fwd.end(), [this](const auto& c) { return c.get() == this; }), fwd.end());
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p != nullptr; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

ViewController* ViewController::rootAncestor() {
    ViewController* v = this;
    while (v->parent_ != nullptr) v = v->parent_;
    return v;
}

// --- presentation ---

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    ViewController* presenter = rootAncestor();
    // One presentation per root at a time. This refusal and the two below return without running
    // the completion.
    if (presenter->presentation_) {
        log::warning("a screen is already presented here; the new one is not shown");
        return;
    }
    if (controller->presenter_ != nullptr || controller->parent_ != nullptr) {
        log::warning("the screen to present is shown elsewhere already");
        return;
    }
    View* v = presenter->loadedView();
    if (v == nullptr || v->window() == nullptr) {
        log::warning("cannot present from a screen that is not in a window");
        return;
    }
    // The edit menu belongs to the screen the presented one covers.
    MenuController::shared().setMenuVisible(false);
    auto container = std::make_shared<PresentationContainer>(*presenter, std::move(controller));
    // Stored before show(), because the presented controller's coversScreen() looks the container
    // up here while its view loads.
    presenter->presentation_ = container;
    container->show(animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    ViewController* root = rootAncestor();
    // What the root presents is dismissed first; only a root that presents nothing is itself
    // dismissed, through its presenter. If A presents B and B presents C, a call on B removes C,
    // and another once that has ended removes B.
    ViewController* presenter = root->presentation_ ? root : root->presenter_;
    if (presenter == nullptr || !presenter->presentation_) {
        if (completion) completion();
        return;
    }
    // What the presented screen presents goes first, without its own transition.
    auto container = presenter->presentation_;
    // Unanimated, this finishes before it returns, so with A, B and C a call on A takes C out at
    // once and then moves B away.
    if (auto* inner = container->presented().get(); inner->presentation_) inner->dismissViewController(false);
    auto keepPresenter = std::dynamic_pointer_cast<ViewController>(presenter->shared_from_this());
    container->hide(animated, [keepPresenter, container, completion = std::move(completion)] {
        // The link stays until the transition ends, so presenting in the meantime is refused. It
        // is cleared before the completion, which can therefore present the next screen.
        if (keepPresenter->presentation_ == container) keepPresenter->presentation_.reset();
        container->presented()->presenter_ = nullptr;
        if (completion) completion();
    });
}

bool ViewController::frontHides(const Responder* responder) { return escapekey::hides(*this, responder); }

bool ViewController::escapeFront() { return escapekey::press(*this); }

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    const ViewController* v = this;
    while (v->parent_ != nullptr) v = v->parent_;
    return v->presentation_ ? v->presentation_->presented() : nullptr;
}

bool ViewController::presentsPanel() const {
    auto shown = presentedViewController();
    // An alert does not count as a panel.
    return shown && !std::dynamic_pointer_cast<AlertController>(shown);
}

ViewController* ViewController::presentingViewController() const {
    const ViewController* v = this;
    while (v->parent_ != nullptr) v = v->parent_;
    // Null unless the root of this controller's parent chain was itself presented.
    return v->presenter_;
}

}  // namespace platform::ui
