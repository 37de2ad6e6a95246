// Zooming in the desktop window: Ctrl and the wheel over a zooming scroll view.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/windowed/WindowedHost.h"
#include "tests/windowed/SdlEvents.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

namespace {

// Answers the same view for the whole test, so the scroll view has a view to scale; at 1600 by
// 1200 it is larger than the 1024 by 768 window and leaves room to scroll down.
class Zoomed : public ScrollViewDelegate {
public:
    View* viewForZooming(ScrollView&) override { return content.get(); }
    std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 1600, 1200});
};

}  // namespace

TEST(WindowedZoom, CtrlAndTheWheelZoomAndTheWheelAloneScrolls) {
    // The final 0 keeps a video driver already chosen in the environment; the dummy one is only
    // the default.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Clock::set(1'700'000'000);
    host::HostSettings settings;
    settings.scale = 1;
    settings.applyToDevice();
    host::WindowedHost host;
    std::string error;
    if (!host.open(settings, &error)) GTEST_SKIP() << "no SDL window here: " << error;
    auto window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 1024, 768});
    auto zoomed = std::make_shared<Zoomed>();
    scroll->setDelegate(zoomed);
    scroll->addSubview(zoomed->content);
    scroll->setContentSize({1600, 1200});
    // Must stay above the 1.21 the test zooms to, or the limit would decide the result.
    scroll->setMaximumZoomScale(4);
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    host.start();
    frames(2);

    // Held until the frames below have run, so the modifier is still down when the wheel event is
    // handled.
    SDL_SetModState(KMOD_LCTRL);
    wheel({100, 100}, 2);
    frames(2);
    SDL_SetModState(KMOD_NONE);
    EXPECT_NEAR(scroll->zoomScale(), host::WindowedHost::kWheelZoomStep * host::WindowedHost::kWheelZoomStep, 1e-9);
    // Read after the zoom, which may itself have moved the offset.
    double before = scroll->contentOffset().y;
    wheel({100, 100}, -1);
    frames(2);
    // Two notches at 1.1 each make 1.21; the plain wheel must leave that alone.
    EXPECT_NEAR(scroll->zoomScale(), 1.21, 1e-9);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, before + host::WindowedHost::kWheelStep);
    host.close();
    Animations::setEnabled(false);
}
