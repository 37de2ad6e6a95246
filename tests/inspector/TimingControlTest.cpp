// The timing control and its hosts: the variants and their first state, the roundings, the
// order of effects (a decision writes its option, completes, dismisses, closes and only then
// updates) with the run engine carrying the flow on, the tablet widths, and the phone panel.
#include <gtest/gtest.h>

#include "inspector/kivTimingBarController.h"
#include "inspector/kivTimingControlView.h"
#include "inspector/kivTimingView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"
#include "tests/inspector/TimingTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Device;
using platform::ui::Idiom;
using platform::ui::SegmentedControl;
using platform::ui::Slider;
using platform::ui::Switch;
using timingtest::Calls;
namespace driver = platform::ui::driver;

namespace {

// Each test sets owner->item first and builds the strip with make() afterwards, because the strip
// takes its variant and first state from the object it finds then. The strip reports to the owner
// and to the recording host, and both write into the one calls list, which is how a test sees the
// order between them.
class TimingControl : public timingtest::TimingTest {
protected:
    void SetUp() override {
        TimingTest::SetUp();
        screen = std::make_unique<uitest::Screen>(Idiom::Phone, true);
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
    }
    void TearDown() override {
        // The screen goes before the base fixture is torn down. root stays until the fixture
        // object is destroyed. Derived members are destroyed before base members, so the host that
        // the strips were given as a raw pointer is still there when root goes.
        screen.reset();
        TimingTest::TearDown();
    }
    // A strip on the screen, so fingers reach it.
    std::shared_ptr<kivTimingControlView> make(double width = 360) {
        // Earlier strips are not taken out of root, and each new one is placed at the same origin,
        // so a second make() in one test lies over the first. Taps meant for the newer strip go
        // through its own controls.
        auto control = std::make_shared<kivTimingControlView>(platform::Rect{0, 100, width, 72}, owner, &host);
        root->view()->addSubview(control);
        return control;
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> root;
    template <class T>
    static T* child(kivTimingControlView& control, int tag) {
        // Gives null both when no view has the tag and when the view is of another type, so a test
        // asserts the result before using it where the variant itself is in question.
        return dynamic_cast<T*>(control.viewWithTag(tag));
    }
};

TEST_F(TimingControl, SegmentTitlesAreCutByTheNumberOfOptions) {
    const std::string fifteen = "Ask the manager";  // 15 characters
    struct Case {
        uint64_t count;
        std::string shown;
    };
    // Each option fewer leaves room for two more characters: four options cut to 9, three to 11,
    // two to 13.
    for (const auto& c : {Case{4, "Ask the m"}, Case{3, "Ask the man"}, Case{2, "Ask the manag"}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(kivTimingControlView::segmentTitle(fifteen, c.count), c.shown);
    }
    EXPECT_EQ(kivTimingControlView::segmentTitle("Yes", 4), "Yes");
    // The cut counts characters, not bytes: the nine that remain here take 12 bytes in UTF-8, and
    // a byte count of nine would end the title earlier.
    EXPECT_EQ(kivTimingControlView::segmentTitle("Größenänderung", 4), "Größenänd");

    // Four is the most that decision() has setters for, so this is the fullest strip it can build.
    // The fifth segment is the strip's own "[None]", always after the options, and its index
    // equals the number of options.
    owner->item = decision({fifteen, "No", "Later", "Never"});
    auto control = make();
    auto* segments = child<SegmentedControl>(*control, kivTimingControlView::kSegmentsTag);
    ASSERT_TRUE(segments);
    ASSERT_EQ(segments->numberOfSegments(), 5);
    EXPECT_EQ(segments->titleForSegment(0), "Ask the m");
    EXPECT_EQ(segments->titleForSegment(4), "[None]");
}

TEST_F(TimingControl, PercentIsCutTowardZero) {
    struct Case {
        float progress;
        std::string text;
    };
    // 0.999 is the case that matters: rounding to nearest would show 100% for a run that is not
    // complete. 0.07 guards the other side, where a product just under 7 would be cut to 6%.
    for (const auto& c : {Case{0.456f, "45%"}, Case{0.999f, "99%"}, Case{0.0f, "0%"}, Case{1.0f, "100%"}, Case{0.07f, "7%"}})
        EXPECT_EQ(kivTimingControlView::percentText(c.progress), c.text) << c.progress;
}

TEST_F(TimingControl, ADecisionOpensOnItsTakenOptionOrOnNone) {
    auto d = decision({"Yes", "No"});
    owner->item = d;
    start(d);
    auto running = make();
    // With two options the segments are 0 and 1, and 2 is "[None]", the state of a decision that
    // is running and has no option taken.
    EXPECT_EQ(child<SegmentedControl>(*running, kivTimingControlView::kSegmentsTag)->selectedSegmentIndex(), 2);
    d->realTiming()->setOutPort(1);
    d->setProgress(1.0f, kReal, std::nullopt);
    auto done = make();
    EXPECT_EQ(child<SegmentedControl>(*done, kivTimingControlView::kSegmentsTag)->selectedSegmentIndex(), 1);
}

TEST_F(TimingControl, PickingAnOptionRoutesTheFlowThenDismissesThenUpdates) {
    auto d = decision({"Fix", "Ship", "Drop"});
    auto fix = object("Fix it"), ship = object("Ship it"), drop = object("Drop it");
    // The last argument is the port the link leaves by. It matches the segment index, so picking
    // segment 2 must lead to drop.
    link(d, fix, 0, 0), link(d, ship, 0, 1), link(d, drop, 0, 2);
    diagram->diagrammRun(kReal);
    owner->item = d;
    // Picking does nothing on an object without a timing, so this checks that the run really
    // reached the decision before the strip is tried.
    ASSERT_TRUE(d->timing());
    auto control = make();
    auto* segments = child<SegmentedControl>(*control, kivTimingControlView::kSegmentsTag);
    ASSERT_TRUE(driver::selectSegment(*segments, 2));
    // The option is written before the completion, so the engine starts only its successor.
    EXPECT_EQ(d->realTiming()->outPort(), 2);
    EXPECT_EQ(d->timingState(kReal, std::nullopt), kDone);
    EXPECT_EQ(drop->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(ship->timingState(kReal, std::nullopt), kNone);
    EXPECT_EQ(fix->timingState(kReal, std::nullopt), kNone);
    // Both owner calls carry 100, so the decision was already complete when the first of them was
    // made. updateTiming comes last here, unlike with the slider and the switch, which report it
    // first.
    EXPECT_EQ(calls, (Calls{"dismissTiming 100", "close", "updateTiming 100"}));
}

TEST_F(TimingControl, NoneTakesADecisionBackAndKeepsTheStripOpen) {
    auto d = decision({"Yes", "No"});
    owner->item = d;
    start(d);
    {
        // The first strip only brings the decision to done with option 0. Its calls are cleared
        // below so that the list holds just what taking the decision back causes.
        auto control = make();
        ASSERT_TRUE(driver::selectSegment(*child<SegmentedControl>(*control, kivTimingControlView::kSegmentsTag), 0));
    }
    calls.clear();
    auto control = make();
    auto* segments = child<SegmentedControl>(*control, kivTimingControlView::kSegmentsTag);
    ASSERT_EQ(segments->selectedSegmentIndex(), 0);
    ASSERT_TRUE(driver::selectSegment(*segments, 2));
    EXPECT_FLOAT_EQ(d->realTiming()->progress(), 0.0f);
    // No dismissTiming and no close: taking back leaves the strip open for another choice.
    EXPECT_EQ(calls, (Calls{"updateTiming 0"}));
    // On a running decision "[None]" changes nothing but still reports.
    d->realTiming()->setProgress(0.5f);
    calls.clear();
    control->selectionChanged(2);
    EXPECT_FLOAT_EQ(d->realTiming()->progress(), 0.5f);
    EXPECT_EQ(calls, (Calls{"updateTiming 50"}));
    // -1 stands for no selected segment. It must not be used as an option index, yet it still adds
    // one call to the list, making two.
    control->selectionChanged(-1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TimingControl, TheSliderShowsTheRunAndCompletesItAtTheFarRight) {
    auto p = object("Pack");
    owner->item = p;
    start(p);
    p->realTiming()->setProgress(0.999f);
    auto control = make();
    auto* end = child<platform::ui::Label>(*control, kivTimingControlView::kEndLabelTag);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text(), "99%");
    auto* slider = child<Slider>(*control, kivTimingControlView::kSliderTag);
    // A slider that is not continuous sends its value once the finger lifts, so a drag gives one
    // report and not one for each step on the way.
    EXPECT_FALSE(slider->isContinuous());
    EXPECT_NEAR(slider->value(), 0.999, 1e-6);

    advance(3600);
    // Calls the handler directly, without the slider. Any value below 1 just stores the progress,
    // renews the label and reports; the strip stays open.
    control->progressChanged(0.6f);
    EXPECT_EQ(end->text(), "60%");
    EXPECT_EQ(calls, (Calls{"updateTiming 60"}));
    ASSERT_TRUE(driver::slide(*slider, 1.0));
    EXPECT_EQ(p->timingState(kReal, std::nullopt), kDone);
    // On completion the label changes from a percentage to the end date, which the timing has only
    // once the run is done.
    EXPECT_EQ(end->text(), *p->realTiming()->endDateString());
    EXPECT_EQ(calls, (Calls{"updateTiming 60", "updateTiming 100", "dismissTiming 100", "close"}));
}

TEST_F(TimingControl, TheSwitchConfirmsAndTurningItOffKeepsTheStripOpen) {
    auto r = object("Paper", ObjectTypeDocument);
    owner->item = r;
    start(r);
    auto control = make();
    auto* toggle = child<Switch>(*control, kivTimingControlView::kSwitchTag);
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
    // Centred in the strip's height of 72: a switch 32 high would sit at y 20.
    EXPECT_DOUBLE_EQ(toggle->frame().y, (72 - toggle->frame().height) / 2);
    ASSERT_TRUE(driver::toggle(*toggle));
    EXPECT_EQ(r->timingState(kReal, std::nullopt), kDone);
    EXPECT_EQ(calls, (Calls{"updateTiming 100", "dismissTiming 100", "close"}));

    calls.clear();
    auto again = make();
    auto* on = child<Switch>(*again, kivTimingControlView::kSwitchTag);
    EXPECT_TRUE(on->isOn());
    ASSERT_TRUE(driver::toggle(*on));
    EXPECT_FLOAT_EQ(r->realTiming()->progress(), 0.0f);
    // Turning off puts the progress back to 0 and reports it, with no dismissal, so a mistaken
    // confirmation can be corrected in place.
    EXPECT_EQ(calls, (Calls{"updateTiming 0"}));
}

TEST_F(TimingControl, TheDetailButtonClosesFirst) {
    auto p = object("Pack");
    owner->item = p;
    start(p);
    auto control = make();
    control->showDetail();
    // Closing comes before the detail is asked for, so the strip is on its way out before the
    // owner shows anything else.
    EXPECT_EQ(calls, (Calls{"close", "showTimingDetail 0"}));
}

TEST_F(TimingControl, WithoutObjectOrRunNothingHappens) {
    auto control = make();
    EXPECT_TRUE(control->subviews().empty());
    auto p = object("Pack");
    owner->item = p;  // never started: no timing
    auto idle = make();
    // An object that was never started still gets its controls. The handlers have to check for the
    // timing themselves, and they must neither create one nor report, as the last two checks show.
    EXPECT_FALSE(idle->subviews().empty());
    idle->progressChanged(1.0f);
    idle->confirmChanged(true);
    idle->selectionChanged(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(p->realTiming());
}

TEST_F(TimingControl, ObjectsWithoutAVariantGetAnEmptyClearStrip) {
    for (int32_t type : {ObjectTypeTimeBuffer, ObjectTypeGroup, ObjectTypeFolder, ObjectTypeComment}) {
        SCOPED_TRACE(type);
        owner->item = object("X", type);
        auto control = make();
        EXPECT_TRUE(control->subviews().empty());
        EXPECT_EQ(control->backgroundColor(), platform::gfx::Color::clear());
        EXPECT_DOUBLE_EQ(control->frame().height, 72);
    }
}

TEST_F(TimingControl, WidthsOnTheTabletAndThePhone) {
    // The idiom is shared device state, so it can be changed after the phone screen was set up.
    // The strip reads it when it is built, and the test puts it back to Phone before its last
    // case.
    Device::setIdiom(Idiom::Tablet);
    struct Case {
        int32_t type;
        double width;
    };
    // "Confirm" has 7 characters: a resource's strip is the narrow one.
    for (const auto& c : {Case{ObjectTypeCommonResource, 270}, Case{ObjectTypeDocument, 270},
                          Case{ObjectTypeCommonProcess, 320}, Case{ObjectTypeDecisionPoint, 320},
                          Case{ObjectTypeTrigger, 320}, Case{ObjectTypeProxy, 320}}) {
        SCOPED_TRACE(c.type);
        owner->item = object("X", c.type);
        // make() passes 360, but on the tablet the object's kind decides the width. The bar must
        // ask for the same size, or the popover would not fit its strip.
        EXPECT_DOUBLE_EQ(make()->frame().width, c.width);
        kivTimingBarController bar(owner);
        EXPECT_EQ(bar.preferredContentSize(), (platform::Size{c.width, 72}));
    }
    owner->item = nullptr;
    // Without an object there is no variant to take a width from, so the width passed in stands
    // even on the tablet.
    EXPECT_DOUBLE_EQ(make(300)->frame().width, 300);
    Device::setIdiom(Idiom::Phone);
    owner->item = object("Paper", ObjectTypeDocument);
    EXPECT_DOUBLE_EQ(make(375)->frame().width, 375);
}

// ---- the phone's panel ----

class TimingPanel : public timingtest::TimingTest {
protected:
    void SetUp() override {
        TimingTest::SetUp();
        screen = std::make_unique<uitest::Screen>(Idiom::Phone, true);
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
        item = object("Pack");
        start(item);
        owner->item = item;
    }
    // settle() lets the slide-in finish, so the tests measure frames and tap at the resting
    // position. With a height of 600 the strip's top edge is then at 528.
    std::shared_ptr<kivTimingView> open() {
        auto panel = kivTimingView::make(platform::Rect{0, 0, root->view()->bounds().width, 600}, owner);
        root->view()->addSubview(panel);
        driver::settle();
        return panel;
    }
    void TearDown() override {
        screen.reset();
        TimingTest::TearDown();
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivObject> item;
};

TEST_F(TimingPanel, SlidesInWithTheStripAtItsBottomEdge) {
    auto panel = open();
    EXPECT_DOUBLE_EQ(panel->frame().y, 0);
    EXPECT_DOUBLE_EQ(panel->tcView()->frame().y, 600 - 72);
    EXPECT_EQ(panel->toolbar()->frame(), panel->tcView()->frame());
    EXPECT_EQ(panel->backgroundColor(), platform::gfx::Color::clear());
}

TEST_F(TimingPanel, ATouchAboveTheStripDismissesAndSlidesOut) {
    auto panel = open();
    std::weak_ptr<kivTimingView> weak = panel;
    // 530 is just inside the strip, which starts at 528, so this touch must leave the panel open;
    // 500 is above it and dismisses.
    ASSERT_TRUE(driver::tapIn(*panel, {100, 530}));
    driver::settle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(panel->superview(), root->view().get());
    ASSERT_TRUE(driver::tapIn(*panel, {100, 500}));
    EXPECT_EQ(calls, (Calls{"dismissTiming 0"}));
    // Touches are off as soon as the panel starts to leave, so a second tap during the slide
    // cannot dismiss again. The panel stays in its superview until the animation ends.
    EXPECT_FALSE(panel->isUserInteractionEnabled());
    driver::settle();
    EXPECT_EQ(panel->superview(), nullptr);
    panel.reset();
    EXPECT_TRUE(weak.expired());  // nothing else keeps it
}

TEST_F(TimingPanel, TheDetailButtonSlidesThePanelOutAndOpensTheCard) {
    auto panel = open();
    auto* button = driver::find<platform::ui::Button>(panel->tcView().get());
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver::tapView(*button));
    // The strip's host is the panel here, not the recording one, so no "close" shows up in the
    // list. The closing is seen by the panel leaving its superview.
    EXPECT_EQ(calls, (Calls{"showTimingDetail 0"}));
    driver::settle();
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TimingPanel, CompletingFromThePanelClosesIt) {
    auto panel = open();
    auto* slider = dynamic_cast<Slider*>(panel->tcView()->viewWithTag(kivTimingControlView::kSliderTag));
    ASSERT_TRUE(slider);
    ASSERT_TRUE(driver::slide(*slider, 1.0));
    // dismissTiming appears once: the panel's own closing must not send it a second time.
    EXPECT_EQ(calls, (Calls{"updateTiming 100", "dismissTiming 100"}));
    driver::settle();
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TimingPanel, TheStripStaysAboveTheBottomInset) {
    Device::setSafeAreaInsets(platform::ui::EdgeInsets{0, 0, 34, 0});
    auto panel = open();
    panel->setNeedsLayout();
    panel->layoutIfNeeded();
    // The strip moves up by the inset to 494, while the toolbar behind it grows to 106 and so
    // still covers the area down to the edge at 600.
    EXPECT_DOUBLE_EQ(panel->tcView()->frame().y, 600 - 72 - 34);
    EXPECT_DOUBLE_EQ(panel->toolbar()->frame().height, 72 + 34);
    // The insets are shared device state as well and would shift the layouts of later tests.
    Device::setSafeAreaInsets(platform::ui::EdgeInsets{});
}

}  // namespace

// ---- screenshots ----

namespace {

// There is no SetUp here, since each test picks its own device and orientation through show(),
// which has to come before anything that uses root.
class TimingScreens : public timingtest::TimingTest {
protected:
    void TearDown() override {
        // The popover is presented from root's view, so it goes first, then root, then the screen,
        // and the engine fixture last.
        popover.reset();
        root.reset();
        screen.reset();
        TimingTest::TearDown();
    }
    void show(Idiom idiom, bool portrait) {
        screen = std::make_unique<uitest::Screen>(idiom, portrait);
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::PopoverController> popover;
};

TEST_F(TimingScreens, TheStripInATabletPopover) {
    show(Idiom::Tablet, false);
    auto p = object("Pack");
    start(p);
    p->realTiming()->setProgress(0.45f);
    owner->item = p;
    auto bar = std::make_shared<kivTimingBarController>(owner);
    popover = platform::ui::PopoverController::create(bar);
    // A process strip asks for 320 by 72 on the tablet. The popover takes that size from the bar,
    // so the image also shows whether the two agree.
    popover->setPopoverContentSize(bar->preferredContentSize());
    popover->presentFromRect(platform::Rect{300, 200, 150, 20}, root->view().get(),
                             platform::ui::ArrowUp | platform::ui::ArrowLeft | platform::ui::ArrowRight, false);
    driver::settle();
    uitest::compareWithReference("timing-strip-progress-tablet.png");
}

TEST_F(TimingScreens, TheDecisionStripOnAPhone) {
    show(Idiom::Phone, true);
    // The third title is longer than the 11 characters allowed with three options, so the image
    // shows it cut to "Ask the man", with "[None]" selected as a fourth segment.
    auto d = decision({"Approve", "Reject", "Ask the manager"});
    start(d);
    owner->item = d;
    const auto b = root->view()->bounds();
    root->view()->addSubview(std::make_shared<kivTimingView>(b, owner));
    driver::settle();
    uitest::compareWithReference("timing-strip-decision-phone.png");
}

TEST_F(TimingScreens, TheConfirmStripOnAPhone) {
    show(Idiom::Phone, true);
    auto r = object("Signed contract", ObjectTypeDocument);
    start(r);
    owner->item = r;
    root->view()->addSubview(std::make_shared<kivTimingView>(root->view()->bounds(), owner));
    driver::settle();
    uitest::compareWithReference("timing-strip-confirm-phone.png");
}

}  // namespace
