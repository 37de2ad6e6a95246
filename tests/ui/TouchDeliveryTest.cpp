/*
 * Checks how input injected through a headless host reaches the views of a window. Events are
 * queued first and delivered when the run loop runs, so the tests inject, run the loop or advance
 * the clock, and then compare a log of what arrived. Touches go to the view hit at touch down or
 * up its parent chain, keys and text to the first responder, and the wheel to the view under the
 * pointer. Time comes from a pinned clock that moves when a test advances it, which makes tap
 * counts and timer order repeatable.
 */
#include <gtest/gtest.h>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::LogView;
using Log = std::vector<std::string>;

namespace {

// Members are built in the order declared, so the host exists before the window is made key. The
// views write to the log through a raw pointer.
struct TouchFixture : ::testing::Test {
    host::HeadlessHost host;
    std::shared_ptr<Window> window = uitest::keyWindow(320, 240);
    Log log;
};

}  // namespace

// The child's corner is at (110,60) in the window, so (115,65) becomes (5,5). The move to
// (150,100) is (40,40), outside its 30 by 30 bounds, and still goes to the child.
TEST_F(TouchFixture, ASequenceStaysWithTheViewHitAtTouchDownWithLocationsInItsTerms) {
    auto parent = std::make_shared<LogView>(Rect{100, 50, 100, 100}, &log, "parent");
    auto child = std::make_shared<LogView>(Rect{10, 10, 30, 30}, &log, "child");
    window->addSubview(parent);
    parent->addSubview(child);

    host.touchDown({115, 65});
    host.touchMove({150, 100});
    EXPECT_TRUE(log.empty());  // injected events wait for the loop
    host.runUntilIdle();
    host.touchUp({160, 101});
    host.touchDown({180, 130}, 1);
    host.touchUp({180, 130}, 1);
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began child (5,5)", "moved child (40,40)", "ended child (50,41)", "began parent (80,80)",
                        "ended parent (80,80)"}));
    // At touch down the previous location is the touch's own; after that it is the location last
    // delivered.
    EXPECT_EQ(child->previous, (std::vector<Point>{{5, 5}, {5, 5}, {40, 40}}));
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

// The location is converted for the view that handles the touch: 115-100 and 65-50 give (15,15) in
// the parent. The tap needs no separate run of the loop here.
TEST_F(TouchFixture, AViewThatDoesNotHandleTouchesPassesThemUpTheChain) {
    auto parent = std::make_shared<LogView>(Rect{100, 50, 100, 100}, &log, "parent");
    auto plain = std::make_shared<View>(Rect{10, 10, 30, 30});
    window->addSubview(parent);
    parent->addSubview(plain);
    host.tap({115, 65});
    EXPECT_EQ(log, (Log{"began parent (15,15)", "ended parent (15,15)"}));
}

TEST_F(TouchFixture, ASecondFingerReachesOnlyAViewWithMultipleTouch) {
    auto v = std::make_shared<LogView>(Rect{0, 0, 200, 200}, &log, "v");
    window->addSubview(v);
    host.touchDown({10, 10}, 1);
    host.touchDown({50, 50}, 2);
    host.touchUp({50, 50}, 2);
    host.touchUp({10, 10}, 1);
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began v (10,10)", "ended v (10,10)"}));

    log.clear();
    v->setMultipleTouchEnabled(true);
    // Both fingers are sent in one event and arrive in one call, logged as "x2" with the location
    // of one of them.
    host.sendTouches({{1, TouchPhase::Began, {10, 10}}, {2, TouchPhase::Began, {50, 50}}});
    host.sendTouches({{1, TouchPhase::Ended, {10, 10}}, {2, TouchPhase::Ended, {50, 50}}});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began v (10,10) x2", "ended v (10,10) x2"}));
}

TEST_F(TouchFixture, TouchesAndTimersDueTogetherRunInTheOrderTheyWereQueued) {
    auto v = std::make_shared<LogView>(Rect{0, 0, 200, 200}, &log, "v");
    window->addSubview(v);
    RunLoop::main().performAfterDelay(0, [&] { log.push_back("timer 1"); });
    host.touchDown({10, 10});
    RunLoop::main().performAfterDelay(0, [&] { log.push_back("timer 2"); });
    RunLoop::main().performAfterDelay(0.25, [&] { log.push_back("timer 3"); });
    // Runs what is due now without moving the clock, so the timer at 0.25 stays pending.
    host.runUntilIdle();
    host.advance(0.2);
    host.touchMove({20, 20});  // at +0.2, before the timer at +0.25
    host.advance(0.1);
    host.touchUp({20, 20});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"timer 1", "began v (10,10)", "timer 2", "moved v (20,20)", "timer 3", "ended v (20,20)"}));
}

// Gaps of 0.2 and 0.3 seconds and a shift of (5,2) points continue the count. A gap of 0.5 starts
// over at 1, and so does a jump of 85 by 90 points, although it comes after just 0.1 seconds.
TEST_F(TouchFixture, QuickTapsInOnePlaceCountUp) {
    struct Counter : View {
        using View::View;
        void touchesBegan(const TouchSet& t, const Event&) override { counts.push_back(t.anyObject()->tapCount()); }
        std::vector<int> counts;
    };
    auto v = std::make_shared<Counter>(Rect{0, 0, 300, 200});
    window->addSubview(v);
    host.tap({10, 10});
    host.advance(0.2);
    host.tap({15, 12});
    host.advance(0.3);
    host.tap({15, 12});
    host.advance(0.5);  // too late
    host.tap({15, 12});
    host.advance(0.1);
    host.tap({100, 100});  // too far
    EXPECT_EQ(v->counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST_F(TouchFixture, KeysAndTextGoToTheFirstResponderThroughTheLoop) {
    struct Field : View {
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
        bool keyDown(const KeyEvent& e) override {
            // Modifiers are not logged, so control+z appears as a plain "z". It shows that the key
            // came here and not through insertText.
            got += e.key == Key::Backspace ? "<bs>" : std::string(1, e.character);
            return true;
        }
        bool insertText(const std::string& t) override {
            got += t;
            return true;
        }
        bool scrollWheel(Point p, double dx, double dy) override {
            got += "<wheel " + std::to_string(static_cast<int>(dy)) + ">";
            return true;
        }
        std::string got;
    };
    auto field = std::make_shared<Field>(Rect{0, 0, 100, 100});
    window->addSubview(field);
    // Needed before any key is sent, since keys and text follow the first responder and not a
    // position.
    ASSERT_TRUE(field->becomeFirstResponder());
    host.typeText("añb");
    host.key({Key::Backspace});
    host.key({Key::Character, 'z', ModifierControl});
    host.scrollWheel({5, 5}, 0, 40);
    host.scrollWheel({200, 200}, 0, 40);  // not over the field: nobody takes it
    // Nothing may arrive before the loop runs; then all of it comes in the order it was injected.
    EXPECT_EQ(field->got, "");
    host.runUntilIdle();
    EXPECT_EQ(field->got, "añb<bs>z<wheel 40>");
}
