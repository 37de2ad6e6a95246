/*
 * Shows alerts and action sheets and reports the chosen action once. The controller keeps the
 * actions, its view lays out and draws the box and buttons, and a tap travels from a button
 * through chooseAction to finish, which dismisses first and then runs the handler. A sheet on a
 * tablet goes into a popover; everything else is presented over the topmost screen. A list of weak
 * pointers records what is showing. The index-based classes at the end wrap a controller and
 * translate its actions into button numbers.
 */
#include "platform/ui/controllers/AlertController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/Context.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

constexpr double kPadding = 16;
constexpr double kSheetWidth = 304;       // tablet sheet in its popover
constexpr double kSheetMargin = 8;        // phone sheet: from the screen's edges and between groups
constexpr double kSheetButtonHeight = 57;
constexpr double kTextGap = 4;
constexpr double kButtonTitleInset = 8;  // between a button's title and its edges

// The entries are weak, so the list keeps no alert alive; readers must expect expired ones.
std::vector<std::weak_ptr<AlertController>>& shownList() {
    static auto* list = [] {
        auto* made = new std::vector<std::weak_ptr<AlertController>>();
        registerReset("platform.ui.AlertController", [made] { made->clear(); });
        return made;
    }();
    return *list;
}

gfx::Font messageFont() { return gfx::Font::systemFont(13); }

// Measuring in build and drawing in the button both use this, so the side-by-side test judges the
// font that is really drawn.
gfx::Font buttonFont(const AlertController& owner, const AlertAction& a) {
    gfx::Font f = a.style == AlertActionStyle::Cancel ? look::titleFont() : look::bodyFont();
    if (owner.style() == AlertStyle::ActionSheet && !Device::isTablet()) f = f.withSize(20);
    return f;
}

// Rounded up to whole points. Zero for an empty text is what callers test to leave out that part
// and its gap.
double textHeight(const std::string& text, const gfx::Font& font, double width) {
    if (text.empty()) return 0;
    return std::ceil(gfx::measureText(text, font, {width, 0}).height);
}

// One button; a tap lifted inside chooses its action.
class AlertButton : public View {
public:
    AlertButton(AlertController* owner, std::size_t index, const Rect& frame) : View(frame), owner_(owner), index_(index) {
        setAccessibilityIdentifier(owner->actions()[index].title);
    }
    // The position in the controller's full action list, not among the buttons shown. It stays
    // good because addAction only appends.
    std::size_t index() const { return index_; }
    void drawRect(gfx::Context& ctx, const Rect&) override {
        const AlertAction& a = owner_->actions()[index_];
        if (pressed_) {
            ctx.setFillColor(gfx::Color::black().withAlpha(0.08));
            ctx.fillRect(bounds());
        }
        const gfx::Font f = buttonFont(*owner_, a);
        gfx::Color c = a.style == AlertActionStyle::Destructive ? look::destructive() : look::tint();
        Size s = gfx::measureText(a.title, f);
        Rect b = bounds();
        // The title is one line, centred on the button's middle; a button 304 wide leaves it 288
        // before it is truncated.
        ctx.drawText(a.title, {b.x + kButtonTitleInset, b.midY() - s.height / 2, b.width - 2 * kButtonTitleInset, s.height}, f,
                     c, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail);
    }
    void touchesBegan(const TouchSet&, const Event&) override {
        pressed_ = true;
        setNeedsDisplay();
    }
    void touchesMoved(const TouchSet& t, const Event&) override {
        // The highlight follows the finger: sliding off releases the button, sliding back presses
        // it again, and a redraw is asked for only on a change.
        bool in = bounds().contains(t.anyObject()->locationInView(this));
        if (in != pressed_) {
            pressed_ = in;
            setNeedsDisplay();
        }
    }
    void touchesEnded(const TouchSet&, const Event&) override {
        // No position is tested here; the flag left by the last move decides whether the lift
        // counts.
        bool fire = pressed_;
        pressed_ = false;
        setNeedsDisplay();
        if (fire && owner_ != nullptr) {
            // Dismissal may drop the last other reference to the controller, which this button
            // knows by a plain pointer, so it is held until chooseAction returns.
            auto keep = owner_->shared_from_this();
            owner_->chooseAction(index_);
        }
    }
    void touchesCancelled(const TouchSet&, const Event&) override {
        pressed_ = false;
        setNeedsDisplay();
    }

private:
    AlertController* owner_;
    std::size_t index_;
    bool pressed_ = false;
};

}  // namespace

// The alert's box, the phone sheet's two groups, or the tablet sheet's popover content; draws
// the backgrounds, texts and separators, and holds the buttons.
class AlertController::BoxView : public View {
public:
    explicit BoxView(AlertController* owner) : owner_(owner) {}

    // Lays out the buttons inside `box` (this view's coordinates) and remembers the parts.
    void build() {
        // Walks over a copy, since removing a view changes the list of subviews.
        for (auto& b : std::vector<std::shared_ptr<View>>(subviews())) b->removeFromSuperview();
        buttons_.clear();
        Rect b = bounds();
        const bool sheet = owner_->style() == AlertStyle::ActionSheet;
        const bool tabletSheet = sheet && owner_->asPopover();
        std::vector<std::size_t> shown = owner_->shownActions();
        std::optional<std::size_t> apart;  // the phone sheet's separate cancel button
        // shownActions puts a sheet's cancel last, so looking at the last entry is enough.
        if (sheet && !tabletSheet && !shown.empty() && owner_->actions()[shown.back()].style == AlertActionStyle::Cancel) {
            apart = shown.back();
            shown.pop_back();
        }
        // On a phone 375 wide the sheet is 359 wide, and its texts get 327.
        double width = sheet ? (tabletSheet ? kSheetWidth : b.width - 2 * kSheetMargin) : look::kAlertWidth;
        double buttonHeight = sheet && !tabletSheet ? kSheetButtonHeight : look::kAlertButtonHeight;
        double textWidth = width - 2 * kPadding;
        double th = textHeight(owner_->alertTitle(), sheet ? look::headerFont() : look::titleFont(), textWidth);
        double mh = textHeight(owner_->message(), messageFont(), textWidth);
        // Both texts with heights 20 and 32 give 16 + 20 + 4 + 32 + 16 = 88; a title alone gives
        // 52. With neither there is no header, and the buttons start at the box's top.
        // panelContentSize repeats this sum and must change with it.
        double header = (th > 0 || mh > 0) ? kPadding + th + (th > 0 && mh > 0 ? kTextGap : 0) + mh + kPadding : 0;
        // Two buttons side by side while both titles fit their half, else one above the other.
        bool sideBySide = !sheet && shown.size() == 2;
        for (std::size_t i : shown) {
            const AlertAction& a = owner_->actions()[i];
            // In a box 280 wide a half is 140, so a title wider than 124 stacks the buttons.
            if (sideBySide && gfx::measureText(a.title, buttonFont(*owner_, a)).width > width / 2 - 2 * kButtonTitleInset)
                sideBySide = false;
        }
        // One above the other, cancel goes last, as with more buttons.
        if (!sideBySide && !sheet && shown.size() == 2 && owner_->actions()[shown[0]].style == AlertActionStyle::Cancel)
            std::swap(shown[0], shown[1]);
        double buttonsHeight = sideBySide ? buttonHeight : buttonHeight * double(shown.size());
        double height = header + buttonsHeight;
        double x = 0, y = 0;
        if (tabletSheet) {
            x = 0;
            y = 0;
        } else if (sheet) {
            x = kSheetMargin;
            // Three buttons without a header on a screen 667 tall with no bottom inset: the group
            // is 171, the total 171 + 65 + 8 = 244, and y is 423. The cancel button then ends at
            // 659, 8 above the edge.
            double total = height + (apart ? kSheetMargin + buttonHeight : 0) + kSheetMargin;
            y = b.height - total - Device::safeAreaInsets().bottom;
        } else {
            // Rounded so that the centred box starts on whole points.
            x = std::round((b.width - width) / 2);
            y = std::round((b.height - height) / 2);
        }
        box_ = {x, y, width, height};
        titleRect_ = {x + kPadding, y + kPadding, textWidth, th};
        // Without a title th is 0, so the message moves up to the title's place, one padding below
        // the top.
        messageRect_ = {x + kPadding, titleRect_.maxY() + (th > 0 && mh > 0 ? kTextGap : 0), textWidth, mh};
        separators_.clear();
        double by = y + header;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            Rect r = sideBySide ? Rect{x + width / 2 * double(i), by, width / 2, buttonHeight}
                                : Rect{x, by + buttonHeight * double(i), width, buttonHeight};
            // A line runs along a button's top edge. The first of a stack without a header gets
            // none, as the box's own edge is there.
            if (header > 0 || i > 0 || sideBySide) separators_.push_back({r.x, r.y, r.width, look::kHairline});
            // The upright line between the two halves.
            if (sideBySide && i == 1) separators_.push_back({r.x, r.y, look::kHairline, r.height});
            addButton(shown[i], r);
        }
        if (apart) {
            cancelBox_ = {x, box_.maxY() + kSheetMargin, width, buttonHeight};
            addButton(*apart, cancelBox_);
        } else {
            // An empty rectangle tells drawRect and the tap test that there is no separate cancel
            // group; it also clears the one from an earlier build.
            cancelBox_ = {};
        }
        setNeedsDisplay();
    }
    Size contentSize() const { return {box_.width, box_.height}; }

    // Buttons are made again only when the actions or the size changed: a tap's button must
    // outlive the layout pass that precedes it.
    void layoutSubviews() override {
        // A size change after rotation or inside a popover rebuilds the parts, as does the stale
        // flag; any other pass leaves the buttons alone.
        if (!stale && bounds().size() == builtFor_) return;
        stale = false;
        builtFor_ = bounds().size();
        build();
    }
    // Starts true so the first layout builds; addAction sets it again for a box already loaded.
    bool stale = true;

    void drawRect(gfx::Context& ctx, const Rect&) override {
        const bool sheet = owner_->style() == AlertStyle::ActionSheet;
        const bool tabletSheet = sheet && owner_->asPopover();
        // Inside a popover neither the dimming nor the box is painted, only the texts and
        // separators.
        if (!tabletSheet) {
            ctx.setFillColor(gfx::Color::black().withAlpha(sheet ? look::kDimmingAlpha : 0.2));
            ctx.fillRect(bounds());
        }
        double corner = sheet ? look::kFormSheetCorner + 3 : look::kAlertCorner;
        ctx.setFillColor(gfx::Color::white(0.97));
        if (!tabletSheet) {
            ctx.beginPath();
            ctx.addRoundedRect(box_, corner);
            ctx.fill();
        }
        if (!cancelBox_.isEmpty()) {
            ctx.setFillColor(look::plainBackground());
            ctx.beginPath();
            ctx.addRoundedRect(cancelBox_, corner);
            ctx.fill();
        }
        // The fonts here must be those build measured with, or the text no longer fits its
        // rectangle.
        if (!owner_->alertTitle().empty())
            ctx.drawText(owner_->alertTitle(), titleRect_, sheet ? look::headerFont() : look::titleFont(),
                         sheet ? look::secondaryText() : look::text(), gfx::TextAlignment::Center);
        if (!owner_->message().empty())
            ctx.drawText(owner_->message(), messageRect_, messageFont(), sheet ? look::secondaryText() : look::text(),
                         gfx::TextAlignment::Center);
        ctx.setFillColor(look::separator());
        for (const Rect& s : separators_) ctx.fillRect(s);
    }

    // A tap on the dimmed area of a phone sheet cancels it; an alert ignores it.
    void touchesEnded(const TouchSet& t, const Event&) override {
        Point p = t.anyObject()->locationInView(this);
        // The 8-point gap between the two groups counts as outside, so a tap there cancels too.
        if (owner_->style() != AlertStyle::ActionSheet || box_.contains(p) || cancelBox_.contains(p)) return;
        // Holds the controller while cancel dismisses it, as in the button's tap.
        auto keep = owner_->shared_from_this();
        owner_->cancel();
    }
    // Pressing and sliding on the background do nothing; the lift alone decides.
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

    // Not owning: the controller creates this view in loadView and passes itself in.
    AlertController* owner_;

private:
    // The index is the one in the full action list, and the rectangle is in this view's
    // coordinates.
    void addButton(std::size_t index, const Rect& r) {
        auto button = std::make_shared<AlertButton>(owner_, index, r);
        addSubview(button);
        buttons_.push_back(button);
    }
    std::vector<std::shared_ptr<View>> buttons_;
    std::vector<Rect> separators_;
    // Set by build and read by drawing and by the tap test, so they describe the last layout.
    Rect box_, cancelBox_, titleRect_, messageRect_;
    Size builtFor_;
};

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message, AlertStyle style) {
    // The object needs a shared owner from the start, because show and finish call
    // shared_from_this.
    return std::shared_ptr<AlertController>(new AlertController(std::move(title), std::move(message), style));
}

AlertController::AlertController(std::string title, std::string message, AlertStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    // The view paints a translucent dimming over its whole area, so the screen beneath has to stay
    // visible.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setAutomaticallyAdjustsScrollViewInsets(false);
}

AlertController::~AlertController() = default;

// Replaces the action's handler; an index out of range is ignored. finish reads the handler at the
// moment of choice, so a change made while the alert is showing still counts.
void AlertController::setActionHandler(std::size_t index, std::function<void()> handler) {
    if (index < actions_.size()) actions_[index].handler = std::move(handler);
}

void AlertController::addAction(AlertAction action) {
    if (action.style == AlertActionStyle::Cancel && cancelActionIndex()) {
        log::warning("an alert takes one cancel button; \"" + action.title + "\" is left out");
        return;
    }
    actions_.push_back(std::move(action));
    // A loaded box is rebuilt at its next layout; one not loaded yet picks the action up in its
    // first build.
    if (auto* box = dynamic_cast<BoxView*>(loadedView())) {
        box->stale = true;
        box->setNeedsLayout();
    }
}

// The first match is the sole one, since addAction refuses a second cancel.
std::optional<std::size_t> AlertController::cancelActionIndex() const {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style == AlertActionStyle::Cancel) return i;
    return std::nullopt;
}

// Returns indices into the full list in display order. An alert with OK, Cancel gives 1, 0; with
// A, Cancel, B it gives 0, 2, 1. Cancel is left out in a popover, where dismissing takes its
// place, and when its title is empty; finish can still choose it.
std::vector<std::size_t> AlertController::shownActions() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style != AlertActionStyle::Cancel) out.push_back(i);
    if (auto c = cancelActionIndex(); c && !asPopover() && !actions_[*c].title.empty()) {
        // Two buttons side by side put cancel on the left, as the platform does.
        if (style_ == AlertStyle::Alert && out.size() == 1) out.insert(out.begin(), *c);
        else out.push_back(*c);
    }
    return out;
}

// Layout, drawing, sizing and presentation all branch on this, so they agree on the form.
bool AlertController::asPopover() const { return style_ == AlertStyle::ActionSheet && Device::isTablet(); }

void AlertController::setSourceRect(const Rect& rect, View* view) {
    sourceRect_ = rect;
    // Held weakly, so a view that goes away before show leads to the centred fallback.
    sourceView_ = view != nullptr ? view->weak_from_this() : std::weak_ptr<View>{};
    // show prefers a bar button item, so an older one is dropped for this rectangle to take
    // effect.
    sourceItem_.reset();
}

void AlertController::setSourceBarButtonItem(std::shared_ptr<BarButtonItem> item) { sourceItem_ = std::move(item); }

void AlertController::loadView() {
    Size s = Device::screenSize();
    auto box = std::make_shared<BoxView>(this);
    // Starts at full screen size; the mask lets it follow its container, and a new size triggers a
    // rebuild.
    box->setFrame({0, 0, s.width, s.height});
    box->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(box);
}

Size AlertController::panelContentSize() const {
    // The tablet sheet's popover: as tall as its title and buttons.
    double textWidth = kSheetWidth - 2 * kPadding;
    double th = textHeight(alertTitle_, look::headerFont(), textWidth);
    double mh = textHeight(message_, messageFont(), textWidth);
    double header = (th > 0 || mh > 0) ? kPadding + th + (th > 0 && mh > 0 ? kTextGap : 0) + mh + kPadding : 0;
    // Cancel is not counted, as shownActions omits it here: two actions plus cancel give two
    // button heights.
    return {kSheetWidth, header + look::kAlertButtonHeight * double(shownActions().size())};
}

void AlertController::show(bool animated, ViewController* from) {
    // A second call while the alert is up changes nothing.
    if (showing_) return;
    ViewController* host = from;
    std::shared_ptr<ViewControllerBase> rootBase;
    if (host == nullptr) {
        auto window = Application::shared().keyWindow();
        if (window) rootBase = window->rootViewController();
        host = dynamic_cast<ViewController*>(rootBase.get());
    }
    if (host == nullptr) {
        log::warning("no screen to show the alert \"" + alertTitle_ + "\" over");
        return;
    }
    // Climbs to the outermost controller, then follows whatever is presented on top, so the alert
    // lands above other modal screens.
    host = host->rootAncestor();
    while (auto presented = host->presentedViewController()) host = presented->rootAncestor();
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    showing_ = true;
    finishing_ = false;
    shownList().push_back(self);
    if (asPopover()) {
        popover_ = PopoverController::create(self);
        // A strong pointer here would form a cycle, because the controller owns the popover that
        // holds this callback.
        std::weak_ptr<AlertController> weak = self;
        popover_->didDismiss = [weak](PopoverController&) {
            // Dismissing the popover counts as cancel; with no cancel action it closes without a
            // handler.
            if (auto a = weak.lock()) a->finish(a->cancelActionIndex());
        };
        // The anchor is the bar button if it has a view, else the source rectangle if its view is
        // in a window, else the middle of the host: (512, 384) on a 1024 x 768 view.
        if (sourceItem_ && sourceItem_->shownView()) {
            popover_->presentFromBarButtonItem(*sourceItem_, ArrowAny, animated);
        } else if (auto v = sourceView_.lock(); v && v->window() != nullptr) {
            popover_->presentFromRect(sourceRect_, v.get(), ArrowAny, animated);
        } else {
            View* hv = host->view().get();
            Rect b = hv->bounds();
            popover_->presentFromRect({b.midX(), b.midY(), 1, 1}, hv, ArrowAny, animated);
        }
        return;
    }
    host->presentViewController(self, animated);
    // Without a presenter the presentation did not happen; the marks made above are undone so that
    // show can be tried again.
    if (presentingViewController() == nullptr) {
        showing_ = false;
        auto& list = shownList();
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.lock() == self; }), list.end());
    }
}

void AlertController::chooseAction(std::size_t index) {
    if (index < actions_.size()) finish(index);
}

// Without a cancel action the index is empty: the alert closes and no handler runs.
void AlertController::cancel() { finish(cancelActionIndex()); }

// The single way out for taps, cancel and popover dismissal. The two flags let one call through
// per show, so a second tap during the dismissal is ignored.
void AlertController::finish(std::optional<std::size_t> index) {
    if (!showing_ || finishing_) return;
    // Keeps the controller alive while the list entry, the popover and the presentation let go of
    // it.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    finishing_ = true;
    showing_ = false;
    auto& list = shownList();
    // Expired entries of other alerts are swept out as well.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.expired() || w.lock() == self; }),
               list.end());
    // Copied, so it no longer depends on the action list when it runs.
    std::function<void()> handler;
    if (index && *index < actions_.size()) handler = actions_[*index].handler;
    if (popover_) {
        auto popover = std::move(popover_);
        popover_.reset();
        // Removed before dismissing, so that closing from here does not report back as a cancel.
        popover->didDismiss = nullptr;
        popover->dismiss(true);
        finishing_ = false;
        if (handler) handler();
        return;
    }
    // The handler waits for the dismissal to complete, so it can present something new; the
    // captured self keeps the controller until then.
    dismissViewController(true, [self, handler] {
        self->finishing_ = false;
        if (handler) handler();
    });
}

// In the order they were shown, the latest last. The results are strong pointers, so a caller that
// stores them prolongs the alerts' lives.
std::vector<std::shared_ptr<AlertController>> AlertController::visibleAlerts() {
    std::vector<std::shared_ptr<AlertController>> out;
    for (auto& w : shownList())
        if (auto a = w.lock()) out.push_back(a);
    return out;
}

// --- index-based forms ---

AlertView::AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : controller_(AlertController::create(std::move(title), std::move(message))), hasCancel_(cancelButtonTitle.has_value()) {
    // Cancel comes first and takes index 0, the others follow: "No" with "Yes" and "Later" gives
    // 0, 1 and 2. Without cancel the others start at 0.
    if (cancelButtonTitle) controller_->addAction({*cancelButtonTitle, AlertActionStyle::Cancel, {}});
    for (auto& t : otherButtonTitles) controller_->addAction({t, AlertActionStyle::Default, {}});
}

void AlertView::show() {
    // The handlers carry the callback: the alert may outlive this object.
    auto callback = std::make_shared<std::function<void(int)>>(clickedButtonAtIndex);
    for (std::size_t i = 0; i < controller_->actions().size(); ++i)
        controller_->setActionHandler(i, [callback, i] {
            if (*callback) (*callback)(static_cast<int>(i));
        });
    controller_->show(true);
}

ActionSheet::ActionSheet(std::string title, std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), cancel_(std::move(cancelButtonTitle)), destructive_(std::move(destructiveButtonTitle)),
      others_(std::move(otherButtonTitles)) {
    // Numbers run destructive, others, cancel: one destructive, two others and a cancel give 0, 1,
    // 2, 3 and a count of 4. build hands out its numbers in the same order and must stay in step.
    int n = 0;
    if (destructive_) destructiveIndex_ = n++;
    n += static_cast<int>(others_.size());
    if (cancel_) cancelIndex_ = n++;
    count_ = n;
}

// Makes a new controller for every showing, with the callback as it is now, so it has to run
// before the source is set.
void ActionSheet::build() {
    controller_ = AlertController::create(title_, "", AlertStyle::ActionSheet);
    auto callback = std::make_shared<std::function<void(int)>>(clickedButtonAtIndex);
    // Binds one button number to the shared callback; an empty callback is skipped when the button
    // is chosen.
    auto report = [callback](int index) {
        return [callback, index] {
            if (*callback) (*callback)(index);
        };
    };
    int n = 0;
    if (destructive_) controller_->addAction({*destructive_, AlertActionStyle::Destructive, report(n++)});
    for (auto& t : others_) controller_->addAction({t, AlertActionStyle::Default, report(n++)});
    // Without a cancel button, a tap outside still reports -1.
    controller_->addAction({cancel_.value_or(""), AlertActionStyle::Cancel, report(cancelIndex_)});
}

void ActionSheet::showFromRect(const Rect& rect, View* view, bool animated) {
    build();
    controller_->setSourceRect(rect, view);
    controller_->show(animated);
}

// If the item has no view on screen, show falls back to the middle of the host, as no source
// rectangle was set.
void ActionSheet::showFromBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    build();
    controller_->setSourceBarButtonItem(std::move(item));
    controller_->show(animated);
}

void ActionSheet::showInView(View* view) {
    build();
    // With no view the source stays unset, and a tablet sheet points at the middle of the host.
    if (view != nullptr) controller_->setSourceRect(view->bounds(), view);
    controller_->show(true);
}

}  // namespace platform::ui
