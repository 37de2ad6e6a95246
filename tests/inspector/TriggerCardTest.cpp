// The trigger cards: the kind rows and what a pick does through the trigger's setters, the
// ports, the date through the picker, the delay wheels and their edges, the full check that
// fires or re-arms a running trigger after each edit, the legacy form, and the look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "inspector/TriggerPeriodWheels.h"
#include "inspector/kivCardTriggerController.h"
#include "inspector/legacy/kivCardTrigger6Controller.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

constexpr double kTriggerCardDay = 86400;

// A finger turning the wheel to the row one row at a time (the rows are 50 high in a
// 160-high picker: a longer stroke would start off the wheel).
// The card may move the wheel again after a turn, so the steps are counted beforehand.
bool turnTriggerWheelTo(platform::ui::PickerView& picker, long row, long component) {
    const long rows = row - picker.selectedRow(component);
    for (long i = 0; i < (rows < 0 ? -rows : rows); ++i)
        if (!driver::turnPicker(picker, component, rows < 0 ? -1 : 1)) return false;
    return true;
}

class TriggerCard : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        host = std::make_shared<RecordingHost>();
        host->shown = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        auto o = kivObject::kivObjectByType(ObjectTypeTrigger);
        o->initWithName(std::string("Wait"), platform::Rect{100, 100, 150, 100});
        host->shown->addObject(o);
        trigger = std::dynamic_pointer_cast<kivTrigger>(o);
        ASSERT_TRUE(trigger);
        host->item = trigger;
    }
    void TearDown() override {
        if (screen) screen->close();
        page.reset();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    template <typename Page = kivCardTriggerController>
    Page& open(Idiom idiom, std::optional<bool> portrait = std::nullopt) {
        if (screen) screen->close();
        screen = std::make_unique<CardScreen>(idiom, portrait);
        host->modal = idiom == Idiom::Phone;
        auto item = host->item;
        host->item = trigger;  // the card opens on the trigger's inspector
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        host->item = item;
        page = std::make_shared<Page>(host);
        card->pushViewController(page, false);
        driver::settle();
        host->calls.clear();
        return *std::dynamic_pointer_cast<Page>(page);
    }
    platform::ui::TableView& table() { return dynamic_cast<kivCardTriggerController&>(*page).tableView(); }
    std::shared_ptr<platform::ui::TableViewCell> valueCell() { return table().cellForRow({1, 0}); }
    platform::ui::PickerView& wheels() {
        return *dynamic_cast<platform::ui::PickerView*>(valueCell()->contentView().viewWithTag(kivCardTriggerController::kPickerTag));
    }
    std::string valueText() {
        return dynamic_cast<platform::ui::Label*>(valueCell()->contentView().viewWithTag(kivCardTriggerController::kValueTag))
            ->text();
    }
    std::vector<long> wheelRows() {
        auto& w = wheels();
        return {w.selectedRow(0), w.selectedRow(1), w.selectedRow(2), w.selectedRow(3)};
    }
    std::vector<bool> checks(long section) {
        std::vector<bool> out;
        const auto model = driver::tableModel(table());
        for (const auto& r : model[static_cast<std::size_t>(section)].rows)
            out.push_back(r.accessory == AccessoryType::Checkmark);
        return out;
    }
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<kivTrigger> trigger;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    std::shared_ptr<platform::ui::ViewController> page;
};

TEST_F(TriggerCard, KindsPickedThroughTheSetter) {
    kivObject::setDefaultTimeUnits(4);
    auto& p = open(Idiom::Tablet);
    EXPECT_EQ(p.title(), "Trigger");
    auto model = driver::tableModel(table());
    ASSERT_EQ(model.size(), 1u);  // a manual trigger has no options
    EXPECT_EQ(model[0].header, "Select trigger type");
    std::vector<std::string> texts;
    for (const auto& r : model[0].rows) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Manual activation", "Fire on date", "Delay for period", "Activated by port"}));
    EXPECT_EQ(checks(0), (std::vector<bool>{true, false, false, false}));
    EXPECT_DOUBLE_EQ(model[0].rows[0].height, 45);

    // The checked kind again: nothing at all.
    trigger->setIsNeedSave(false);
    ASSERT_TRUE(driver::tapRow(table(), {0, 0}));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(trigger->isNeedSave());

    // A delay without a unit: one day, shown on the wheels 0-0-1 "days".
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(trigger->triggerType(), TriggerTypeDelay);
    EXPECT_EQ(trigger->objectPeriodType(), 4);
    EXPECT_FLOAT_EQ(trigger->objectPeriodLenght(), 1);
    EXPECT_TRUE(trigger->isNeedSave());
    model = driver::tableModel(table());
    ASSERT_EQ(model.size(), 2u);
    ASSERT_EQ(model[1].rows.size(), 1u);
    EXPECT_DOUBLE_EQ(model[1].rows[0].height, 210);
    EXPECT_EQ(wheelRows(), (std::vector<long>{0, 0, 1, 3}));
    EXPECT_EQ(valueText(), trigger->objectPeriodString());
    EXPECT_EQ(wheels().numberOfRows(3), 6);

    // Kinds keep the delay: to a date and back.
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    EXPECT_EQ(trigger->objectDate(), coretest::kNow);  // a date trigger without a date: now
    EXPECT_EQ(valueText(), *kivObject::dateString(coretest::kNow, false));
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    EXPECT_EQ(wheelRows(), (std::vector<long>{0, 0, 1, 3}));

    // The port kind lists the five ports with their arrows.
    ASSERT_TRUE(driver::tapRow(table(), {0, 3}));
    model = driver::tableModel(table());
    ASSERT_EQ(model[1].rows.size(), 5u);
    texts.clear();
    for (const auto& r : model[1].rows) {
        texts.push_back(r.text);
        EXPECT_TRUE(r.hasImage);
        EXPECT_DOUBLE_EQ(r.height, 45);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Default", "A", "B", "C", "D"}));
    EXPECT_EQ(checks(1), (std::vector<bool>{true, false, false, false, false}));
    host->calls.clear();
    ASSERT_TRUE(driver::tapRow(table(), {1, 2}));
    EXPECT_EQ(trigger->activePort(), 2);
    EXPECT_EQ(checks(1), (std::vector<bool>{false, false, true, false, false}));
    ASSERT_TRUE(driver::tapRow(table(), {1, 0}));
    EXPECT_EQ(trigger->activePort(), 0);
    EXPECT_EQ(checks(1), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(host->count("objectChanged"), 2);

    // Back to manual: the options go.
    ASSERT_TRUE(driver::tapRow(table(), {0, 0}));
    EXPECT_EQ(driver::tableModel(table()).size(), 1u);
}

TEST_F(TriggerCard, TheWheelEdges) {
    struct Case {
        float length;
        int32_t unit;
        std::vector<long> shown;
        long row, component;  // the user's turn
        float stored;
        int32_t storedUnit;
        std::vector<long> after;
    } cases[] = {
        {1500, 4, {9, 9, 9, 3}, 8, 2, 998, 4, {9, 9, 8, 3}},        // capped; a turn stores what shows
        {2.5f, 3, {0, 0, 2, 2}, 0, 3, 2.5f, 1, {0, 0, 2, 0}},       // a unit pick keeps the length
        {1, 2, {0, 0, 1, 1}, 0, 2, 1, 2, {0, 0, 1, 1}},             // all zero becomes 1
        {5, 4, {0, 0, 5, 3}, 3, 0, 305, 4, {3, 0, 5, 3}},           // hundreds
        {12, 6, {0, 1, 2, 5}, 4, 1, 42, 6, {0, 4, 2, 5}},           // tens
        {7, 7, {0, 0, 7, 0}, 5, 2, 5, 7, {0, 0, 5, 0}},             // weeks: no unit row, wheel stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " unit " + std::to_string(c.unit));
        trigger->setAltCount(TriggerTypeDelay);
        trigger->setObjectPeriodLenght(c.length);
        trigger->setObjectPeriodType(c.unit);
        open(Idiom::Tablet);
        EXPECT_EQ(wheelRows(), c.shown);
        EXPECT_EQ(valueText(), trigger->objectPeriodString());  // the real length, not the wheels'
        trigger->setIsNeedSave(false);
        const long turns = std::abs(c.row - wheels().selectedRow(c.component));
        ASSERT_TRUE(turnTriggerWheelTo(wheels(), c.row, c.component));
        EXPECT_FLOAT_EQ(trigger->objectPeriodLenght(), c.stored);
        EXPECT_EQ(trigger->objectPeriodType(), c.storedUnit);
        EXPECT_EQ(wheelRows(), c.after);
        EXPECT_TRUE(trigger->isNeedSave());
        // One report for every row the wheel settled on.
        EXPECT_EQ(host->calls, std::vector<std::string>(static_cast<std::size_t>(turns), "objectChanged"));
        EXPECT_EQ(valueText(), trigger->objectPeriodString());
    }
}

TEST_F(TriggerCard, EveryEditFiresOrRearmsTheRunningTrigger) {
    // Started two days ago in real mode.
    trigger->runOn(coretest::kNow - 2 * kTriggerCardDay, kivTiming::kReal, std::nullopt);
    ASSERT_TRUE(trigger->realTiming());
    EXPECT_EQ(trigger->realTiming()->progress(), 0.0f);
    kivObject::setDefaultTimeUnits(4);
    open(Idiom::Phone);
    // A delay of one day has passed: fired at its date.
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    EXPECT_EQ(trigger->realTiming()->progress(), 1.0f);
    EXPECT_EQ(trigger->realTiming()->end(), coretest::kNow - kTriggerCardDay);
    // Five days have not: waiting again.
    ASSERT_TRUE(turnTriggerWheelTo(wheels(), 5, 2));
    EXPECT_EQ(trigger->realTiming()->progress(), 0.0f);

    // A date trigger: the picker's date is stored and checked at once.
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    auto* picker = dynamic_cast<platform::ui::DatePicker*>(valueCell()->contentView().viewWithTag(kivCardTriggerController::kPickerTag));
    ASSERT_TRUE(picker);
    host->calls.clear();
    trigger->setIsNeedSave(false);
    ASSERT_TRUE(driver::turnPicker(picker->wheels(), 0, -1));  // a day earlier: in the past
    EXPECT_EQ(trigger->objectDate(), picker->date());
    EXPECT_LT(*trigger->objectDate(), coretest::kNow);
    EXPECT_TRUE(trigger->isNeedSave());
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(trigger->realTiming()->progress(), 1.0f);
    EXPECT_EQ(valueText(), *kivObject::dateString(trigger->objectDate(), false));
}

TEST_F(TriggerCard, WithoutAnObjectOnlyTheKinds) {
    host->item = nullptr;
    open(Idiom::Tablet);
    EXPECT_EQ(driver::tableModel(table()).size(), 1u);
    EXPECT_EQ(checks(0), (std::vector<bool>{false, false, false, false}));
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(trigger->triggerType(), TriggerTypeManual);
}

TEST_F(TriggerCard, TheLegacyCard) {
    trigger->setAltCount(TriggerTypePort);
    auto& legacy = open<kivCardTrigger6Controller>(Idiom::Tablet, true);
    auto& top = *legacy.topView();
    auto model = driver::tableModel(top);
    ASSERT_EQ(model.size(), 2u);
    ASSERT_EQ(model[0].rows.size(), 3u);  // no port kind here
    for (const auto& r : model[0].rows) EXPECT_EQ(r.accessory, AccessoryType::None);
    EXPECT_EQ(model[1].rows[0].text, "");
    EXPECT_EQ(model[1].rows[0].detail, "");
    EXPECT_TRUE(legacy.datePicker()->isHidden());
    EXPECT_TRUE(legacy.periodPicker()->isHidden());
    const double bars = legacy.topLayoutGuideLength();
    EXPECT_GT(bars, 0);  // under the navigation bar
    EXPECT_DOUBLE_EQ(top.frame().y, bars);
    EXPECT_DOUBLE_EQ(top.frame().maxY(), legacy.view()->bounds().height);

    // A delay: the wheels along the bottom, 216 high upright and 180 lying.
    ASSERT_TRUE(driver::tapRow(top, {0, 2}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_FALSE(legacy.periodPicker()->isHidden());
    EXPECT_TRUE(legacy.datePicker()->isHidden());
    const double height = legacy.view()->bounds().height;
    EXPECT_DOUBLE_EQ(legacy.periodPicker()->frame().height, 216);
    EXPECT_DOUBLE_EQ(top.frame().maxY(), height - 216);
    legacy.layout(platform::ui::Orientation::LandscapeLeft);
    EXPECT_DOUBLE_EQ(legacy.periodPicker()->frame().height, 180);
    EXPECT_DOUBLE_EQ(top.frame().maxY(), height - 180);
    legacy.layout(platform::ui::Orientation::Portrait);
    model = driver::tableModel(top);
    EXPECT_EQ(model[1].rows[0].text, "Period:");
    EXPECT_EQ(model[1].rows[0].detail, trigger->objectPeriodString());
    // The wheels follow the same rules and refresh the value row.
    ASSERT_TRUE(turnTriggerWheelTo(*legacy.periodPicker(), 0, 2));
    EXPECT_FLOAT_EQ(trigger->objectPeriodLenght(), 1);
    ASSERT_TRUE(turnTriggerWheelTo(*legacy.periodPicker(), 2, 1));
    EXPECT_FLOAT_EQ(trigger->objectPeriodLenght(), 21);
    EXPECT_EQ(driver::tableModel(top)[1].rows[0].detail, trigger->objectPeriodString());

    // A date: the date picker, its turn stored and shown.
    ASSERT_TRUE(driver::tapRow(top, {0, 1}));
    EXPECT_FALSE(legacy.datePicker()->isHidden());
    EXPECT_TRUE(legacy.periodPicker()->isHidden());
    ASSERT_TRUE(driver::turnPicker(legacy.datePicker()->wheels(), 0, 2));
    EXPECT_EQ(trigger->objectDate(), legacy.datePicker()->date());
    EXPECT_EQ(driver::tableModel(top)[1].rows[0].detail, *kivObject::dateString(trigger->objectDate(), false));
}

TEST_F(TriggerCard, LooksOnTheTabletAndPhone) {
    trigger->setAltCount(TriggerTypeDelay);
    trigger->setObjectPeriodType(3);
    trigger->setObjectPeriodLenght(36);
    open(Idiom::Tablet);
    uitest::compareWithReference("card-trigger-tablet.png");
    trigger->setAltCount(TriggerTypePort);
    trigger->setNumberParm1(3);
    open(Idiom::Phone);
    uitest::compareWithReference("card-trigger-phone.png");
}

}  // namespace

namespace {

TEST_F(TriggerCard, TheLegacyCardLooksOnThePhone) {
    trigger->setAltCount(TriggerTypeDelay);
    trigger->setObjectPeriodType(4);
    trigger->setObjectPeriodLenght(12);
    open<kivCardTrigger6Controller>(Idiom::Phone);
    uitest::compareWithReference("card-trigger-legacy-phone.png");
}

}  // namespace
