/*
 * Puts a dimming overlay with a spinner over the application's window and takes it away again.
 * startWithMessage creates the view and initWithMessage attaches it to the window, fully
 * transparent, with a delayed fade-in. close fades it out, and the end of that animation stops the
 * spinner and removes the view.
 */
#include "canvas/screens/kivWaitScreen.h"

#include "core/screens/AppServices.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

namespace {

// The application's window: the shared delegate's, else the key window.
std::shared_ptr<platform::ui::Window> applicationWindow() {
    if (auto d = AppServices::shared(); d && d->window()) return d->window();
    return platform::ui::Application::shared().keyWindow();
}

}  // namespace

// The object is made first and set up second because initWithMessage calls shared_from_this, which
// needs an owning shared_ptr. Without a window the frame is empty and the overlay is returned
// without being attached to anything.
std::shared_ptr<kivWaitScreen> kivWaitScreen::startWithMessage(const std::string& message) {
    auto window = applicationWindow();
    platform::Rect frame = window ? window->bounds() : platform::Rect{};
    auto screen = std::make_shared<kivWaitScreen>(frame);
    screen->initWithMessage(message);
    return screen;
}

kivWaitScreen::kivWaitScreen(const platform::Rect& frame) : View(frame) {}

void kivWaitScreen::initWithMessage(const std::string& message) {
    message_ = message;
    setBackgroundColor(platform::gfx::Color::rgba(0, 0, 0, kDimAlpha));
    setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    isActive_ = true;
    setAlpha(0);

    const platform::Rect b = bounds();
    auto indicator = std::make_shared<platform::ui::ActivityIndicator>(platform::ui::ActivityIndicatorStyle::WhiteLarge);
    // Half the side is taken off the centre: in a 320 x 480 window the 40-point spinner starts at
    // 140, 220. The four flexible margins keep it centred when the overlay is resized.
    indicator->setFrame(platform::Rect{b.width / 2 - kIndicatorSide / 2, b.height / 2 - kIndicatorSide / 2,
                                       kIndicatorSide, kIndicatorSide});
    indicator->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleTopMargin |
                                  platform::ui::FlexibleBottomMargin);
    indicator->setTag(kIndicatorTag);
    indicator->setAlpha(0);
    indicator->startAnimating();
    addSubview(indicator);

    if (auto window = applicationWindow()) {
        window->addSubview(shared_from_this());
        window->bringSubviewToFront(this);
    }
    // Weak pointers keep the pending fade-in from holding a removed overlay alive. Full strength
    // is reached 1.9 seconds after the start, 1.2 of delay plus 0.7 of fading; the background
    // colour's own alpha keeps the dimming at half.
    std::weak_ptr<View> weakIndicator = indicator;
    std::weak_ptr<View> weakSelf = weak_from_this();
    platform::ui::AnimationOptions options;
    options.delay = kFadeInDelay;
    platform::ui::Animations::animate(
        kFadeInDuration,
        [weakSelf, weakIndicator] {
            if (auto s = weakSelf.lock()) s->setAlpha(1);
            if (auto i = weakIndicator.lock()) i->setAlpha(1);
        },
        {}, options);
}

// The spinner is found by its tag among the direct subviews instead of being kept in a field. The
// result is null if no subview has the tag or the tagged one is of another type.
platform::ui::ActivityIndicator* kivWaitScreen::indicator() const {
    for (const auto& v : subviews()) {
        if (v->tag() == kIndicatorTag) return dynamic_cast<platform::ui::ActivityIndicator*>(v.get());
    }
    return nullptr;
}

void kivWaitScreen::close() {
    setUserInteractionEnabled(false);
    // The strong pointer held by both callbacks keeps the overlay alive until the fade ends, even
    // if the caller drops its own right after close.
    std::shared_ptr<View> self = shared_from_this();
    platform::ui::Animations::animate(
        kFadeOutDuration,
        [self] {
            self->setAlpha(0);
            for (const auto& v : self->subviews()) {
                if (v->tag() == kIndicatorTag) v->setAlpha(0);
            }
        },
        [self](bool finished) {
            if (auto s = std::dynamic_pointer_cast<kivWaitScreen>(self)) s->closeAnimationDidStop(finished);
        });
}

// The finished flag is ignored, so the overlay is removed even when the fade was cut short.
void kivWaitScreen::closeAnimationDidStop(bool) {
    if (auto* i = indicator()) i->stopAnimating();
    removeFromSuperview();
}
