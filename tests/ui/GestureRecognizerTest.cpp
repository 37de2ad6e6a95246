/*
 * Feeds synthetic touches to gesture recognizers and checks what they and the touched view report,
 * and in which order. The fixture puts a logging view in a window; the view and the recognizers
 * made by add() write into one shared log, so an expected list also fixes how view callbacks and
 * gesture states interleave. Tests set up a recognizer, send touches through the host, move its
 * clock with advance() and finish pending work with runUntilIdle() before comparing.
 */
#include <gtest/gtest.h>

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::LogView;
using Log = std::vector<std::string>;

namespace {

const char* name(GestureState s) {
    switch (s) {
        case GestureState::Possible: return "possible";
        case GestureState::Began: return "began";
        case GestureState::Changed: return "changed";
        case GestureState::Ended: return "ended";
        case GestureState::Cancelled: return "cancelled";
        case GestureState::Failed: return "failed";
    }
    return "?";
}

// The view sits at (20,20) in the window, so logged points are window points less 20 on both axes:
// a touch at (30,40) reads (10,20). The view is given the log's address, so keep the log declared
// ahead of it.
struct GestureFixture : ::testing::Test {
    host::HeadlessHost host;
    std::shared_ptr<Window> window = uitest::keyWindow(320, 240);
    Log log;
    std::shared_ptr<LogView> view = std::make_shared<LogView>(Rect{20, 20, 200, 200}, &log, "view");

    void SetUp() override { window->addSubview(view); }

    // Puts a new recognizer on the view and returns it for further setup. The action copies the
    // tag but captures the fixture by pointer, so the fixture has to outlive the last report.
    // Positions are cut to whole points.
    template <class G>
    std::shared_ptr<G> add(const std::string& tag) {
        auto g = std::make_shared<G>();
        g->addAction([this, tag](GestureRecognizer& r) {
            Point p = r.locationInView(view.get());
            log.push_back(tag + " " + name(r.state()) + " (" + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)) + ")");
        });
        view->addGestureRecognizer(g);
        return g;
    }
};

}  // namespace

// By default a recognized tap cancels the view's touch before the action runs, and the view gets
// no end. With cancelling off, the action comes first and the touch then ends normally.
TEST_F(GestureFixture, ATapIsRecognizedOnLiftAndTakesTheTouchFromTheView) {
    auto tap = add<TapGestureRecognizer>("tap");
    host.tap({30, 40});
    EXPECT_EQ(log, (Log{"began view (10,20)", "cancelled view (10,20)", "tap ended (10,20)"}));
    EXPECT_EQ(tap->state(), GestureState::Possible);  // reset for the next one

    log.clear();
    tap->setCancelsTouchesInView(false);
    host.tap({30, 40});
    EXPECT_EQ(log, (Log{"began view (10,20)", "tap ended (10,20)", "ended view (10,20)"}));
}

// A drift of 15 points fails the tap, so the view gets an ordinary end. A second finger fails it
// too; multiple touch is not turned on for the view here, so only finger 1 shows in the log.
TEST_F(GestureFixture, ATapFailsWhenTheFingerStraysOrASecondFingerComes) {
    add<TapGestureRecognizer>("tap");
    host.touchDown({30, 40});
    host.touchMove({45, 40});
    host.touchUp({45, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "moved view (25,20)", "ended view (25,20)"}));

    log.clear();
    host.touchDown({30, 40}, 1);
    host.touchDown({60, 40}, 2);
    host.touchUp({30, 40}, 1);
    host.touchUp({60, 40}, 2);
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)"}));
}

TEST_F(GestureFixture, ASingleTapWaitsForTheDoubleTapToFail) {
    auto single = add<TapGestureRecognizer>("single");
    auto twice = add<TapGestureRecognizer>("double");
    twice->setNumberOfTapsRequired(2);
    single->requireToFail(twice);

    // Taps 0.2 seconds and about 2 points apart make a double tap. Nothing is recognized yet when
    // the first lifts, so its touch ends normally; the second is cancelled and the single tap
    // stays silent.
    host.tap({30, 40});
    host.advance(0.2);
    host.tap({32, 41});
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)", "began view (12,21)", "cancelled view (12,21)",
                        "double ended (12,21)"}));

    log.clear();
    host.tap({30, 40});
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)"}));
    // Stops 0.01 seconds short of the limit; the next step goes 0.01 past it. The single tap is
    // then reported by the passing of time alone, at the place of the earlier touch.
    host.advance(TapGestureRecognizer::kMaximumInterval - 0.01);
    EXPECT_EQ(log.size(), 2u);
    host.advance(0.02);  // the double tap gives up: the single one goes through
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)", "single ended (10,20)"}));
    EXPECT_EQ(single->state(), GestureState::Possible);
    EXPECT_EQ(twice->state(), GestureState::Possible);
}

// The clock goes to 0.49 and then to 0.5 seconds. The press begins where the finger is by then,
// (15,22), not where it went down. Once it has begun, a long move changes it instead of failing
// it.
TEST_F(GestureFixture, ALongPressBeginsAfterHalfASecondOnTheSettableClock) {
    auto press = add<LongPressGestureRecognizer>("press");
    host.touchDown({30, 40});
    host.advance(0.49);
    EXPECT_EQ(press->state(), GestureState::Possible);
    host.touchMove({35, 42});  // within the allowed movement
    host.advance(0.01);
    EXPECT_EQ(press->state(), GestureState::Began);
    host.touchMove({100, 100});
    host.touchUp({100, 100});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "moved view (15,22)", "cancelled view (15,22)", "press began (15,22)",
                        "press changed (80,80)", "press ended (80,80)"}));
}

// Tries a lift and then a 20 point move, both at 0.3 seconds. The extra second after each runs
// past the half second mark, so a timer left running would show up as a press line.
TEST_F(GestureFixture, ALongPressFailsWhenLiftedEarlyOrMoved) {
    auto press = add<LongPressGestureRecognizer>("press");
    host.touchDown({30, 40});
    host.advance(0.3);
    host.touchUp({30, 40});
    host.advance(1);
    host.touchDown({30, 40});
    host.advance(0.3);
    host.touchMove({30, 60});
    host.advance(1);
    host.touchUp({30, 60});
    host.runUntilIdle();
    for (const auto& line : log) EXPECT_EQ(line.find("press"), std::string::npos) << line;
    EXPECT_EQ(press->state(), GestureState::Possible);
}

TEST_F(GestureFixture, APanReportsTranslationAndVelocityFromTouchDown) {
    auto pan = add<PanGestureRecognizer>("pan");
    std::vector<Point> translations, velocities;
    pan->addAction([&](GestureRecognizer&) {
        translations.push_back(pan->translationInView(view.get()));
        velocities.push_back(pan->velocityInView(view.get()));
    });
    host.touchDown({30, 40});
    host.advance(0.1);
    host.touchMove({35, 40});  // under the hysteresis
    host.advance(0.1);
    host.touchMove({50, 40});
    host.advance(0.1);
    host.touchMove({50, 70});
    host.advance(0.1);
    host.touchUp({50, 70});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "moved view (15,20)", "cancelled view (30,20)", "pan began (30,20)",
                        "pan changed (30,50)", "pan ended (30,50)"}));
    // Translation counts from the touch-down, not from where the hysteresis was passed: 50 - 30 =
    // 20 on the first report. The lift adds no movement, so the last two entries are equal.
    EXPECT_EQ(translations, (std::vector<Point>{{20, 0}, {20, 30}, {20, 30}}));
    ASSERT_EQ(velocities.size(), 3u);
    // Points per second over the latest move: x from 35 to 50 in 0.1 seconds is 150, then y from
    // 40 to 70 in 0.1 is 300.
    EXPECT_NEAR(velocities[0].x, 150, 1e-3);
    EXPECT_NEAR(velocities[1].y, 300, 1e-3);

    // In a view scaled by two, the same finger travel is half the distance.
    auto scaled = std::make_shared<View>(Rect{0, 0, 100, 100});
    scaled->setTransform(AffineTransform::scaling(2, 2));
    window->addSubview(scaled);
    EXPECT_EQ(pan->translationInView(scaled.get()), (Point{0, 0}));  // reset after the end
    // 5 points in the doubled view cover 10 outside it, which is what reading with a null view
    // gives.
    pan->setTranslation({5, 5}, scaled.get());
    EXPECT_EQ(pan->translationInView(nullptr), (Point{10, 10}));
}

// The fingers start 100 points apart, spread to 200 and close to 150, so the scale is 2 and then
// 1.5, a velocity of -0.5 / 0.1 = -5. Lifting one finger ends the pinch with its scale unchanged.
TEST_F(GestureFixture, APinchFromTwoInjectedTouchesScalesByTheirSpread) {
    auto pinch = add<PinchGestureRecognizer>("pinch");
    std::vector<double> scales;
    pinch->addAction([&](GestureRecognizer&) { scales.push_back(pinch->scale()); });
    view->setMultipleTouchEnabled(true);
    host.sendTouches({{1, TouchPhase::Began, {100, 100}}, {2, TouchPhase::Began, {200, 100}}});
    host.runUntilIdle();
    host.advance(0.1);
    host.sendTouches({{1, TouchPhase::Moved, {50, 100}}, {2, TouchPhase::Moved, {250, 100}}});
    host.advance(0.1);
    host.sendTouches({{1, TouchPhase::Moved, {75, 100}}, {2, TouchPhase::Moved, {225, 100}}});
    host.runUntilIdle();
    EXPECT_NEAR(pinch->velocity(), -5, 1e-3);
    host.touchUp({225, 100}, 2);
    host.runUntilIdle();
    EXPECT_EQ(scales, (std::vector<double>{2, 1.5, 1.5}));
    // The location is the middle between the fingers, window x 150, so 130 in the view; once
    // finger 2 lifts it is finger 1's alone, 75 - 20 = 55.
    EXPECT_EQ(log, (Log{"began view (80,80) x2", "cancelled view (30,80) x2", "pinch began (130,80)",
                        "pinch changed (130,80)", "pinch ended (55,80)"}));
    host.touchUp({75, 100}, 1);
    host.runUntilIdle();
    EXPECT_EQ(pinch->state(), GestureState::Possible);
    EXPECT_EQ(pinch->scale(), 1);
}

// The press begins first, so the 50 point move, enough for a pan on its own, only changes the
// press. In the second round the pan's hook allows both; setting it on one of the two is enough.
TEST_F(GestureFixture, RecognizingFailsRivalsUnlessTheyMayRunTogether) {
    auto press = add<LongPressGestureRecognizer>("press");
    auto pan = add<PanGestureRecognizer>("pan");
    host.touchDown({30, 40});
    host.advance(0.5);
    host.touchMove({80, 40});
    host.touchUp({80, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "cancelled view (10,20)", "press began (10,20)", "press changed (60,20)",
                        "press ended (60,20)"}));

    log.clear();
    pan->shouldRecognizeSimultaneously = [](GestureRecognizer&, GestureRecognizer&) { return true; };
    host.touchDown({30, 40});
    host.advance(0.5);
    host.touchMove({80, 40});
    host.touchUp({80, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "cancelled view (10,20)", "press began (10,20)", "press changed (60,20)",
                        "pan began (60,20)", "press ended (60,20)", "pan ended (60,20)"}));
}

// While the pan is undecided the view hears nothing. A lift without movement fails the pan, and
// the held back begin is delivered ahead of the end; if the pan recognizes, the view gets not even
// a cancel.
TEST_F(GestureFixture, DelayedTouchesReachTheViewOnlyIfTheRecognizerFails) {
    auto pan = add<PanGestureRecognizer>("pan");
    pan->setDelaysTouchesBegan(true);
    host.touchDown({30, 40});
    host.runUntilIdle();
    EXPECT_TRUE(log.empty());
    host.touchUp({30, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)"}));

    log.clear();
    host.touchDown({30, 40});
    host.touchMove({60, 40});
    host.touchUp({60, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"pan began (40,20)", "pan ended (40,20)"}));
}

TEST_F(GestureFixture, ADisabledOrShouldBeginRefusingRecognizerStaysOut) {
    auto tap = add<TapGestureRecognizer>("tap");
    tap->setEnabled(false);
    host.tap({30, 40});
    tap->setEnabled(true);
    tap->shouldBegin = [](GestureRecognizer&) { return false; };
    host.tap({30, 40});
    EXPECT_EQ(log, (Log{"began view (10,20)", "ended view (10,20)", "began view (10,20)", "ended view (10,20)"}));
    // A recognizer on an ancestor sees touches on its subviews.
    tap->shouldBegin = nullptr;
    // The child lies at the view's origin, so a point reads the same in both. The touch is the
    // child's, yet the tap on its ancestor cancels it.
    auto child = std::make_shared<LogView>(Rect{0, 0, 50, 50}, &log, "child");
    view->addSubview(child);
    log.clear();
    host.tap({30, 40});
    EXPECT_EQ(log, (Log{"began child (10,20)", "cancelled child (10,20)", "tap ended (10,20)"}));
}

TEST_F(GestureFixture, ASwipeNeedsDistanceDirectionAndSpeed) {
    // Directions are bit flags, and matching one of them is enough. Swipes start at (30,40), so
    // {110,45} is 80 right and 5 down, and {30,-40} is 80 straight up.
    struct Case {
        unsigned directions;
        Point to;
        double seconds;
        bool recognized;
    } cases[] = {
        {SwipeRight, {110, 45}, 0.2, true},
        {SwipeRight, {40, 45}, 0.2, false},    // too short
        {SwipeRight, {110, 100}, 0.2, false},  // too far sideways
        {SwipeRight, {110, 45}, 0.7, false},   // too slow
        {SwipeLeft, {110, 45}, 0.2, false},    // the wrong way
        {SwipeLeft | SwipeUp, {30, -40}, 0.2, true},  // ends out of the window: still followed
        {SwipeLeft, {30, -40}, 0.2, false},
        {SwipeLeft | SwipeDown, {35, 120}, 0.2, true},
    };
    auto swipe = add<SwipeGestureRecognizer>("swipe");
    for (const auto& c : cases) {
        log.clear();
        swipe->setDirection(c.directions);
        host.touchDown({30, 40});
        host.advance(c.seconds / 2);
        host.touchMove({(30 + c.to.x) / 2, (40 + c.to.y) / 2});
        host.advance(c.seconds / 2);
        host.touchMove(c.to);
        host.touchUp(c.to);
        host.runUntilIdle();
        bool seen = std::find_if(log.begin(), log.end(), [](const std::string& l) {
                        return l.rfind("swipe ended", 0) == 0;
                    }) != log.end();
        EXPECT_EQ(seen, c.recognized) << c.to.x << "," << c.to.y << " in " << c.seconds;
        EXPECT_EQ(swipe->state(), GestureState::Possible);
        host.advance(1);
    }
}

TEST_F(GestureFixture, ACancelledTouchCancelsAGestureUnderWayAndReachesTheView) {
    auto press = add<LongPressGestureRecognizer>("press");
    // Otherwise the view's touch would be cancelled as soon as the press begins. Kept alive, it
    // gets its own cancel, after the recognizer has reported.
    press->setCancelsTouchesInView(false);
    host.touchDown({30, 40});
    host.advance(0.6);
    host.touchCancel({30, 40});
    host.runUntilIdle();
    EXPECT_EQ(log, (Log{"began view (10,20)", "press began (10,20)", "press cancelled (10,20)", "cancelled view (10,20)"}));
    EXPECT_EQ(press->state(), GestureState::Possible);
}
