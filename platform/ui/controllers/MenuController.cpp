/*
 * Shows one bar of edit commands in the target view's window and runs the chosen one.
 * setTargetRect stores where to aim, setMenuVisible builds a MenuView from shownItems and adds it
 * to the window, and a tap goes from that view to choose. visible_ is set while a menu is up and
 * empty otherwise, and the visibility questions are answered from it. The responder is asked
 * afresh which commands it can perform, so one that has become impossible since the menu appeared
 * is refused by choose.
 */
#include "platform/ui/controllers/MenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

constexpr double kMenuHeight = 36;
constexpr double kItemPadding = 12;
constexpr double kGap = 8;  // between the menu and its target
constexpr double kCorner = 8;

gfx::Font menuFont() { return gfx::Font::systemFont(14); }

}  // namespace

class MenuController::MenuView : public View {
public:
    MenuView(std::vector<MenuItem> items, const Rect& frame) : View(frame), items_(std::move(items)) {
        for (auto& item : items_) widths_.push_back(std::ceil(gfx::measureText(item.title, menuFont()).width) + 2 * kItemPadding);
    }
    // Gives the frame's width before the view exists, so it must add up the same way as widths_ in
    // the constructor. A title 30.4 wide takes 31 + 24 = 55.
    static double widthFor(const std::vector<MenuItem>& items) {
        double w = 0;
        for (auto& item : items) w += std::ceil(gfx::measureText(item.title, menuFont()).width) + 2 * kItemPadding;
        return w;
    }
    void drawRect(gfx::Context& ctx, const Rect&) override {
        Rect b = bounds();
        ctx.setFillColor(gfx::Color::white(0.1, 0.92));
        ctx.beginPath();
        ctx.addRoundedRect(b, kCorner);
        ctx.fill();
        double x = 0;
        gfx::Font f = menuFont();
        double th = gfx::measureText("Ag", f).height;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i > 0) {
                ctx.setFillColor(gfx::Color::white(1, 0.3));
                ctx.fillRect({x, 6, look::kHairline, b.height - 12});
            }
            ctx.drawText(items_[i].title, {x, (b.height - th) / 2, widths_[i], th}, f, gfx::Color::white(1),
                         gfx::TextAlignment::Center);
            x += widths_[i];
        }
    }
    void touchesEnded(const TouchSet& t, const Event&) override {
        Point p = t.anyObject()->locationInView(this);
        double x = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (p.x >= x && p.x < x + widths_[i]) {
                // Copied because choose takes the menu down, which can destroy this view and its
                // items_; nothing of the view is used after the call.
                std::string title = items_[i].title;
                MenuController::shared().choose(title);
                return;
            }
            x += widths_[i];
        }
    }
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    std::vector<MenuItem> items_;
    std::vector<double> widths_;
};

MenuController& MenuController::shared() {
    // Made once and not deleted, so the pointer captured by the reset function stays valid.
    static MenuController* menu = [] {
        auto* made = new MenuController();
        registerReset("platform.ui.MenuController", [made] {
            if (made->visible_) made->visible_->removeFromSuperview();
            made->visible_.reset();
            made->items_.clear();
            made->targetView_.reset();
            made->targetRect_ = {};
        });
        return made;
    }();
    return *menu;
}

void MenuController::setTargetRect(const Rect& rect, View* view) {
    // A menu already showing keeps its place until setMenuVisible(true) builds it again.
    targetRect_ = rect;
    targetView_ = view != nullptr ? view->weak_from_this() : std::weak_ptr<View>{};
}

Responder* MenuController::target() const {
    auto view = targetView_.lock();
    Window* w = view ? view->window() : nullptr;
    // The first responder of the view's window comes before the view itself; with no target view
    // left the result is null.
    if (w != nullptr && w->firstResponder() != nullptr) return w->firstResponder();
    return view.get();
}

std::vector<MenuItem> MenuController::shownItems() const {
    std::vector<MenuItem> out;
    Responder* r = target();
    if (r == nullptr) return out;
    const MenuItem standard[] = {{"Cut", kCutAction}, {"Copy", kCopyAction}, {"Paste", kPasteAction}, {"Delete", kDeleteAction}};
    for (const auto& item : standard)
        if (r->canPerformAction(item.action)) out.push_back(item);
    for (const auto& item : items_)
        if (r->canPerformAction(item.action)) out.push_back(item);
    return out;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
    // The old menu goes first in both cases, so showing again replaces it.
    if (visible_) {
        visible_->removeFromSuperview();
        visible_.reset();
    }
    if (!visible) return;
    auto view = targetView_.lock();
    Window* w = view ? view->window() : nullptr;
    std::vector<MenuItem> items = shownItems();
    if (w == nullptr || items.empty()) return;
    Rect t = view->convertRect(targetRect_, nullptr);
    double width = MenuView::widthFor(items);
    Rect screen = w->bounds();
    // In a window 320 wide, a menu of 200 centred on 300 would start at 200 and is held to 320 - 8
    // - 200 = 112. The inner max keeps the upper limit from falling below the lower one, which
    // std::clamp forbids; a menu wider than the window starts at 8.
    double x = std::clamp(t.midX() - width / 2, screen.minX() + kGap, std::max(screen.minX() + kGap, screen.maxX() - kGap - width));
    // A target top at 30 gives 30 - 8 - 36 = -14, so the menu goes 8 below the target instead.
    double y = t.minY() - kGap - kMenuHeight;
    if (y < screen.minY() + look::kStatusBarHeight) y = t.maxY() + kGap;
    visible_ = std::make_shared<MenuView>(items, Rect{std::round(x), std::round(y), width, kMenuHeight});
    w->addSubview(visible_);
}

bool MenuController::choose(const std::string& title) {
    // Only what shows can be chosen, and only while its view is where the menu is.
    auto view = targetView_.lock();
    if (!visible_ || !view || view->window() != visible_->window()) return false;
    Responder* r = target();
    for (const auto& item : shownItems()) {
        if (item.title != title) continue;
        // Closed before the action runs, so a menu the action opens stays. The item is in a list
        // the loop holds, not in the view just removed.
        setMenuVisible(false);
        if (r != nullptr) r->performAction(item.action);
        return true;
    }
    return false;
}

bool MenuController::isMenuVisibleFor(const View* view) const {
    // A target that has gone locks to null, which would match a null view without the check on it.
    return visible_ != nullptr && view != nullptr && targetView_.lock().get() == view;
}

void MenuController::viewWillLeaveWindow(const View* view) {
    if (!visible_ || view == nullptr) return;
    auto target = targetView_.lock();
    if (target && target->isDescendantOf(view)) setMenuVisible(false);
}

bool MenuController::isMenuVisibleIn(const View* window) const {
    return visible_ != nullptr && window != nullptr && visible_->window() == window;
}

Rect MenuController::menuFrame() const { return visible_ ? visible_->frame() : Rect{}; }

}  // namespace platform::ui
