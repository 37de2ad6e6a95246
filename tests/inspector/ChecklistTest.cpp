// The checklist: its step arithmetic for full and short checklists, promotion through small
// trees of drill-downs, the text keys; the checklist card (stages, tick and untick, the
// expanded step, step actions, heights) and the General page's current-step row; the look.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "inspector/DiagramChecklist.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivChecklistStepCell.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::gfx::Color;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// Checks the checklist at three levels: the number functions on small model trees, the card worked
// by taps on a simulated screen, and the step row on the General page. The state is a single
// number on the diagram: steps below it are done, the step equal to it is current and those above
// it come later. A number is the stage times 100 plus the row, so the full checklist runs 0 to 9,
// 100 to 106, 200 to 201 and 300 to 302. Checking a step moves the number past it, and unchecking
// moves it back to the step itself.
class ChecklistModel : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The top diagram has the full checklist. The drill-down of a process inside it has the
        // short one, which consists of the building stage alone.
        project = modeltest::diagram("Project");
        task = modeltest::add(project, ObjectTypeCommonProcess, "Task");
        inner = modeltest::nest(task);
    }
    std::shared_ptr<kivDiagramm> project, inner;
    std::shared_ptr<kivObject> task;
};

TEST_F(ChecklistModel, KindsAndTheirSteps) {
    // max is the last step, complete the number reached once that step is done, and order the
    // count of steps. For the project this is 302, 400 and 10 + 7 + 2 + 3 = 22; for the inner
    // diagram 9, 100 and 10.
    struct Case {
        std::shared_ptr<kivDiagramm> d;
        std::vector<int64_t> steps;
        int64_t max, complete, order;
    };
    for (const auto& c : {Case{project, {10, 7, 2, 3, 0}, 302, 400, 22}, Case{inner, {10, 0, 0, 0, 0}, 9, 100, 10}}) {
        SCOPED_TRACE(c.d->name().value_or(""));
        std::vector<int64_t> steps;
        // Runs one section past the four that exist; section index 4 has to answer 0 steps.
        for (int32_t s = 0; s < 5; ++s) steps.push_back(checklistSectionSteps(*c.d, s));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(checklistMaxNumber(*c.d), c.max);
        EXPECT_EQ(checklistCompleteNumber(*c.d), c.complete);
        EXPECT_EQ(checklistMaxOrder(*c.d), c.order);
    }
    EXPECT_EQ(checklistSections(), 4);
    EXPECT_EQ(checklistSectionTitle(2), "Execution stage");
    EXPECT_EQ(checklistSectionTitle(4), "");
    // Section 2, row 1 gives 2 * 100 + 1.
    EXPECT_EQ(checklistNumberForSection(2, 1), 201);
    // A folder's drill-down is a project: the full checklist.
    auto folder = modeltest::add(project, ObjectTypeFolder, "Folder");
    EXPECT_EQ(checklistMaxNumber(*modeltest::nest(folder)), 302);
}

TEST_F(ChecklistModel, NextPreviousAndOrder) {
    // Inside a stage the neighbours differ by one; at its edge they jump to another hundred: after
    // 9 comes 100, and before 200 comes 106. Both ends hold still or stop: 0 is its own
    // predecessor, 302 leads to the complete number 400, and a short checklist at its complete
    // number 100 stays there.
    struct Case {
        bool full;
        int64_t number, next, previous;
    } cases[] = {
        {true, 0, 1, 0},     {true, 5, 6, 4},       {true, 9, 100, 8},     {true, 100, 101, 9},
        {true, 106, 200, 105}, {true, 200, 201, 106}, {true, 201, 300, 200}, {true, 302, 400, 301},
        {false, 5, 6, 4},    {false, 9, 100, 8},    {false, 100, 100, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + (c.full ? " full" : " short"));
        auto& d = c.full ? project : inner;
        EXPECT_EQ(checklistNextNumberFor(*d, c.number), c.next);
        EXPECT_EQ(checklistPreviousNumberFor(*d, c.number), c.previous);
    }
    // The order counts steps without the gaps between stages. 100 follows ten building steps and
    // has order 10; 302 has 10 + 7 + 2 + 2 = 21.
    EXPECT_EQ(checklistOrderForNumber(*project, 100), 10);
    EXPECT_EQ(checklistOrderForNumber(*project, 302), 21);
    EXPECT_EQ(checklistNumberForOrder(*project, 10), 100);
    EXPECT_EQ(checklistNumberForOrder(*project, 21), 302);
    // Orders run from 0, so 22, the count of steps, is the first one without a step and gives -1.
    // For the short checklist that is 10.
    EXPECT_EQ(checklistNumberForOrder(*project, 22), -1);
    EXPECT_EQ(checklistNumberForOrder(*inner, 9), 9);
    EXPECT_EQ(checklistNumberForOrder(*inner, 10), -1);
}

TEST_F(ChecklistModel, CheckUncheckAndTheSafeNumber) {
    // Each row sets start, checks or unchecks step and compares the number. Checking goes to the
    // step after the checked one, even backwards: from 8, checking 5 gives 6. Unchecking goes to
    // the step itself. The safe number differs from the result where the checklist is complete;
    // there it names the last step, 302 for 400 in the full one and 9 for 100 in the short one.
    struct Case {
        bool full;
        int64_t start;
        bool check;
        int64_t step, result, safe;
    } cases[] = {
        {true, 0, true, 0, 1, 1},         {true, 0, true, 9, 100, 100},   {true, 3, true, 9, 100, 100},
        {true, 0, true, 302, 400, 302},   {true, 100, false, 5, 5, 5},    {true, 8, true, 5, 6, 6},
        {true, 7, false, 3, 3, 3},        {true, 106, true, 106, 200, 200}, {false, 0, true, 9, 100, 9},
        {false, 100, false, 9, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.check ? " check " : " uncheck ") + std::to_string(c.step));
        auto& d = c.full ? project : inner;
        d->setChecklistNumber(c.start);
        if (c.check) checklistCheckNumber(*d, c.step);
        else checklistUncheckNumber(*d, c.step);
        EXPECT_EQ(d->checklistNumber(), c.result);
        EXPECT_EQ(checklistSafeNumber(*d), c.safe);
    }
    // A number from outside data that names no step is still shown as it stands.
    project->setChecklistNumber(150);
    // 150 is neither a step nor the complete number, and the safe number does not correct it.
    // Callers must be ready for a number without a row.
    EXPECT_EQ(checklistSafeNumber(*project), 150);
}

TEST_F(ChecklistModel, PromotionPassesDownButNotThroughSkipObjects) {
    // Project > Task > inner > Sub > deeper; beside Task: a folder, a group, a comment and a
    // proxy without master, each with a drill-down still building.
    auto sub = modeltest::add(inner, ObjectTypeCommonProcess, "Sub");
    auto deeper = modeltest::nest(sub);
    std::vector<std::shared_ptr<kivDiagramm>> passedOver;
    for (int32_t type : {ObjectTypeFolder, ObjectTypeGroup, ObjectTypeComment, ObjectTypeProxy})
        passedOver.push_back(modeltest::nest(modeltest::add(project, type, "skip " + std::to_string(type))));
    // Both diagrams are still in the building stage, the project at its last step. The next check
    // is therefore the one that leaves building and sets off the promotion.
    inner->setChecklistNumber(4);
    project->setChecklistNumber(9);
    project->save();
    // Cleared after the save, so the mark found further down can only come from the promotion.
    inner->setIsNeedSave(false);

    // Moves the project from 9 to 100. Drill-downs still building are taken to 100 with it, which
    // for their short checklist means complete: inner goes from 4 to 100, and deeper follows
    // through inner.
    checklistCheckNumber(*project, 9);
    EXPECT_EQ(project->checklistNumber(), 100);
    EXPECT_EQ(inner->checklistNumber(), 100);
    EXPECT_EQ(deeper->checklistNumber(), 100);  // through the promoted drill-down
    EXPECT_TRUE(inner->isNeedSave());
    for (const auto& d : passedOver) EXPECT_EQ(d->checklistNumber(), 0) << d->name().value_or("");
    project->save();
    // Reads the saved row back from the database: the checklist number of the diagram is kept in
    // alt_count.
    EXPECT_EQ(coretest::scalar(db(), "SELECT alt_count FROM kiv_object WHERE object_id=" + std::to_string(project->kivID())),
              100);

    // Back into building: the drill-downs stay done.
    checklistUncheckNumber(*project, 9);
    EXPECT_EQ(project->checklistNumber(), 9);
    EXPECT_EQ(inner->checklistNumber(), 100);

    // A drill-down already past building is not entered; the current number changes nothing.
    inner->setChecklistNumber(100);
    // deeper is put back into building below an inner diagram that is already done. The walk stops
    // at inner, so deeper keeps its 2.
    deeper->setChecklistNumber(2);
    checklistPromoteToNumber(*project, 104);
    EXPECT_EQ(deeper->checklistNumber(), 2);
    inner->setChecklistNumber(3);
    // The project already stands at 104. Promoting it to the same number returns without a walk,
    // so inner keeps its 3 although it is still building.
    checklistPromoteToNumber(*project, 104);
    EXPECT_EQ(inner->checklistNumber(), 3);
}

// The number is padded to four digits, and the second argument picks the ending: 1 the
// description, 2 the comment, 3 the action. 0 and a kind that is not known, such as 9, give the
// bare key.
TEST(ChecklistTexts, KeysAndActions) {
    EXPECT_EQ(checklistNumberText(105, 3), "STEP0105_action");
    EXPECT_EQ(checklistNumberText(7, 0), "STEP0007");
    EXPECT_EQ(checklistNumberText(7, 1), "STEP0007_desc");
    EXPECT_EQ(checklistNumberText(7, 2), "STEP0007_comment");
    EXPECT_EQ(checklistNumberText(302, 9), "STEP0302");
    // Exactly the steps whose actions do something carry a caption.
    for (int64_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 104, 105, 106, 200, 201, 300, 301, 302}) {
        // Compared in both directions: a caption without an effect fails as much as an effect
        // without a caption. A new action therefore needs an entry in both places.
        EXPECT_EQ(kivChecklistStepCell::actionText(n).has_value(), kivChecklistStepCell::stepActionPromotion(n).has_value())
            << n;
        // The bare key coming back would mean that a step has no text of its own to show.
        EXPECT_NE(kivChecklistStepCell::nameText(n), checklistNumberText(n, 0)) << n;
        EXPECT_NE(kivChecklistStepCell::descriptionText(n), checklistNumberText(n, 1)) << n;
    }
}

// ---- the card ----

class ChecklistCard : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        host = std::make_shared<RecordingHost>();
        // The diagram is both the shown one and the item, which is what checklistCard needs: for
        // an item that is no diagram it answers nothing.
        project = modeltest::diagram("Launch of the autumn catalogue");
        host->shown = project;
        host->item = project;
    }
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    // The card window at the checklist stage, as the diagram screen's checklist command opens
    // it: a form sheet on the tablet.
    kivCardChecklistController& open(Idiom idiom) {
        // Tests open a card several times to see a new number take effect, so the previous screen
        // goes first. References to the old page or its cells end here.
        if (screen) screen->close();
        screen = std::make_unique<CardScreen>(idiom);
        // True for the tablet as well, because this card comes up there as a form sheet and not in
        // a popover.
        host->modal = true;
        card = kivCardChecklistController::checklistCard(host);
        EXPECT_TRUE(card);
        if (idiom == Idiom::Tablet) screen->openFormSheet(card);
        else screen->open(card);
        // Forgets whatever opening sent to the host, so a test can compare the whole list with
        // what its own taps caused.
        host->calls.clear();
        auto* page = dynamic_cast<kivCardChecklistController*>(card->topViewController().get());
        EXPECT_TRUE(page);
        return *page;
    }
    // Looked up anew on every call, since open() replaces the card. It takes for granted that the
    // checklist page is on top of the stack.
    kivCardChecklistController& page() { return *dynamic_cast<kivCardChecklistController*>(card->topViewController().get()); }
    // The step's cell, scrolled into sight.
    kivChecklistStepCell& cell(int64_t number) {
        // The table gives cells for rows in view, so the row is scrolled in and the screen settled
        // first. The shared pointer ends with this function and the table keeps the cell, so tests
        // call cell() again after a change and do not hold on to the reference.
        const auto path = kivCardChecklistController::indexPathForNumber(number);
        page().tableView().scrollToRow(path, platform::ui::TableScrollPosition::Middle, false);
        driver::settle();
        auto c = std::dynamic_pointer_cast<kivChecklistStepCell>(page().tableView().cellForRow(path));
        EXPECT_TRUE(c) << number;
        return *c;
    }
    // The name is drawn in several runs: the first is the step's number, the last the text whose
    // colour shows the state.
    static Color restColor(kivChecklistStepCell& c) { return c.stepName()->attributedText()->runs.back().color; }
    // A cell may not have a description label at all, and that counts as collapsed just like a
    // hidden one.
    static bool expanded(kivChecklistStepCell& c) { return c.stepDesc() && !c.stepDesc()->isHidden(); }

    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<kivDiagramm> project;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
};

// The three colours follow from comparing a step with the diagram's number: lower is done, equal
// is current, higher is later. With the number at 3, step 2 is green, 3 red and 4 dark.
const Color kStepDoneColor = Color::rgba(0, 0.5, 0.1, 1);
const Color kStepCurrentColor = Color::rgba(1, 0, 0, 1);
const Color kStepLaterColor = Color::rgba(0.2, 0.2, 0.3, 1);

TEST_F(ChecklistCard, StagesAndTheCurrentStep) {
    auto& p = open(Idiom::Tablet);
    EXPECT_EQ(p.title(), "Checklist");
    ASSERT_TRUE(p.navigationItem().rightBarButtonItem());
    const auto model = driver::tableModel(p.tableView());
    // Section 0 holds the diagram's name, so stage s of the number functions is table section s +
    // 1.
    ASSERT_EQ(model.size(), 5u);
    EXPECT_EQ(model[0].rows[0].text, "Launch of the autumn catalogue");
    EXPECT_DOUBLE_EQ(model[0].rows[0].fontSize, 19);
    std::vector<std::optional<std::string>> headers;
    std::vector<std::size_t> rows;
    for (const auto& s : model) {
        headers.push_back(s.header);
        rows.push_back(s.rows.size());
    }
    EXPECT_EQ(headers, (std::vector<std::optional<std::string>>{std::nullopt, "Diagram building stage", "Planning stage",
                                                                "Execution stage", "Review stage"}));
    EXPECT_EQ(rows, (std::vector<std::size_t>{1, 10, 7, 2, 3}));

    // At 0: step 0 expanded, red, switch off; step 1 later and collapsed.
    EXPECT_EQ(p.selectedNumber(), 0);
    auto& first = cell(0);
    EXPECT_TRUE(expanded(first));
    EXPECT_EQ(restColor(first), kStepCurrentColor);
    EXPECT_FALSE(first.stepSwitch()->isOn());
    // Shown numbers count from 1 while the steps count from 0, so step 0 reads "1.".
    EXPECT_EQ(first.stepName()->attributedText()->runs.front().text, "1.");
    EXPECT_FALSE(expanded(cell(1)));
    EXPECT_EQ(restColor(cell(1)), kStepLaterColor);

    // Its switch on: step 1 becomes current and expanded; the host hears nothing.
    ASSERT_TRUE(driver::toggle(*cell(0).stepSwitch()));
    EXPECT_EQ(project->checklistNumber(), 1);
    EXPECT_EQ(p.selectedNumber(), 1);
    EXPECT_TRUE(expanded(cell(1)));
    EXPECT_EQ(restColor(cell(0)), kStepDoneColor);
    EXPECT_TRUE(cell(0).stepSwitch()->isOn());
    // The change is marked on the diagram for the next save, and the host is not told. Saving thus
    // does not depend on a call to the host.
    EXPECT_TRUE(project->isNeedSave());
    EXPECT_TRUE(host->calls.empty());

    // A tap on a later step expands it instead; its action is shown but disabled.
    ASSERT_TRUE(driver::tapRow(p.tableView(), kivCardChecklistController::indexPathForNumber(4)));
    // The selected step and the current one part here: the tap expands step 4 while the checklist
    // still stands at 1. That is why its action is disabled below; StepActions finds the same
    // button enabled when 4 is current.
    EXPECT_EQ(p.selectedNumber(), 4);
    EXPECT_TRUE(expanded(cell(4)));
    EXPECT_FALSE(expanded(cell(1)));
    ASSERT_TRUE(cell(4).stepAction());
    EXPECT_FALSE(cell(4).stepAction()->isHidden());
    EXPECT_FALSE(cell(4).stepAction()->isEnabled());
    // The name row does nothing.
    ASSERT_TRUE(driver::tapRow(p.tableView(), {0, 0}));
    EXPECT_EQ(p.selectedNumber(), 4);
}

TEST_F(ChecklistCard, UncheckingGoesBackAndCheckingSkipsAhead) {
    project->setChecklistNumber(7);
    auto& p = open(Idiom::Phone);
    EXPECT_EQ(p.selectedNumber(), 7);
    // Switching off step 3 from 7 makes 3 current, which also undoes 4, 5 and 6: one number cannot
    // keep a later step done behind an open one.
    ASSERT_TRUE(driver::toggle(*cell(3).stepSwitch()));
    EXPECT_EQ(project->checklistNumber(), 3);
    EXPECT_TRUE(expanded(cell(3)));
    EXPECT_EQ(restColor(cell(3)), kStepCurrentColor);
    for (int64_t n : {4, 5, 6}) EXPECT_EQ(restColor(cell(n)), kStepLaterColor) << n;
    EXPECT_EQ(restColor(cell(2)), kStepDoneColor);

    // Checking works across stages. The number goes from 3 straight to 200, the step after 106,
    // and everything in between counts as done.
    ASSERT_TRUE(driver::toggle(*cell(106).stepSwitch()));
    EXPECT_EQ(project->checklistNumber(), 200);
    EXPECT_EQ(p.selectedNumber(), 200);
    EXPECT_TRUE(expanded(cell(200)));

    // The last step done: all switches on, none red, nothing expanded.
    ASSERT_TRUE(driver::toggle(*cell(302).stepSwitch()));
    // 400 names no step, so no row can be current or expanded; the loop below visits each row of
    // the four stages to prove it.
    EXPECT_EQ(project->checklistNumber(), 400);
    for (long s = 1; s <= 4; ++s)
        for (long r = 0; r < p.tableView().numberOfRows(s); ++r) {
            auto& c = cell(kivCardChecklistController::numberForIndexPath({s, r}));
            EXPECT_TRUE(c.stepSwitch()->isOn());
            EXPECT_NE(restColor(c), kStepCurrentColor);
            EXPECT_FALSE(expanded(c));
        }
    // Opened again, the last step is shown expanded.
    EXPECT_EQ(open(Idiom::Phone).selectedNumber(), 302);
}

TEST_F(ChecklistCard, StepActions) {
    project->setChecklistNumber(4);
    auto& p = open(Idiom::Tablet);
    ASSERT_TRUE(cell(4).stepAction()->isEnabled());
    ASSERT_TRUE(driver::tapView(*cell(4).stepAction()));
    // The action of step 4 leads back to 2. Steps 2 and 3 are then open again, hence both switches
    // off.
    EXPECT_EQ(project->checklistNumber(), 2);
    EXPECT_EQ(p.selectedNumber(), 2);
    EXPECT_FALSE(cell(2).stepSwitch()->isOn());
    EXPECT_FALSE(cell(3).stepSwitch()->isOn());

    // 103 closes the card and has the diagram analysed; the checklist then stands at 104.
    project->setChecklistNumber(103);
    auto& again = open(Idiom::Tablet);
    ASSERT_TRUE(driver::tapView(*cell(103).stepAction()));
    // The order is part of the check: the card is dismissed before the host is asked to analyse
    // the diagram.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"dismissCard", "analyseAsProject"}));
    EXPECT_EQ(project->checklistNumber(), 104);
    EXPECT_EQ(open(Idiom::Tablet).selectedNumber(), 104);
    (void)again;

    // 104 back to 103, 105 to the start, 200 back to building.
    struct Case {
        int64_t step, to;
    } cases[] = {{104, 103}, {105, 0}, {200, 1}};
    // The number is set before each opening, because the card selects its step when it opens. The
    // last case leaves the checklist at 1, which the check after the loop builds on.
    for (const auto& c : cases) {
        project->setChecklistNumber(c.step);
        auto& page = open(Idiom::Phone);
        ASSERT_TRUE(driver::tapView(*cell(c.step).stepAction())) << c.step;
        EXPECT_EQ(project->checklistNumber(), c.to);
        EXPECT_EQ(page.selectedNumber(), c.to);
        EXPECT_TRUE(expanded(cell(c.to)));
    }
    // A step without an entry does nothing.
    page().stepAction(5);
    EXPECT_EQ(project->checklistNumber(), 1);
}

TEST_F(ChecklistCard, TheExpandedHeight) {
    const double width = 400;
    const double description = platform::gfx::measureText(kivChecklistStepCell::descriptionText(5),
                                                          platform::gfx::Font::systemFont(14), {width - 30, 1000})
                                   .height;
    // A collapsed row is 45 high. An expanded one adds its description, measured at 14 points in
    // the width less 30, and a step with an action needs 39 more: 84 plus the text for step 4.
    EXPECT_DOUBLE_EQ(kivChecklistStepCell::cellFullHeightForNumber(5, width), 45 + description);
    const double withAction = platform::gfx::measureText(kivChecklistStepCell::descriptionText(4),
                                                         platform::gfx::Font::systemFont(14), {width - 30, 1000})
                                  .height;
    EXPECT_DOUBLE_EQ(kivChecklistStepCell::cellFullHeightForNumber(4, width), 84 + withAction);
    project->setChecklistNumber(4);
    auto& p = open(Idiom::Phone);
    const auto model = driver::tableModel(p.tableView());
    // The height depends on where the description wraps, so the expected value is worked out with
    // the table's real width and not the 400 used above.
    const double tableWidth = p.tableView().bounds().width;
    EXPECT_DOUBLE_EQ(model[1].rows[4].height, kivChecklistStepCell::cellFullHeightForNumber(4, tableWidth));
    EXPECT_DOUBLE_EQ(model[1].rows[5].height, 45);
}

TEST_F(ChecklistCard, OutsideNumbersAndOtherObjects) {
    // A number that names no step: the card opens without a row to scroll to.
    project->setChecklistNumber(150);
    auto& p = open(Idiom::Tablet);
    // Read as stage and row, 150 would be row 50 of the planning stage, which has 7. The card
    // keeps the number as it is and must not scroll to such a row.
    EXPECT_EQ(p.selectedNumber(), 150);
    EXPECT_EQ(driver::tableModel(p.tableView())[2].rows.size(), 7u);

    // A short checklist has rows only in its first stage.
    auto task = modeltest::add(project, ObjectTypeCommonProcess, "Task");
    host->item = modeltest::nest(task);
    const auto model = driver::tableModel(open(Idiom::Tablet).tableView());
    EXPECT_EQ(model[1].rows.size(), 10u);
    // The sections stay in place with no rows, so table sections mean the same stages for both
    // kinds of checklist.
    EXPECT_EQ(model[2].rows.size() + model[3].rows.size() + model[4].rows.size(), 0u);

    // Not a diagram: no checklist card to open; a card made anyway has empty stages, and the
    // step calls change nothing.
    host->item = task;
    EXPECT_FALSE(kivCardChecklistController::checklistCard(host));
    // Built directly, past checklistCard, to show that the page itself copes with an item that is
    // no diagram. The table is there only because numberOfRows takes one.
    kivCardChecklistController other(host);
    platform::ui::TableView t({0, 0, 400, 400}, platform::ui::TableViewStyle::Grouped);
    for (long s = 1; s <= 4; ++s) EXPECT_EQ(other.numberOfRows(t, s), 0);
    EXPECT_EQ(other.diagramNumber(), 0);
    other.checkNumber(3, true);
    // On a diagram steps 3 and 4 would both respond, the first to a check and the second with its
    // action, so the empty call list is not due to the choice of steps.
    other.stepAction(4);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(ChecklistCard, TheGeneralPageShowsTheCurrentStep) {
    project->setChecklistNumber(103);
    // The card opens on the remembered tab, so General is set explicitly and the test does not
    // depend on what was stored before.
    kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
    screen = std::make_unique<CardScreen>(Idiom::Tablet);
    // Built without a stage and not through open(), since the inspector itself is wanted here and
    // not the checklist card.
    card = std::make_shared<kivCardController>(host);
    screen->open(card);
    auto* inspector = dynamic_cast<kivInspectorController*>(card->topViewController().get());
    ASSERT_TRUE(inspector);
    auto page = std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate());
    ASSERT_TRUE(page);
    // The section's place is asked of the page by type, so the test does not rely on which
    // sections come before it.
    const IndexPath path{page->sectionOfType(kivGeneralPageDelegate::SectionTypeOptions),
                         kivGeneralPageDelegate::kChecklistRow};
    inspector->tableView()->scrollToRow(path, platform::ui::TableScrollPosition::Middle, false);
    driver::settle();
    auto step = std::dynamic_pointer_cast<kivChecklistStepCell>(inspector->tableView()->cellForRow(path));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->number(), 103);
    EXPECT_TRUE(expanded(*step));
    ASSERT_TRUE(step->stepAction() && step->stepAction()->isEnabled());
    ASSERT_TRUE(driver::tapView(*step->stepAction()));
    // The row on the General page has the same effect as step 103 on the checklist card:
    // dismissal, analysis and the move to 104. The calls were not cleared in this test, so opening
    // the inspector and scrolling must not have called the host.
    EXPECT_EQ(project->checklistNumber(), 104);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"dismissCard", "analyseAsProject"}));
}

// Two states are compared with stored images: step 4 of the building stage on the tablet, and step
// 104 of the planning stage on the phone, where the current row lies further down the list. Each
// number is set before its card opens.
TEST_F(ChecklistCard, LooksOnTheTabletAndPhone) {
    project->setChecklistNumber(4);
    open(Idiom::Tablet);
    uitest::compareWithReference("card-checklist-tablet.png");
    project->setChecklistNumber(104);
    open(Idiom::Phone);
    uitest::compareWithReference("card-checklist-phone.png");
}

}  // namespace
