// The object card and the timing control presented from the canvas: popovers on the tablet,
// the screen's modal presentation on the phone, the form sheet on request, closing, the type
// picker's new object, a type change, a tap on a timing strip and the checklist.
#include <gtest/gtest.h>

#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivTimingBarController.h"
#include "inspector/kivTimingDelegate.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::Point;
using platform::Rect;
using platform::ui::Device;
using platform::ui::Idiom;

namespace {

class CardScreen : public canvastest::QuietDiagViewDelegate {
public:
    platform::ui::ViewController* viewController() override { return root; }
    void showTimingViewFor(const std::shared_ptr<kivObject>& obj) override { timingViewFor = obj; }
    void drillDownTo(const std::shared_ptr<kivDiagramm>& d, const Rect&) override { drilledTo = d; }
    void editModeChanged() override { ++modeChanges; }
    void focusToRect(const Rect& r) override { focused = r; }
    platform::ui::ViewController* root = nullptr;
    std::shared_ptr<kivObject> timingViewFor;
    std::shared_ptr<kivDiagramm> drilledTo;
    std::optional<Rect> focused;
    int modeChanges = 0;
};

// A stored diagram with two processes and a link, on a canvas inside a screen in a key window.
class CanvasCards : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        Device::setIdiom(Idiom::Tablet);
        build();
    }
    void build() {
        canvas.reset();
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = makeRecord<kivProcess>("A", {112, 112, 150, 100});
        b = makeRecord<kivProcess>("B", {412, 112, 150, 100});
        for (const auto& o : {a, b}) d->addNewObject(o);
        ab = d->linkFrom(a, b);
        d->save();
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        root = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen.root = root.get();
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        root->view()->addSubview(canvas);
        settle();
    }
    void TearDown() override {
        if (canvas && canvas->presentPopover()) canvas->presentPopover()->dismiss(false);
        if (root && root->presentedViewController()) root->dismissViewController(false);
        settle();
        canvas.reset();
        root.reset();
        window.reset();
    }
    static void settle() { platform::RunLoop::main().runUntilIdle(); }
    template <class T>
    std::shared_ptr<T> popoverContent() {
        if (!canvas->presentPopover()) return nullptr;
        return std::dynamic_pointer_cast<T>(canvas->presentPopover()->contentViewController());
    }
    template <class T>
    std::shared_ptr<T> presented() {
        return std::dynamic_pointer_cast<T>(root->presentedViewController());
    }

    platform::host::HeadlessHost host;
    CardScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b;
    std::shared_ptr<kivLink> ab;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(CanvasCards, TheTabletShowsTheCardInAPopoverThePhoneModally) {
    canvas->edit();
    canvas->selectObject(a);
    canvas->openObject();
    settle();
    auto card = popoverContent<kivCardController>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(canvas->presentPopover()->isPopoverVisible());
    EXPECT_EQ(canvas->presentPopover()->popoverContentSize(), (platform::Size{400, 504}));
    EXPECT_FALSE(canvas->isModalCard());
    // The card talks to the canvas: its object is the edited one.
    ASSERT_TRUE(card->kivDelegate());
    EXPECT_EQ(card->kivDelegate()->object(), a);
    EXPECT_EQ(card->kivDelegate()->diagramm(), d);
    // A card's own link changes are recorded by the canvas, not by the pages.
    EXPECT_EQ(card->kivDelegate()->undoManager(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The checklist stage on the tablet is a popover that still reports a modal card.
    canvas->openObjectStage(4);
    settle();
    EXPECT_TRUE(popoverContent<kivCardController>());
    EXPECT_TRUE(canvas->isModalCard());

    // The diagram's own card hangs from the header's 42-point strip.
    canvas->highliteObject(d);
    canvas->openObject();
    settle();
    ASSERT_TRUE(canvas->presentPopover());
    EXPECT_EQ(canvas->presentPopover()->arrowDirection(), platform::ui::ArrowUp);
    EXPECT_GE(canvas->presentPopover()->frameInWindow().y, 42);
    EXPECT_LT(canvas->presentPopover()->frameInWindow().y, 60);

    Device::setIdiom(Idiom::Phone);
    build();
    canvas->edit();
    canvas->selectObject(a);
    canvas->openObject();
    settle();
    EXPECT_FALSE(canvas->presentPopover());
    EXPECT_TRUE(presented<kivCardController>());
    EXPECT_TRUE(canvas->isModalCard());
    canvas->dismissCard();
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(canvas->editedObject(), nullptr);
}

TEST_F(CanvasCards, ATapOutsideTheCardEndsTheEditAsItsCloseButtonDoes) {
    canvas->edit();
    canvas->selectObject(a);
    canvas->openObject();
    settle();
    ASSERT_TRUE(canvas->presentPopover());
    canvas->presentPopover()->dismissFromOutside();
    settle();
    EXPECT_EQ(canvas->presentPopover(), nullptr);
    EXPECT_EQ(canvas->editedObject(), nullptr);
}

TEST_F(CanvasCards, TheFormButtonPresentsTheCardAgainAsASheetOnTheTabletOnly) {
    canvas->edit();
    canvas->selectObject(a);
    canvas->openObject();
    settle();
    canvas->needModalCard(true, 0);
    settle();
    EXPECT_EQ(canvas->presentPopover(), nullptr);
    auto sheet = presented<kivCardController>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(sheet->preferredContentSize(), (platform::Size{500, 600}));
    EXPECT_TRUE(canvas->isModalCard());
    // Without a popover shown (and on the phone) the button does nothing.
    root->dismissViewController(false);
    settle();
    canvas->needModalCard(true, 0);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CanvasCards, TheTypePickerMakesTheObjectOrClosesWhenNoneCanBeMade) {
    canvas->edit();
    canvas->setEditRect(Rect{702, 412, 120, 100});
    canvas->selectedObjectType(ObjectTypeFolder);
    settle();
    auto folder = canvas->editedObject();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_TRUE(folder->haveDrillDown());
    EXPECT_EQ(folder->rect(), (Rect{702, 412, 120, 100}));
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    // One step, the new object's selection in it, named for what it does.
    EXPECT_EQ(canvas->undoManager()->undoCount(), 1u);
    EXPECT_EQ(canvas->undoManager()->undoActionName(), "adding object");
    canvas->undoManager()->undo();
    settle();
    EXPECT_EQ(d->kivObjects().size(), 2u);
    EXPECT_EQ(canvas->editedObject(), nullptr);

    // An empty selection frame's "New object": mode 3 and the card's type picker; closing
    // the card without a choice goes back to mode 1.
    canvas->startSelection({702, 412});
    canvas->editedSet()->setRect(Rect{702, 412, 120, 100});
    canvas->newObjectFromSet();
    settle();
    EXPECT_EQ(canvas->editMode(), EditModeNewObjectRect);
    ASSERT_TRUE(popoverContent<kivCardController>());
    canvas->presentPopover()->dismissFromOutside();
    settle();
    EXPECT_EQ(canvas->editMode(), EditModeEdit);

    canvas->selectedObjectType(ObjectTypeLogicStep);  // a palette heading: no object
    settle();
    EXPECT_EQ(d->kivObjects().size(), 2u);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(canvas->editedObject(), nullptr);
}

TEST_F(CanvasCards, ATypeChangeReplacesTheObjectAndClosesTheCard) {
    canvas->edit();
    canvas->selectObject(a);
    canvas->openObject();
    settle();
    canvas->transformObjectType(ObjectTypeCommonResource);
    settle();
    EXPECT_EQ(canvas->presentPopover(), nullptr);
    EXPECT_EQ(canvas->editedObject(), nullptr);
    bool resource = false;
    for (const auto& o : d->kivObjects()) resource = resource || (o->kivType() == ObjectTypeCommonResource && o->name() == std::optional<std::string>("A"));
    EXPECT_TRUE(resource);
}

TEST_F(CanvasCards, ATapOnATimingStripSetsProgressOpensTheControlOrDrillsDown) {
    const int32_t mode = kivObject::timingMode();
    // B waits for A: no timing, nothing at all.
    ASSERT_FALSE(b->timing());
    canvas->highliteObject(b);
    canvas->openTiming(b->timingRect().center());
    EXPECT_FALSE(canvas->presentPopover());

    if (!a->timing()) a->runOn(platform::Clock::now(), mode);
    ASSERT_TRUE(a->timing());
    // Off the progress dots: the control, in a popover pointing at the strip.
    canvas->highliteObject(a);
    canvas->openTiming(a->timingRect().center());
    settle();
    auto bar = popoverContent<kivTimingBarController>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->kivDelegate());
    EXPECT_EQ(bar->kivDelegate()->object(), a);
    // The control's detail button: the card at its timing stage.
    bar->kivDelegate()->showTimingDetail();
    settle();
    EXPECT_TRUE(popoverContent<kivCardController>());
    canvas->dismissCard();

    // On the end dot the progress is set at once, and nothing opens.
    canvas->highliteObject(a);
    const Rect t = a->timingRect();
    canvas->openTiming(Point{t.x + t.width - 7, t.y + 20});
    settle();
    EXPECT_FALSE(canvas->presentPopover());
    EXPECT_FLOAT_EQ(a->timing()->progress(), 1.0f);

    // dismissTiming ends the edit.
    canvas->highliteObject(b);
    b->runOn(platform::Clock::now(), mode);
    canvas->openTiming(b->timingRect().center());
    settle();
    ASSERT_TRUE(canvas->presentPopover());
    canvas->timingHost().lock()->dismissTiming();
    EXPECT_FALSE(canvas->presentPopover());
    EXPECT_EQ(canvas->editedObject(), nullptr);

    // An object with a drill-down is drilled into instead.
    b->addDrillDownUsing(0);
    canvas->highliteObject(b);
    canvas->openTiming(b->timingRect().center());
    EXPECT_EQ(screen.drilledTo, b->drillDown());
    EXPECT_FALSE(canvas->presentPopover());

    // The phone asks the screen for its own timing panel.
    Device::setIdiom(Idiom::Phone);
    canvas->highliteObject(a);
    a->timing()->setProgress(0.5f);
    canvas->openTiming(a->timingRect().center());
    EXPECT_EQ(screen.timingViewFor, a);
    EXPECT_FALSE(canvas->presentPopover());
}

TEST_F(CanvasCards, TheChecklistEndsALinkEditAndOpensTheDiagramsSheet) {
    canvas->edit();
    canvas->startEditLink(ab);
    ASSERT_EQ(canvas->editMode(), EditModeLinkEdit);
    canvas->showChecklist();
    settle();
    EXPECT_EQ(canvas->editMode(), EditModeView);
    EXPECT_EQ(canvas->editedLink(), nullptr);
    EXPECT_EQ(canvas->editedObject(), d);
    auto sheet = presented<kivCardController>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredContentSize(), (platform::Size{500, 600}));
    EXPECT_TRUE(canvas->isModalCard());
}

TEST_F(CanvasCards, TheTimingStripAndTheCardLookRightOverTheCanvas) {
    if (!a->timing()) a->runOn(platform::Clock::now(), kivObject::timingMode());
    canvas->highliteObject(a);
    canvas->openTiming(a->timingRect().center());
    settle();
    ASSERT_TRUE(popoverContent<kivTimingBarController>());
    uitest::compareWithReference("canvas-timing-popover-tablet.png");
    canvas->timingHost().lock()->showTimingDetail();
    settle();
    ASSERT_TRUE(popoverContent<kivCardController>());
    uitest::compareWithReference("canvas-card-popover-tablet.png");
}

// Escape on a page pushed inside the card goes back one page, keeping what the page's Back
// keeps: an estimate typed on the Expected time page is the object's, and once saved the
// store's. Only on the card's first page does Escape close it and end the edit.
TEST_F(CanvasCards, EscapeOnAPushedPageOfTheCardGoesBackOnePage) {
    namespace driver = platform::ui::driver;
    auto tapTab = [](const std::string& title) {
        for (auto* bar : driver::findAll<platform::ui::TabBar>())
            for (std::size_t i = 0; i < bar->items().size(); ++i)
                if (bar->items()[i].title == title) return driver::tapIn(*bar, bar->itemRect(i).center());
        return false;
    };
    auto tapRow = [](const std::string& text) {
        auto* table = driver::frontTable();
        if (table == nullptr) return false;
        const auto model = driver::tableModel(*table);
        for (std::size_t s = 0; s < model.size(); ++s)
            for (std::size_t r = 0; r < model[s].rows.size(); ++r)
                if (model[s].rows[r].text == text) return driver::tapRow(*table, {static_cast<long>(s), static_cast<long>(r)});
        return false;
    };
    auto escape = [] { return driver::pressKey(platform::ui::Key::Escape); };
    for (const Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        SCOPED_TRACE(idiom == Idiom::Tablet ? "tablet" : "phone");
        Device::setIdiom(idiom);
        build();
        canvas->selectObject(b);
        canvas->openObject();
        settle();
        auto card = idiom == Idiom::Tablet ? popoverContent<kivCardController>() : presented<kivCardController>();
        ASSERT_TRUE(card);
        auto cardShown = [&] {
            return idiom == Idiom::Tablet ? canvas->presentPopover() != nullptr : root->presentedViewController() == card;
        };

        // General: the object type page, and back.
        ASSERT_TRUE(tapTab("General"));
        ASSERT_TRUE(tapRow("Common process"));
        ASSERT_EQ(card->viewControllers().size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<kivCardTypeController>(card->topViewController()));
        EXPECT_TRUE(escape());
        EXPECT_EQ(card->viewControllers().size(), 1u);
        EXPECT_TRUE(cardShown());
        EXPECT_EQ(canvas->editedObject(), b);

        // Project: an estimate typed on the Expected time page, left with Escape.
        ASSERT_TRUE(tapTab("Project"));
        ASSERT_TRUE(tapRow("Add expected time"));
        auto editor = std::dynamic_pointer_cast<kivCardParmTimeController>(card->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(driver::typeInto(*editor->expectedField(), "2"));
        EXPECT_TRUE(escape());
        EXPECT_EQ(card->viewControllers().size(), 1u);
        EXPECT_TRUE(cardShown());
        EXPECT_FLOAT_EQ(static_cast<float>(b->expectedTimeInUnits()), 2.0f);

        // The first page: the card closes and the edit ends; the store holds what was shown.
        EXPECT_TRUE(escape());
        settle();
        EXPECT_FALSE(cardShown());
        EXPECT_EQ(canvas->editedObject(), nullptr);
        kivDiagramm::saveDiagramms();
        platform::Statement st = db().prepare("SELECT expected_time FROM kiv_object WHERE object_id=" + std::to_string(b->kivID()));
        ASSERT_TRUE(st.step().isRow());
        EXPECT_DOUBLE_EQ(st.columnDouble(0), b->expectedTime());
    }
}
