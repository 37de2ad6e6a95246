#include "platform/ui/controllers/EscapeKey.h"

#include <memory>

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/views/Window.h"

namespace platform::ui::escapekey {
namespace {

// What is in front of the root's screens, and the view that holds it.
struct Front {
    std::shared_ptr<AlertController> alert;
    std::shared_ptr<PopoverController> popover;
    std::shared_ptr<ViewController> screen;
    const View* view = nullptr;
};

bool inWindow(const View* view, const Window* window) { return view != nullptr && view->window() == window; }

Front front(ViewController& root) {
    Front f;
    const View* rootView = root.loadedView();
    const Window* window = rootView != nullptr ? rootView->window() : nullptr;
    if (window == nullptr) return f;
    const auto alerts = AlertController::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        if (inWindow((*it)->loadedView(), window)) {
            f.alert = *it;
            f.view = f.alert->loadedView();
            return f;
        }
    }
    const auto popovers = PopoverController::visiblePopovers();
    for (auto it = popovers.rbegin(); it != popovers.rend(); ++it) {
        const auto& content = (*it)->contentViewController();
        if (content && inWindow(content->loadedView(), window)) {
            f.popover = *it;
            f.view = content->loadedView();
            return f;
        }
    }
    std::shared_ptr<ViewController> top;
    for (auto next = root.presentedViewController(); next; next = next->presentedViewController()) top = next;
    if (top && top->loadedView() != nullptr) {
        f.screen = top;
        f.view = top->loadedView();
    }
    return f;
}

bool isInside(const Responder* responder, const View* view) {
    for (const Responder* r = responder; r != nullptr; r = r->nextResponder())
        if (r == view) return true;
    return false;
}

bool closesScreen(const BarButtonItem& item) {
    const auto which = item.systemItem();
    return item.isEnabled() && (which == SystemItem::Cancel || which == SystemItem::Stop);
}

// The innermost navigation stack shown in the controller with a page pushed over another.
NavigationController* pushedStack(ViewController& controller) {
    if (auto* navigation = dynamic_cast<NavigationController*>(&controller)) {
        if (auto top = navigation->topViewController())
            if (auto* inner = pushedStack(*top)) return inner;
        return navigation->viewControllers().size() > 1 ? navigation : nullptr;
    }
    for (const auto& child : controller.childrenForAppearance())
        if (auto* inner = child ? pushedStack(*child) : nullptr) return inner;
    return nullptr;
}

// Triggers the first enabled Cancel or close item of the page (left items first).
bool triggerCloseItem(const NavigationItem& item) {
    for (const auto* items : {&item.leftBarButtonItems(), &item.rightBarButtonItems()}) {
        for (const auto& candidate : *items) {
            if (candidate && closesScreen(*candidate)) {
                candidate->trigger();
                return true;
            }
        }
    }
    return false;
}

// On a page pushed over another: what its Back button does (back one page; the page keeps or
// commits what its leaving keeps); where its own left item stands in place of Back, its Cancel
// or close item, else back all the same. True when the front shows a pushed page.
bool leavePushedPage(ViewController& front) {
    auto* navigation = pushedStack(front);
    if (navigation == nullptr) return false;
    const NavigationItem& item = navigation->topViewController()->navigationItem();
    const bool backShown = item.leftBarButtonItems().empty() && !item.hidesBackButton();
    if (backShown || (!triggerCloseItem(item) && !item.hidesBackButton())) navigation->popViewController(true);
    return true;
}

// The first page of a screen: its Cancel or close item.
void closeScreen(ViewController& screen) {
    auto* navigation = dynamic_cast<NavigationController*>(&screen);
    std::shared_ptr<ViewController> page = navigation != nullptr ? navigation->topViewController() : nullptr;
    triggerCloseItem((page ? *page : screen).navigationItem());
}

}  // namespace

bool hides(ViewController& root, const Responder* responder) {
    const Front f = front(root);
    return f.view != nullptr && !isInside(responder, f.view);
}

bool press(ViewController& root) {
    // The edit menu lies over everything in its window: Escape puts it away, as any menu.
    auto& menu = MenuController::shared();
    const View* rootView = root.loadedView();
    if (rootView != nullptr && rootView->window() != nullptr && menu.isMenuVisibleIn(rootView->window())) {
        menu.setMenuVisible(false, true);
        return true;
    }
    const Front f = front(root);
    if (f.alert) {
        if (f.alert->style() == AlertStyle::ActionSheet || f.alert->cancelActionIndex()) f.alert->cancel();
        return true;
    }
    // A page pushed inside a popover or a screen is left first; only the first page closes.
    if (f.popover) {
        const auto& content = f.popover->contentViewController();
        if (!content || !leavePushedPage(*content)) f.popover->dismissFromOutside();
        return true;
    }
    if (f.screen) {
        if (!leavePushedPage(*f.screen)) closeScreen(*f.screen);
        return true;
    }
    return false;
}

}  // namespace platform::ui::escapekey
