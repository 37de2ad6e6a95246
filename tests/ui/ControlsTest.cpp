// The controls driven as a user drives them (real touches through the key window), their
// actions counted; values set from code fire nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Counts each control event a control sends.
struct EventLog {
    // Holds an entry only for events that were sent, so an empty map means that nothing fired at
    // all.
    std::map<std::uint32_t, int> counts;
    // Registers one action for each event, with the log itself as the owner. The event is captured
    // by value because the loop variable changes. The actions keep a pointer to this log, so it
    // must stay in place while the control can still send.
    void watch(Control& c) {
        for (std::uint32_t e : {ControlEventTouchDown, ControlEventTouchUpInside, ControlEventTouchUpOutside,
                                ControlEventTouchCancel, ControlEventValueChanged})
            c.addTarget(this, [this, e](Control&) { ++counts[e]; }, e);
    }
    // Looks the event up instead of indexing the map, which would insert a zero entry and spoil
    // the check for an empty log.
    int operator[](std::uint32_t e) const {
        auto it = counts.find(e);
        return it == counts.end() ? 0 : it->second;
    }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override { window = uitest::keyWindow(400, 300); }
    // Puts a control in the window, where touches can reach it, and starts counting its events.
    // All controls added in one test share the same log, so their counts add up. It returns the
    // same pointer for the test to keep.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> view) {
        window->addSubview(view);
        log.watch(*view);
        return view;
    }
    std::shared_ptr<Window> window;
    EventLog log;
};

}  // namespace

TEST_F(Controls, AButtonSendsDownAndUpInsideForATapAndUpOutsideWhenTheFingerLeaves) {
    auto button = add(Button::create(ButtonType::System, {20, 20, 120, 44}));
    button->setTitle("Save");
    ASSERT_TRUE(driver::tapView(*button));
    EXPECT_EQ(log[ControlEventTouchDown], 1);
    EXPECT_EQ(log[ControlEventTouchUpInside], 1);
    EXPECT_FALSE(button->isHighlighted());

    // Beyond the tracking slop the finger is outside: releasing there is not a press.
    Clock::advance(1);
    // The finger starts at the button's middle, y = 22, and ends at 86 plus the slop. The bottom
    // edge is at 44, so it is released 42 points beyond the slop.
    ASSERT_TRUE(driver::dragIn(*button, {60, 22}, {60, 22 + 44 + Control::kTrackingSlop + 20}));
    EXPECT_EQ(log[ControlEventTouchDown], 2);
    EXPECT_EQ(log[ControlEventTouchUpInside], 1);
    EXPECT_EQ(log[ControlEventTouchUpOutside], 1);

    // A disabled button takes the touch and does nothing.
    button->setEnabled(false);
    Clock::advance(1);
    // The tap's own result is not checked; what counts is that the number of touch-downs stays at
    // 2.
    driver::tapView(*button);
    EXPECT_EQ(log[ControlEventTouchDown], 2);
    EXPECT_EQ(button->currentTitleColor(), look::disabledText());
}

TEST_F(Controls, AButtonFallsBackToTheNormalStateAndPlacesContentByItsInsets) {
    auto button = add(Button::create(ButtonType::Custom, {0, 0, 200, 44}));
    button->setTitle("Normal");
    button->setTitle("Chosen", ControlStateSelected);
    button->setTitleColor(gfx::Color::rgba(1, 0, 0), ControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "Normal");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Chosen");
    // No title was set for the two states together, so the lookup finds the selected title and
    // does not drop to the normal one.
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "Chosen");
    EXPECT_EQ(button->titleColorForState(ControlStateHighlighted), gfx::Color::rgba(1, 0, 0));

    button->setSelected(false);
    Rect centred = button->titleRect();
    // The middle of a 200-point button, with half a point allowed for rounding.
    EXPECT_NEAR(centred.midX(), 100, 0.5);
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets({0, 10, 0, 0});
    button->setTitleEdgeInsets({0, 5, 0, 0});
    // Both left insets add up: 10 for the content and 5 for the title. Nothing else stands before
    // the title, as the button has no image.
    EXPECT_DOUBLE_EQ(button->titleRect().x, 15);

    // Two fonts in one title.
    gfx::AttributedText two{{{"Step 1.", gfx::Font::boldSystemFont(16), look::text()},
                             {" Draw the process", gfx::Font::systemFont(16), look::secondaryText()}}};
    button->setAttributedTitle(two);
    EXPECT_EQ(button->currentTitle(), "Step 1. Draw the process");
    // Wider than the first run alone, which shows that the second run is measured too.
    EXPECT_GT(button->sizeThatFits({}).width, gfx::measureText("Step 1.", gfx::Font::boldSystemFont(16)).width);
}

// An image inset narrows the area the image is centred in, so insets of the button's size
// less 40 put the image at the middle of the last 40 points, as the pad's hide button uses.
TEST_F(Controls, ImageInsetsPlaceACentredImageWithinWhatTheyLeave) {
    gfx::ImageContext ctx({22, 22}, 1);
    auto button = add(Button::create(ButtonType::System, Rect{0, 0, 143, 30}));
    button->setImage(ctx.image(), ControlStateNormal);
    // Centred in the whole button: (143 - 22) / 2 = 60.5 across and (30 - 22) / 2 = 4 down.
    EXPECT_EQ(button->imageRect(), (Rect{60.5, 4, 22, 22}));
    button->setImageEdgeInsets({0, 143 - 40, 0, 0});
    // The left inset of 103 leaves the stretch from 103 to 143. Centred in those 40 points the
    // image starts 9 in, at 112.
    EXPECT_EQ(button->imageRect(), (Rect{112, 4, 22, 22}));
    // The same button turned upright: the bottom inset leaves the top 40 points, so the 9 now
    // appears in y and the 4 in x.
    button->setFrame({0, 0, 30, 143});
    button->setImageEdgeInsets({0, 0, 143 - 40, 0});
    EXPECT_EQ(button->imageRect(), (Rect{4, 9, 22, 22}));
    EXPECT_TRUE(button->bounds().contains(button->imageRect()));
}

TEST_F(Controls, ASmallButtonStillTakesATapOverItsMinimumArea) {
    auto button = add(Button::create(ButtonType::DetailDisclosure));
    button->setCenter({100, 100});
    EXPECT_EQ(button->bounds().size(), (Size{22, 22}));
    // The button covers 89 to 111 both ways, so the point (120, 80) misses its bounds by 9 on each
    // axis. Only a touch area larger than the bounds can take the tap.
    ASSERT_TRUE(driver::tapAt({100 + 20, 100 - 20}));
    EXPECT_EQ(log[ControlEventTouchUpInside], 1);
}

TEST_F(Controls, ReplacingAnOwnersTargetLeavesExactlyOneAction) {
    auto sw = add(std::make_shared<Switch>(Rect{10, 10, 0, 0}));
    int first = 0, second = 0;
    // Only the address matters: it is the key under which the actions are added and removed.
    const int owner = 0;
    sw->addTarget(&owner, [&](Control&) { ++first; }, ControlEventValueChanged);
    // Removes this owner's action for the event and leaves the log's own, so the count after
    // adding the second one is 2.
    sw->removeTarget(&owner, ControlEventValueChanged);
    sw->addTarget(&owner, [&](Control&) { ++second; }, ControlEventValueChanged);
    EXPECT_EQ(sw->actionCount(ControlEventValueChanged), 2u);  // ours and the log's
    driver::toggle(*sw);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A null owner matches every owner, so the log's actions go as well.
    sw->removeTarget(nullptr);
    EXPECT_EQ(sw->actionCount(), 0u);
}

TEST_F(Controls, ASwitchTogglesOnATapAndFollowsADragToTheSideItEndsOn) {
    auto sw = add(std::make_shared<Switch>(Rect{10, 10, 100, 100}));
    // The frame asked for 100 by 100; the switch keeps its fixed size.
    EXPECT_EQ(sw->bounds().size(), (Size{look::kSwitchWidth, look::kSwitchHeight}));
    driver::toggle(*sw);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(log[ControlEventValueChanged], 1);
    Clock::advance(1);
    // Dragged to the off side.
    driver::dragIn(*sw, {40, 15}, {5, 15});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(log[ControlEventValueChanged], 2);
    // Dragged towards where it already is: no change, no event.
    Clock::advance(1);
    // Starts and ends on the off side. A drag settles by where it ends and does not toggle as a
    // tap would, so the switch stays off.
    driver::dragIn(*sw, {20, 15}, {2, 15});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(log[ControlEventValueChanged], 2);
}

TEST_F(Controls, ASliderReportsEveryMoveOrOnlyTheReleaseAndIsNotRounded) {
    auto slider = add(std::make_shared<Slider>(Rect{20, 100, 300, 34}));
    driver::slide(*slider, 0.75);
    EXPECT_NEAR(slider->value(), 0.75, 1e-9);
    // How many moves the driver makes is not fixed here, so the count is kept as a base and the
    // checks below are made relative to it.
    int continuous = log[ControlEventValueChanged];
    EXPECT_GT(continuous, 3);

    slider->setContinuous(false);
    Clock::advance(1);
    driver::slide(*slider, 0.3);
    EXPECT_NEAR(slider->value(), 0.3, 1e-9);
    // The whole drag adds a single event, the one for the release.
    EXPECT_EQ(log[ControlEventValueChanged], continuous + 1);

    // A touch on the track jumps there.
    Clock::advance(1);
    // 17 is half the height of 34. At x = 280 of 300 the value lands above 0.9.
    driver::tapIn(*slider, {slider->bounds().width - 20, 17});
    EXPECT_GT(slider->value(), 0.9);
    EXPECT_EQ(log[ControlEventValueChanged], continuous + 2);
}

TEST_F(Controls, ASliderInsideAScrollViewGetsTheDragNotTheScrollView) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 400, 300});
    // Larger than the view in both directions, so the scroll view could have taken the sideways
    // drag for itself.
    scroll->setContentSize({800, 900});
    window->addSubview(scroll);
    auto slider = std::make_shared<Slider>(Rect{20, 100, 300, 34});
    scroll->addSubview(slider);
    driver::slide(*slider, 0.5);
    EXPECT_NEAR(slider->value(), 0.5, 1e-9);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(Controls, ASegmentedControlSelectsOnlyEnabledSegmentsAndReportsOnlyChanges) {
    auto seg = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"}));
    seg->setFrame({20, 20, 300, 29});
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Nothing is selected to begin with, so the first tap is a change and is reported; the same
    // tap repeated below is not.
    driver::selectSegment(*seg, 1);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(log[ControlEventValueChanged], 1);
    Clock::advance(1);
    driver::selectSegment(*seg, 1);
    EXPECT_EQ(log[ControlEventValueChanged], 1);
    // Disables only the last segment, index 2; the control as a whole still takes touches.
    seg->setEnabled(false, 2);
    Clock::advance(1);
    driver::selectSegment(*seg, 2);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(log[ControlEventValueChanged], 1);
    // Removing the selected segment leaves none selected.
    seg->removeSegment(1);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(Controls, ARotatedSegmentedControlTakesTapsAlongItsTurnedSegments) {
    auto seg = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"Date", "Time"}));
    // Bounds and centre are set instead of the frame, because the control is about to be turned
    // about its centre. Each segment is 80 long, so their middles lie 40 either side of it.
    seg->setBounds({0, 0, 160, 29});
    seg->setCenter({200, 150});
    seg->setTransform(AffineTransform::rotation(-M_PI / 2));
    // Turned a quarter left, the first segment is at the bottom.
    ASSERT_TRUE(driver::tapAt({200, 150 + 40}));
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
    Clock::advance(1);
    ASSERT_TRUE(driver::tapAt({200, 150 - 40}));
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(log[ControlEventValueChanged], 2);
}

TEST_F(Controls, AStepperStepsWithinItsRangeOrWrapsRound) {
    auto stepper = add(std::make_shared<Stepper>(Rect{20, 20, 0, 0}));
    stepper->setMaximumValue(2);
    // Steps up from 0 to the maximum of 2 in two presses; the third changes nothing and sends
    // nothing, so two events remain.
    driver::step(*stepper, true);
    Clock::advance(1);
    driver::step(*stepper, true);
    Clock::advance(1);
    driver::step(*stepper, true);  // at the maximum: nothing
    EXPECT_EQ(stepper->value(), 2);
    EXPECT_EQ(log[ControlEventValueChanged], 2);
    EXPECT_FALSE(stepper->canIncrement());
    stepper->setWraps(true);
    Clock::advance(1);
    // With wrapping on, the step past the maximum goes round to the minimum of 0 and counts as a
    // change.
    driver::step(*stepper, true);
    EXPECT_EQ(stepper->value(), 0);
    EXPECT_EQ(log[ControlEventValueChanged], 3);
}

TEST_F(Controls, APageControlMovesOnePageTowardsTheTappedSide) {
    auto pages = add(std::make_shared<PageControl>(Rect{0, 200, 400, 37}));
    pages->setNumberOfPages(4);
    // The control is 400 wide, so x = 300 is right of the middle and goes forward, and x = 100
    // goes back.
    driver::tapIn(*pages, {300, 18});
    EXPECT_EQ(pages->currentPage(), 1);
    Clock::advance(1);
    driver::tapIn(*pages, {100, 18});
    EXPECT_EQ(pages->currentPage(), 0);
    Clock::advance(1);
    driver::tapIn(*pages, {100, 18});  // already at the first page
    EXPECT_EQ(log[ControlEventValueChanged], 2);
}

// Every control is watched before its value is set, so any event a setter sent would show up in
// the log.
TEST_F(Controls, ValuesSetFromCodeFireNothing) {
    auto sw = add(std::make_shared<Switch>());
    auto slider = add(std::make_shared<Slider>(Rect{0, 0, 200, 34}));
    auto seg = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"A", "B"}));
    auto stepper = add(std::make_shared<Stepper>());
    auto pages = add(std::make_shared<PageControl>());
    sw->setOn(true);
    slider->setValue(0.4);
    slider->setValue(7);  // clamped
    seg->setSelectedSegmentIndex(1);
    seg->setSelectedSegmentIndex(5);  // out of range: ignored
    stepper->setValue(3);
    pages->setNumberOfPages(3);
    pages->setCurrentPage(2);
    // Lets pending work finish first, so that an event sent late would be counted too.
    driver::settle();
    EXPECT_TRUE(log.counts.empty());
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
}

TEST_F(Controls, AHeldStepperRepeatsUntilItsLimit) {
    auto stepper = add(std::make_shared<Stepper>(Rect{20, 20, 0, 0}));
    stepper->setMaximumValue(5);
    // Steps fall at the delay, one interval later and two intervals later, three in all. The extra
    // 0.01 makes sure the last one is reached before the release.
    driver::longPress(*stepper, Stepper::kRepeatDelay + 2 * Stepper::kRepeatInterval + 0.01);
    // Across the plus half's centre: one after the delay and two more, none on release.
    EXPECT_EQ(stepper->value(), 3);
    EXPECT_EQ(log[ControlEventValueChanged], 3);
    Clock::advance(1);
    // Long enough to run into the limit: from 3 only two more steps are possible, so the events
    // stop at 5 although the finger stays down.
    driver::longPress(*stepper, 5);
    EXPECT_EQ(stepper->value(), 5);
    EXPECT_EQ(log[ControlEventValueChanged], 5);
}
