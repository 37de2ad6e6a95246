// The timing cell (its rows, texts and heights) and the timing card: its sections, the date
// rows' states and pickers, every edit run through the engine with the card's own timing's
// mode and context, the pair timing, and the edits found again in the store after a restart.
#include <gtest/gtest.h>

#include "core/AppDelegate_Base.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivTimingCell.h"
#include "objects/kivIconView.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/inspector/TimingTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// ---- the timing cell ----

class TimingCell : public timingtest::TimingTest {
protected:
    // The cell laid out for the timing, 400 wide; texts of the shown labels by row position.
    std::shared_ptr<kivTimingCell> cellFor(const std::shared_ptr<kivTiming>& t, int64_t mode) {
        // The cell is laid out while still empty, at its full width and at the height its timing
        // needs in this mode. Mode goes in before timing, and no further layout is asked for, so
        // the frames the tests read are the ones left by filling the cell.
        auto cell = std::make_shared<kivTimingCell>();
        cell->setFrame(platform::Rect{0, 0, 400, kivTimingCell::heightFor(t, mode)});
        cell->layoutIfNeeded();
        cell->setMode(mode);
        cell->setTiming(t);
        return cell;
    }
};

// Rows are 20 apart and the first text starts at 5. A plain cell has state and start: 2 * 20 + 8 =
// 48. A title or a context line adds 20 and pushes the rest down, giving 68. With title, context,
// state, start and end the height is 5 * 20 + 8 = 108, and the end sits at 5 + 4 * 20 = 85.
TEST_F(TimingCell, RowsAndHeights) {
    auto p = object("Pack");
    start(p);
    auto t = p->realTiming();
    t->setProgress(0.375f);
    auto plain = cellFor(t, 0);
    EXPECT_DOUBLE_EQ(kivTimingCell::heightFor(t, 0), 48);
    EXPECT_TRUE(plain->titleLabel().isHidden());
    EXPECT_TRUE(plain->context().isHidden());
    EXPECT_TRUE(plain->end().isHidden());
    EXPECT_EQ(plain->stateLabel().text(), "Progress");
    // 0.375 is exact in a float, so the percentage is a true half, 37.5, and goes up to 38. In the
    // table of state texts 0.125 gives 12.5 and goes down to 12: a half goes to the even
    // neighbour.
    EXPECT_EQ(plain->state().text(), "38%");
    EXPECT_DOUBLE_EQ(plain->state().frame().y, 5);
    EXPECT_DOUBLE_EQ(plain->start().frame().y, 25);
    EXPECT_EQ(plain->start().text(), *t->startDateString());
    EXPECT_EQ(plain->state().frame(), (platform::Rect{110, 5, 280, 17}));

    auto titled = cellFor(t, kivTimingCell::kModeTitle);
    EXPECT_DOUBLE_EQ(kivTimingCell::heightFor(t, 1), 68);
    EXPECT_EQ(titled->titleLabel().text(), "Real timing");
    EXPECT_DOUBLE_EQ(titled->state().frame().y, 25);
    EXPECT_DOUBLE_EQ(titled->start().frame().y, 45);

    auto withContext = cellFor(t, kivTimingCell::kModeContext);
    EXPECT_DOUBLE_EQ(kivTimingCell::heightFor(t, 2), 68);
    EXPECT_FALSE(withContext->context().isHidden());
    EXPECT_EQ(withContext->context().text(), "Main flow");
    EXPECT_DOUBLE_EQ(withContext->state().frame().y, 25);

    // A context shows without the mode bit; an end adds its row.
    t->setContext(std::string("a2"));
    t->setEnd(now() + 3600);
    auto full = cellFor(t, 1);
    EXPECT_DOUBLE_EQ(kivTimingCell::heightFor(t, 1), 108);
    EXPECT_EQ(full->context().text(), "a2");
    EXPECT_FALSE(full->end().isHidden());
    EXPECT_DOUBLE_EQ(full->end().frame().y, 85);

    // Reused for no timing: only the title row is left.
    full->setTiming(nullptr);
    // With no timing the mode doesn't count: even with both bits set, 1 | 2 = 3, the height is the
    // fixed 40 of a lone title row.
    EXPECT_DOUBLE_EQ(kivTimingCell::heightFor(nullptr, 3), 40);
    EXPECT_EQ(full->titleLabel().text(), "No timing");
    EXPECT_EQ(full->titleLabel().frame(), (platform::Rect{20, 12, 380, 17}));
    for (auto* l : {&full->context(), &full->state(), &full->start(), &full->end()}) EXPECT_TRUE(l->isHidden());
    EXPECT_TRUE(full->contextIcon().isHidden());
}

// Each case sets the fields directly and reads caption and value without building a cell. The
// first cases show the precedence: failed beats stopped, and stopped beats progress. After that,
// what progress means depends on the object's type.
TEST_F(TimingCell, StateTexts) {
    struct Case {
        const char* what;
        int32_t type;
        float progress;
        bool stopped, failed, ended;
        std::string caption, value;
    };
    // Decisions and confirmations need the full 1.0; 0.9 and 0.99 still count as open. A process
    // shows its progress rounded, so 0.996 already reads 100% although the run isn't complete.
    const Case cases[] = {
        {"failed", ObjectTypeCommonProcess, 0.5f, true, true, true, "Status", "Timing failed"},
        {"stopped with an end", ObjectTypeCommonProcess, 0.5f, true, false, true, "Status", "Timing failed at once"},
        {"stopped", ObjectTypeCommonProcess, 0.5f, true, false, false, "Status", "Timing stopped"},
        {"decided", ObjectTypeDecisionPoint, 1.0f, false, false, false, "Decision", "Later"},
        {"undecided", ObjectTypeDecisionPoint, 0.9f, false, false, false, "Decision", "[No decision]"},
        {"confirmed", ObjectTypeDocument, 1.0f, false, false, false, "Status", "Confirmed"},
        {"unconfirmed", ObjectTypeCommonResource, 0.99f, false, false, false, "Status", "Unconfirmed"},
        {"trigger", ObjectTypeTrigger, 0.0f, false, false, false, "Status", "Unconfirmed"},
        {"rounded", ObjectTypeCommonProcess, 0.125f, false, false, false, "Progress", "12%"},
        {"rounded up", ObjectTypeCommonProcess, 0.996f, false, false, false, "Progress", "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = object(c.what, c.type);
        if (c.type == ObjectTypeDecisionPoint) {
            // Options are counted from 0, StringA being Now and StringB being Later, so the out
            // port 1 set below reads Later. The undecided case has the same port, which shows that
            // a port without full progress is no decision.
            o->setAltCount(3);
            o->setStringA(std::string("Now"));
            o->setStringB(std::string("Later"));
        }
        start(o);
        auto t = o->realTiming();
        t->setProgress(c.progress);
        t->setOutPort(1);
        if (c.ended) t->setEnd(now() + 60);
        t->setIsStopped(c.stopped);
        t->setIsFailed(c.failed);
        EXPECT_EQ(kivTimingCell::stateTexts(t), (std::pair<std::string, std::string>{c.caption, c.value}));
    }
}

// ---- the timing card ----

class TimingCard : public timingtest::TimingTest {
protected:
    void SetUp() override {
        TimingTest::SetUp();
        cardHost = std::make_shared<inspectortest::RecordingHost>();
        cardHost->shown = diagram;
    }
    void TearDown() override {
        // The card goes first, while the diagram of the base fixture still exists.
        close();
        TimingTest::TearDown();
    }
    // The card on the host's object, pushed in a navigation stack on a screen.
    kivCardTimingController& open(std::shared_ptr<kivCardTimingController> made, Idiom idiom = Idiom::Phone,
                                  bool portrait = true) {
        // The last card is dropped before a new screen is made, so pointers to cells and controls
        // from an earlier open() must not be used after this. The new card is held twice, as the
        // root of the stack and in the fixture, where tests call its handlers directly.
        close();
        screen = std::make_unique<uitest::Screen>(idiom, portrait);
        card = std::move(made);
        nav = std::make_shared<platform::ui::NavigationController>(card);
        screen->show(nav);
        return *card;
    }
    kivCardTimingController& open(Idiom idiom = Idiom::Phone, bool portrait = true) {
        return open(std::make_shared<kivCardTimingController>(cardHost), idiom, portrait);
    }
    void close() {
        nav.reset();
        card.reset();
        screen.reset();
    }
    platform::ui::TableView& table() { return card->tableView(); }
    // Sections are addressed by kind, because their indices shift: a context section comes first
    // when there is one, and the pair section depends on a second timing being there.
    long rows(long kind) { return table().numberOfRows(card->sectionFor(kind)); }
    IndexPath at(long kind, long row = 0) { return IndexPath{card->sectionFor(kind), row}; }
    std::shared_ptr<platform::ui::TableViewCell> cell(long kind, long row = 0) {
        return table().cellForRow(at(kind, row));
    }
    // Finds a control in a row by its tag. The result is null when the row has no cell, when no
    // view has the tag or when that view is of another type; the tablet check uses this to show
    // that a control is absent.
    template <class T>
    T* in(long kind, long row, int tag) {
        auto c = cell(kind, row);
        return c ? dynamic_cast<T*>(c->contentView().viewWithTag(tag)) : nullptr;
    }
    double height(long kind, long row = 0) { return *card->heightForRow(table(), at(kind, row)); }
    // A process of the run diagram, started and shown by the card's host.
    std::shared_ptr<kivObject> shown(const std::string& name, int32_t type = ObjectTypeCommonProcess) {
        auto o = object(name, type);
        start(o);
        cardHost->item = o;
        return o;
    }

    std::shared_ptr<inspectortest::RecordingHost> cardHost;
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<kivCardTimingController> card;
    std::shared_ptr<platform::ui::NavigationController> nav;
    using K = kivCardTimingController;
};

// State, dates and failed make the basic 3 sections. A planned run beside the real one adds the
// pair, making 4. A timing with a context adds a section of its own at the top.
TEST_F(TimingCard, SectionsFollowTheContextAndThePair) {
    auto p = shown("Pack");
    open();
    EXPECT_EQ(card->title(), "Timing");
    EXPECT_EQ(table().numberOfSections(), 3);
    EXPECT_EQ(card->sectionTypeFor(0), K::kState);
    EXPECT_EQ(table().headerTitle(0), "Set progress");
    p->runOn(now(), kPlan, std::nullopt);
    // Opened again after the planned run was started, so that the sections are made up anew.
    open();
    EXPECT_EQ(table().numberOfSections(), 4);
    EXPECT_EQ(rows(K::kPair), 1);
    EXPECT_DOUBLE_EQ(height(K::kPair), kivTimingCell::heightFor(p->planTiming(), 1));
    auto pair = std::dynamic_pointer_cast<kivTimingCell>(cell(K::kPair));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->titleLabel().text(), "Planned timing");

    // A timing of an iteration: the context section comes first.
    auto t = p->realTiming();
    t->setContext(std::string("a2"));
    // The card is given the record itself. Its pair is sought in the same context: the planned run
    // is in the main flow and not in "a2", so there is no pair row and the count is 1 + 3 = 4.
    open(std::make_shared<kivCardTimingController>(cardHost, t));
    EXPECT_EQ(table().numberOfSections(), 4);  // the plan has no run in "a2"
    EXPECT_EQ(card->sectionTypeFor(0), K::kContext);
    auto* label = in<platform::ui::Label>(K::kContext, 0, K::kTitleTag);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "a2");
}

// Given a mode instead of a timing, the card finds the record of that mode, and the pair row shows
// the other one. Here that is planned on the card and real in the pair.
TEST_F(TimingCard, APlannedTimingIsTitledSo) {
    auto p = shown("Pack");
    p->runOn(now(), kPlan, std::nullopt);
    open(std::make_shared<kivCardTimingController>(cardHost, int32_t{kPlan}));
    EXPECT_EQ(card->title(), "Planned timing");
    EXPECT_EQ(card->timing(), p->planTiming());
    EXPECT_EQ(std::dynamic_pointer_cast<kivTimingCell>(cell(K::kPair))->titleLabel().text(), "Real timing");
}

// A run without an end has one date row, and its picker is open from the start: 240 high on an
// upright phone, 210 on a phone turned on its side and on the tablet. The phone has two controls
// for the kind of picker, one for each orientation, and shows one at a time.
TEST_F(TimingCard, ARunningTimingOpensItsStartPicker) {
    auto p = shown("Pack");
    open();
    EXPECT_EQ(rows(K::kDates), 1);
    EXPECT_EQ(card->startDateMode(), K::kOpen);
    EXPECT_DOUBLE_EQ(height(K::kDates), 240);
    auto* picker = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->date(), *p->realTiming()->start());
    EXPECT_EQ(picker->datePickerMode(), platform::ui::DatePickerMode::DateAndTime);
    EXPECT_FALSE(in<platform::ui::SegmentedControl>(K::kDates, 0, K::kHorizontalModeTag)->isHidden());
    EXPECT_TRUE(in<platform::ui::SegmentedControl>(K::kDates, 0, K::kVerticalModeTag)->isHidden());
    EXPECT_TRUE(in<platform::ui::View>(K::kDates, 0, K::kLockTag)->isHidden());

    // Turning the phone: the row is lower and the upright control takes over, same kind.
    ASSERT_TRUE(driver::selectSegment(*in<platform::ui::SegmentedControl>(K::kDates, 0, K::kHorizontalModeTag), 1));
    EXPECT_EQ(card->startDateEditMode(), K::kDateOnly);
    EXPECT_EQ(picker->datePickerMode(), platform::ui::DatePickerMode::Date);
    platform::ui::ViewController::rotateInterface(platform::ui::Orientation::LandscapeLeft);
    driver::settle();
    EXPECT_DOUBLE_EQ(height(K::kDates), 210);
    // Controls are looked up again after the turn. The chosen kind is kept by the card and not by
    // the control, so the upright control comes up on segment 1, date only, though it was the
    // other one that was tapped.
    auto* upright = in<platform::ui::SegmentedControl>(K::kDates, 0, K::kVerticalModeTag);
    EXPECT_FALSE(upright->isHidden());
    EXPECT_EQ(upright->selectedSegmentIndex(), K::kDateOnly);
    EXPECT_TRUE(in<platform::ui::SegmentedControl>(K::kDates, 0, K::kHorizontalModeTag)->isHidden());
    EXPECT_EQ(in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag)->datePickerMode(),
              platform::ui::DatePickerMode::Date);

    open(Idiom::Tablet, false);
    EXPECT_DOUBLE_EQ(height(K::kDates), 210);
    EXPECT_EQ(in<platform::ui::SegmentedControl>(K::kDates, 0, K::kHorizontalModeTag), nullptr);
}

TEST_F(TimingCard, ACompleteRunOpensItsEndAndTheStartToggles) {
    auto p = shown("Pack");
    advance(3600);
    p->setProgress(1.0f, kReal, std::nullopt);
    open();
    EXPECT_EQ(rows(K::kDates), 2);
    EXPECT_EQ(card->endDateMode(), K::kOpen);
    EXPECT_EQ(card->startDateMode(), K::kClosed);
    EXPECT_DOUBLE_EQ(height(K::kDates, 0), 45);
    EXPECT_DOUBLE_EQ(height(K::kDates, 1), 240);
    EXPECT_EQ(in<platform::ui::DatePicker>(K::kDates, 1, K::kPickerTag)->minimumDate(), p->realTiming()->start());
    ASSERT_TRUE(driver::tapRow(table(), at(K::kDates, 0)));
    EXPECT_EQ(card->startDateMode(), K::kOpen);
    EXPECT_DOUBLE_EQ(height(K::kDates, 0), 240);
    table().tapRow(at(K::kDates, 0));  // the open row's picker takes a finger in its middle
    EXPECT_EQ(card->startDateMode(), K::kClosed);
    EXPECT_TRUE(cardHost->calls.empty());

    // With an input the start may not change: locked, and a tap does nothing.
    auto q = object("Before");
    // The link makes Before an input of Pack, and an input takes the start out of the user's
    // hands. The card is opened again to work out the row's state with the link in place.
    link(q, p);
    open();
    EXPECT_EQ(card->startDateMode(), K::kLocked);
    auto* value = in<platform::ui::Label>(K::kDates, 0, K::kValueTag);
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(in<platform::ui::View>(K::kDates, 0, K::kLockTag)->isHidden());
    table().tapRow(at(K::kDates, 0));
    EXPECT_EQ(card->startDateMode(), K::kLocked);
}

TEST_F(TimingCard, LockedEndsAndDisabledSwitches) {
    // A trigger fired by a date: its end is locked and its confirmation is not the user's.
    auto t = shown("Alarm", ObjectTypeTrigger);
    t->setAltCount(TriggerTypeDate);
    // Progress and end are written on the timing itself, past the engine, so the trigger looks
    // fired whatever its type.
    t->realTiming()->setProgress(1.0f);
    t->realTiming()->setEnd(now() + 60);
    open();
    EXPECT_EQ(card->endDateMode(), K::kLocked);
    EXPECT_FALSE(card->willSelectRow(table(), at(K::kDates, 1)));
    EXPECT_FALSE(in<platform::ui::Switch>(K::kState, 0, K::kSwitchTag)->isEnabled());
    // The same finished run under a manual trigger: the end is open and the switch is the user's
    // again, so the trigger's type alone makes the difference.
    t->setAltCount(TriggerTypeManual);
    open();
    EXPECT_TRUE(in<platform::ui::Switch>(K::kState, 0, K::kSwitchTag)->isEnabled());
    EXPECT_EQ(card->endDateMode(), K::kOpen);

    // An object with a drill-down: its end follows the drill-down.
    auto p = shown("Build");
    drillDown(p);
    p->realTiming()->setProgress(1.0f);
    p->realTiming()->setEnd(now() + 60);
    open();
    EXPECT_EQ(card->endDateMode(), K::kLocked);
    EXPECT_FALSE(in<platform::ui::Switch>(K::kFailed, 0, K::kSwitchTag)->isEnabled());
}

TEST_F(TimingCard, StoppedFailedAndRestored) {
    auto p = shown("Pack");
    auto t = p->realTiming();
    t->setIsStopped(true);
    open();
    EXPECT_EQ(cell(K::kState)->textLabel().text(), "Timing stopped");
    EXPECT_EQ(rows(K::kDates), 1);
    auto* failed = in<platform::ui::Switch>(K::kFailed, 0, K::kSwitchTag);
    EXPECT_TRUE(failed->isOn());
    EXPECT_FALSE(failed->isEnabled());
    t->setEnd(now());
    open();
    EXPECT_EQ(cell(K::kState)->textLabel().text(), "Timing failed at once");
    EXPECT_FALSE(in<platform::ui::Switch>(K::kFailed, 0, K::kSwitchTag)->isEnabled());

    auto q = shown("Ship");
    open();
    ASSERT_TRUE(driver::toggle(*in<platform::ui::Switch>(K::kFailed, 0, K::kSwitchTag)));
    EXPECT_TRUE(q->realTiming()->isFailed());
    EXPECT_EQ(cell(K::kState)->textLabel().text(), "Timing failed");
    // The state row changed from a slider to a text, so the switch is fetched again in case the
    // rows were rebuilt. Unlike after a stop it stays enabled, because a failure set by the user
    // can be taken back: the run is then running again and the slider returns.
    auto* again = in<platform::ui::Switch>(K::kFailed, 0, K::kSwitchTag);
    EXPECT_TRUE(again->isOn());
    EXPECT_TRUE(again->isEnabled());
    ASSERT_TRUE(driver::toggle(*again));
    EXPECT_FALSE(q->realTiming()->isFailed());
    EXPECT_EQ(q->timingState(kReal, std::nullopt), kRunning);
    EXPECT_TRUE(in<platform::ui::Slider>(K::kState, 0, K::kSliderTag));
    EXPECT_EQ(cardHost->calls, (std::vector<std::string>{"objectChanged", "objectChanged"}));
}

TEST_F(TimingCard, DecidingWritesTheOptionBeforeTheCompletion) {
    auto d = decision({"Fix", "Ship", "Drop"});
    auto ship = object("Ship it"), fix = object("Fix it");
    // The last argument ties a link to an option: port 0 leads to Fix it, port 1 to Ship it. Drop
    // has no link.
    link(d, fix, 0, 0), link(d, ship, 0, 1);
    diagram->diagrammRun(kReal);
    cardHost->item = d;
    open();
    EXPECT_EQ(table().headerTitle(0), "Make decision");
    ASSERT_EQ(rows(K::kState), 4);
    EXPECT_EQ(cell(K::kState, 1)->textLabel().text(), "Ship");
    EXPECT_EQ(cell(K::kState, 3)->textLabel().text(), "[No decision]");
    EXPECT_EQ(cell(K::kState, 3)->accessoryType(), platform::ui::AccessoryType::Checkmark);
    ASSERT_TRUE(driver::tapRow(table(), at(K::kState, 1)));
    // Completing the decision starts the object behind its out port. The port must therefore be
    // written first; a completion that ran ahead of it could start Fix it instead of Ship it.
    EXPECT_EQ(d->realTiming()->outPort(), 1);
    EXPECT_EQ(d->timingState(kReal, std::nullopt), kDone);
    EXPECT_EQ(ship->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(fix->timingState(kReal, std::nullopt), kNone);
    EXPECT_EQ(cell(K::kState, 1)->accessoryType(), platform::ui::AccessoryType::Checkmark);
    EXPECT_EQ(cell(K::kState, 3)->accessoryType(), platform::ui::AccessoryType::None);
    EXPECT_EQ(rows(K::kDates), 2);  // the focus moved to the new end
    // Taking the decision back sets the progress to 0 and withdraws the run of Ship it. The port
    // keeps its 1: without full progress it doesn't count as a decision.
    ASSERT_TRUE(driver::tapRow(table(), at(K::kState, 3)));
    EXPECT_FLOAT_EQ(d->realTiming()->progress(), 0.0f);
    EXPECT_EQ(d->realTiming()->outPort(), 1);
    EXPECT_EQ(ship->timingState(kReal, std::nullopt), kNone);
    EXPECT_EQ(cardHost->calls, (std::vector<std::string>{"objectChanged", "objectChanged"}));
}

// What matters is crossing 1.0. From 0.4 to 0.6 the run stays open and keeps its one date row; at
// 1.0 the end row appears with its picker open; back at 0.5 the end row is gone and the start
// picker is open again.
TEST_F(TimingCard, TheSliderRefocusesOnlyWhenTheRunCompletesOrReopens) {
    auto p = shown("Pack");
    p->realTiming()->setProgress(0.4f);
    open();
    auto* slider = in<platform::ui::Slider>(K::kState, 0, K::kSliderTag);
    ASSERT_TRUE(slider);
    card->progressChanged(0.6f);
    EXPECT_FLOAT_EQ(p->realTiming()->progress(), 0.6f);
    EXPECT_EQ(rows(K::kDates), 1);
    ASSERT_TRUE(driver::slide(*in<platform::ui::Slider>(K::kState, 0, K::kSliderTag), 1.0));
    EXPECT_EQ(rows(K::kDates), 2);
    EXPECT_EQ(card->endDateMode(), K::kOpen);
    card->progressChanged(0.5f);
    EXPECT_EQ(rows(K::kDates), 1);
    EXPECT_EQ(card->startDateMode(), K::kOpen);
}

TEST_F(TimingCard, EditsUseTheCardsOwnTimingNotTheCurrentMode) {
    auto r = shown("Paper", ObjectTypeDocument);
    r->runOn(now(), kPlan, std::nullopt);
    // The planned timing, while the class-wide mode is real.
    open(std::make_shared<kivCardTimingController>(cardHost, int32_t{kPlan}));
    ASSERT_TRUE(driver::toggle(*in<platform::ui::Switch>(K::kState, 0, K::kSwitchTag)));
    EXPECT_FLOAT_EQ(r->planTiming()->progress(), 1.0f);
    EXPECT_FLOAT_EQ(r->realTiming()->progress(), 0.0f);
    EXPECT_EQ(table().headerTitle(0), std::nullopt);  // resources have no header
}

TEST_F(TimingCard, ANewStartIsSnappedByTheEngineAndShown) {
    auto p = shown("Pack");
    auto before = object("Before");
    before->runOn(monday(8), kReal, std::nullopt);
    // monday(9, 0) - 1800 is 8:30, so Before runs from 8:00 to 8:30, well ahead of the new start.
    // It isn't linked to Pack, whose start row therefore stays open for editing.
    before->setProgress(1.0f, monday(9, 0) - 1800, kReal, std::nullopt);
    open();
    auto* picker = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    ASSERT_TRUE(picker);
    picker->setDate(monday(11));
    // Setting the date in code doesn't tell the card; the control event has to be sent by hand, as
    // a finger on the picker would do.
    picker->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_EQ(*p->realTiming()->start(), monday(11));
    EXPECT_EQ(in<platform::ui::Label>(K::kDates, 0, K::kValueTag)->text(), *p->realTiming()->startDateString());
    EXPECT_EQ(cardHost->calls, (std::vector<std::string>{"objectChanged"}));
}

TEST_F(TimingCard, EditsAreInTheStoreAfterARestart) {
    auto p = shown("Pack");
    p->runOn(now(), kPlan, std::nullopt);
    open();
    auto* start = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    start->setDate(monday(10));
    start->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    // Completing the run through the slider brings up the end row, whose picker is needed next.
    ASSERT_TRUE(driver::slide(*in<platform::ui::Slider>(K::kState, 0, K::kSliderTag), 1.0));
    auto* end = in<platform::ui::DatePicker>(K::kDates, 1, K::kPickerTag);
    ASSERT_TRUE(end);
    end->setDate(monday(12));
    end->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_EQ(in<platform::ui::Label>(K::kDates, 1, K::kValueTag)->text(), *p->realTiming()->endDateString());
    close();
    diagram->save();
    // The identifier is what links the object before the restart to the one after it. It must not
    // be 0, or there would be nothing to look up.
    const uint64_t id = p->kivID();
    ASSERT_NE(id, 0u);
    // Host, object and diagram are released before the process state is reset, so the objects
    // found later are not the ones edited here. The clock is set after the reset and before the
    // launch, and the launch then runs in its order: create, begin, load.
    cardHost.reset();
    p.reset();
    diagram.reset();
    platform::resetProcessState();
    setNow(monday(13));
    delegate = AppDelegate_Base::create();
    delegate->beginBaseLaunch();
    delegate->loadState();
    auto back = kivObject::objectByID(id);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->realTiming());
    EXPECT_EQ(*back->realTiming()->start(), monday(10));
    EXPECT_EQ(*back->realTiming()->end(), monday(12));
    EXPECT_FLOAT_EQ(back->realTiming()->progress(), 1.0f);
}

TEST_F(TimingCard, WithoutTimingOrObjectNothingChanges) {
    // The object has never run, so the card has no timing: no date rows, and the three handlers
    // return without a report. Without an object the state section still draws its slider under
    // the default header.
    auto p = object("Idle");
    cardHost->item = p;
    open();
    EXPECT_EQ(card->timing(), nullptr);
    EXPECT_EQ(rows(K::kDates), 0);
    card->progressChanged(1.0f);
    card->confirmChanged(true);
    card->failedChanged(true);
    EXPECT_TRUE(cardHost->calls.empty());
    cardHost->item = nullptr;
    open();
    EXPECT_EQ(table().headerTitle(0), "Set progress");
    EXPECT_TRUE(in<platform::ui::Slider>(K::kState, 0, K::kSliderTag));
}

}  // namespace

// ---- screenshots ----

namespace {

TEST_F(TimingCard, LooksOnThePhoneAndTheTablet) {
    // The planned run adds the pair row, and finishing two hours after the start adds the end row,
    // so both pictures show a full card.
    auto p = shown("Pack the order");
    p->runOn(now(), kPlan, std::nullopt);
    advance(2 * 3600);
    p->setProgress(1.0f, kReal, std::nullopt);
    open(Idiom::Phone, true);
    uitest::compareWithReference("timing-card-done-phone.png");
    open(Idiom::Tablet, false);
    uitest::compareWithReference("timing-card-done-tablet.png");
}

TEST_F(TimingCard, ADecisionLooksOnThePhone) {
    auto d = decision({"Approve", "Reject", "Ask the manager"});
    start(d);
    cardHost->item = d;
    open(Idiom::Phone, true);
    uitest::compareWithReference("timing-card-decision-phone.png");
}

}  // namespace

namespace {

TEST_F(TimingCard, OnlyARealTimingsDateEditRefreshesThePairRow) {
    auto p = shown("Pack");
    p->runOn(now(), kPlan, std::nullopt);
    open();
    // The table counts how often it has asked for a cell. A real date edit asks again for the pair
    // row, so the count rises; a planned one must leave it exactly as it was.
    auto requests = table().cellRequests();
    auto* picker = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    picker->setDate(monday(8));
    picker->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_EQ(*p->realTiming()->start(), monday(8));
    EXPECT_GT(table().cellRequests(), requests);  // the pair row, filled again
    auto pair = std::dynamic_pointer_cast<kivTimingCell>(cell(K::kPair));
    EXPECT_EQ(pair->start().text(), p->planTiming()->startDateString().value_or(""));

    open(std::make_shared<kivCardTimingController>(cardHost, int32_t{kPlan}));
    requests = table().cellRequests();
    picker = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    picker->setDate(monday(11));
    picker->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_EQ(*p->planTiming()->start(), monday(11));
    EXPECT_EQ(table().cellRequests(), requests);  // texts and pickers refreshed in place
}

}  // namespace

namespace {

// A host that names the timing to edit, as the Gantt screen does for its focus row.
class TimingHost : public inspectortest::RecordingHost {
public:
    // The card prefers this answer to the mode it was built with.
    std::shared_ptr<kivTiming> timing() override { return chosen; }
    std::shared_ptr<kivTiming> chosen;
};

TEST_F(TimingCard, TheHostsTimingComesFirst) {
    auto host = std::make_shared<TimingHost>();
    auto p = object("Pack");
    start(p);
    p->runOn(now(), kPlan, std::nullopt);
    host->item = p;
    host->chosen = p->planTiming();
    // The card is built for the real mode, yet the host's planned record wins, and mode, title and
    // edits follow it. The 0.25 therefore lands in the plan and the real run stays at 0.
    open(std::make_shared<kivCardTimingController>(host, int32_t{kReal}));
    EXPECT_EQ(card->timing(), p->planTiming());
    EXPECT_EQ(card->timingMode(), kPlan);
    EXPECT_EQ(card->title(), "Planned timing");
    card->progressChanged(0.25f);
    EXPECT_FLOAT_EQ(p->planTiming()->progress(), 0.25f);
    EXPECT_FLOAT_EQ(p->realTiming()->progress(), 0.0f);
    close();
}

}  // namespace

namespace {

TEST_F(TimingCard, AStartEditThatMovesTheProgressReloadsTheTable) {
    // A planned trigger that fires an hour after its start: a new start fires it anew.
    auto t = object("Wait", ObjectTypeTrigger);
    t->setAltCount(TriggerTypeDelay);
    t->setObjectPeriodType(3);
    t->setObjectPeriodLenght(1);
    t->runOn(now(), kPlan, std::nullopt);
    // The run is put back to unfinished with no end, whatever runOn() made of it, so the card
    // opens with one date row and the edit has a change to cause.
    t->planTiming()->setProgress(0);
    t->planTiming()->setEnd(std::nullopt);
    cardHost->item = t;
    open(std::make_shared<kivCardTimingController>(cardHost, int32_t{kPlan}));
    ASSERT_EQ(rows(K::kDates), 1);
    auto* picker = in<platform::ui::DatePicker>(K::kDates, 0, K::kPickerTag);
    ASSERT_TRUE(picker);
    // The new start goes through the engine, which fires the trigger: progress goes from 0 to 1.0
    // and the run gets an end. Refreshing the texts in place would leave the table one row short,
    // so it is reloaded, from 1 date row to 2.
    picker->setDate(monday(10));
    picker->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_FLOAT_EQ(t->planTiming()->progress(), 1.0f);
    EXPECT_EQ(rows(K::kDates), 2);  // the whole table again: the fired run's end shows
    auto* end = in<platform::ui::Label>(K::kDates, 1, K::kValueTag);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text(), *t->planTiming()->endDateString());
}

}  // namespace
