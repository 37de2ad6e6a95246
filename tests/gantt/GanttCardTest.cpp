// The object card from the Gantt screen: popover on the tablet and modal on the phone, the
// card turning modal, closing, the screen's answers as card host, new objects, type changes
// and deletion checked in the store, the delayed change and leaving for the diagram screen.
#include "tests/gantt/GanttTestSupport.h"

#include "core/kivDiagramm.h"
#include "gantt/kivGanttCardHost.h"
#include "gantt/kivGanttTipPanelView.h"
#include "gantt/kivGanttTipView.h"
#include "gantt/kivGanttViewController.h"
#include "inspector/kivCardController.h"
#include "inspector/kivInspectorController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "tests/ui/ControllerTestSupport.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;
using gantttest::kReal;
using platform::Rect;
using namespace platform::ui;

namespace {

// The screen, counting its refreshes with reload.
class CountingGanttScreen : public kivGanttViewController {
public:
    using kivRootViewController::setPwIsLandscape;
    // Counts only refreshes that ask for a reload, then passes the call on, so the screen under
    // test still behaves as usual.
    void updateDiagrammView(bool reload) override {
        if (reload) ++reloads;
        kivGanttViewController::updateDiagrammView(reload);
    }
    int reloads = 0;
};

// Each test starts from a saved diagram of three steps and calls open() itself, because the idiom
// decides whether cards come as popovers or modally. Diagram changes a test needs on screen from
// the start, such as a drill-down, are made before open().
class GanttCard : public GanttTest {
protected:
    static constexpr double kMonday = 1'772'442'000;

    void SetUp() override {
        GanttTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            auto o = object("Step " + std::to_string(i + 1));
            // Each step lasts one day and begins where the one before it ends: Step 2 runs from
            // kMonday + 1 day to kMonday + 2 days. Plan and real times are equal, so the mode
            // makes no difference to the bars' dates.
            timing(o, kPlan, kMonday + i * kDay, kMonday + (i + 1) * kDay);
            timing(o, kReal, kMonday + i * kDay, kMonday + (i + 1) * kDay);
            steps.push_back(o);
        }
        // Saved here so that the database holds the three steps before a test edits them; the
        // counts from storedObjects rely on it.
        diagram->save();
        for (const auto& o : steps) o->save();
    }
    // Shows the screen on a tablet or a phone, with the clock one day after kMonday. It has to
    // return void, because ASSERT_TRUE leaves the function with a plain return.
    void open(Idiom idiom) {
        ui = std::make_unique<uitest::Screen>(idiom, false);
        setNow(kMonday + kDay);
        screen = kivRootViewController::initWithDiagramm<CountingGanttScreen>(diagram);
        ASSERT_TRUE(screen);
        ui->show(screen);
    }
    // Lets go in the reverse order of making: the screen, then the window that showed it, then
    // what the base fixture set up.
    void TearDown() override {
        screen.reset();
        ui.reset();
        GanttTest::TearDown();
    }
    // Reads the cache anew on each call, so after a refresh it gives the current row. An index
    // past the end throws from at(), which fails the test.
    std::shared_ptr<kivGanttCacheItem> row(size_t i) const { return screen->ganttCache()->ganttItems().at(i); }
    // Picks the popover by the type of its content, so that another open popover is not taken for
    // the card. Null means no card is up as a popover.
    std::shared_ptr<PopoverController> cardPopover() const {
        for (const auto& p : driver::popovers())
            if (dynamic_cast<kivCardController*>(p->contentViewController().get())) return p;
        return nullptr;
    }
    // Taps the sheet's Delete button, or its cancel.
    static void answer(const ActionSheet& sheet, bool destroy) {
        // The Delete button is found by its destructive style and not by its position, so the
        // order of the buttons doesn't matter.
        auto& alert = *sheet.controller();
        if (!destroy) {
            alert.cancel();
            return;
        }
        for (size_t i = 0; i < alert.actions().size(); ++i)
            if (alert.actions()[i].style == AlertActionStyle::Destructive) alert.chooseAction(i);
    }
    // Counts this diagram's objects in the database, not in memory, so edits have to be saved
    // before they show. `where` is pasted into the SQL as it stands. A query without a value gives
    // -1, which can't be mistaken for a count of 0.
    int64_t storedObjects(const std::string& where) {
        return coretest::scalar(delegate->database(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" +
                                                          std::to_string(diagram->kivID()) + " AND " + where)
            .value_or(-1);
    }

    std::vector<std::shared_ptr<kivObject>> steps;
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<CountingGanttScreen> screen;
};

// ---- presenting ----

TEST_F(GanttCard, TabletOpensARowsCardInAPopoverAtItsNamesAndATapOutsideEndsTheEdit) {
    open(Idiom::Tablet);
    screen->setFocusItem(row(1));
    screen->openObject();
    driver::settle();
    auto popover = cardPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (platform::Size{400, 460}));
    EXPECT_EQ(popover, screen->presentPopover());
    EXPECT_FALSE(screen->cardHost()->isModalCard());
    EXPECT_EQ(screen->cardHost()->object(), steps[1]);
    EXPECT_EQ(screen->cardHost()->diagramm(), diagram);
    // The card's timing is the row's in the class-wide mode set for the row.
    EXPECT_EQ(screen->cardHost()->timing(), steps[1]->timingFor(std::nullopt, kivObject::timingMode()));
    // Anchored at the row's names rectangle (row 1: y 30 to 60 of the names pane).
    const Rect anchor = screen->namesView()->convertRect(screen->ganttCache()->itemNamesRect(row(1)), nullptr);
    const Rect panel = popover->frameInWindow();
    // The panel must lie fully below, above, right or left of the row's names, with one unit
    // allowed for rounding, so that it doesn't cover the row it belongs to.
    EXPECT_TRUE(panel.y >= anchor.y + anchor.height - 1 || panel.y + panel.height <= anchor.y + 1 ||
                panel.x >= anchor.x + anchor.width - 1 || panel.x + panel.width <= anchor.x + 1);
    popover->dismissFromOutside();
    driver::settle();
    // Closing from outside clears the popover, the focus row and the card's object together. The
    // host keeps its diagram, since the screen still shows it.
    EXPECT_FALSE(screen->presentPopover());
    EXPECT_FALSE(screen->focusItem());
    EXPECT_FALSE(screen->cardHost()->object());
    EXPECT_EQ(screen->cardHost()->diagramm(), diagram);
}

TEST_F(GanttCard, ABarOpensTheTimingPageInTheBarsMode) {
    open(Idiom::Tablet);
    screen->openTimingForItem(row(2), kPlan, Rect{100, 60, 80, 30});
    driver::settle();
    // The mode belongs to the class and not to the row, so opening a plan bar changes it for all
    // objects until it is put back.
    EXPECT_EQ(kivObject::timingMode(), kPlan);
    EXPECT_EQ(screen->focusItem(), row(2));
    auto popover = cardPopover();
    ASSERT_TRUE(popover);
    auto* card = dynamic_cast<kivCardController*>(popover->contentViewController().get());
    auto* inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->initStage(), kivGanttViewController::kCardStageTiming);
    // Leaving for the diagram screen puts back the mode found when the screen was made.
    screen->openFlowChart();
    EXPECT_EQ(kivObject::timingMode(), kReal);
}

TEST_F(GanttCard, PhoneCardsAreModal) {
    open(Idiom::Phone);
    screen->setFocusItem(row(0));
    screen->openObject();
    driver::settle();
    EXPECT_TRUE(screen->cardHost()->isModalCard());
    EXPECT_TRUE(dynamic_cast<kivCardController*>(screen->presentedViewController().get()));
    // On the phone the card is presented by the screen itself, so the list of popovers must stay
    // empty.
    EXPECT_TRUE(driver::popovers().empty());
    screen->cardHost()->dismissCard();
    driver::settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->focusItem());
    // Turning modal is only for a tablet popover.
    screen->cardHost()->needModalCard(true, 0);
    driver::settle();
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(GanttCard, APopoverCardTurnsIntoAFormSheet) {
    open(Idiom::Tablet);
    screen->setFocusItem(row(0));
    screen->openObject();
    driver::settle();
    // The card moves from the popover to a modal presentation: the popover has to be gone, and the
    // host has to report the new state, so that dismissCard afterwards closes the form sheet.
    screen->cardHost()->needModalCard(true, 0);
    driver::settle();
    EXPECT_FALSE(screen->presentPopover());
    EXPECT_TRUE(screen->cardHost()->isModalCard());
    auto presented = screen->presentedViewController();
    ASSERT_TRUE(dynamic_cast<kivCardController*>(presented.get()));
    EXPECT_EQ(presented->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    screen->cardHost()->dismissCard();
    driver::settle();
    EXPECT_FALSE(screen->presentedViewController());
}

// ---- edits ----

TEST_F(GanttCard, NewObjectsOpenAtTheButtonAndAreAddedToTheDiagram) {
    open(Idiom::Tablet);
    screen->addNewObject();
    driver::settle();
    auto popover = cardPopover();
    ASSERT_TRUE(popover);
    // While the type is still being chosen the card has no object; selectedObjectType makes it.
    EXPECT_FALSE(screen->cardHost()->object());
    // A folder comes with an empty drill-down; its row becomes the focus and its card opens.
    screen->cardHost()->selectedObjectType(ObjectTypeFolder);
    driver::settle();
    ASSERT_TRUE(screen->focusItem());
    auto folder = screen->focusItem()->obj();
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_TRUE(folder->haveDrillDown());
    EXPECT_TRUE(folder->drillDown()->kivObjects().empty());
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 4u);
    ASSERT_TRUE(cardPopover());
    EXPECT_EQ(screen->cardHost()->object(), folder);
    // The new folder is counted in the database, so the diagram is saved with its hierarchy first.
    diagram->hierarchySave();
    EXPECT_EQ(storedObjects("kiv_type=501"), 1);
    // A code that makes no object closes the card.
    screen->cardHost()->selectedObjectType(12345);
    driver::settle();
    EXPECT_FALSE(cardPopover());
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 4u);
}

TEST_F(GanttCard, ChangingTheTypeReplacesTheRowsObjectInPlace) {
    open(Idiom::Tablet);
    screen->setFocusItem(row(1));
    screen->openObject();
    driver::settle();
    screen->cardHost()->transformObjectType(ObjectTypeCommonResource);
    driver::settle();
    EXPECT_FALSE(cardPopover());
    EXPECT_FALSE(screen->focusItem());
    // The row keeps its index but now holds another object, so it is read again through row(1) and
    // not through steps[1], which is still the old one.
    auto replaced = row(1)->obj();
    EXPECT_EQ(replaced->kivType(), ObjectTypeCommonResource);
    EXPECT_EQ(replaced->name(), std::optional<std::string>("Step 2"));
    diagram->hierarchySave();
    EXPECT_EQ(storedObjects("kiv_type=200 AND name='Step 2'"), 1);
    // The old record must be gone after the save, or the step would be stored twice, once under
    // each type.
    EXPECT_EQ(storedObjects("kiv_type=100 AND name='Step 2'"), 0);
}

TEST_F(GanttCard, DeletingAsksFirstAndCancelKeepsTheObject) {
    open(Idiom::Tablet);
    screen->focusToObject(steps[1]);
    ASSERT_TRUE(screen->tipView());
    screen->deleteObject();
    driver::settle();
    ASSERT_TRUE(screen->deleteSheet());
    EXPECT_EQ(screen->deleteSheet()->tag, kivGanttViewController::kDeleteSheetTag);
    EXPECT_EQ(screen->deleteSheet()->controller()->alertTitle(), "Delete the object Step 2?");
    // The tip is closed right away; the sheet stays up.
    EXPECT_FALSE(screen->tipView());
    EXPECT_TRUE(screen->deleteSheet()->controller()->isShowing());
    answer(*screen->deleteSheet(), false);
    driver::settle();
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 3u);
    // The cancel changed nothing, so the count is right without a save. The focus row is kept too,
    // which lets the second deleteObject ask again.
    EXPECT_EQ(storedObjects("name='Step 2'"), 1);

    screen->deleteObject();
    driver::settle();
    answer(*screen->deleteSheet(), true);
    driver::settle();
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 2u);
    EXPECT_FALSE(screen->focusItem());
    // The row leaves the chart as soon as the answer is given; the database is compared after the
    // save.
    diagram->hierarchySave();
    EXPECT_EQ(storedObjects("name='Step 2'"), 0);
    EXPECT_EQ(storedObjects("name='Step 1'"), 1);
}

TEST_F(GanttCard, TheDeleteAnswerRereadsTheFocusRow) {
    open(Idiom::Tablet);
    screen->setFocusItem(row(0));
    screen->deleteObject();
    driver::settle();
    // The focus is taken away while the question is still up. The answer looks at the focus row
    // again, finds none and deletes nothing, so all three rows stay.
    screen->setFocusItem(nullptr);
    answer(*screen->deleteSheet(), true);
    driver::settle();
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 3u);
    // Without a focus row nothing is asked.
    screen->deleteObject();
    EXPECT_FALSE(screen->deleteSheet());
}

TEST_F(GanttCard, ABurstOfDelayedChangesRefreshesOnce) {
    open(Idiom::Tablet);
    auto& loop = platform::RunLoop::main();
    // Lets refreshes left over from opening run first, so that they don't count towards the burst.
    driver::settle();
    const int before = screen->reloads;
    screen->cardHost()->objectChangedWithDelay(1);
    auto timer = screen->objectChangeTimer();
    ASSERT_TRUE(timer);
    loop.advance(0.2);
    screen->cardHost()->objectChangedWithDelay(1);
    loop.advance(0.2);
    screen->cardHost()->objectChangedWithDelay(1);
    EXPECT_EQ(screen->objectChangeTimer(), timer);  // one timer, moved
    // Each call moves the due time to one second after itself. The calls come at 0, 0.2 and 0.4,
    // so the refresh is due at 1.4: nothing has happened at 1.39, and one reload has run at 1.41.
    loop.advance(0.99);
    EXPECT_EQ(screen->reloads, before);
    loop.advance(0.02);
    EXPECT_EQ(screen->reloads, before + 1);
    EXPECT_FALSE(screen->objectChangeTimer());
    loop.advance(5);
    EXPECT_EQ(screen->reloads, before + 1);
    // A pending change dies with the stop.
    screen->cardHost()->objectChangedWithDelay(1);
    // Stopping drops the pending change and doesn't run it early, so the count stays the same even
    // after the time has passed.
    screen->stopObjectChangedTimer();
    loop.advance(2);
    EXPECT_EQ(screen->reloads, before + 1);
}

TEST_F(GanttCard, AnEditRefreshesAndLaysTheTipOut) {
    open(Idiom::Tablet);
    screen->focusToObject(steps[2]);
    ASSERT_TRUE(screen->tipView());
    const double top = screen->tipView()->panel()->frame().y;
    // A new first row moves the focus row down by one.
    auto first = object("Step 0");
    // Once these calls are done, the orders run from 0 for the new object to 3 for Step 3. The
    // chart takes them up with objectChanged, which refreshes at once, without the delay.
    first->setListOrder(-1);
    steps[0]->setListOrder(1);
    steps[1]->setListOrder(2);
    steps[2]->setListOrder(3);
    first->setListOrder(0);
    screen->cardHost()->objectChanged();
    EXPECT_EQ(screen->ganttCache()->ganttItems().size(), 4u);
    // The focus follows the object and not the row number: Step 3 was at index 2 and is now at
    // index 3.
    EXPECT_EQ(screen->focusItem()->obj(), steps[2]);
    // Rows are 30 high, so Step 3's top moves from 60 to 90 and the tip's panel has to move down
    // by the same 30.
    EXPECT_EQ(screen->tipView()->panel()->frame().y,
              top + (screen->ganttCache()->topOfItem(screen->focusItem()) - 60));
}

TEST_F(GanttCard, DrillingDownShowsTheDrillDown) {
    auto inner = drillDown(steps[0]);
    object("Inside", runtest::kProcessType, inner);
    open(Idiom::Tablet);
    screen->focusToObject(steps[0]);
    screen->drillDown();
    // The same screen switches to the inner diagram. The tip belonged to a row of the outer one,
    // so it has to close.
    EXPECT_EQ(screen->diagramm(), inner);
    EXPECT_FALSE(screen->tipView());
    // Without a drill-down nothing happens.
    screen->showThisDiagramm(diagram);
    // The outer diagram is shown again first, so that row(1) is Step 2, which has no drill-down.
    screen->setFocusItem(row(1));
    screen->drillDown();
    EXPECT_EQ(screen->diagramm(), diagram);
}

// The export job's PDF command takes the screen's chart in the chosen orientation.
TEST_F(GanttCard, TheScreensPdfCommandGivesTheChart) {
    open(Idiom::Tablet);
    // The orientation has to be set before makePDF, which leaves the finished document in
    // waitedData. Landscape shows in the page size, 792 wide by 612 high.
    screen->setPwIsLandscape(true);
    screen->makePDF();
    ASSERT_TRUE(screen->waitedData());
    auto pdf = platform::gfx::PdfDocument::fromData(*screen->waitedData());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 1);
    EXPECT_EQ(pdf->pageSize(0), (platform::Size{792, 612}));
}

}  // namespace
