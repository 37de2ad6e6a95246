/*
 * Puts one presented controller on screen and takes it off again. show() places either a dimmed
 * panel or the bare view in the window, opens the appearance transitions, moves the views through
 * runTransition() and closes the transitions in its end step; hide() does the reverse. Whether the
 * presenter disappears underneath is settled once in the constructor and read by both, so its
 * disappearing and reappearing stay paired. The end steps hold a shared pointer to the container,
 * which keeps it alive until the transition is over.
 */
#include "platform/ui/controllers/PresentationContainer.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Transition.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

// The form sheet's white panel with rounded corners; the presented view sits inside, inset
// from the corners' curve by nothing (its own background is drawn clipped to the panel).
class SheetPanel : public View {
public:
    using View::View;
    void drawRect(gfx::Context& ctx, const Rect&) override {
        ctx.setFillColor(look::plainBackground());
        ctx.beginPath();
        ctx.addRoundedRect(bounds(), look::kFormSheetCorner);
        ctx.fill();
    }
};

}  // namespace

PresentationContainer::PresentationContainer(ViewController& presenter, std::shared_ptr<ViewController> presented)
    : presenter_(&presenter), presented_(std::move(presented)) {
    switch (presented_->modalPresentationStyle()) {
        case ModalPresentationStyle::FullScreen: covers_ = true; break;
        // On a phone a form sheet covers, and show() then treats it as a full-screen view: no
        // dimming, no panel, and the presenter hidden at the end.
        case ModalPresentationStyle::FormSheet: covers_ = !Device::isTablet(); break;
        case ModalPresentationStyle::OverFullScreen: covers_ = false; break;
    }
}

PresentationContainer::~PresentationContainer() {
    // Matters for a container released before hide() has ended; after that, the end step has
    // already taken both views out.
    if (dimming_) dimming_->removeFromSuperview();
    if (panel_) panel_->removeFromSuperview();
}

View* PresentationContainer::containerView() const {
    // Null when there is no panel and the presented view is not loaded.
    return panel_ ? panel_.get() : presented_->loadedView();
}

Rect PresentationContainer::panelFrame() const {
    auto window = window_.lock();
    Size screen = window ? window->bounds().size() : Device::screenSize();
    Size want = presented_->panelContentSize();
    // One missing side replaces both with the defaults, so a half-set size is not mixed with them.
    if (want.width <= 0 || want.height <= 0) want = {look::kFormSheetWidth, look::kFormSheetHeight};
    want.width = std::min(want.width, screen.width);
    want.height = std::min(want.height, screen.height - look::kStatusBarHeight);
    // Centred on the whole screen and rounded to whole points: a 540 by 620 panel on a 1024 by 768
    // screen lands at (242, 74).
    return {std::round((screen.width - want.width) / 2), std::round((screen.height - want.height) / 2), want.width,
            want.height};
}

void PresentationContainer::relayout() {
    // A bare view needs nothing here: its flexible width and height let it follow the window.
    if (!panel_) return;
    panel_->setFrame(panelFrame());
}

void PresentationContainer::show(bool animated, std::function<void()> completion) {
    auto keep = shared_from_this();
    // Set before the view is loaded, because coversScreen() and the layout guides look at the
    // presenter and viewDidLoad() may ask for them.
    presented_->presenter_ = presenter_;
    std::shared_ptr<Window> window;
    if (View* v = presenter_->loadedView(); v != nullptr && v->window() != nullptr)
        window = std::static_pointer_cast<Window>(v->window()->shared_from_this());
    window_ = window;
    bool sheet = presented_->modalPresentationStyle() == ModalPresentationStyle::FormSheet && !covers_;
    presented_->setInPanel(sheet);
    std::shared_ptr<View> view = presented_->view();
    Rect full = window ? window->bounds() : Rect{};

    // A presenter that stays visible gets no appearance calls. A covered one is told it will
    // disappear before the new screen is told it will appear.
    if (covers_) presenter_->beginAppearanceTransition(false, animated);
    presented_->beginAppearanceTransition(true, animated);

    if (sheet) {
        dimming_ = std::make_shared<View>(full);
        dimming_->setBackgroundColor(gfx::Color::black().withAlpha(look::kDimmingAlpha));
        dimming_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        panel_ = std::make_shared<SheetPanel>(panelFrame());
        panel_->setClipsToBounds(true);
        panel_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
        view->setFrame(panel_->bounds());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        panel_->addSubview(view);
        if (window) {
            // The dimming view goes in first so that it lies beneath the panel.
            window->addSubview(dimming_);
            window->addSubview(panel_);
        }
    } else {
        view->setFrame(full);
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        if (window) window->addSubview(view);
    }
    presented_->adjustScrollInsets();

    View* moving = sheet ? panel_.get() : view.get();
    // The resting frame is noted before the view is moved to its start. In a window 1024 high, a
    // view resting at y 0 starts at y 1024 and slides up; OverFullScreen stays in place and fades
    // in instead.
    Rect finalFrame = moving->frame();
    bool slide = animated && presented_->modalPresentationStyle() != ModalPresentationStyle::OverFullScreen;
    if (slide) moving->setFrame(finalFrame.offset(0, full.height));
    if (dimming_ && animated) dimming_->setAlpha(0);
    if (!slide && animated) moving->setAlpha(0);
    runTransition(
        animated, look::kModalDuration,
        [&] {
            moving->setFrame(finalFrame);
            moving->setAlpha(1);
            if (dimming_) dimming_->setAlpha(1);
        },
        [keep, completion = std::move(completion)] {
            keep->presented_->endAppearanceTransition();
            if (keep->covers_) {
                keep->presenter_->endAppearanceTransition();
                // Hidden only at the end, since the presenter still shows behind the view while it
                // slides in.
                if (View* pv = keep->presenter_->loadedView()) pv->setHidden(true);
            }
            if (completion) completion();
        });
}

void PresentationContainer::hide(bool animated, std::function<void()> completion) {
    auto keep = shared_from_this();
    View* view = presented_->loadedView();
    if (covers_) {
        // Shown again before the transition starts, so the presenter is there as the view above it
        // moves away.
        if (View* pv = presenter_->loadedView()) pv->setHidden(false);
    }
    presented_->beginAppearanceTransition(false, animated);
    if (covers_) presenter_->beginAppearanceTransition(true, animated);
    View* moving = panel_ ? panel_.get() : view;
    auto window = window_.lock();
    // The window is held weakly and may be gone; the screen's height then serves as the sliding
    // distance.
    double height = window ? window->bounds().height : Device::screenSize().height;
    bool slide = animated && presented_->modalPresentationStyle() != ModalPresentationStyle::OverFullScreen;
    runTransition(
        animated, look::kModalDuration,
        [&] {
            if (moving == nullptr) return;
            if (slide) moving->setFrame(moving->frame().offset(0, height));
            else moving->setAlpha(0);
            if (dimming_) dimming_->setAlpha(0);
        },
        [keep, completion = std::move(completion)] {
            if (keep->dimming_) keep->dimming_->removeFromSuperview();
            if (keep->panel_) keep->panel_->removeFromSuperview();
            if (View* v = keep->presented_->loadedView()) {
                v->removeFromSuperview();
                // A fade leaves the view at alpha 0; restoring it lets the same controller be
                // presented again.
                v->setAlpha(1);
            }
            keep->presented_->setInPanel(false);
            if (keep->covers_) keep->presenter_->endAppearanceTransition();
            keep->presented_->endAppearanceTransition();
            // Runs last, when the views are out and both sides have had their final appearance
            // calls.
            if (completion) completion();
        });
}

}  // namespace platform::ui
