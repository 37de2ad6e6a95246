// The three-point time editor: numbers read and shown in the locale (decimal point and
// decimal comma), the estimates written to the object in its unit and clamped by it, the
// unit control, the buffer row, leaving the page while typing, and its look.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivDiagramm.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivInspectorController.h"
#include "platform/foundation/time/Locale.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::Idiom;
using platform::ui::Key;
namespace driver = platform::ui::driver;

namespace {

// The object keeps its times in seconds whatever its unit is, so the tests multiply the typed
// number by one of these to get the stored value.
constexpr double kHourSeconds = 3600, kDaySeconds = 86400;

// Gives each test a diagram with one process and a recording host, and leaves opening the editor
// to the test. This lets a test set the locale, the unit or a missing object first, which matters
// because opening the page reads them and can itself change the unit.
class ParmTime : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        obj->initWithName("Pack", platform::Rect{400, 300, 150, 100});
        d->addObject(obj);
        host->item = obj;
    }
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        // The current locale is shared by the whole process, so a test that switched to a decimal
        // comma would otherwise change how later tests read and show numbers.
        platform::setCurrentLocaleIdentifier("en_US");
        CoreTest::TearDown();
    }
    kivCardParmTimeController& open(Idiom idiom = Idiom::Tablet) {
        // Builds a new screen, card and editor on each call, while the object and host stay the
        // same. Field and control pointers taken from an earlier editor have to be looked up again
        // afterwards.
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        editor = std::make_shared<kivCardParmTimeController>(host);
        card->pushViewController(editor, false);
        driver::settle();
        return *editor;
    }
    // Replaces the field's text as a user would and ends its editing with Return.
    void enter(platform::ui::TextField& field, const std::string& text) {
        // Typing an empty string only puts the field into editing. The select-all shortcut then
        // makes the new text replace the old, and an empty text needs Backspace because typing
        // nothing would leave the selection in place. A failed ASSERT here leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(driver::typeInto(field, ""));
        driver::pressShortcut('a');
        if (text.empty())
            driver::pressKey(Key::Backspace);
        else
            driver::typeText(text);
        driver::pressKey(Key::Return);
        driver::settle();
    }
    // The buffer is the fourth row of the second section. It is read from the table and not from
    // the object, so it shows what the user would see. The row must exist, as the result is
    // dereferenced.
    std::string buffer() { return driver::rowModel(editor->tableView(), {1, 3})->detail; }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> obj;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    std::shared_ptr<kivCardParmTimeController> editor;
};

TEST_F(ParmTime, NumbersFollowTheLocale) {
    // The two halves of a case are independent: value is formatted and compared with shown, while
    // typed is parsed and compared with read. An empty optional stands for no number at all, which
    // is different from 0.
    struct Case {
        const char* locale;
        double value;
        const char* shown;
        const char* typed;
        std::optional<float> read;
    };
    // Output is rounded to two decimals without a grouping mark, so 1234.567 becomes "1234.57",
    // while parsing keeps the third decimal. Empty text yields no value, but "abc" and "-3" both
    // yield 0.
    const std::vector<Case> cases{
        {"en_US", 2.5, "2.50", "2.5", 2.5f},
        {"en_US", 1234.567, "1234.57", "1234.567", 1234.567f},
        {"en_US", 0.1, "0.10", "0.1", 0.1f},
        {"en_US", 0, "0.00", "", std::nullopt},
        {"en_US", 3, "3.00", "abc", 0.0f},
        {"en_US", 3, "3.00", "-3", 0.0f},
        {"de_DE", 2.5, "2,50", "2,5", 2.5f},
        {"de_DE", 0.25, "0,25", "0,25", 0.25f},
        {"fr_FR", 12.75, "12,75", "12,75", 12.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // The locale is set before the page is made, and each case gets its own page, so nothing
        // carries over from the previous locale.
        platform::setCurrentLocaleIdentifier(c.locale);
        kivCardParmTimeController page(host);
        EXPECT_EQ(page.formatUnits(c.value), c.shown);
        EXPECT_EQ(page.parseUnits(c.typed), c.read);
    }
}

// Opening the page is not purely a read: a unit of None is replaced by days on the object itself.
// An object that already has a unit keeps it, even one the control cannot show.
TEST_F(ParmTime, OpeningGivesAnObjectWithoutUnitDays) {
    ASSERT_EQ(obj->timeUnitType(), TimeUnitNone);
    open();
    EXPECT_EQ(obj->timeUnitType(), TimeUnitDay);
    auto* units = driver::find<platform::ui::SegmentedControl>(&editor->tableView());
    ASSERT_TRUE(units);
    EXPECT_EQ(units->numberOfSegments(), 6);
    EXPECT_EQ(units->titleForSegment(0), "seconds");
    // None has no segment, so a segment's index is the unit code minus one. The same offset is
    // used wherever a test selects a unit.
    EXPECT_EQ(units->selectedSegmentIndex(), TimeUnitDay - 1);
    EXPECT_EQ(buffer(), "no time");
    EXPECT_EQ(editor->expectedField()->text(), "");

    // Weeks have no segment: the control shows none and the unit stays weeks.
    screen->close();
    obj->setTimeUnitType(TimeUnitWeek);
    open(Idiom::Phone);
    // The second open() made another editor, so the control is searched for again. On the phone
    // the titles are the short forms.
    units = driver::find<platform::ui::SegmentedControl>(&editor->tableView());
    EXPECT_EQ(units->selectedSegmentIndex(), platform::ui::SegmentedControl::kNoSegment);
    EXPECT_EQ(units->titleForSegment(0), "sec");
    EXPECT_EQ(obj->timeUnitType(), TimeUnitWeek);
}

// Follows one object through a series of edits, so each step depends on the values left by the one
// before. The expected time is (O + 4M + P) / 6, here (2 + 4 * 4 + 6) / 6 = 4 h. The value -1
// marks an undefined time and is shown as an empty field.
TEST_F(ParmTime, EstimatesAreStoredInTheUnitAndClamped) {
    obj->setTimeUnitType(TimeUnitHour);
    open();
    // O = 2 h alone: E from O and the derived M = 4 h and P = 6 h; M and P stay undefined.
    enter(*editor->optimisticField(), "2");
    EXPECT_DOUBLE_EQ(obj->optimisticTime(), 2 * kHourSeconds);
    EXPECT_EQ(editor->expectedField()->text(), "4.00");
    EXPECT_EQ(obj->mostLikelyTime(), -1);
    EXPECT_EQ(obj->pessimisticTime(), -1);
    EXPECT_EQ(editor->mostLikelyField()->text(), "");
    EXPECT_EQ(editor->pessimisticField()->text(), "");
    EXPECT_EQ(host->count("objectChanged"), 1);

    // P = 5 h; an optimistic time above it is lowered to it, and the field shows that.
    enter(*editor->pessimisticField(), "5");
    EXPECT_DOUBLE_EQ(obj->pessimisticTime(), 5 * kHourSeconds);
    enter(*editor->optimisticField(), "8");
    EXPECT_DOUBLE_EQ(obj->optimisticTime(), 5 * kHourSeconds);
    // The field was typed as 8 but reads 5.00, so after a commit the text is taken from the object
    // again and not left as typed.
    EXPECT_EQ(editor->optimisticField()->text(), "5.00");
    EXPECT_NE(buffer(), "no time");

    // Typing the expected time directly clears the three estimates.
    enter(*editor->expectedField(), "3");
    EXPECT_DOUBLE_EQ(obj->expectedTime(), 3 * kHourSeconds);
    for (auto* f : {editor->optimisticField().get(), editor->mostLikelyField().get(), editor->pessimisticField().get()})
        EXPECT_EQ(f->text(), "");
    EXPECT_EQ(obj->optimisticTime(), -1);

    // Emptying the expected field makes it undefined, not 0.
    enter(*editor->expectedField(), "");
    EXPECT_EQ(obj->expectedTime(), -1);
    EXPECT_EQ(buffer(), "no time");

    // A negative number is stored as 0 (the keyboard itself refuses letters).
    enter(*editor->pessimisticField(), "-4");
    // The result is 0 and not -1, so a negative entry counts as a defined time and the field shows
    // a number instead of going blank.
    EXPECT_EQ(obj->pessimisticTime(), 0);
    EXPECT_EQ(editor->pessimisticField()->text(), "0.00");
}

TEST_F(ParmTime, TheEstimatesReachTheStore) {
    // The diagram is saved before the edits, so the values read at the end got into the store
    // through the second save.
    d->save();
    obj->setTimeUnitType(TimeUnitHour);
    open();
    enter(*editor->optimisticField(), "1");
    enter(*editor->mostLikelyField(), "2");
    enter(*editor->pessimisticField(), "6");
    EXPECT_TRUE(obj->isNeedSave());
    d->save();
    // Reads one column of the object's row as a number. The fallback -2 matches neither an
    // expected value nor the -1 of an undefined time, so a missing result cannot pass for real
    // data.
    auto stored = [&](const char* column) {
        return coretest::scalar(db(), std::string("SELECT ") + column + " FROM kiv_object WHERE object_id=" +
                                          std::to_string(obj->kivID()))
            .value_or(-2);
    };
    EXPECT_EQ(stored("time_units"), TimeUnitHour);
    EXPECT_EQ(stored("optimistic_time"), 3600);
    EXPECT_EQ(stored("most_likely_time"), 7200);
    EXPECT_EQ(stored("pessimistic_time"), 21600);
    EXPECT_EQ(stored("expected_time"), 9000);  // (1 + 4 * 2 + 6) / 6 hours
    EXPECT_EQ(host->count("objectChanged"), 3);
}

// The editor parses into a float, and the widened value is what gets multiplied. 0.1f is about
// 0.1000000015, which gives roughly 8640.00013 seconds instead of 8640, so a test that compares
// stored times must go through float too.
TEST_F(ParmTime, ValuesPassThroughSinglePrecision) {
    obj->setTimeUnitType(TimeUnitDay);
    open();
    enter(*editor->mostLikelyField(), "0.1");
    EXPECT_DOUBLE_EQ(obj->mostLikelyTime(), static_cast<double>(0.1f) * kDaySeconds);
    EXPECT_NE(obj->mostLikelyTime(), 0.1 * kDaySeconds);
}

TEST_F(ParmTime, ADecimalCommaIsTypedAndShown) {
    // The locale has to be in place before the editor opens. The typed "1,5" is then stored as
    // 5400 seconds and shown again with a comma and two decimals.
    platform::setCurrentLocaleIdentifier("de_DE");
    obj->setTimeUnitType(TimeUnitHour);
    open();
    enter(*editor->expectedField(), "1,5");
    EXPECT_DOUBLE_EQ(obj->expectedTime(), 1.5 * kHourSeconds);
    EXPECT_EQ(editor->expectedField()->text(), "1,50");
}

TEST_F(ParmTime, SwitchingTheUnitChangesOnlyTheNumbersShown) {
    // The unit must be set before the value, because setExpectedTimeInUnits(2) is measured in the
    // current unit: 2 days are 172800 seconds, which the hour unit shows as 48.00. The stored
    // seconds are compared exactly, since switching must not recalculate them. The host is still
    // told once, because the unit belongs to the object.
    obj->setTimeUnitType(TimeUnitDay);
    obj->setExpectedTimeInUnits(2);
    const double stored = obj->expectedTime();
    open();
    EXPECT_EQ(editor->expectedField()->text(), "2.00");
    auto* units = driver::find<platform::ui::SegmentedControl>(&editor->tableView());
    ASSERT_TRUE(driver::selectSegment(*units, TimeUnitHour - 1));
    EXPECT_EQ(obj->timeUnitType(), TimeUnitHour);
    EXPECT_EQ(obj->expectedTime(), stored);
    EXPECT_EQ(editor->expectedField()->text(), "48.00");
    EXPECT_EQ(host->count("objectChanged"), 1);
}

TEST_F(ParmTime, LeavingThePageWritesTheFieldBeingTyped) {
    obj->setTimeUnitType(TimeUnitHour);
    open();
    // No Return is pressed here, so the field is still being edited and the object keeps -1.
    // Popping the page has to end the editing and write 7 hours, with a single notice to the host.
    ASSERT_TRUE(driver::typeInto(*editor->expectedField(), "7"));
    EXPECT_EQ(obj->expectedTime(), -1);
    card->popViewController(false);
    driver::settle();
    EXPECT_DOUBLE_EQ(obj->expectedTime(), 7 * kHourSeconds);
    EXPECT_EQ(host->count("objectChanged"), 1);
}

TEST_F(ParmTime, WithoutObjectNothingIsShownOrStored) {
    // The host loses its object before the editor opens. The buffer is then blank, unlike the "no
    // time" shown for an object without estimates, and a typed number is dropped without a notice
    // to the host.
    host->item.reset();
    open();
    EXPECT_EQ(editor->expectedField()->text(), "");
    EXPECT_EQ(buffer(), "");
    enter(*editor->expectedField(), "4");
    EXPECT_EQ(host->count("objectChanged"), 0);
}

TEST_F(ParmTime, LooksOnTheTabletAndPhone) {
    // The unit comes first, as the three setters count in it. The estimates 2, 3 and 7 give an
    // expected time of (2 + 12 + 7) / 6 = 3.5 days.
    obj->setTimeUnitType(TimeUnitDay);
    obj->setOptimisticTimeInUnits(2);
    obj->setMostLikelyTimeInUnits(3);
    obj->setPessimisticTimeInUnits(7);
    open(Idiom::Tablet);
    uitest::compareWithReference("inspector-parmtime-tablet.png");
    screen->close();
    open(Idiom::Phone);
    // The phone picture is taken with the third section scrolled to the top, without animation so
    // that the position is final at once.
    editor->tableView().scrollToRow({2, 0}, platform::ui::TableScrollPosition::Top, false);
    uitest::compareWithReference("inspector-parmtime-phone.png");
}

}  // namespace
