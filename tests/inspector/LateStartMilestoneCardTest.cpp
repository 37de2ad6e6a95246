// The late-start card (the field through the calendar's period ratio, typing, units, leaving)
// and the milestone card (proposed dates from timings and from the project's start, picker
// modes, locked diagrams). Screenshots on the tablet and the phone.
#include <gtest/gtest.h>

#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardMilestoneController.h"
#include "inspector/kivCardParmLateStartController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/inspector/CardPageFixture.h"
#include "tests/scheduling/SchedulingTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardPageTest;
using platform::ui::Idiom;
using platform::ui::SegmentedControl;
namespace driver = platform::ui::driver;

namespace {

constexpr double kLsHour = 3600;
constexpr double kLsDay = 86400;

class LateStartCard : public CardPageTest {
protected:
    // Monday to Friday 9:00-17:00, with a week of holidays and a working Saturday: the
    // exceptions move dates, never the length of a unit, which is the week's average.
    std::shared_ptr<kivCalendar> officeCalendar() {
        auto c = schedtest::weekly({{9 * 3600, 17 * 3600, 100}}, 0b0111110);
        c->setExceptions({schedtest::period(schedtest::at(2023, 12, 25), schedtest::at(2023, 12, 29)),
                          schedtest::oneDay(schedtest::at(2023, 11, 18), schedtest::day({{9 * 3600, 13 * 3600, 100}}))});
        c->calculateSummaryTimes();
        kivCalendar::addCalendar(c);
        return c;
    }
    platform::ui::TextField& field() {
        auto f = page->lateStartField();
        EXPECT_TRUE(f);
        return *f;
    }
    SegmentedControl& units() {
        auto* cell = page->tableView().cellForRow({0, 1}).get();
        EXPECT_TRUE(cell);
        return *dynamic_cast<SegmentedControl*>(cell->contentView().viewWithTag(kivCardParmLateStartController::kUnitsTag));
    }
    // Types into the field and presses return.
    void type(const std::string& text) {
        ASSERT_TRUE(driver::typeInto(field(), ""));
        field().setText(text);
        ASSERT_TRUE(driver::pressKey(platform::ui::Key::Return));
    }
    std::shared_ptr<kivCardParmLateStartController> page;
};

TEST_F(LateStartCard, ShowsTheStoredDelayInEveryUnitThroughTheCalendar) {
    struct Case {
        bool calendar;
        double seconds;
        long segment;  // unit code - 1
        const char* text;
    } cases[] = {
        {true, 2 * 8 * kLsHour, 3, "2.00"},        // two working days of 8 hours
        {true, 2 * 8 * kLsHour, 2, "16.00"},       // the same in hours
        {true, 2 * 8 * kLsHour, 1, "960.00"},      // minutes
        {true, 2 * 8 * kLsHour, 0, "57600.00"},    // seconds
        {true, 2 * 8 * kLsHour, 4, "0.09"},        // a working month: 120/28 working weeks of 40 h
        {true, 12 * 40 * kLsHour * 120 / 28, 5, "1.00"},  // a working year: 12 such months
        {false, 2 * kLsDay, 3, "2.00"},            // without a calendar, elapsed days
        {false, 2 * kLsDay, 2, "48.00"},
        {false, 30 * kLsDay, 4, "1.00"},
        {false, 365 * kLsDay, 5, "1.00"},
        {false, 0, 3, ""},                       // no late start: the placeholder shows
    };
    auto cal = officeCalendar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto o = add(ObjectTypeCommonProcess, "Pour");
        if (c.calendar) o->setCalendar(cal);
        o->setTimeUnitType(TimeUnitDay);
        o->setLateStartTimeDirect(c.seconds);
        page = show<kivCardParmLateStartController>(o);
        ASSERT_TRUE(driver::selectSegment(units(), c.segment));
        EXPECT_EQ(field().text(), c.text);
        EXPECT_EQ(field().placeholder(), "no time");
        EXPECT_EQ(o->timeUnitType(), c.segment + 1);
        EXPECT_DOUBLE_EQ(o->lateStartTime(), c.seconds);  // a unit changes the display only
        EXPECT_EQ(host->count("objectChanged"), c.segment == 3 ? 0 : 1);  // days were chosen already
        closeCard();
    }
}

TEST_F(LateStartCard, TypedValuesAreStoredInWorkingSeconds) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    o->setCalendar(officeCalendar());
    o->setTimeUnitType(TimeUnitDay);
    page = show<kivCardParmLateStartController>(o);
    EXPECT_EQ(page->title(), "Late start");
    const auto model = driver::tableModel(page->tableView());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].footer, "How long, in working time, a run of the object waits after it could start. Project analysis also sets it.");
    EXPECT_EQ(model[0].rows[0].text, "Late start");
    EXPECT_EQ(model[0].rows[0].height, 45);
    EXPECT_EQ(model[0].rows[1].height, 73);

    struct Case {
        const char* typed;
        double seconds;
        const char* shown;
    } cases[] = {
        {"1.25", static_cast<double>(1.25f) * 8 * kLsHour, "1.25"},
        {"0.3", static_cast<double>(0.3f) * 8 * kLsHour, "0.30"},
        {"2", 2 * 8 * kLsHour, "2.00"},
        {"abc", 0, ""},    // unreadable: no late start
        {"-2", 0, ""},     // below the formatter's minimum
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        o->setLateStartTimeDirect(kLsHour);  // something to change
        host->calls.clear();
        type(c.typed);
        EXPECT_DOUBLE_EQ(o->lateStartTime(), c.seconds);
        EXPECT_EQ(field().text(), c.shown);
        EXPECT_EQ(host->count("objectChanged"), 1);
    }
    // An edit that changes nothing still tells the host.
    type("2");
    host->calls.clear();
    type("2.00");
    EXPECT_DOUBLE_EQ(o->lateStartTime(), 2 * 8 * kLsHour);
    EXPECT_EQ(host->count("objectChanged"), 1);
    d->hierarchySave();
    EXPECT_EQ(coretest::scalar(db(), "SELECT late_start_time FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())),
              2 * 8 * 3600);
}

TEST_F(LateStartCard, LeavingThePageKeepsWhatWasTyped) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    o->setTimeUnitType(TimeUnitHour);
    page = show<kivCardParmLateStartController>(o);
    ASSERT_TRUE(driver::typeInto(field(), "3"));
    EXPECT_EQ(o->lateStartTime(), 0);  // not before the edit ends
    ASSERT_TRUE(driver::tapBackButton());
    EXPECT_DOUBLE_EQ(o->lateStartTime(), 3 * kLsHour);
    EXPECT_EQ(host->count("objectChanged"), 1);
}

TEST_F(LateStartCard, UnitsWithoutASegmentAndWithoutAValue) {
    // No unit yet: days at once, marked for saving though nothing else changes.
    auto o = add(ObjectTypeCommonProcess, "Pour");
    d->hierarchySave();
    ASSERT_FALSE(o->isNeedSave());
    page = show<kivCardParmLateStartController>(o);
    EXPECT_EQ(o->timeUnitType(), TimeUnitDay);
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_EQ(units().selectedSegmentIndex(), 3);
    closeCard();

    // Weeks have no segment: none is selected, and the value shows in weeks.
    o->setTimeUnitType(7);
    o->setLateStartTimeDirect(14 * kLsDay);
    page = show<kivCardParmLateStartController>(o);
    EXPECT_EQ(units().selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(field().text(), "2.00");
    closeCard();

    // A card without object: empty, and nothing acts.
    page = show<kivCardParmLateStartController>(nullptr);
    EXPECT_EQ(field().text(), "");
    ASSERT_TRUE(driver::selectSegment(units(), 2));
    type("4");
    EXPECT_EQ(host->count("objectChanged"), 0);
}

TEST_F(LateStartCard, LooksOnTheTabletAndPhone) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    o->setTimeUnitType(TimeUnitHour);
    o->setLateStartTimeDirect(6 * kLsHour);
    page = show<kivCardParmLateStartController>(o);
    uitest::compareWithReference("card-late-start-tablet.png");
    closeCard();
    page = show<kivCardParmLateStartController>(o, Idiom::Phone);
    uitest::compareWithReference("card-late-start-phone.png");
}

// ---- milestone ----

class MilestoneCard : public CardPageTest {
protected:
    platform::ui::Switch& toggle() {
        auto cell = page->tableView().cellForRow({0, 0});
        EXPECT_TRUE(cell);
        return *dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kivCardMilestoneController::kSwitchTag));
    }
    platform::ui::View& dateContent() {
        auto cell = page->tableView().cellForRow({1, 0});
        EXPECT_TRUE(cell);
        return cell->contentView();
    }
    platform::ui::DatePicker& picker() {
        return *dynamic_cast<platform::ui::DatePicker*>(dateContent().viewWithTag(kivCardMilestoneController::kPickerTag));
    }
    SegmentedControl* selector(int tag) { return dynamic_cast<SegmentedControl*>(dateContent().viewWithTag(tag)); }
    long sections() { return page->numberOfSections(page->tableView()); }
    std::shared_ptr<kivCardMilestoneController> page;
};

TEST_F(MilestoneCard, SwitchingOnProposesADateAndOffRemovesIt) {
    auto m = add(ObjectTypeDocument, "Handover");
    page = show<kivCardMilestoneController>(m);
    EXPECT_EQ(page->title(), "Milestone");
    EXPECT_EQ(sections(), 1);
    EXPECT_FALSE(toggle().isOn());
    EXPECT_TRUE(toggle().isEnabled());

    // No timing, no expected start: thirty days from now (no calendar: elapsed days).
    ASSERT_TRUE(driver::toggle(toggle()));
    EXPECT_EQ(m->objectDate(), coretest::kNow + 30 * kLsDay);
    EXPECT_EQ(sections(), 2);
    EXPECT_EQ(picker().date(), *m->objectDate());
    EXPECT_EQ(picker().datePickerMode(), platform::ui::DatePickerMode::DateAndTime);
    EXPECT_EQ(selector(kivCardMilestoneController::kVerticalModeTag)->selectedSegmentIndex(), 2);
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_TRUE(m->isNeedSave());

    // Off, then on again: a fresh proposal from the real timing's end, not the old date.
    ASSERT_TRUE(driver::toggle(toggle()));
    EXPECT_EQ(m->objectDate(), std::nullopt);
    EXPECT_EQ(sections(), 1);
    auto real = kivTiming::newTimingFor(m);
    real->setStartDirect(coretest::kNow - kLsDay);
    real->setEndDirect(coretest::kNow + 5 * kLsHour);
    m->addTiming(real);
    m->selectTimingFor(0);
    ASSERT_TRUE(driver::toggle(toggle()));
    EXPECT_EQ(m->objectDate(), coretest::kNow + 5 * kLsHour);
    d->hierarchySave();
    EXPECT_EQ(coretest::scalar(db(), "SELECT object_date FROM kiv_object WHERE object_id=" + std::to_string(m->kivID())),
              static_cast<int64_t>(coretest::kNow + 5 * kLsHour));
}

TEST_F(MilestoneCard, ProposedDatesCountFromTheProjectStart) {
    // A (1 h) leads to the milestone M; A's plan starts the project.
    auto a = add(ObjectTypeCommonProcess, "Build");
    auto m = add(ObjectTypeDocument, "Handover");
    for (const auto& o : {a, m}) {
        o->setTimeUnitType(TimeUnitHour);
        o->setOptimisticTimeDirect(-1);
        o->setMostLikelyTimeDirect(-1);
        o->setExpectedTimeDirect(kLsHour);
        o->setPessimisticTimeDirect(kLsHour);
    }
    auto l = kivLink::create();
    l->setFrom(a);
    l->setTo(m);
    d->addLink(l);
    m->setExpectedStartTime(2 * kLsHour);  // as the analysis places it

    // Without a project start: from the start of today.
    page = show<kivCardMilestoneController>(m);
    ASSERT_TRUE(driver::toggle(toggle()));
    const double today = kivCalendar::baseCalendar().startOfDay(coretest::kNow);
    EXPECT_EQ(m->objectDate(), today + 2 * kLsHour + kLsHour);
    ASSERT_TRUE(driver::toggle(toggle()));

    const double start = schedtest::at(2024, 1, 8, 9);
    auto plan = kivTiming::newTimingFor(a);
    plan->setMode(1);
    plan->setStartDirect(start);
    a->addTiming(plan);
    a->selectTimingFor(1);
    ASSERT_EQ(d->projectStartDate(), start);
    ASSERT_TRUE(driver::toggle(toggle()));
    EXPECT_EQ(m->objectDate(), start + 2 * kLsHour + kLsHour);
}

TEST_F(MilestoneCard, ModesChangeTheWheelsNotTheDate) {
    auto m = add(ObjectTypeDocument, "Handover");
    const double date = schedtest::at(2024, 3, 5, 14, 30);
    m->setObjectDate(date);
    page = show<kivCardMilestoneController>(m);
    auto* vertical = selector(kivCardMilestoneController::kVerticalModeTag);
    ASSERT_TRUE(vertical);
    EXPECT_EQ(selector(kivCardMilestoneController::kHorizontalModeTag), nullptr);  // a tablet has only the turned one
    ASSERT_TRUE(driver::selectSegment(*vertical, 1));
    EXPECT_EQ(page->dateEditMode(), kivCardMilestoneController::kModeDate);
    EXPECT_EQ(picker().datePickerMode(), platform::ui::DatePickerMode::Date);
    EXPECT_EQ(picker().date(), date);  // the time of day survives the date-only wheels
    EXPECT_EQ(m->objectDate(), date);
    EXPECT_TRUE(host->calls.empty());
    ASSERT_TRUE(driver::selectSegment(*vertical, 0));
    EXPECT_EQ(picker().datePickerMode(), platform::ui::DatePickerMode::Time);

    // Turning the wheels writes the picker's whole date.
    ASSERT_TRUE(driver::turnPicker(picker().wheels(), 0, 2));
    EXPECT_EQ(m->objectDate(), picker().date());
    EXPECT_NE(picker().date(), date);
    EXPECT_EQ(host->count("objectChanged"), 1);

    // The mode is the page's: a new page opens in date and time.
    closeCard();
    page = show<kivCardMilestoneController>(m);
    EXPECT_EQ(page->dateEditMode(), kivCardMilestoneController::kModeDateAndTime);
}

TEST_F(MilestoneCard, ThePhoneKeepsBothSelectorsInStep) {
    auto m = add(ObjectTypeDocument, "Handover");
    m->setObjectDate(schedtest::at(2024, 3, 5, 14, 30));
    page = show<kivCardMilestoneController>(m, Idiom::Phone);
    EXPECT_EQ(page->heightForRow(page->tableView(), {1, 0}), 200);
    auto* horizontal = selector(kivCardMilestoneController::kHorizontalModeTag);
    auto* vertical = selector(kivCardMilestoneController::kVerticalModeTag);
    ASSERT_TRUE(horizontal && vertical);
    EXPECT_FALSE(horizontal->isHidden());
    EXPECT_TRUE(vertical->isHidden());
    EXPECT_EQ(horizontal->selectedSegmentIndex(), 0);  // date and time lies first here
    ASSERT_TRUE(driver::selectSegment(*horizontal, 2));
    EXPECT_EQ(page->dateEditMode(), kivCardMilestoneController::kModeTime);
    EXPECT_EQ(vertical->selectedSegmentIndex(), 0);

    // Turned to landscape: the vertical selector shows, with the same mode.
    platform::ui::Device::setOrientation(platform::ui::Orientation::LandscapeLeft);
    page->willAnimateRotationToInterfaceOrientation(platform::ui::Orientation::LandscapeLeft, 0);
    driver::settle();
    vertical = selector(kivCardMilestoneController::kVerticalModeTag);
    EXPECT_FALSE(vertical->isHidden());
    EXPECT_EQ(vertical->selectedSegmentIndex(), 0);
    EXPECT_EQ(picker().datePickerMode(), platform::ui::DatePickerMode::Time);
    EXPECT_EQ(page->heightForRow(page->tableView(), {1, 0}), 160);
}

TEST_F(MilestoneCard, ALockedDiagramKeepsTheDate) {
    auto m = add(ObjectTypeDocument, "Handover");
    const double date = schedtest::at(2024, 3, 5, 14, 30);
    m->setObjectDate(date);
    d->setIsHiddenOrLocked(true);
    page = show<kivCardMilestoneController>(m);
    EXPECT_FALSE(page->isCanEdit());
    EXPECT_FALSE(toggle().isEnabled());
    EXPECT_FALSE(picker().isUserInteractionEnabled());
    picker().setDate(date + kLsDay);
    page->dateChanged(picker());  // a late report from the wheels changes nothing
    EXPECT_EQ(m->objectDate(), date);
    closeCard();

    // The locked diagram's own card may edit it.
    host->shown = d;
    page = show<kivCardMilestoneController>(d);
    EXPECT_TRUE(page->isCanEdit());

    // A card without object: the switch, off, and nothing acts.
    closeCard();
    d->setIsHiddenOrLocked(false);
    page = show<kivCardMilestoneController>(nullptr);
    EXPECT_EQ(sections(), 1);
    EXPECT_FALSE(toggle().isOn());
    ASSERT_TRUE(driver::toggle(toggle()));
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(MilestoneCard, LooksOnTheTabletAndPhone) {
    auto m = add(ObjectTypeDocument, "Handover");
    m->setObjectDate(schedtest::at(2024, 3, 5, 14, 30));
    page = show<kivCardMilestoneController>(m);
    uitest::compareWithReference("card-milestone-tablet.png");
    closeCard();
    page = show<kivCardMilestoneController>(m, Idiom::Phone);
    uitest::compareWithReference("card-milestone-phone.png");
}

}  // namespace
