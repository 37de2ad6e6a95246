// The material-usage page: its rows with and without timings, amount and rate, consumption
// and production, amounts typed into the fields and read back from the store (with the
// usage's clamping), the share of iteration, the resource list's first opening, and what a
// locked card refuses. Screenshots on tablet and phone.
#include <gtest/gtest.h>

#include "core/kivMaterialUsage.h"
#include "execution/kivTiming.h"
#include "inspector/kivMaterialUsageController.h"
#include "inspector/kivProjectPageDelegate.h"
#include "management/kivMaterialResourcesListController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "tests/inspector/PlanningPageFixture.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;
using Page = kivMaterialUsageController;

namespace {

// Adds one usage of flour to the planning fixture's task. The tests work through the real controls
// where they can, and compare the usage in memory with the one read back from the store.
class MaterialUsagePage : public inspectortest::PlanningPageFixture {
protected:
    void SetUp() override {
        PlanningPageFixture::SetUp();
        flour = material("Flour", "kg");
        usage = kivMaterialUsage::create();
        usage->setResource(flour);
        task->addMaterialUsage(usage);
    }
    // The card on the Project page with the usage's page pushed on it.
    Page& openUsage(Idiom idiom = Idiom::Tablet) {
        open(InspectorPageProject, idiom);
        // The cast is to a reference, so a card that did not open on the Project page throws here
        // instead of going on with a null pointer.
        auto& project = dynamic_cast<kivProjectPageDelegate&>(*inspector->pageDelegate());
        project.openMaterialUsage(usage);
        // The push has to finish before the top controller is read.
        driver::settle();
        auto* page = dynamic_cast<Page*>(card->topViewController().get());
        EXPECT_TRUE(page);
        // The page belongs to the card, so the reference is good only until the card goes.
        return *page;
    }
    // Gives null when the table has no cell for the row or the cell holds no segments. Rows are
    // rebuilt when a mode changes, so callers fetch the control again after each switch instead of
    // keeping it.
    platform::ui::SegmentedControl* segments(Page& page, const IndexPath& at) {
        auto cell = page.tableView().cellForRow(at);
        return cell ? dynamic_cast<platform::ui::SegmentedControl*>(cell->contentView().viewWithTag(Page::kSegmentsTag))
                    : nullptr;
    }
    // Scrolls the row into sight (its field is made when it is first shown), types into the
    // field and ends editing with the return key.
    static void enter(Page& page, const IndexPath& row, platform::ui::TextField* (Page::*which)() const,
                      const std::string& text) {
        page.tableView().scrollToRow(row, platform::ui::TableScrollPosition::Middle, false);
        driver::settle();
        // The field is looked up only after the scroll, which is why the caller hands over the
        // getter and not the field. If it is missing, the assertion leaves this helper alone and
        // the calling test goes on.
        auto* field = (page.*which)();
        ASSERT_TRUE(field);
        // Typing adds to the text that is there, so the old amount is cleared first.
        field->setText("");
        driver::typeInto(*field, text);
        driver::pressKey(platform::ui::Key::Return);
        driver::settle();
    }
    // Reads the task back from the store and takes its first usage, the only one the fixture adds.
    // Null means that the task or its usages were not found.
    std::shared_ptr<kivMaterialUsage> storedUsage() {
        auto back = stored(task);
        return back && back->materialUsagesDirect() ? back->materialUsagesDirect()->front() : nullptr;
    }
    std::shared_ptr<kivMaterialResource> flour;
    std::shared_ptr<kivMaterialUsage> usage;
};

// The timings decide which sections have rows, so every case sets them before a new card is
// opened.
TEST_F(MaterialUsagePage, RowsFollowTheObjectsTimings) {
    struct Case {
        bool real, plan;
        std::vector<std::string> timingRows;
        // Without timings the last section holds all eight rows. With one, "Resource units" moves
        // up to the timing rows, which leaves seven.
        std::size_t amountRows;
    } cases[] = {
        {false, false, {}, 8},
        {true, false, {"Real amount", "Resource units"}, 7},
        {false, true, {"Plan amount", "Resource units"}, 7},
        {true, true, {"Real amount", "Plan amount", "Resource units"}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.real << c.plan);
        task->setRealTiming(c.real ? kivTiming::newTimingFor(task) : nullptr);
        task->setPlanTiming(c.plan ? kivTiming::newTimingFor(task) : nullptr);
        auto& page = openUsage();
        const auto model = driver::tableModel(page.tableView());
        ASSERT_EQ(model.size(), 3u);
        EXPECT_EQ(model[0].header, "Material resource");
        EXPECT_EQ(model[0].rows.size(), 2u);
        EXPECT_EQ(texts(page.tableView(), 1), c.timingRows);
        // The header goes to the first section with amounts, so exactly one of the two sections
        // carries it.
        EXPECT_EQ(model[1].header, c.timingRows.empty() ? std::nullopt : std::optional<std::string>("Amount of material"));
        EXPECT_EQ(model[2].header, c.timingRows.empty() ? std::optional<std::string>("Amount of material") : std::nullopt);
        EXPECT_EQ(model[2].rows.size(), c.amountRows);
        EXPECT_DOUBLE_EQ(model[0].rows[1].height, 55);
        EXPECT_DOUBLE_EQ(model[2].rows[0].height, 45);
        // The next case needs a card built from its own timings, so this one is closed and
        // dropped.
        screen->close();
        screen.reset();
    }
}

TEST_F(MaterialUsagePage, RateAndProductionSwitchTheRows) {
    auto& page = openUsage();
    auto& table = page.tableView();
    EXPECT_EQ(texts(table, 2), (std::vector<std::string>{"Expected amount", "", "Resource units", "Optimistic",
                                                         "Most likely", "Pessimistic", "Reserve", "Share of iteration"}));
    // Two different values, so that a swap of the stored amounts, and not only of their labels,
    // would be noticed below.
    usage->setOptimistic(1);
    usage->setPessimistic(3);
    auto* mode = segments(page, {0, 1});
    ASSERT_TRUE(mode);
    EXPECT_TRUE(mode->isEnabled());
    driver::selectSegment(*mode, 1);
    EXPECT_TRUE(usage->isProducing());
    // For a producer the smaller amount is the bad outcome, so the labels of rows 3 and 5 change
    // places while the values stay in theirs.
    const auto produced = texts(table, 2);
    EXPECT_EQ(produced[3], "Pessimistic");
    EXPECT_EQ(produced[5], "Optimistic");
    EXPECT_DOUBLE_EQ(usage->optimistic(), 1);  // only the labels swap
    EXPECT_DOUBLE_EQ(usage->pessimistic(), 3);

    auto* amountMode = segments(page, {2, 1});
    ASSERT_TRUE(amountMode);
    driver::selectSegment(*amountMode, 1);
    EXPECT_EQ(usage->periodUnits(), Page::kRatePeriod);
    // A rate has no estimates, reserve or share of iteration; those five rows go and the period
    // row comes, so eight rows become four.
    EXPECT_EQ(page.exAmountRows(), (std::vector<int32_t>{Page::kExpected, Page::kAmountMode, Page::kUnits, Page::kPeriod}));
    EXPECT_EQ(table.numberOfRows(2), 4);
    auto* period = segments(page, {2, 3});
    ASSERT_TRUE(period);
    // The segments count from 0 and the period codes from 1: segment 3 below stores code 4, and
    // the code 0 is kept for a plain amount without a period.
    EXPECT_EQ(period->selectedSegmentIndex(), 2);
    EXPECT_EQ(period->numberOfSegments(), 6);
    EXPECT_EQ(period->titleForSegment(2), "hours");  // full names on the tablet
    driver::selectSegment(*period, 3);
    EXPECT_EQ(usage->periodUnits(), 4);  // days
    // The switch to a rate changed the section's rows, so the control is fetched again.
    amountMode = segments(page, {2, 1});
    driver::selectSegment(*amountMode, 0);
    EXPECT_EQ(usage->periodUnits(), 0);
    EXPECT_EQ(table.numberOfRows(2), 8);
    EXPECT_GE(host->count("objectChangedWithDelay"), 3);
}

TEST_F(MaterialUsagePage, TypedAmountsAreClampedAndStored) {
    // The real timing gives the real amount a field, and moves the units row out of section 2, so
    // the optimistic value is at row 2 there and not at row 3.
    task->setRealTiming(kivTiming::newTimingFor(task));
    auto& page = openUsage();
    enter(page, {2, 2}, &Page::optimisticField, "12");
    EXPECT_DOUBLE_EQ(usage->optimistic(), 12);
    enter(page, {2, 3}, &Page::mostLikelyField, "10");  // below the optimistic value: raised to it
    EXPECT_DOUBLE_EQ(usage->mostLikely(), 12);
    // The field shows the raised value too, not the 10 that was typed.
    EXPECT_EQ(page.mostLikelyField()->text(), "12");
    enter(page, {2, 4}, &Page::pessimisticField, "18.5");
    EXPECT_DOUBLE_EQ(usage->pessimistic(), 18.5);
    // (12 + 48 + 18.5) / 6 is about 13.08, the most likely value counting four times.
    EXPECT_DOUBLE_EQ(usage->amount(), (12 + 4 * 12 + 18.5) / 6);  // the weighted mean
    // The comma separates thousands and is accepted in typed text.
    enter(page, {1, 0}, &Page::realAmountField, "1,250.5");
    EXPECT_DOUBLE_EQ(usage->amountReal(), 1250.5);

    // No save is called in this test, so the amounts must have reached the store when each edit
    // ended.
    auto back = storedUsage();
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->optimistic(), 12);
    EXPECT_DOUBLE_EQ(back->mostLikely(), 12);
    EXPECT_DOUBLE_EQ(back->pessimistic(), 18.5);
    EXPECT_DOUBLE_EQ(back->amountReal(), 1250.5);
    EXPECT_EQ(back->resource(), flour);

    // Text that is no amount, or a negative one, stores 0 and the field shows its placeholder.
    for (const char* text : {"-3", "abc", ""}) {
        SCOPED_TRACE(text);
        // A real amount is entered before each bad text, so the 0 that follows comes from that
        // text and is not left from the pass before.
        enter(page, {1, 0}, &Page::realAmountField, "7");
        enter(page, {1, 0}, &Page::realAmountField, text);
        EXPECT_DOUBLE_EQ(usage->amountReal(), 0);
        EXPECT_EQ(page.realAmountField()->text(), "");
        EXPECT_EQ(page.realAmountField()->placeholder(), "no amount");
    }
    EXPECT_DOUBLE_EQ(storedUsage()->amountReal(), 0);
}

// 0.1 has no exact binary form, so the nearest float, widened again, differs from the double 0.1.
// Comparing with 0.1 itself would fail.
TEST_F(MaterialUsagePage, AmountsAreStoredInSinglePrecision) {
    auto& page = openUsage();
    enter(page, {2, 0}, &Page::expectedField, "0.1");
    EXPECT_DOUBLE_EQ(usage->amount(), static_cast<double>(0.1f));
}

// Both timings are needed, because the plan and real fields exist only for an object that has
// them.
TEST_F(MaterialUsagePage, ThePlanAmountFollowsTheRunInASynchronisedDiagram) {
    d->setIsSyncPlan(true);
    task->setRealTiming(kivTiming::newTimingFor(task));
    task->setPlanTiming(kivTiming::newTimingFor(task));
    auto& page = openUsage();
    ASSERT_TRUE(page.planAmountField() && page.realAmountField());
    EXPECT_FALSE(page.planAmountField()->isEnabled());
    EXPECT_TRUE(page.realAmountField()->isEnabled());
}

TEST_F(MaterialUsagePage, ShareOfIterationAndTheUnitsPickersOwner) {
    usage->setIterationRatio(50);
    auto& page = openUsage();
    auto model = driver::tableModel(page.tableView());
    // Row 7 is the last of the eight rows shown for a task without timings.
    EXPECT_EQ(model[2].rows[7].detail, "50%");
    EXPECT_EQ(model[2].rows[7].accessory, platform::ui::AccessoryType::DisclosureIndicator);
    // The page answers the units picker's questions for its value, its minimum and its names;
    // setUnits() below stands for the picker's choice, and both the row and the store follow it.
    EXPECT_EQ(page.units(), 50);
    EXPECT_EQ(page.minUnits(), 0);
    EXPECT_EQ(page.unitsTitle(), "Share of iteration");
    EXPECT_EQ(page.unitsName(), "Share of iteration, %");
    page.setUnits(30);
    EXPECT_EQ(usage->iterationRatio(), 30);
    EXPECT_EQ(driver::tableModel(page.tableView())[2].rows[7].detail, "30%");
    EXPECT_EQ(storedUsage()->iterationRatio(), 30);
}

TEST_F(MaterialUsagePage, ANewUsageAsksForItsMaterialOnceAndTakesTheChoice) {
    // The resource is removed before the page opens, since it is the page's appearance without one
    // that asks for a material.
    usage->setResource(nullptr);
    auto& page = openUsage();
    EXPECT_TRUE(page.isSwiped());
    // Moves the run loop's clock past the delay, so the test does not really wait.
    platform::RunLoop::main().advance(Page::kOpenListDelay);
    driver::settle();
    // The picker of material resources is pushed over the page.
    auto list = std::dynamic_pointer_cast<kivMaterialResourcesListController>(card->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->mode(), kivMaterialResourcesListController::kModeSelect);
    // A second appearance does not ask again.
    card->popViewController(false);
    driver::settle();
    EXPECT_TRUE(page.isSwiped());
    EXPECT_EQ(card->topViewController().get(), &page);

    // The list's choice: set, the list popped, one delayed change.
    card->pushViewController(list, false);
    driver::settle();
    // Clearing the record here makes the count of 1 at the end belong to the choice alone.
    host->calls.clear();
    page.selectedMaterialResource(flour);
    driver::settle();
    EXPECT_EQ(usage->resource(), flour);
    EXPECT_EQ(card->topViewController().get(), &page);
    EXPECT_EQ(host->count("objectChangedWithDelay"), 1);
}

// Checks the lock twice: the controls are disabled, and the page's own handlers refuse a change
// when called past them.
TEST_F(MaterialUsagePage, ALockedCardStoresNoAmount) {
    usage->setAmount(4);
    d->setIsHiddenOrLocked(true);
    // On an unlocked card a missing resource would open the list after the delay, so this is the
    // case in which the lock has to hold it back.
    usage->setResource(nullptr);
    auto& page = openUsage();
    EXPECT_FALSE(page.isCanEdit());
    platform::RunLoop::main().advance(Page::kOpenListDelay);
    EXPECT_FALSE(page.isSwiped());  // no list opens by itself
    auto model = driver::tableModel(page.tableView());
    EXPECT_EQ(model[0].rows[0].accessory, platform::ui::AccessoryType::None);
    EXPECT_EQ(model[2].rows[7].accessory, platform::ui::AccessoryType::None);
    ASSERT_TRUE(segments(page, {0, 1}) && segments(page, {2, 1}));
    EXPECT_FALSE(segments(page, {0, 1})->isEnabled());
    EXPECT_FALSE(segments(page, {2, 1})->isEnabled());
    ASSERT_TRUE(page.expectedField());
    EXPECT_FALSE(page.expectedField()->isEnabled());
    // Even an edit that reaches the page changes nothing.
    page.expectedField()->setText("9");
    // Ending the edit is what stores an amount, so it is called by hand with the new text already
    // in the field.
    page.textFieldDidEndEditing(*page.expectedField());
    page.exAmountModeChanged(1);
    page.usageModeChanged(1);
    page.setUnits(10);
    page.selectedMaterialResource(flour);
    EXPECT_DOUBLE_EQ(usage->amount(), 4);
    EXPECT_EQ(usage->periodUnits(), 0);
    EXPECT_FALSE(usage->isProducing());
    // This test never sets the share, so 100 is the value a new usage starts with.
    EXPECT_EQ(usage->iterationRatio(), 100);
    EXPECT_EQ(usage->resource(), nullptr);
}

TEST_F(MaterialUsagePage, LooksOnTheTablet) {
    usage->setOptimistic(2);
    usage->setMostLikely(2.5);
    usage->setPessimistic(4);
    openUsage(Idiom::Tablet);
    uitest::compareWithReference("inspector-material-usage-tablet.png");
}

// The period is set before the page opens, so the rate rows are there from the start: the units at
// row 2 and the period at row 3.
TEST_F(MaterialUsagePage, ThePhoneNamesPeriodsShort) {
    usage->setPeriodUnits(4);
    auto& page = openUsage(Idiom::Phone);
    // The segments are found through the row's cell, so the row is brought into sight first on the
    // small screen.
    page.tableView().scrollToRow({2, 3}, platform::ui::TableScrollPosition::Middle, false);
    driver::settle();
    auto* period = segments(page, {2, 3});
    ASSERT_TRUE(period);
    EXPECT_EQ(period->titleForSegment(3), "d");
    EXPECT_EQ(period->selectedSegmentIndex(), 3);
    EXPECT_EQ(driver::tableModel(page.tableView())[2].rows[2].detail, usage->amountUnitsName());  // per period
}

TEST_F(MaterialUsagePage, LooksOnThePhone) {
    // The timing adds the real amount's row to the picture, which the tablet's picture does not
    // have.
    task->setRealTiming(kivTiming::newTimingFor(task));
    usage->setAmount(3);
    usage->setAmountReal(2.75);
    openUsage(Idiom::Phone);
    uitest::compareWithReference("inspector-material-usage-phone.png");
}

}  // namespace
