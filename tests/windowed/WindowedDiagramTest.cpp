// The diagram screen in the desktop window (SDL's dummy video driver): the mouse pans the
// diagram, Ctrl and the wheel zoom it, and a Ctrl-drag pinches it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/windowed/WindowedHost.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"
#include "tests/windowed/SdlEvents.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

namespace {

// A slow drag, stopped before release (no momentum).
void drag(Point from, Point to) {
    mouseButton(SDL_MOUSEBUTTONDOWN, from);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        mouseMotion({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        frames(1);
    }
    frames(30);
    mouseButton(SDL_MOUSEBUTTONUP, to);
    frames(2);
}

class WindowedDiagram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!openOnDummyDriver(host_, &error)) GTEST_SKIP() << "no SDL window here: " << error;
        delegate_ = AppDelegate_Shared::create();
        delegate_->applicationDidFinishLaunchingBase();
        // Larger than the window both ways, so it pans in both directions.
        delegate_->rootDiagramm()->setRect(Rect{0, 0, 2000, 1500});
        window_ = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        screen_ = kivRootViewController::initWithDiagramm<kivDiagViewController>(delegate_->rootDiagramm());
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        host_.start();
        frames(40);  // the opening scroll to the running object ends
    }
    void TearDown() override {
        host_.close();
        Animations::setEnabled(false);
    }
    host::WindowedHost host_;
    std::shared_ptr<AppDelegate_Shared> delegate_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<kivDiagViewController> screen_;
};

}  // namespace

TEST_F(WindowedDiagram, TheMousePansTheDiagram) {
    auto* scroll = screen_->scrollView();
    const Point start = scroll->contentOffset();
    // On empty canvas, up and to the left: the content follows the pointer.
    drag({700, 600}, {500, 450});
    EXPECT_NEAR(scroll->contentOffset().x - start.x, 200, 25);
    EXPECT_NEAR(scroll->contentOffset().y - start.y, 150, 25);
    EXPECT_EQ(screen_->diagView()->editMode(), EditModeView);
}

TEST_F(WindowedDiagram, CtrlAndTheWheelZoomWithinTheLimits) {
    auto* scroll = screen_->scrollView();
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 1024.0 / 2000);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), kivDiagViewController::kMaximumZoomScale);
    SDL_SetModState(KMOD_LCTRL);
    wheel({500, 400}, 2);
    frames(2);
    EXPECT_NEAR(scroll->zoomScale(), 1.21, 1e-9);
    wheel({500, 400}, 10);  // stops at the maximum
    frames(2);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    wheel({500, 400}, -40);  // and at the minimum: the whole width in the window
    frames(2);
    SDL_SetModState(KMOD_NONE);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1024.0 / 2000);
    // The canvas is what zooms; its content size follows.
    EXPECT_NEAR(scroll->contentSize().width, 1024, 1e-6);
}

TEST_F(WindowedDiagram, ACtrlDragPinchesTheDiagram) {
    auto* scroll = screen_->scrollView();
    SDL_SetModState(KMOD_LCTRL);
    // Away from the window's centre: the fingers spread.
    drag({600, 450}, {700, 550});
    SDL_SetModState(KMOD_NONE);
    EXPECT_GT(scroll->zoomScale(), 1.05);
    EXPECT_LE(scroll->zoomScale(), 1.5);
}

TEST_F(WindowedDiagram, InEditModeTheMouseDragsAnObject) {
    auto d = delegate_->rootDiagramm();
    auto obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    ASSERT_NE(obj, nullptr);
    auto canvas = screen_->diagView();
    // On free ground in the visible part of the canvas.
    const Point visible = canvas->convertPoint(Point{300, 300}, nullptr);
    Rect place{0, 0, 120, 100};
    bool found = false;
    for (double y = 112; y < 1200 && !found; y += 60) {
        for (double x = 112; x < 1800 && !found; x += 60) {
            place = Rect{x, y, 120, 100};
            const Point at = canvas->convertPoint(Point{x, y}, nullptr);
            found = at.x > 50 && at.y > 120 && at.x < 700 && at.y < 500 && d->checkNewRect(place, nullptr) &&
                    d->checkNewRect(Rect{x + 150, y + 100, 120, 100}, nullptr);
        }
    }
    ASSERT_TRUE(found) << visible.x;
    obj->setRect(place);
    d->addNewObject(obj);
    canvas->edit();
    frames(2);
    ASSERT_EQ(canvas->editMode(), EditModeEdit);

    // Press on the object and hold past the touch delay, then drag 150 right and 100 down.
    const Point from = canvas->convertPoint(Point{place.x + 60, place.y + 50}, nullptr);
    const double scale = canvas->convertPoint(Point{100, 0}, nullptr).x - canvas->convertPoint(Point{0, 0}, nullptr).x;
    const Point to{from.x + 150 * scale / 100, from.y + 100 * scale / 100};
    mouseButton(SDL_MOUSEBUTTONDOWN, from);
    frames(12);
    EXPECT_EQ(canvas->editedObject(), obj);
    for (int i = 1; i <= 10; ++i) {
        mouseMotion({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        frames(1);
    }
    mouseButton(SDL_MOUSEBUTTONUP, to);
    frames(2);
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    EXPECT_NEAR(obj->rect().x, place.x + 150, 10);
    EXPECT_NEAR(obj->rect().y, place.y + 100, 10);
    // One step takes it back.
    canvas->undoManager()->undo();
    frames(2);
    EXPECT_EQ(obj->rect(), place);
}
