// The card and the tabbed inspector: the root a host gets, editing forced for an unnamed
// object, the tabs by object type and the remembered tab, the stages, the edit contract with
// its buttons, and the delayed host update that merges a burst of changes into one.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "inspector/kivLinksPageDelegate.h"
#include "inspector/kivProjectPageDelegate.h"
#include "inspector/kivTimingPageDelegate.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/controllers/TabBar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::Idiom;

namespace {

// Opens inspector cards on a simulated screen and checks two things after each step: the
// inspector's own state and the list of calls a recording host has received. A test adds an object
// to the host's diagram, makes it host->item and calls open(), in that order, because the card
// takes its object, buttons and tabs from the host. The static tab and page functions are tested
// without a screen. Edit hooks are observed through an inspector whose pages write to a log, and
// time passes by advancing the main run loop by hand, so the delays are exact.
class Card : public coretest::CoreTest {
protected:
    // The base fixture is set up first and torn down last, so the host, its diagram and the open
    // card live wholly inside it. host->item is left alone here; a test chooses it before opening
    // a card.
    void SetUp() override {
        CoreTest::SetUp();
        host = std::make_shared<RecordingHost>();
        host->shown = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
    }
    // Puts a new object on the shown diagram and answers it without making it the host's item.
    // Name and description stay optional all the way, so a test can tell a missing name from an
    // empty one.
    std::shared_ptr<kivObject> add(int32_t type, const OptString& name, const OptString& description = std::nullopt) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, platform::Rect{100, 100, 150, 100});
        o->setKivType(type);  // the initialiser starts a class at its first code
        o->setDescription(description);
        // Goes through host->shown, so a test that clears the shown diagram has to add its objects
        // beforehand.
        host->shown->addObject(o);
        return o;
    }
    // Opens a card on the host's object and answers its inspector.
    kivInspectorController* open(Idiom idiom, bool editing = false, int32_t stage = 0,
                                 std::optional<bool> portrait = std::nullopt) {
        // One card at a time: a second open() in a test starts on a fresh screen. The raw pointer
        // answered by an earlier open() belongs to the old card and must not be used past this
        // point.
        close();
        screen = std::make_unique<CardScreen>(idiom, portrait);
        // The host says whether the card is modal, and the card's left buttons depend on it: two
        // in the tablet's popover, one on the phone. It is therefore set before the card is built.
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host, editing, stage);
        screen->open(card);
        // Takes the front controller, not the top one, because a stage may have pushed its own
        // card over the inspector. The cast gives null if the root is some other controller.
        return dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
    }
    // Answers the tags in bar order. A tag names a page and not a position: a comment's bar holds
    // 0, 3, 4, so its second item has tag 3.
    static std::vector<int> tabTags(kivInspectorController& inspector) {
        std::vector<int> tags;
        for (const auto& item : inspector.tabBar()->items()) tags.push_back(item.tag);
        return tags;
    }
    // Can be called with nothing open, as the first open() of a test does. The screen is closed
    // while the card is still held, and the two are released afterwards. A test may also have
    // closed the screen itself, so closing a CardScreen twice has to work.
    void close() {
        if (screen) screen->close();
        card.reset();
        screen.reset();
    }
    void TearDown() override {
        close();
        CoreTest::TearDown();
    }
    // Owned by the fixture for the whole test. HookInspector takes its host as a weak pointer, so
    // something else has to keep the host alive.
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    // Kept so that tests can look at the navigation stack: one controller for the bare inspector,
    // two once a stage has pushed its card. It stays empty in a test that presents its own
    // controllers.
    std::shared_ptr<kivCardController> card;
};

// Both cards are built without a screen, so the root, the size and the presentation style have to
// be settled by the constructor alone.
TEST_F(Card, TheRootFollowsTheObject) {
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    kivCardController withObject(host);
    EXPECT_TRUE(dynamic_cast<kivInspectorController*>(withObject.topViewController().get()));
    EXPECT_EQ(withObject.preferredContentSize(), (platform::Size{400, 500}));
    EXPECT_EQ(withObject.modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(withObject.kivDelegate(), host);

    // Without an object the card picks a type, and its close button closes it.
    host->item = nullptr;
    // Editing and a stage are both asked for, yet without an object neither leads anywhere: the
    // stack holds the type card and nothing pushed on it.
    kivCardController blank(host, true, CardStageTiming);
    auto* typeCard = dynamic_cast<kivCardTypeController*>(blank.topViewController().get());
    ASSERT_TRUE(typeCard);
    EXPECT_EQ(blank.viewControllers().size(), 1u);
    EXPECT_EQ(typeCard->title(), "New object type");
    ASSERT_TRUE(typeCard->navigationItem().leftBarButtonItem());
    typeCard->navigationItem().leftBarButtonItem()->trigger();
    // Compares the whole list, so building the two cards must not have called the host either.
    EXPECT_EQ(host->calls, std::vector<std::string>{"dismissCard"});
}

// Editing begins when it is asked for, or unasked when name and description are both missing or
// empty and the type is neither a time buffer nor a proxy. An empty name with the description
// "notes" therefore opens for viewing, while an empty name with an empty description opens in
// editing.
TEST_F(Card, AnUnnamedObjectOpensInEditing) {
    // Here asked is the flag handed to rootFor, and editing is the mode expected to come out of
    // it.
    struct Case {
        int32_t type;
        OptString name, description;
        bool asked, editing;
    } cases[] = {
        {ObjectTypeCommonProcess, std::nullopt, std::nullopt, false, true},
        {ObjectTypeCommonProcess, std::string(""), std::string(""), false, true},
        {ObjectTypeTimeBuffer, std::nullopt, std::nullopt, false, false},
        {ObjectTypeProxy, std::nullopt, std::nullopt, false, false},
        {ObjectTypeCommonProcess, std::string(""), std::string("notes"), false, false},
        {ObjectTypeCommonProcess, std::string("Pack"), std::nullopt, false, false},
        {ObjectTypeCommonProcess, std::string("Pack"), std::nullopt, true, true},
        {ObjectTypeTimeBuffer, std::nullopt, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name.value_or("-") + " " + c.description.value_or("-"));
        host->item = add(c.type, c.name, c.description);
        auto root = kivCardController::rootFor(host, c.asked);
        auto* inspector = dynamic_cast<kivInspectorController*>(root.get());
        ASSERT_TRUE(inspector);
        // The flag is a request still waiting for a view, as rootFor has no table on screen to
        // switch. Once open() has shown the inspector, further down, the table is editing and the
        // flag is false again.
        EXPECT_EQ(inspector->isInitEdited(), c.editing);
        // Editing shows Done once the view is there; viewing shows Edit at once.
        EXPECT_EQ(inspector->navigationItem().rightBarButtonItem() != nullptr, !c.editing);
    }
    // On screen an inspector opened in editing is editing, with Done.
    host->item = add(ObjectTypeCommonProcess, std::nullopt);
    // open() passes false for editing here, so the edit mode seen below comes from the missing
    // name alone.
    auto* inspector = open(Idiom::Tablet);
    EXPECT_TRUE(inspector->tableView()->isEditing());
    EXPECT_EQ(inspector->navigationItem().rightBarButtonItem()->systemItem(), platform::ui::SystemItem::Done);
    EXPECT_FALSE(inspector->isInitEdited());
    // Opened in editing, it does not ask for the form sheet, even on a tablet in landscape.
    EXPECT_EQ(host->count("needModalCard 1 0"), 0);
}

TEST_F(Card, TabsAndTheFirstPageByType) {
    using Tags = std::vector<int32_t>;
    const Tags all{0, 1, 2, 3, 4};
    // The order of the tags counts too, since the tab bar shows its items in the same order.
    EXPECT_EQ(kivInspectorController::tabsForType(ObjectTypeComment), (Tags{0, 3, 4}));
    EXPECT_EQ(kivInspectorController::tabsForType(ObjectTypeGroup), (Tags{0, 2, 4}));
    EXPECT_EQ(kivInspectorController::tabsForType(ObjectTypeDiagram), (Tags{0}));
    EXPECT_EQ(kivInspectorController::tabsForType(ObjectTypeCommonProcess), all);
    EXPECT_EQ(kivInspectorController::tabsForType(ObjectTypeFolder), all);
    // A remembered tag is kept if the type has that tab and becomes 0 otherwise. A group has 0, 2
    // and 4, so a remembered 3 gives 0 and a remembered 4 stays 4. The process row with 9 shows an
    // unknown tag coming back unchanged; pageForTag, checked below, is what turns such a tag into
    // a General page.
    struct Case {
        int32_t type, remembered, first;
    } cases[] = {
        {ObjectTypeComment, 0, 0}, {ObjectTypeComment, 1, 0}, {ObjectTypeComment, 2, 0},
        {ObjectTypeComment, 3, 3}, {ObjectTypeComment, 4, 4}, {ObjectTypeComment, 9, 0},
        {ObjectTypeGroup, 1, 0},   {ObjectTypeGroup, 2, 2},   {ObjectTypeGroup, 3, 0},
        {ObjectTypeGroup, 4, 4},   {ObjectTypeGroup, -5, 0},  {ObjectTypeDiagram, 3, 0},
        {ObjectTypeCommonProcess, 3, 3}, {ObjectTypeCommonProcess, 9, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivInspectorController::firstPageForType(c.type, c.remembered), c.first)
            << c.type << " with " << c.remembered;

    // The page object follows the tag; a tag outside 1 to 4 makes a General page.
    std::weak_ptr<kivInspectorController> none;
    // A page takes its inspector as a weak pointer, so an empty one is enough to make it and look
    // at its class.
    EXPECT_TRUE(std::dynamic_pointer_cast<kivGeneralPageDelegate>(kivInspectorController::pageForTag(0, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivTimingPageDelegate>(kivInspectorController::pageForTag(1, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivProjectPageDelegate>(kivInspectorController::pageForTag(2, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivLinksPageDelegate>(kivInspectorController::pageForTag(3, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivAuxPageDelegate>(kivInspectorController::pageForTag(4, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivGeneralPageDelegate>(kivInspectorController::pageForTag(7, none)));
    EXPECT_TRUE(std::dynamic_pointer_cast<kivGeneralPageDelegate>(kivInspectorController::pageForTag(-1, none)));
}

TEST_F(Card, TheInspectorShowsTheTabsOfItsObject) {
    // Stored before the first card opens, because the value is read once and then answered from a
    // cache.
    platform::UserDefaults::standard().setInteger(1, InspectorPageDefaultsKey);
    // A comment maps the remembered Schedule to General and has three tabs.
    host->item = add(ObjectTypeComment, std::string("Note"));
    auto* inspector = open(Idiom::Tablet);
    EXPECT_EQ(tabTags(*inspector), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(inspector->currentPageTag(), 0);
    ASSERT_TRUE(inspector->tabBar()->selectedItem());
    EXPECT_EQ(inspector->tabBar()->selectedItem()->tag, 0);
    EXPECT_EQ(inspector->title(), "Support");
    // The page object itself serves the table's rows, so a change of page has to change the data
    // source with it.
    EXPECT_EQ(inspector->tableView()->dataSource(), inspector->pageDelegate());

    // A diagram: one tab, General, titled by section 0.
    host->item = host->shown;
    // A diagram is an object too, so it can be the host's item and the shown diagram at once.
    inspector = open(Idiom::Tablet);
    EXPECT_EQ(tabTags(*inspector), (std::vector<int>{0}));
    EXPECT_EQ(inspector->currentPageTag(), 0);
    EXPECT_EQ(inspector->title(), "Object");
}

// Two values are in play: the stored default and a static copy filled by the first read. The test
// makes them differ on purpose, so that each check tells which of the two was used or changed.
TEST_F(Card, TheRememberedTabIsReadOnceAndWrittenOnlyByATap) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(3, InspectorPageDefaultsKey);
    EXPECT_EQ(kivInspectorController::getDefaultPageTag(), 3);
    defaults.setInteger(4, InspectorPageDefaultsKey);
    EXPECT_EQ(kivInspectorController::getDefaultPageTag(), 3);  // the cache

    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    auto* inspector = open(Idiom::Tablet);
    // 3 comes from the cached copy; the store already holds 4 by now.
    EXPECT_EQ(inspector->currentPageTag(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<kivLinksPageDelegate>(inspector->pageDelegate()));
    EXPECT_EQ(defaults.integerForKey(InspectorPageDefaultsKey), 4);  // nothing written by opening

    // A stage shows its page without remembering it.
    inspector = open(Idiom::Tablet, false, CardStageTime);
    // The stage's page, 2, differs from the cached 3, so the next line can show that the cache was
    // left alone.
    EXPECT_EQ(inspector->currentPageTag(), 2);
    EXPECT_EQ(kivInspectorController::getDefaultPageTag(), 3);

    // A tap on a tab remembers it, for this card and the next.
    ASSERT_TRUE(platform::ui::driver::tapBackButton());  // from the stage's card
    // The stage had pushed its card over the inspector, which is why the back button comes first:
    // the tab bar has to be in sight again before it can be tapped.
    ASSERT_TRUE(inspectortest::tapTab(*inspector->tabBar(), "Auxiliary"));
    EXPECT_EQ(inspector->currentPageTag(), 4);
    EXPECT_EQ(defaults.integerForKey(InspectorPageDefaultsKey), 4);
    EXPECT_EQ(kivInspectorController::getDefaultPageTag(), 4);
    // The store held 4 before the tap on Auxiliary as well. Putting 1 there makes the next write
    // visible: the tap on Links has to turn 1 into 3.
    defaults.setInteger(1, InspectorPageDefaultsKey);
    ASSERT_TRUE(inspectortest::tapTab(*inspector->tabBar(), "Links"));
    EXPECT_EQ(defaults.integerForKey(InspectorPageDefaultsKey), 3);
    inspector = open(Idiom::Tablet);
    EXPECT_EQ(inspector->currentPageTag(), 3);
}

// A process keeps the stored 7 as its current tag, and pageForTag answers a General page for it.
// The tab bar has no item with tag 7, so none is selected even though General is on show.
TEST_F(Card, AStoredTagOutOfRangeShowsGeneralWithNoTabSelected) {
    platform::UserDefaults::standard().setInteger(7, InspectorPageDefaultsKey);
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    auto* inspector = open(Idiom::Tablet);
    EXPECT_TRUE(std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate()));
    EXPECT_FALSE(inspector->tabBar()->selectedItem());
}

TEST_F(Card, StagesPushTheirCardOnlyWhenTheyMay) {
    auto process = add(ObjectTypeCommonProcess, std::string("Pack"));
    auto buffer = add(ObjectTypeTimeBuffer, std::string("Buffer"));
    host->shown->linkFrom(process, buffer);  // a buffer without inputs never runs
    process->runOn(coretest::kNow, kivTiming::kReal, std::nullopt);
    buffer->runOn(coretest::kNow, kivTiming::kReal, std::nullopt);
    // Both objects must have a timing before the table starts. Otherwise the buffer's row, which
    // expects no pushed card, would pass for want of a timing and say nothing about the real mode.
    ASSERT_TRUE(process->timing());
    ASSERT_TRUE(buffer->timing());

    // page is the tag expected on the inspector and pushed tells whether the stage's card lies
    // over it. The two are separate: a process that never ran still switches to page 1, but gets
    // no timing card.
    struct Case {
        const char* what;
        std::shared_ptr<kivObject> object;
        int32_t stage;
        int32_t page;
        bool pushed;
    } cases[] = {
        {"timing of a running process", process, CardStageTiming, 1, true},
        {"timing of a process that never ran", add(ObjectTypeCommonProcess, std::string("Idle")), CardStageTiming, 1, false},
        {"timing of a time buffer in real mode", buffer, CardStageTiming, 1, false},
        {"decision", process, CardStageDecision, 0, true},
        {"three-point time", process, CardStageTime, 2, true},
        {"checklist of a process", process, CardStageChecklist, 0, false},
        {"checklist of the diagram", host->shown, CardStageChecklist, 0, true},
        // A stage of no page still shows the first page (the remembered one), pushing nothing.
        {"an unknown stage", process, 9, 0, false},
    };
    // The last row leans on the ones before it: they showed pages 1 and 2 by stage, and as a stage
    // is not remembered, the unknown stage still starts on 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->item = c.object;
        auto* inspector = open(Idiom::Tablet, false, c.stage);
        EXPECT_EQ(inspector->currentPageTag(), c.page);
        EXPECT_EQ(card->viewControllers().size(), c.pushed ? 2u : 1u);
    }
    // The table only counted controllers; from here on the class of the pushed card is checked as
    // well.
    host->item = process;
    open(Idiom::Tablet, false, CardStageTiming);
    auto* timing = dynamic_cast<kivCardTimingController*>(card->topViewController().get());
    ASSERT_TRUE(timing);
    ASSERT_TRUE(timing->navigationItem().rightBarButtonItem());  // its own close button
    timing->navigationItem().rightBarButtonItem()->trigger();
    // The calls were not cleared in this test, so a total of one also shows that the cards closed
    // from the screen by open() sent no dismissCard.
    EXPECT_EQ(host->count("dismissCard"), 1);
    open(Idiom::Tablet, false, CardStageDecision);
    EXPECT_TRUE(dynamic_cast<kivCardDecisionStepController*>(card->topViewController().get()));
    open(Idiom::Tablet, false, CardStageTime);
    EXPECT_TRUE(dynamic_cast<kivCardParmTimeController*>(card->topViewController().get()));
    host->item = host->shown;
    open(Idiom::Tablet, false, CardStageChecklist);
    EXPECT_TRUE(dynamic_cast<kivCardChecklistController*>(card->topViewController().get()));

    // A time buffer's timing card opens in plan mode only.
    buffer->runOn(coretest::kNow, kivTiming::kPlan, std::nullopt);
    kivObject::setTimingMode(kivTiming::kPlan);
    ASSERT_TRUE(buffer->timing()) << "a planned run of the buffer";
    host->item = buffer;
    open(Idiom::Tablet, false, CardStageTiming);
    EXPECT_TRUE(dynamic_cast<kivCardTimingController*>(card->topViewController().get()));
    // The mode is static, not part of the buffer or the fixture, so it would carry over into later
    // tests if it were not set back to real.
    kivObject::setTimingMode(kivTiming::kReal);
}

// Editing is refused when the shown diagram is locked and the item is something else on it. The
// refusal outranks the request: this card is opened with editing asked for and with a stage, and
// gets neither an edit nor a pushed card.
TEST_F(Card, ALockedDiagramAllowsNoEdit) {
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    host->shown->setIsHiddenOrLocked(true);
    auto* inspector = open(Idiom::Tablet, true, CardStageDecision);
    EXPECT_FALSE(inspector->isCanEdit());
    EXPECT_FALSE(inspector->navigationItem().rightBarButtonItem());
    EXPECT_EQ(inspector->currentPageTag(), 0);
    EXPECT_EQ(card->viewControllers().size(), 1u);  // the stage switched the page only
    // A direct call is refused as well, so the rule does not rest on the missing Edit button.
    inspector->startEdit();
    EXPECT_FALSE(inspector->tableView()->isEditing());
    // The locked diagram itself stays editable.
    host->item = host->shown;
    EXPECT_TRUE(open(Idiom::Tablet)->isCanEdit());
    // With no shown diagram there is no lock to consult, and editing is allowed.
    host->shown = nullptr;
    EXPECT_TRUE(open(Idiom::Tablet)->isCanEdit());
}

TEST_F(Card, EditContractAndItsButtons) {
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    auto* inspector = open(Idiom::Tablet, false, 0, true);  // portrait: no form sheet asked
    // A copy of the bar's items. After the cancel further down the bar holds one button, yet the
    // form button can still be triggered through left[1].
    const auto left = inspector->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u);  // close and form in a popover
    EXPECT_EQ(left[0]->systemItem(), platform::ui::SystemItem::Stop);
    ASSERT_TRUE(platform::ui::driver::tapBarItem("Edit"));
    EXPECT_TRUE(inspector->tableView()->isEditing());
    EXPECT_EQ(host->count("needModalCard 1 0"), 0);

    // Switching tabs while editing keeps the table editing.
    ASSERT_TRUE(inspectortest::tapTab(*inspector->tabBar(), "Links"));
    EXPECT_TRUE(inspector->tableView()->isEditing());
    EXPECT_EQ(inspector->currentPageTag(), 3);

    // Done without any reported change leaves the host alone.
    ASSERT_TRUE(platform::ui::driver::tapBarItem("Done"));
    EXPECT_FALSE(inspector->tableView()->isEditing());
    // No change has been reported up to here, so leaving the edit mode is not in itself a reason
    // to call the host.
    EXPECT_EQ(host->count("objectChanged"), 0);
    EXPECT_EQ(inspector->navigationItem().rightBarButtonItem()->systemItem(), platform::ui::SystemItem::Edit);

    // After one reported change every Done tells the host, at once, and drops the timer.
    inspector->updateEditedObject();
    // A pending timer is needed for what follows: the save has to send the update itself and clear
    // this timer.
    ASSERT_TRUE(inspector->updateDelay());
    inspector->startEdit();
    inspector->saveEdited();
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_FALSE(inspector->updateDelay());
    // Two seconds is well past the delay of about 0.7 seconds, so a timer left running would have
    // raised the count to 2.
    platform::RunLoop::main().advance(2);
    EXPECT_EQ(host->count("objectChanged"), 1);
    inspector->startEdit();
    inspector->saveEdited();
    // Nothing new was reported between the two saves. The second one still counts because the mark
    // set by the first report is not cleared by saving.
    EXPECT_EQ(host->count("objectChanged"), 2);

    // Cancel leaves the close button alone on the left.
    inspector->startEdit();
    inspector->cancelEdited();
    EXPECT_FALSE(inspector->tableView()->isEditing());
    EXPECT_EQ(inspector->navigationItem().leftBarButtonItems().size(), 1u);

    // The form button asks for the form sheet; the close button and dismissSelf close.
    left[1]->trigger();
    EXPECT_EQ(host->count("needModalCard 1 0"), 1);
    left[0]->trigger();
    EXPECT_EQ(host->count("dismissCard"), 1);
    // The close button left the delegate in place, or this call could not reach the host for a
    // second dismissCard. dismissSelf drops the delegate after calling it, as the last line shows.
    inspector->dismissSelf();
    EXPECT_EQ(host->count("dismissCard"), 2);
    EXPECT_FALSE(inspector->kivDelegate());
}

// Pages that log their edit hooks with their tag and whether the table was editing then.
class HookPage : public kivInspectorPageDelegate {
public:
    // The log is borrowed, so it has to outlive the pages. The inspector is handed on as a weak
    // pointer, which keeps page and inspector from owning each other.
    HookPage(std::weak_ptr<kivInspectorController> inspector, int32_t tag, std::vector<std::string>* log)
        : kivInspectorPageDelegate(std::move(inspector)), tag_(tag), log_(log) {}
    // None of the four hooks calls the base class, so an edit in this inspector leaves log entries
    // and nothing else from its pages.
    void startEdit() override { note("startEdit"); }
    void saveEdited() override { note("saveEdited"); }
    void cancelEdited() override { note("cancelEdited"); }
    void saveFields() override { note("saveFields"); }

private:
    // Writes entries such as "3 saveFields editing". The table is asked at the moment of the call,
    // so the last word tells whether a hook came before or after the table left its edit mode.
    void note(const char* hook) {
        log_->push_back(std::to_string(tag_) + " " + hook + (isEditing() ? " editing" : ""));
    }
    int32_t tag_;
    std::vector<std::string>* log_;
};

class HookInspector : public kivInspectorController {
public:
    HookInspector(std::weak_ptr<kivCardDelegate> host, std::vector<std::string>* log)
        : kivInspectorController(std::move(host)), log_(log) {}
    // Replaces the real pages with logging ones. The inspector asks for a page by tag, and the tag
    // goes into the page so that entries from the old and the new page can be told apart after a
    // switch.
    std::shared_ptr<kivInspectorPageDelegate> newPage(int32_t tag) override {
        // shared_from_this needs an inspector already owned by a shared_ptr. The test therefore
        // makes it with make_shared, and this method must not run from a constructor.
        return std::make_shared<HookPage>(std::static_pointer_cast<kivInspectorController>(shared_from_this()), tag,
                                          log_);
    }

private:
    std::vector<std::string>* log_;
};

TEST_F(Card, PagesHearTheEditHooksInOrder) {
    using Log = std::vector<std::string>;
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    // Set by hand because this test bypasses open(). It has to: kivCardController would build its
    // own inspector, so the logging one goes into a plain navigation controller.
    host->modal = true;
    Log log;
    screen = std::make_unique<CardScreen>(Idiom::Phone);
    auto inspector = std::make_shared<HookInspector>(host, &log);
    auto nav = std::make_shared<platform::ui::NavigationController>(inspector);
    screen->root->presentViewController(nav, false);
    platform::ui::driver::settle();
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(platform::ui::driver::tapBarItem("Edit"));
    // The table is already editing when the page hears startEdit, so a page may rely on the edit
    // mode in that hook.
    EXPECT_EQ(log, (Log{"0 startEdit editing"}));
    // A tab switched to during an edit shows editing without startEdit; the old page saves.
    ASSERT_TRUE(inspectortest::tapTab(*inspector->tabBar(), "Links"));
    EXPECT_EQ(log, (Log{"0 startEdit editing", "0 saveFields editing"}));
    log.clear();
    ASSERT_TRUE(platform::ui::driver::tapBarItem("Done"));
    // The order matters to pages: saveFields comes while the table is still editing and its fields
    // can be read, saveEdited after the edit mode has ended.
    EXPECT_EQ(log, (Log{"3 saveFields editing", "3 saveEdited"}));
    log.clear();
    inspector->startEdit();
    inspector->cancelEdited();
    // A cancel skips saveFields, so whatever stands in the fields is not collected.
    EXPECT_EQ(log, (Log{"3 startEdit editing", "3 cancelEdited"}));
    log.clear();

    // A push over the inspector while editing saves; closing through a page saves too.
    inspector->startEdit();
    nav->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    platform::ui::driver::settle();
    ASSERT_TRUE(platform::ui::driver::tapBackButton());
    inspector->dismissSelf();
    // The first saveFields belongs to the push and the second to dismissSelf. Both say editing, so
    // the inspector stayed in edit mode while it was covered and after the return.
    EXPECT_EQ(log, (Log{"3 startEdit editing", "3 saveFields editing", "3 saveFields editing"}));
    EXPECT_EQ(host->count("dismissCard"), 1);
    // Closed here and not left to TearDown, which runs after the local log is gone while pages may
    // still hold a pointer to it.
    screen->close();
}

TEST_F(Card, StartingAnEditAsksForTheFormSheetOnlyOnATabletInLandscape) {
    struct Case {
        Idiom idiom;
        bool portrait;
        int asks;
    } cases[] = {{Idiom::Tablet, false, 1}, {Idiom::Tablet, true, 0}, {Idiom::Phone, false, 0}, {Idiom::Phone, true, 0}};
    for (const auto& c : cases) {
        host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
        // Cleared for each case, as the expected number of requests is counted per card.
        host->calls.clear();
        auto* inspector = open(c.idiom, false, 0, c.portrait);
        // Called directly, so the request for a form sheet is tied to starting the edit and not to
        // the Edit button.
        inspector->startEdit();
        EXPECT_EQ(host->count("needModalCard 1 0"), c.asks) << static_cast<int>(c.idiom) << c.portrait;
    }
    // A modal card (the phone) has no form button.
    EXPECT_EQ(open(Idiom::Phone)->navigationItem().leftBarButtonItems().size(), 1u);
}

// Every report restarts the wait. The second comes at 0.5 s; at 1.19 s, well past the first one's
// deadline, nothing has been sent, and at 1.21 s the single update is out. That puts the delay
// between 0.69 and 0.71 seconds after the last report.
TEST_F(Card, ABurstOfChangesMakesOneDelayedUpdate) {
    host->item = add(ObjectTypeCommonProcess, std::string("Pack"));
    auto* inspector = open(Idiom::Tablet);
    auto& loop = platform::RunLoop::main();
    EXPECT_FALSE(inspector->isNeedCheck());
    inspector->updateEditedObject();
    EXPECT_TRUE(inspector->isNeedCheck());
    loop.advance(0.5);
    inspector->pageDelegate()->updateEditedObject();  // pages report through the inspector
    loop.advance(0.69);
    EXPECT_EQ(host->count("objectChanged"), 0);
    loop.advance(0.02);
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_FALSE(inspector->updateDelay());
    // The mark outlives the update, which is why a later Done reports to the host even without a
    // new change.
    EXPECT_TRUE(inspector->isNeedCheck());  // stays set
    loop.advance(5);
    EXPECT_EQ(host->count("objectChanged"), 1);

    // A card closed with an update pending sends nothing later.
    inspector->updateEditedObject();
    // Releases the card with its timer pending. The inspector pointer must not be used after this;
    // the host, held by the fixture, is what gets checked.
    close();
    loop.advance(1);
    EXPECT_EQ(host->count("objectChanged"), 1);
}

}  // namespace
