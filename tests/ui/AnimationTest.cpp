/*
 * Tests how animations treat a view's own state, the state shown on screen and the completion
 * callbacks. The view takes its new values at once in either mode; with animations enabled, the
 * presentation moves there from the old state as the host's time advances. Completions write to a
 * log and come from the loop, so the tests run or advance the host before they expect entries.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/foundation/runtime/Jobs.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Layer.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;
using Log = std::vector<std::string>;

namespace {

// Members are built in this order and destroyed in reverse, so the host exists before the window
// and outlives it.
struct AnimationFixture : ::testing::Test {
    host::HeadlessHost host;  // animations off, as in every headless run
    std::shared_ptr<Window> window = uitest::keyWindow(300, 300);
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
    Log log;
    void SetUp() override { window->addSubview(view); }
    // Copies the text because the completion runs after the call that made it has returned. It
    // also keeps a pointer to the fixture, whose log it fills.
    Animations::Completion note(std::string what) {
        return [this, what](bool finished) { log.push_back(what + (finished ? " finished" : " stopped")); };
    }
};

}  // namespace

TEST_F(AnimationFixture, HeadlessAnimationsFinishAtOnceAndCompleteInOrderAtTheNextTurn) {
    Animations::animate(0.8, [&] {
        view->setAlpha(0);
        // The inner call is made while the outer block is still running, and its completion comes
        // first. Its delay of 0.3 has no effect here, as the animation ends at once like the
        // others.
        Animations::animate(0.3, [&] { view->setCenter({200, 200}); }, note("inner"), {0.3});
    }, note("outer"));
    Animations::animate(0.5, [&] { view->setFrame({10, 10, 20, 20}); }, note("third"));
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), Rect(10, 10, 20, 20));
    EXPECT_FALSE(Animations::isAnimating(*view));
    EXPECT_TRUE(log.empty());  // completions never run inside the caller's code
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"inner finished", "outer finished", "third finished"}));
}

TEST_F(AnimationFixture, ShownAnimationsMoveFromTheOldStateAndCompleteAtTheirEnd) {
    Animations::setEnabled(true);
    Animations::animate(1.0, [&] {
        view->setCenter({150, 50});
        view->setAlpha(0.5);
    }, note("move"), {0.5, AnimationCurve::Linear});
    EXPECT_EQ(view->center(), (Point{150, 50}));  // the model changes at once
    EXPECT_EQ(Animations::presentation(*view).center, (Point{50, 50}));  // the delay shows the start
    // The delay takes 0.5 of this second, leaving 0.5 of a 1.0 long move. The centre goes from x
    // 50 to 150 and so shows 100; alpha goes from 1 to 0.5 and shows 0.75.
    host.advance(1.0);  // half way through
    ViewGeometry shown = Animations::presentation(*view);
    EXPECT_NEAR(shown.center.x, 100, 1e-6);
    EXPECT_NEAR(shown.alpha, 0.75, 1e-6);
    EXPECT_TRUE(log.empty());
    // While it runs, every redraw covers the whole window.
    window->prepareForDisplay();
    EXPECT_EQ(window->prepareForDisplay(), window->bounds());
    // The total is now 1.5, the delay plus the duration, which is where the completion is due.
    host.advance(0.5);
    EXPECT_EQ(log, (Log{"move finished"}));
    EXPECT_FALSE(Animations::isAnimating(*view));
    EXPECT_EQ(Animations::presentation(*view).center, (Point{150, 50}));
}

TEST_F(AnimationFixture, RemovingAnAnimationStopsItAndReportsUnfinished) {
    Animations::setEnabled(true);
    auto other = std::make_shared<View>(Rect{0, 0, 10, 10});
    window->addSubview(other);
    Animations::animate(1.0, [&] {
        view->setAlpha(0);
        other->setAlpha(0);
    }, note("fade"));
    // One animate call covers two views and has one completion, which waits until neither view is
    // animating any more.
    view->layer().removeAllAnimations();
    host.runUntilIdle();
    EXPECT_TRUE(log.empty());  // `other` still runs
    Animations::removeAll(*other);
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"fade stopped"}));
    // Going past the planned end must not report the same animation a second time.
    host.advance(2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(AnimationFixture, AnimatingAViewAgainStartsFromWhatIsShown) {
    Animations::setEnabled(true);
    Animations::animate(1.0, [&] { view->setCenter({250, 50}); }, note("first"), {0, AnimationCurve::Linear});
    host.advance(0.5);
    // Half way from (50, 50) to (250, 50) the view shows (150, 50), and the second move starts
    // there, not at the first one's target. After another 0.5 it is half way to (150, 250), at
    // (150, 150).
    Animations::animate(1.0, [&] { view->setCenter({150, 250}); }, note("second"), {0, AnimationCurve::Linear});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"first finished"}));  // nothing left to show: it ends
    EXPECT_EQ(Animations::presentation(*view).center, (Point{150, 50}));
    host.advance(0.5);
    EXPECT_EQ(Animations::presentation(*view).center, (Point{150, 150}));
    host.advance(0.5);
    EXPECT_EQ(log, (Log{"first finished", "second finished"}));
}

TEST_F(AnimationFixture, AViewDestroyedWhileAnimatingEndsItsAnimation) {
    Animations::setEnabled(true);
    // A weak pointer, since a shared one in the completion would keep the view alive and it could
    // never expire.
    Animations::animate(1.0, [&] { view->setAlpha(0); }, [this, weak = std::weak_ptr<View>(view)](bool finished) {
        log.push_back(finished ? "finished" : "stopped");
        EXPECT_TRUE(weak.expired());
    });
    // Both owners have to let go: the window through the removal and the fixture through the
    // reset.
    view->removeFromSuperview();
    view.reset();
    host.advance(2);
    EXPECT_EQ(log, (Log{"stopped"}));
}

// A completion is application code run from the loop, like a touch: while a job holds the
// model lock it waits, and runs once the job is done.
TEST_F(AnimationFixture, CompletionsWaitWhileAJobHoldsTheModel) {
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    Jobs::shared().submit([&started, released] {
        started.set_value();
        released.wait();
    });
    // Waits until the job is really running; otherwise the animations below could complete before
    // it takes the lock.
    started.get_future().wait();

    // Made while animations are still off, so this one ends at once, while the next is a timed
    // one. Both kinds must wait for the job, even after the host has advanced past their ends.
    Animations::animate(0.3, [&] { view->setAlpha(0.5); }, note("fade"));
    Animations::setEnabled(true);
    Animations::animate(0.3, [&] { view->setCenter({10, 10}); }, note("move"));
    host.advance(1);
    EXPECT_TRUE(log.empty());

    release.set_value();
    // The log is read with no further turn of the host, so both completions must have run by the
    // time this returns.
    Jobs::shared().waitForJob();
    EXPECT_EQ(log, (Log{"fade finished", "move finished"}));
}
