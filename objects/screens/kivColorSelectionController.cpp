/*
 * Edits a working copy of an item's colour and writes it back through a single function. The
 * constructor fills the copy from the delegate, and viewDidLoad builds the sample, name and slider
 * from it, so they open on the item's colour. Later changes enter through setColorName or
 * alphaChanged, which update the copy first, then the views, then lead to updateObject: at once
 * from the first, through a restartable timer from the second. The views exist only after
 * viewDidLoad, hence the null tests on them.
 */
#include "objects/screens/kivColorSelectionController.h"

#include "objects/screens/NamedColors.h"
#include "objects/screens/kivColorPaletteView.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorsScrollView.h"
#include "objects/screens/kivGradLayer.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

using namespace platform;
using namespace platform::ui;

namespace {
constexpr const char* kTitleKey = "Colors";
constexpr const char* kOpacityKey = "Opacity";
constexpr const char* kOpacityLimitFormat = "%@ (≤%.0f%%)";
}  // namespace

// Static, and overloaded with the accessor of the same name that takes no arguments and returns
// the label.
std::string kivColorSelectionController::colorName(double red, double green, double blue) {
    return nearestColorName(red, green, blue);
}

kivColorSelectionController::kivColorSelectionController(std::shared_ptr<kivColorDelegate> delegate)
    : delegate_(std::move(delegate)) {
    setPreferredContentSize({400, 460});
    setTitle(localized(kTitleKey));
    // With no delegate the defaults stay: all four components 0 and a largest alpha of 1.
    if (delegate_) {
        color_ = {delegate_->colorRed(), delegate_->colorGreen(), delegate_->colorBlue(), delegate_->colorAlpha()};
        maxAlpha_ = delegate_->maxColorAlpha();
    }
    // viewDidLayoutSubviews already moves the container clear of the layout guides, so automatic
    // insets would shift the palette a second time.
    setAutomaticallyAdjustsScrollViewInsets(false);
}

kivColorSelectionController::~kivColorSelectionController() {
    if (auto timer = updateTimer_.lock()) timer->invalidate();
}

void kivColorSelectionController::show(const std::shared_ptr<kivColorSelectionController>& screen, ViewController& from,
                                       const Rect& anchor, View* anchorView) {
    auto* nav = from.navigationController();
    const bool inPopover = PopoverController::popoverShowing(from.rootAncestor()) != nullptr;
    // On the tablet a navigation stack alone is not enough to push: outside a popover the screen
    // still gets a new one below, with its own stack.
    if (nav != nullptr && (!Device::isTablet() || inPopover)) {
        nav->pushViewController(screen, true);
        return;
    }
    auto holder = std::make_shared<NavigationController>(screen);
    if (Device::isTablet()) {
        auto popover = PopoverController::create(holder);
        popover->presentFromRect(anchor, anchorView, ArrowAny, true);
        return;
    }
    from.presentViewController(holder, true);
}

// Null until viewDidLoad has made the scroll view and given it the palette.
kivColorPaletteView* kivColorSelectionController::paletteView() const {
    return scrollView_ ? scrollView_->paletteView().get() : nullptr;
}

void kivColorSelectionController::viewDidLoad() {
    auto root = view();
    const Rect bounds = root->bounds();

    auto container = std::make_shared<View>(bounds);
    container->setTag(kContainerTag);
    container->setBackgroundColor(gfx::Color::white(1));
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot move into
    // the constructor.
    auto self = std::static_pointer_cast<kivColorSelectionController>(shared_from_this());
    auto palette = kivColorPaletteView::create(self, bounds.size());

    const Rect inner = container->bounds();
    scrollView_ = std::make_shared<kivColorsScrollView>(Rect{0, kHeaderHeight, inner.width, inner.height - kHeaderHeight});
    scrollView_->setBackgroundColor(gfx::Color::black());
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Only stores the pointer. The palette was made for the full bounds, header included; the
    // scroll view's fitted size starts at {-1, -1}, so its first layout fits the palette to the
    // smaller area.
    scrollView_->setPaletteView(palette);
    scrollView_->addSubview(palette);
    scrollView_->setContentSize(palette->bounds().size());
    // A finger that starts a scroll must not pick a colour on its way.
    scrollView_->panGestureRecognizer().setDelaysTouchesBegan(true);
    container->addSubview(scrollView_);

    // Covers 85 to 95, the last 10 points of kHeaderHeight, so it ends exactly where the scroll
    // view begins.
    auto strip = std::make_shared<kivGradLayer>(Rect{0, 85, inner.width, 10});
    strip->setBackgroundColor(gfx::Color::white(1));
    strip->setAutoresizingMask(FlexibleWidth);
    container->addSubview(strip);

    sampleLayer_ = std::make_shared<kivColorSampleLayer>(Rect{10, 10, 60, 60});
    sampleLayer_->setColorRed(color_.red);
    sampleLayer_->setColorGreen(color_.green);
    sampleLayer_->setColorBlue(color_.blue);
    sampleLayer_->setColorAlpha(color_.alpha);
    container->addSubview(sampleLayer_);

    colorName_ = std::make_shared<Label>(Rect{80, 7, 250, 30});
    colorName_->setFont(gfx::Font::systemFont(22));
    colorName_->setBackgroundColor(gfx::Color::clear());
    colorName_->setText(colorName(color_.red, color_.green, color_.blue));
    container->addSubview(colorName_);

    // Starts at 80 and leaves 10 free on the right: with bounds 400 wide it is 310 wide and ends
    // at 390.
    alphaSlider_ = std::make_shared<Slider>(Rect{80, 50, bounds.width - 90, 20});
    alphaSlider_->setAutoresizingMask(FlexibleWidth);
    alphaSlider_->setMinimumValue(0);
    alphaSlider_->setMaximumValue(static_cast<float>(maxAlpha_));
    alphaSlider_->setContinuous(true);
    alphaSlider_->setValue(color_.alpha);
    // The screen owns the slider and the slider keeps this action, so a strong capture would be a
    // cycle that keeps both alive.
    std::weak_ptr<kivColorSelectionController> weak = self;
    alphaSlider_->addTarget(this, [weak](Control& control) {
        if (auto screen = weak.lock()) screen->alphaChanged(static_cast<Slider&>(control));
    }, ControlEventValueChanged);
    container->addSubview(alphaSlider_);

    opacityLabel_ = std::make_shared<Label>(Rect{bounds.width - 150, 30, 140, 20});
    opacityLabel_->setFont(gfx::Font::systemFont(15));
    opacityLabel_->setAutoresizingMask(FlexibleLeftMargin);
    opacityLabel_->setTextColor(look::tint());
    opacityLabel_->setTextAlignment(gfx::TextAlignment::Right);
    opacityLabel_->setBackgroundColor(gfx::Color::clear());
    // The limit is shown only when it restricts something: a largest alpha of 0.5 gives the
    // localized word followed by "(≤50%)", while 1 gives the word alone.
    opacityLabel_->setText(maxAlpha_ >= 1 ? localized(kOpacityKey)
                                          : format(kOpacityLimitFormat, localized(kOpacityKey), maxAlpha_ * 100));
    container->addSubview(opacityLabel_);

    root->addSubview(container);
    root->setBackgroundColor(gfx::Color::white(1));
}

void kivColorSelectionController::viewDidLayoutSubviews() {
    auto root = view();
    // The container is found by its tag, as no member keeps it; a layout pass before viewDidLoad
    // has added it does nothing.
    View* container = root->viewWithTag(kContainerTag);
    if (container == nullptr) return;
    const Rect b = root->bounds();
    const double top = topLayoutGuideLength();
    const double bottom = bottomLayoutGuideLength();
    // With a root 460 high, a top guide of 64 and a bottom guide of 0, the container sits at 64
    // and is 396 high. Its children follow by their autoresizing masks.
    container->setFrame({b.x, b.y + top, b.width, b.height - top - bottom});
}

void kivColorSelectionController::setColorName(const std::string& name, double red, double green, double blue) {
    color_.red = red;
    color_.green = green;
    color_.blue = blue;
    // An item without a colour (alpha 0, as a new work resource is) takes the chosen one at the
    // full opacity it allows: kept at 0, the choice would change nothing anyone can see.
    if (color_.alpha <= 0) {
        color_.alpha = static_cast<float>(maxAlpha_);
        if (alphaSlider_) alphaSlider_->setValue(color_.alpha);
    }
    if (sampleLayer_) {
        sampleLayer_->setColorRed(red);
        sampleLayer_->setColorGreen(green);
        sampleLayer_->setColorBlue(blue);
        sampleLayer_->setColorAlpha(color_.alpha);
        sampleLayer_->setNeedsDisplay();
    }
    if (colorName_) colorName_->setText(name);
    // A timer left over from the slider is not cancelled here. When it fires it sends color_ as it
    // is by then, so it repeats this colour and cannot bring back an older one.
    updateObject();
}

void kivColorSelectionController::alphaChanged(Slider& slider) {
    color_.alpha = static_cast<float>(slider.value());
    if (sampleLayer_) {
        sampleLayer_->setColorAlpha(color_.alpha);
        sampleLayer_->setNeedsDisplay();
    }
    // A pending timer is pushed back, not joined by another: moves at 0, 0.1 and 0.2 seconds lead
    // to one send at about 0.5.
    if (auto timer = updateTimer_.lock()) {
        timer->setFireDate(Clock::now() + kUpdateDelay);
        return;
    }
    auto self = std::static_pointer_cast<kivColorSelectionController>(shared_from_this());
    auto timer = Timer::scheduled(kUpdateDelay, false, [self](Timer&) { self->updateTimerFire(); });
    timer->setUsesModel(true);
    // Kept weakly, because the timer's action holds the screen: a strong pointer here would close
    // a cycle.
    updateTimer_ = timer;
}

void kivColorSelectionController::updateObject() {
    // Goes through the virtual accessor, so a subclass can direct the changes to another delegate
    // than the one the constructor read.
    auto* delegate = colorDelegate();
    if (delegate == nullptr) return;
    delegate->setColorRed(color_.red);
    delegate->setColorGreen(color_.green);
    delegate->setColorBlue(color_.blue);
    delegate->setColorAlpha(color_.alpha);
    // Comes after all four setters, so whoever reacts to the change finds a complete colour and
    // not a mix of old and new components.
    delegate->colorChanged();
}

void kivColorSelectionController::updateTimerFire() {
    if (auto timer = updateTimer_.lock()) timer->invalidate();
    // Cleared before the update, so a slider move that arrives during updateObject or later
    // schedules a new timer and does not postpone the finished one.
    updateTimer_.reset();
    updateObject();
}
