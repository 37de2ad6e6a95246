/*
 * Builds two promotional panels whose pictures drift upwards without end, and the scrolling
 * screens that show them full size. A panel's initWithFrame creates it, stores the delegate, calls
 * build() to stack the views and shortly afterwards starts the drift. The shared base class runs
 * the loop and asks the panel's runFor for the path, opacity and timing of each run, all derived
 * from one random number. The button opens a web address and, except on a tablet, asks the
 * delegate to close the screen. The controllers differ only in panel and title and share holder()
 * for their view tree.
 */
#include "navigation/kivPromoPanels.h"

#include <algorithm>
#include <random>

#include "canvas/screens/ScreenArtwork.h"
#include "navigation/ProductLinks.h"
#include "navigation/kivOptionsCells.h"
#include "navigation/kivOptionsController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

using namespace platform::ui;

namespace promo_panels {

// Returns a value from 0 up to but not including 1. One engine, seeded at the first call, serves
// both panels without a lock, so calls belong on a single thread.
double unitRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Zero lines means no limit, so long translations wrap within the frame; a caller that wants a
// single line has to set it afterwards.
std::shared_ptr<Label> label(View& into, const platform::Rect& frame, const std::string& text,
                             const platform::gfx::Font& font, uint32_t mask) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setNumberOfLines(0);
    l->setBackgroundColor(platform::gfx::Color::clear());
    l->setAutoresizingMask(mask);
    into.addSubview(l);
    return l;
}

// The view is added and returned even when the artwork is not found, so callers can use the result
// unchecked and clouds_ keeps its full count.
std::shared_ptr<ImageView> picture(View& into, const platform::Rect& frame, const char* name, uint32_t mask) {
    auto v = std::make_shared<ImageView>(frame);
    if (auto art = screenArtwork(name)) v->setImage(*art);
    v->setAutoresizingMask(mask);
    into.addSubview(v);
    return v;
}

std::shared_ptr<View> band(View& into, const platform::Rect& frame, double alpha, uint32_t mask) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(platform::gfx::Color::white(1, alpha));
    v->setAutoresizingMask(mask);
    into.addSubview(v);
    return v;
}

}  // namespace promo_panels

// ---- shared ----

kivPromoPanoView::kivPromoPanoView(const platform::Rect& frame, int32_t mode) : View(frame), mode_(mode) {
    // Pictures overhang the sides and leave through the top, so the panel has to cut off whatever
    // lies outside its frame.
    setClipsToBounds(true);
}

void kivPromoPanoView::startDrift() {
    // Without animations (a screenshot, a batch run) a run would end at once and the loop
    // would never yield: the pictures stay where they were placed.
    if (!Animations::enabled()) return;
    for (size_t i = 0; i < clouds_.size(); ++i) driftOne(i);
}

// Runs one picture from its start to the top, then calls itself from the completion with a new
// random number, so size, speed and delay change from run to run. The pictures loop independently
// of each other.
void kivPromoPanoView::driftOne(size_t index) {
    if (index >= clouds_.size()) return;
    const Run run = runFor(index, promo_panels::unitRandom());
    auto cloud = clouds_[index];
    cloud->setFrame(run.start);
    cloud->setAlpha(run.alpha);
    // The completion holds the panel weakly, otherwise the endless chain of runs would keep a
    // removed panel alive. shared_from_this also means the panel must already be owned by a shared
    // pointer here, so the drift can't start in a constructor.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    AnimationOptions options;
    options.delay = run.delay;
    options.curve = AnimationCurve::Linear;
    // Ending at minus its own height puts the picture's bottom edge exactly on the panel's top
    // edge, so it is out of sight before it jumps back to a new start.
    const platform::Rect end{run.start.x, -run.start.height, run.start.width, run.start.height};
    Animations::animate(
        run.duration, [cloud, end] { cloud->setFrame(end); },
        [weak, index](bool finished) {
            auto self = std::static_pointer_cast<kivPromoPanoView>(weak.lock());
            // An interrupted run ends the loop for this picture. Animations are checked again
            // because they may have been switched off during the run, and restarting would then
            // finish at once, over and over.
            if (self && finished && Animations::enabled()) self->driftOne(index);
        },
        options);
}

// ---- the web-service panel ----

std::shared_ptr<kivLntPanoView> kivLntPanoView::initWithFrame(const platform::Rect& frame, int32_t mode,
                                                              std::weak_ptr<kivLntControllerDelegate> delegate) {
    auto panel = std::make_shared<kivLntPanoView>(frame, mode);
    panel->kivDelegate_ = std::move(delegate);
    panel->build();
    // The delayed call holds the panel weakly, so one dropped within the 0.1 seconds is simply not
    // started. The first runs use the width the panel has by then, not necessarily the one passed
    // in.
    std::weak_ptr<kivLntPanoView> weak = panel;
    platform::RunLoop::main().performAfterDelay(0.1, [weak] {
        if (auto p = weak.lock()) p->startDrift();
    });
    return panel;
}

// Any mode other than full size is treated as inline.
kivLntPanoView::kivLntPanoView(const platform::Rect& frame, int32_t mode)
    : kivPromoPanoView(frame, mode == kModeFullSize ? kModeFullSize : kModeInline) {}

// One number drives everything, so bigger pictures are also faster and more opaque, which reads as
// depth. For r = 0 the picture is 90 x 59.4, alpha 0.5, and takes 435 / 15 = 29 seconds with no
// delay; as r nears 1 it approaches 180 x 118.8, alpha 0.9, 10.9 seconds and a delay of 20. The
// picture is centred on w * r, so small ones rise at the left and large ones at the right.
kivPromoPanoView::Run kivLntPanoView::runFor(size_t, double r) const {
    const double s = 0.3 + 0.3 * r;
    const double w = bounds().width;
    const double speed = 15 + 25 * r;
    return {{w * r - 300 * s / 2, 435, 300 * s, 198 * s}, 0.5 + 0.4 * r, 435 / speed, 20 * r};
}

// The order of adding is the drawing order: later views cover earlier ones. Positions come from
// the width at this moment, and the resizing masks keep them in place when the panel is resized.
void kivLntPanoView::build() {
    using namespace promo_panels;
    const double W = bounds().width;
    const uint32_t centred = FlexibleLeftMargin | FlexibleRightMargin;
    setBackgroundColor(platform::gfx::Color::white(1));
    picture(*this, {(W - 667) / 2, 70, 667, 360}, "lntPano667.png", centred);
    // Added after the large picture and before everything else, so the clouds pass in front of it
    // but behind the logo, the button and the texts.
    for (int i = 0; i < 5; ++i) clouds_.push_back(picture(*this, {0, 435, 90, 60}, "tileCloud.png", 0));
    picture(*this, {0, 8, W, 53}, "lntLogo320.png", FlexibleWidth);
    picture(*this, {(W - 54) / 2, 100, 64, 16}, "zendrak64.png", centred);
    band(*this, {0, 360, W, 70}, 0.7, FlexibleWidth);
    button_ = Button::create(ButtonType::Custom, {(W - 300) / 2, 375, 300, 40});
    button_->setTitle(platform::localized("Open Lintaro site"));
    button_->setTitleColor(platform::gfx::Color::white(1));
    button_->setBackgroundColor(platform::gfx::Color::rgba(0.2, 0.6, 1.0));
    button_->setAutoresizingMask(centred);
    // The handler captures a plain this, so the button must not outlive the panel.
    button_->addTarget(this, [this](Control&) { openLntAction(); }, ControlEventTouchUpInside);
    button_->setHidden(product_links::localizedAddress(product_links::kLintaroSiteKey).empty());
    addSubview(button_);
    // This opaque band hides the clouds' starting place: they start at 435 and are less than 119
    // high, so they end above 554, inside the band's 430 to 650, and seem to rise from behind its
    // upper edge. The texts below are added later so that it doesn't cover them.
    band(*this, {0, 430, W, 220}, 1.0, FlexibleWidth | FlexibleHeight);
    auto headline = label(*this, {(W - 300) / 2, 435, 300, 35}, platform::localized("Lintaro"),
                          platform::gfx::Font::boldSystemFont(35), centred);
    headline->setTextColor(platform::gfx::Color::rgba(1.0, 0.6, 0.2));
    auto released = label(*this, {(W - 300) / 2, 470, 300, 35}, platform::localized("has been released!"),
                          platform::gfx::Font::boldSystemFont(22), centred);
    released->setTextColor(platform::gfx::Color::rgba(0.2, 0.6, 1.0));
    label(*this, {(W - 300) / 2, 510, 300, 200}, platform::localized("Lintaro short desc"), platform::gfx::Font::systemFont(15),
          centred);
    // The tip reaches down to 755 + 150 = 905 and the panel clips its content, so the full-size
    // height has to be at least that for the text to show completely.
    if (mode_ == kModeFullSize) {
        auto tip = label(*this, {(W - 300) / 2, 725, 300, 30}, platform::localized("workflow Tip"),
                         platform::gfx::Font::boldSystemFont(20), centred);
        tip->setTextColor(platform::gfx::Color::rgba(0.2, 0.6, 1.0));
        label(*this, {(W - 300) / 2, 755, 300, 150}, platform::localized("workflow Tip Desc"), platform::gfx::Font::systemFont(15),
              centred);
    }
}

void kivLntPanoView::openLntAction() {
    options_cells::openAddress(product_links::localizedAddress(product_links::kLintaroSiteKey));
    // The delegate is weak; if it is gone, the address is still opened and nothing is dismissed.
    if (auto d = kivDelegate(); d && !Device::isTablet()) d->dismissLntController();
}

// ---- the sibling-product panel ----

std::shared_ptr<kivPldPanoView> kivPldPanoView::initWithFrame(const platform::Rect& frame, int32_t mode,
                                                              std::weak_ptr<kivPldControllerDelegate> delegate) {
    auto panel = std::make_shared<kivPldPanoView>(frame, mode);
    panel->kivDelegate_ = std::move(delegate);
    panel->build();
    std::weak_ptr<kivPldPanoView> weak = panel;
    platform::RunLoop::main().performAfterDelay(0.1, [weak] {
        if (auto p = weak.lock()) p->startDrift();
    });
    return panel;
}

kivPldPanoView::kivPldPanoView(const platform::Rect& frame, int32_t mode) : kivPromoPanoView(frame, mode) {}

kivPromoPanoView::Run kivPldPanoView::runFor(size_t index, double r) const {
    const double s = 0.5 + 0.6 * r;
    const double w = 280 * s;
    const double x = index % 2 == 0 ? -0.2 * w : bounds().width - 0.8 * w;
    return {{x, 465, w, 100 * s}, 0.5 + 0.4 * r, 465 / (15 + 25 * r), 20 * r};
}

void kivPldPanoView::build() {
    using namespace promo_panels;
    const double W = bounds().width;
    setBackgroundColor(platform::gfx::Color::rgba(0.6, 0.8, 1.0));
    for (int i = 0; i < 6; ++i) {
        clouds_.push_back(picture(*this, {i % 2 == 0 ? 0.0 : W - 280, 500, 280, 100}, "PleadoraArgument.png",
                                  i % 2 == 0 ? 0u : static_cast<uint32_t>(FlexibleLeftMargin)));
    }
    band(*this, {0, 335, W, 140}, 0.7, FlexibleWidth);
    picture(*this, {(W - 400) / 2, 100, 400, 260}, "PleadoraPhone", FlexibleLeftMargin | FlexibleRightMargin);
    picture(*this, {20, 80, 105, 105}, "PleadoraIconBr.png", 0);
    auto name = label(*this, {30, 10, 280, 70}, "Pleadora", platform::gfx::Font::boldSystemFont(60), 0);
    // label() allows any number of lines; the name goes back to one so that it shrinks to fit
    // instead of wrapping, from 60 points down to 30 at the least.
    name->setNumberOfLines(1);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumScaleFactor(0.5);
    button_ = Button::create(ButtonType::Custom, {W - 140, 300, 130, 70});
    button_->setTitle(platform::localized("Download") + "\nPleadora");
    button_->setTitleColor(platform::gfx::Color::white(1));
    button_->setBackgroundColor(platform::gfx::Color::rgba(0.2, 0.5, 0.9));
    button_->setAutoresizingMask(FlexibleLeftMargin);
    button_->addTarget(this, [this](Control&) { openPldAction(); }, ControlEventTouchUpInside);
    // Tests the first character, so an empty address hides the button; the constant must not be a
    // null pointer.
    button_->setHidden(!*product_links::kPleadoraStorePage);
    addSubview(button_);
    // Covers 465 to 575. Pictures start at 465 and stay below 110 in height, so each run begins
    // fully hidden behind it.
    band(*this, {0, 465, W, 110}, 1.0, FlexibleWidth | FlexibleHeight);
    label(*this, {30, 370, W - 60, 90}, platform::localized("Pleadora desc"), platform::gfx::Font::systemFont(15), FlexibleWidth);
    label(*this, {30, 470, W - 60, 90}, platform::localized("Pleadora desc resume"), platform::gfx::Font::boldSystemFont(15),
          FlexibleWidth);
}

void kivPldPanoView::openPldAction() {
    options_cells::openAddress(product_links::kPleadoraStorePage);
    if (auto d = kivDelegate(); d && !Device::isTablet()) d->dismissPldController();
}

// ---- the full-size screens ----

namespace promo_panels {

// Builds scroll view, container and panel, installs the scroll view as the screen's view and hands
// the panel back through the reference. The width of 450 is only a start, since the masks stretch
// all three. The panel takes its own copy of the delegate, so one set on the controller later
// doesn't reach it.
template <class Panel, class Delegate>
std::shared_ptr<ScrollView> holder(ViewController& screen, std::shared_ptr<Panel>& panel, const std::weak_ptr<Delegate>& d) {
    const double h = Panel::defaultHeightForMode(kivPromoPanoView::kModeFullSize);
    auto scroll = std::make_shared<ScrollView>(platform::Rect{0, 0, 450, 800});
    scroll->setBackgroundColor(platform::gfx::Color::white(1));
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto container = std::make_shared<View>(platform::Rect{0, 0, 450, h});
    container->setBackgroundColor(platform::gfx::Color::white(1));
    container->setAutoresizingMask(FlexibleWidth);
    panel = Panel::initWithFrame({0, 0, 450, h}, kivPromoPanoView::kModeFullSize, d);
    panel->setAutoresizingMask(FlexibleWidth);
    container->addSubview(panel);
    scroll->addSubview(container);
    scroll->setContentSize({450, h});
    screen.setView(scroll);
    return scroll;
}

}  // namespace promo_panels

// The delegate has to be stored before the view loads, because loadView passes it on to the panel.
// The mode is only stored here; holder() builds the full-size panel whatever it is.
std::shared_ptr<kivLntController> kivLntController::initWithMode(int32_t mode, std::weak_ptr<kivLntControllerDelegate> d) {
    auto c = std::make_shared<kivLntController>();
    c->mode_ = mode;
    c->kivDelegate_ = std::move(d);
    c->setPreferredContentSize(kivOptionsController::kPanelSize);
    c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    c->setTitle(platform::localized("Lintaro"));
    return c;
}

void kivLntController::loadView() { scroll_ = promo_panels::holder(*this, panel_, kivDelegate_); }

void kivLntController::viewDidLayoutSubviews() {
    if (!scroll_) return;
    // The content takes the current width, so the screen scrolls only vertically after a resize or
    // rotation. The height must come from the same mode that holder() used, or the end of the
    // panel could not be reached.
    scroll_->setContentSize({scroll_->bounds().width, kivLntPanoView::defaultHeightForMode(kivLntPanoView::kModeFullSize)});
}

std::shared_ptr<kivPldController> kivPldController::initWithMode(int32_t mode, std::weak_ptr<kivPldControllerDelegate> d) {
    auto c = std::make_shared<kivPldController>();
    c->mode_ = mode;
    c->kivDelegate_ = std::move(d);
    c->setPreferredContentSize(kivOptionsController::kPanelSize);
    c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    c->setTitle(platform::localized("Pleadora"));
    return c;
}

void kivPldController::loadView() { scroll_ = promo_panels::holder(*this, panel_, kivDelegate_); }

void kivPldController::viewDidLayoutSubviews() {
    // Layout can be reported before loadView has made the scroll view.
    if (!scroll_) return;
    scroll_->setContentSize({scroll_->bounds().width, kivPldPanoView::defaultHeightForMode(kivPldPanoView::kModeFullSize)});
}
