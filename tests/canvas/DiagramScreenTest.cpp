// The diagram screen after a first launch: moving between diagrams (drill-down into an empty
// folder, roll-up, by identifier, from the list), the toolbar's width budget, the edit-mode
// segments and the scroll-lock control, and how the Desktop looks.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/screens/kivDiagScrollControlView.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/CanvasArtwork.h"
#include "canvas/view/kivDiagObjectPadView.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivLntArchiver.h"
#include "inspector/kivTimingView.h"
#include "navigation/kivShowImageView.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/Touch.h"
#include "scheduling/screens/kivDiagTOCWarnView.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The toolbar's items by role.
std::vector<std::string> toolbarRoles(kivDiagViewController& screen) {
    std::vector<std::string> out;
    for (const auto& item : screen.toolbar()->items()) {
        if (item == screen.rollUpItem()) out.push_back("rollUp");
        else if (item == screen.undoItem()) out.push_back("undo");
        else if (item->tag() == kivDiagViewController::kEditModesItemTag) out.push_back("segments");
        else if (item->isFlexibleSpace()) out.push_back("flex");
        else if (item->isFixedSpace()) out.push_back("spacer");
        else out.push_back("item");
    }
    return out;
}

// A first launch (the Desktop with its system folders and "My first diagram") and the
// diagram screen on the Desktop in a headless window.
class DiagramScreen : public ::testing::Test {
protected:
    void open(Idiom idiom = Idiom::Tablet, bool portrait = false) {
        ui = std::make_unique<uitest::Screen>(idiom, portrait);
        Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->applicationDidFinishLaunchingBase();
        desktop = delegate->rootDiagramm();
        ASSERT_TRUE(desktop);
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(desktop);
        delegate->setWindow(ui->window);
        delegate->setDiagCont(screen);
        ui->show(screen);
    }
    void TearDown() override {
        screen.reset();
        ui.reset();
    }
    // The object of the Desktop with that name.
    std::shared_ptr<kivObject> object(const std::string& name) {
        for (const auto& o : desktop->kivObjects())
            if (o->name() == name) return o;
        return nullptr;
    }
    void dragOntoAnother(Idiom idiom);
    int canvasesInScrollView() {
        int n = 0;
        for (const auto& v : screen->scrollView()->subviews()) n += dynamic_cast<kivDiagView*>(v.get()) != nullptr;
        return n;
    }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> desktop;
    std::shared_ptr<kivDiagViewController> screen;
};

}  // namespace

TEST_F(DiagramScreen, DrillingIntoAnEmptyFolderOpensItForTheFirstObjectAndRollingUpComesBack) {
    open();
    auto folder = object("My first diagram");
    ASSERT_TRUE(folder && folder->haveDrillDown());
    auto inner = folder->drillDown();
    ASSERT_TRUE(inner && inner->kivObjects().empty());
    auto firstCanvas = screen->diagView();

    screen->drillDownTo(inner, folder->rect());
    driver::settle();
    EXPECT_EQ(screen->diagramm(), inner);
    EXPECT_NE(screen->diagView(), firstCanvas);
    EXPECT_EQ(screen->diagView()->diagramm(), inner);
    EXPECT_EQ(screen->diagView()->tag(), kivDiagViewController::kCanvasTag);
    EXPECT_EQ(canvasesInScrollView(), 1);  // the outgoing canvas is gone
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    // Empty and unlocked: ready for the first object.
    EXPECT_EQ(screen->diagView()->editMode(), EditModeNewObject);
    EXPECT_TRUE(screen->isPadViewShown());
    EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), kivDiagViewController::SegmentNewObject);
    EXPECT_EQ(screen->diagView()->fitLayer()->alpha(), 1);
    EXPECT_TRUE(screen->rollUpItem()->isEnabled());

    screen->rollUp();
    driver::settle();
    EXPECT_EQ(screen->diagramm(), desktop);
    EXPECT_EQ(screen->diagView()->diagramm(), desktop);
    EXPECT_EQ(canvasesInScrollView(), 1);
    EXPECT_FALSE(screen->isFocusRect());
    EXPECT_FALSE(screen->isPadViewShown());
    EXPECT_EQ(screen->diagView()->editMode(), EditModeView);
    EXPECT_FALSE(screen->rollUpItem()->isEnabled());  // the Desktop is the root
}

TEST_F(DiagramScreen, ATapOnTheDrillDownMarkOpensTheFolderAndTheRollUpButtonComesBack) {
    open();
    auto folder = object("My first diagram");
    const Rect r = folder->rect();
    ASSERT_TRUE(driver::tapIn(*screen->diagView(), {r.x + r.width - 15, r.y + 15}));
    driver::settle();
    EXPECT_EQ(screen->diagramm(), folder->drillDown());
    EXPECT_EQ(screen->diagView()->diagramm(), folder->drillDown());
    auto* rollUpButton = screen->rollUpItem()->customView().get();
    ASSERT_TRUE(rollUpButton);
    ASSERT_TRUE(driver::tapView(*rollUpButton));
    driver::settle();
    EXPECT_EQ(screen->diagramm(), desktop);
    // Back on the Desktop, the folder is in view again.
    const Rect visible = screen->scrollView()->bounds();
    EXPECT_TRUE(visible.contains(Rect{r.x, r.y, r.width, r.height}));
}

TEST_F(DiagramScreen, ShowingByIdentifier) {
    open();
    auto inner = object("My first diagram")->drillDown();
    screen->drillDownTo(inner, object("My first diagram")->rect());
    driver::settle();

    // The parent's identifier rolls up (with the animation, through the canvas).
    screen->showDiagramm(desktop->kivID());
    driver::settle();
    EXPECT_EQ(screen->diagramm(), desktop);

    // An identifier that loads nothing keeps the diagram.
    screen->showDiagramm(987654);
    EXPECT_EQ(screen->diagramm(), desktop);
    screen->showDiagramm(0);
    EXPECT_EQ(screen->diagramm(), desktop);

    // Another diagram resets the canvas in place: no new canvas, view mode, pad hidden.
    auto canvas = screen->diagView();
    screen->showDiagramm(inner->kivID());
    driver::settle();
    EXPECT_EQ(screen->diagramm(), inner);
    EXPECT_EQ(screen->diagView(), canvas);
    EXPECT_EQ(canvas->diagramm(), inner);
    EXPECT_EQ(canvas->editMode(), EditModeView);
    EXPECT_FALSE(screen->isPadViewShown());

    // Its own identifier scrolls to the top-left corner.
    screen->scrollView()->setContentOffset({0, 200});
    screen->showDiagramm(inner->kivID());
    driver::settle();
    EXPECT_LE(screen->scrollView()->contentOffset().y, 0);
}

TEST_F(DiagramScreen, DrillingIntoAnEmptyLockedDiagramStaysInViewMode) {
    open();
    auto folder = object("Import folder");
    ASSERT_TRUE(folder && folder->haveDrillDown());
    auto inner = folder->drillDown();
    inner->setIsHiddenOrLocked(true);
    screen->drillDownTo(inner, folder->rect());
    driver::settle();
    EXPECT_EQ(screen->diagView()->editMode(), EditModeView);
    EXPECT_FALSE(screen->isPadViewShown());
    // A locked diagram offers neither undo nor the segments.
    auto roles = toolbarRoles(*screen);
    EXPECT_EQ(std::count(roles.begin(), roles.end(), "segments"), 0);
    EXPECT_EQ(std::count(roles.begin(), roles.end(), "undo"), 0);
}

TEST_F(DiagramScreen, LowMemoryModeSwitchesWithoutASecondCanvas) {
    open();
    delegate->setIsLowMemoryMode(true);
    auto canvas = screen->diagView();
    auto folder = object("My first diagram");
    screen->drillDownTo(folder->drillDown(), folder->rect());
    EXPECT_EQ(screen->diagView(), canvas);
    EXPECT_EQ(canvas->diagramm(), folder->drillDown());
    EXPECT_EQ(canvasesInScrollView(), 1);
}

TEST_F(DiagramScreen, AListChoiceInAnotherDiagramSwitchesToIt) {
    open();
    auto folder = object("My first diagram");
    auto inner = folder->drillDown();
    auto task = kivObject::createWithName(std::string("Task"), Rect{300, 300, 150, 120});
    inner->addObject(task);
    inner->save();
    screen->selectedItem(kivListItem(task->kivID(), inner->kivID()));
    EXPECT_EQ(screen->diagramm(), inner);
    EXPECT_EQ(screen->diagView()->diagramm(), inner);
    // An item of the shown diagram stays there.
    screen->selectedItem(kivListItem(task->kivID(), inner->kivID()));
    EXPECT_EQ(screen->diagramm(), inner);
}

// The canvas's top inset is the toolbar's bottom on every idiom and orientation, at launch and
// after turning; what the screen scrolls to (the top corner, an object, a drill-down) lands
// below the toolbar, not under it.
TEST_F(DiagramScreen, WhatItScrollsToLandsBelowTheToolbar) {
    struct Case {
        const char* name;
        Idiom idiom;
        bool portrait;
        Orientation turnTo;
    } cases[] = {
        {"tablet landscape", Idiom::Tablet, false, Orientation::Portrait},
        {"tablet portrait", Idiom::Tablet, true, Orientation::LandscapeLeft},
        {"phone portrait", Idiom::Phone, true, Orientation::LandscapeLeft},
        {"phone landscape", Idiom::Phone, false, Orientation::Portrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProcessState();
        open(c.idiom, c.portrait);
        auto* scroll = screen->scrollView();
        const auto toolbarBottom = [&] {
            const Rect bar = screen->toolbar()->frame();
            return bar.y + bar.height;
        };
        // Where a canvas rectangle shows on the screen.
        const auto onScreen = [&](const Rect& r) { return screen->diagView()->convertRect(r, screen->view().get()); };
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(scroll->contentInset().top, toolbarBottom());
            // Scrolled away, then to an object near the top: it shows whole below the bar.
            scroll->setContentOffset({0, 400});
            auto folder = object("My first diagram");
            ASSERT_TRUE(folder);
            screen->focusToObject(folder);
            driver::settle();
            EXPECT_GE(onScreen(folder->rect()).y, toolbarBottom());
            scroll->setContentOffset({0, 400});
            screen->focusToRect(Rect{0, 0, 10, 10});
            driver::settle();
            EXPECT_GE(onScreen(Rect{0, 0, 10, 10}).y, toolbarBottom() - 1e-9);
        };
        check("at launch");
        ViewController::rotateInterface(c.turnTo);
        driver::settle();
        check("after turning");
        // Into a drill-down and back up: the top of each diagram is below the bar.
        ASSERT_TRUE(object("My first diagram"));
        screen->showDiagramm(object("My first diagram")->drillDown()->kivID());
        driver::settle();
        EXPECT_GE(onScreen(Rect{0, 0, 10, 10}).y, toolbarBottom() - 1e-9);
        screen.reset();
        ui.reset();
    }
}

TEST(DiagramScreenToolbar, TheWidthBudgetDecidesWhatFits) {
    struct Case {
        Idiom idiom;
        bool portrait;
        Size size;
        std::vector<std::string> roles;
    } cases[] = {
        // 768 - 40 - 110 - 250 = 368: everything.
        {Idiom::Tablet, true, {768, 1024}, {"rollUp", "item", "item", "item", "spacer", "item", "item", "flex", "undo", "segments"}},
        // 375 - 20 - 110 - 160 = 85: no queues, no Gantt, the timing button after a spacer.
        {Idiom::Phone, true, {375, 667}, {"rollUp", "item", "item", "spacer", "item", "flex", "segments"}},
        // 320 - 20 - 110 - 160 = 30: only the fixed items.
        {Idiom::Phone, true, {320, 568}, {"rollUp", "item", "item", "flex", "segments"}},
    };
    for (const auto& c : cases) {
        uitest::Screen ui(c.idiom, c.portrait);
        Device::setScreenSize(c.size);
        ui.window->setFrame(Rect{{0, 0}, c.size});
        Clock::set(coretest::kNow);
        auto delegate = AppDelegate_Shared::create();
        delegate->applicationDidFinishLaunchingBase();
        auto screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(delegate->rootDiagramm());
        ui.show(screen);
        EXPECT_EQ(toolbarRoles(*screen), c.roles) << c.size.width;
        EXPECT_EQ(screen->editModes()->frame().width, c.size.width > 450 ? 250 : 160);
        screen.reset();
        delegate.reset();
        platform::resetProcessState();
    }
}

TEST_F(DiagramScreen, SegmentsFollowTheCanvasAndSwitchItsMode) {
    open();
    auto canvas = screen->diagView();
    EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), kivDiagViewController::SegmentView);
    struct Case {
        long segment;
        int32_t mode;
    } cases[] = {
        {kivDiagViewController::SegmentEdit, EditModeEdit},
        {kivDiagViewController::SegmentNewLink, EditModeNewLink},
        {kivDiagViewController::SegmentDelete, EditModeDelete},
        {kivDiagViewController::SegmentNewObject, EditModeNewObject},
        {kivDiagViewController::SegmentView, EditModeView},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(driver::selectSegment(*screen->editModes(), c.segment)) << c.segment;
        EXPECT_EQ(canvas->editMode(), c.mode) << c.segment;
        EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), c.segment);
        // The fit controls show in every edit mode.
        EXPECT_EQ(canvas->fitLayer()->alpha(), c.mode == EditModeView ? 0 : 1) << c.segment;
    }
    EXPECT_FALSE(screen->isPadViewShown());  // view mode hides the pad the new-object segment showed
}

// Either answer to the delete prompt ends the delete mode (a tap outside the sheet counts as
// Cancel): the mode control then shows the edit mode in effect, so the next tap is not taken
// for a deletion it will not be.
TEST_F(DiagramScreen, AnAnswerToTheDeletePromptShowsTheEditModeAgain) {
    open();
    auto canvas = screen->diagView();
    auto target = object("My first diagram");
    ASSERT_TRUE(target);
    const Rect r = target->rect();
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "Delete" : "tap outside");
        ASSERT_TRUE(driver::selectSegment(*screen->editModes(), kivDiagViewController::SegmentDelete));
        ASSERT_TRUE(driver::tapIn(*canvas, {r.x + r.width / 2, r.y + r.height / 2}));
        driver::settle();
        ASSERT_NE(canvas->deleteSheet(), nullptr);
        ASSERT_TRUE(deleting ? driver::tapAlertButton("Delete") : driver::tapOutsidePopover());
        driver::settle();
        EXPECT_EQ(canvas->deleteSheet(), nullptr);
        EXPECT_EQ(canvas->editMode(), EditModeEdit);
        EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), kivDiagViewController::SegmentEdit);
    }
    EXPECT_FALSE(object("My first diagram"));
}

TEST_F(DiagramScreen, TheTimingModeSwapsItsButtonAndTheToolbarTint) {
    open(Idiom::Tablet, true);
    auto has = [&](const std::shared_ptr<BarButtonItem>& wanted) {
        for (const auto& item : screen->toolbar()->items())
            if (item == wanted) return true;
        return false;
    };
    const auto before = screen->toolbar()->items();
    screen->switchTiming();
    EXPECT_EQ(kivObject::timingMode(), 1);
    const auto after = screen->toolbar()->items();
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_EQ(changed, 1);
    screen->switchTiming();
    EXPECT_EQ(kivObject::timingMode(), 0);
    EXPECT_TRUE(has(before[6]));
}

TEST_F(DiagramScreen, ScrollLockFollowsWhatCanScrollAndTheMode) {
    open();
    auto* control = screen->scrollControl().get();
    auto* scroll = screen->scrollView();
    // The Desktop (1024 x 768) under the toolbar scrolls up and down only.
    control->setHV();
    EXPECT_FALSE(control->isH());
    EXPECT_TRUE(control->isV());
    EXPECT_EQ(control->alpha(), 0);  // view mode hides it
    screen->editModeAction(kivDiagViewController::SegmentEdit);
    driver::settle();
    EXPECT_EQ(control->alpha(), 1);
    EXPECT_TRUE(screen->isScrollEnabled());

    // A tap locks scrolling; the canvas's edit end then leaves it off.
    ASSERT_TRUE(driver::tapView(*control));
    EXPECT_TRUE(control->isBlock());
    EXPECT_FALSE(scroll->isScrollEnabled());
    screen->objectEditingDone();
    EXPECT_FALSE(scroll->isScrollEnabled());
    EXPECT_FALSE(screen->isScrollEnabled());
    // View mode unlocks.
    screen->editModeAction(kivDiagViewController::SegmentView);
    driver::settle();
    EXPECT_FALSE(control->isBlock());
    EXPECT_TRUE(scroll->isScrollEnabled());
    EXPECT_EQ(control->alpha(), 0);

    // A diagram that fits keeps the control invisible even in edit mode, and nothing scrolls.
    desktop->setRect(Rect{0, 0, 400, 300});
    screen->diagView()->resetDiagrammFrame();
    screen->editModeAction(kivDiagViewController::SegmentEdit);
    driver::settle();
    EXPECT_FALSE(control->isH());
    EXPECT_FALSE(control->isV());
    EXPECT_EQ(control->alpha(), 0);
    EXPECT_FALSE(screen->isScrollEnabled());
}

TEST(ScrollLockControl, DrawsBracketsOnlyWhenLocked) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 300, 300});
    scroll->setContentSize({600, 600});
    kivDiagScrollControlView control(Rect{0, 0, 30, 30});
    control.setScrollToControl(scroll);
    control.setHV();
    gfx::RecordingContext plain;
    control.drawRect(plain, control.bounds());
    EXPECT_TRUE(plain.ops("stroke").empty());
    control.touchesEnded({}, Event(0, {}));
    EXPECT_TRUE(control.isBlock());
    gfx::RecordingContext locked;
    control.drawRect(locked, control.bounds());
    ASSERT_EQ(locked.ops("stroke").size(), 1u);
    // Four brackets of three segments each, red.
    EXPECT_EQ(locked.ops("moveTo").size() - plain.ops("moveTo").size(), 4u);
    EXPECT_EQ(locked.ops("stroke")[0].strokeColor, gfx::Color::rgba(1.0, 0.2, 0.0, 1));
}

TEST_F(DiagramScreen, TheDesktopAfterAFirstLaunch) {
    open();
    uitest::compareWithReference("diagram-desktop-tablet.png");
}

TEST_F(DiagramScreen, TheDesktopOnAPhone) {
    open(Idiom::Phone, true);
    uitest::compareWithReference("diagram-desktop-phone.png");
}

// The drill-down into the empty first folder: the pad comes in with its hide button, whose
// artwork shows at the button's outer end, on both form factors.
TEST_F(DiagramScreen, TheDrillDownWithThePadOnATablet) {
    open();
    auto folder = object("My first diagram");
    const Rect r = folder->rect();
    ASSERT_TRUE(driver::tapIn(*screen->diagView(), {r.x + r.width - 15, r.y + 15}));
    driver::settle();
    ASSERT_TRUE(screen->isPadViewShown());
    ASSERT_TRUE(screen->hidePadButton()->imageForState(ControlStateNormal));
    uitest::compareWithReference("diagram-drilldown-pad-tablet.png");
}

TEST_F(DiagramScreen, TheDrillDownWithThePadOnAPhone) {
    open(Idiom::Phone, true);
    auto folder = object("My first diagram");
    screen->drillDownTo(folder->drillDown(), folder->rect());
    driver::settle();
    ASSERT_TRUE(screen->isPadViewShown());
    uitest::compareWithReference("diagram-drilldown-pad-phone.png");
}

TEST_F(DiagramScreen, TheUndoMenuOnTheTablet) {
    open();
    auto canvas = screen->diagView();
    canvas->edit();
    // Two deletions, one of them undone: the menu offers both an undo and a redo.
    for (const char* name : {"My first diagram", "Import folder"}) {
        auto obj = object(name);
        ASSERT_TRUE(obj) << name;
        canvas->selectObject(obj);
        canvas->deleteSelected();
        driver::settle();
    }
    canvas->undoManager()->undo();
    driver::settle();
    screen->showUndoMenu();
    driver::settle();
    ASSERT_TRUE(canvas->presentPopover());
    EXPECT_TRUE(canvas->presentPopover()->isPopoverVisible());
    EXPECT_TRUE(driver::findByText("Undo deleting object"));
    EXPECT_TRUE(driver::findByText("Redo deleting object"));
    uitest::compareWithReference("undo-menu-tablet.png");
    // One touch performs the step and closes the menu.
    ASSERT_TRUE(driver::tapText("Redo deleting object"));
    EXPECT_EQ(canvas->presentPopover(), nullptr);
    EXPECT_FALSE(object("Import folder"));
}

// After an import the diagram screen shows the copy, and a note says which file it was and
// where the copy now is: a folder of the import folder, named after the file (extension
// included) for a diagram archive and after the diagram for an exchange file.
TEST_F(DiagramScreen, AnImportShowsTheCopyWithANoteOfWhatAndWhere) {
    open();
    auto original = kivDiagramm::diagrammWithName(std::string("Sprint plan"), kivObject::defaultDiagrammRect());
    original->addNewObject(makeRecord<kivProcess>("Plan sprint", Rect{62, 82, 150, 120}));
    original->save();
    const auto folder = std::filesystem::path(Paths::dataFolder()) / "handed-over";
    std::filesystem::create_directories(folder);
    const std::string pvd = (folder / "Sprint-plan.pvd").string(), lnt = (folder / "Sprint-plan.lnt").string();
    ASSERT_TRUE(AtomicFile::write(pvd, DiagramFile::makePVNData(*original)));
    ASSERT_TRUE(kivLntArchiver(lnt, false).exportDiagram(original));

    for (const std::string& path : {pvd, lnt}) {
        const std::string name = std::filesystem::path(path).filename().string();
        SCOPED_TRACE(name);
        screen->importFile(path);
        Jobs::shared().waitForJob();
        RunLoop::main().advance(1);
        driver::settle();
        const auto entry = delegate->importFolderDiagramm()->kivObjects().back();
        const std::string entryName = path == lnt ? "Sprint plan" : name;
        EXPECT_EQ(entry->name(), entryName);
        ASSERT_TRUE(entry->drillDown());
        EXPECT_EQ(screen->diagramm(), entry->drillDown());
        EXPECT_EQ(screen->diagramm()->name(), "Sprint plan");
        const auto alerts = AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->alertTitle(), "File imported");
        EXPECT_EQ(alerts[0]->message(), "“" + name + "” was imported as a copy into “Import folder › " + entryName + "”.");
        if (path == lnt) uitest::compareWithReference("import-note-tablet.png");
        alerts[0]->cancel();
        driver::settle();
    }
}

namespace {

// A job's hold on the model, taken and let go on a thread of its own.
class HeldModel {
public:
    HeldModel() : thread_([this] {
        platform::lockModel();
        held_.set_value();
        release_.get_future().wait();
        platform::unlockModel();
    }) {
        held_.get_future().wait();
    }
    ~HeldModel() { release(); }
    void release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_, release_;
    std::thread thread_;
};

TEST_F(DiagramScreen, ADeferredToolbarRebuildWaitsWhileAJobHoldsTheModel) {
    open();
    // The segments show Edit while the canvas is in view mode: a rebuild puts them right.
    screen->editModes()->setSelectedSegmentIndex(kivDiagViewController::SegmentEdit);
    HeldModel job;
    screen->viewDidLayoutSubviews();
    RunLoop::main().runUntilIdle();
    // The rebuild reads the model: it waits for the job.
    EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), kivDiagViewController::SegmentEdit);
    job.release();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(screen->editModes()->selectedSegmentIndex(), kivDiagViewController::SegmentView);
}

}  // namespace

TEST_F(DiagramScreen, ThePhoneShowsTheBufferHintAndTheTimingPanelOverTheWholeScreen) {
    open(Idiom::Phone, true);
    auto folder = object("My first diagram");
    ASSERT_TRUE(folder);
    screen->showTOCBuffWarnViewFor(HintedElement{folder}, 2);
    driver::settle();
    auto* hint = driver::find<kivDiagTOCWarnView>(screen->view().get());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->frame(), screen->view()->bounds());
    // The phone's timing panel covers the screen as well, over everything.
    hint->removeFromSuperview();
    screen->diagView()->highliteObject(folder);
    screen->showTimingViewFor(folder);
    driver::settle();
    auto* panel = dynamic_cast<kivTimingView*>(screen->view()->subviews().back().get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), screen->view()->bounds());
    ASSERT_TRUE(panel->kivDelegate());
    EXPECT_EQ(panel->kivDelegate()->object(), folder);
    panel->removeFromSuperview();
    // The picture viewer covers the screen.
    screen->showImage(std::make_shared<platform::Image>(*canvasArtwork("tocWarnET.png")), Rect{0, 0, 10, 10});
    auto* viewer = dynamic_cast<kivShowImageView*>(screen->view()->subviews().back().get());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->frame(), screen->view()->bounds());
    viewer->removeFromSuperview();
}

// A moved object over an object it would go into: the edit frame shows the drop state and
// marks that object whole, on both form factors; the release moves it in, one undo step.
void DiagramScreen::dragOntoAnother(Idiom idiom) {
    open(idiom, idiom == Idiom::Phone);
    auto folder = object("My first diagram");
    screen->drillDownTo(folder->drillDown(), folder->rect());
    driver::settle();
    auto inner = folder->drillDown();
    auto pack = makeRecord<kivProcess>("Pack parcel", {62, 102, 150, 120});
    auto ship = makeRecord<kivProcess>("Ship parcel", {262, 302, 150, 120});
    inner->addNewObject(pack);
    inner->addNewObject(ship);
    inner->linkFrom(pack, ship);
    ASSERT_TRUE(driver::selectSegment(*screen->editModes(), kivDiagViewController::SegmentEdit));
    auto canvas = screen->diagView();
    auto inWindow = [&](Point p) { return canvas->convertPoint(p, nullptr); };
    const Point from{pack->rect().midX(), pack->rect().midY()};
    const Point to{ship->rect().midX(), ship->rect().midY() + 20};
    ui->host.touchDown(inWindow(from));
    platform::RunLoop::main().advance(1);  // past the touch delay
    driver::settle();
    for (int i = 1; i <= 10; ++i) {
        ui->host.touchMove(inWindow({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10}));
        driver::settle();
    }
    ASSERT_EQ(canvas->editMode(), EditModeObjectSelected);
    EXPECT_TRUE(canvas->editFrameLayer()->isDrop());
    EXPECT_EQ(canvas->pointedObject(), ship);
    // The layer takes the whole mark in.
    const Rect mark{ship->rect().x - 10, ship->rect().y - 10, ship->rect().width + 20, ship->rect().height + 20};
    EXPECT_EQ(canvas->editFrameLayer()->frame().unionWith(mark), canvas->editFrameLayer()->frame());
    uitest::compareWithReference(idiom == Idiom::Tablet ? "drop-target-tablet.png" : "drop-target-phone.png");

    ui->host.touchUp(inWindow(to));
    driver::settle();
    EXPECT_FALSE(canvas->editFrameLayer()->isDrop());
    EXPECT_EQ(canvas->pointedObject(), nullptr);
    ASSERT_TRUE(ship->haveDrillDown());
    EXPECT_EQ(ship->drillDown()->kivObjects().size(), 1u);
    EXPECT_EQ(canvas->undoManager()->undoMenuItemTitle(), "Undo drag and drill");
}

// A quick link dragged from the link handle to free ground on the screen, whose scroll view
// would take a drag: the band and the candidate follow the finger through every move, and the
// release makes the object where the candidate was last drawn.
TEST_F(DiagramScreen, AQuickLinkFollowsTheFingerAndMakesTheObjectWhereItsCandidateWas) {
    open();
    auto folder = object("My first diagram");
    screen->drillDownTo(folder->drillDown(), folder->rect());
    driver::settle();
    auto inner = folder->drillDown();
    auto pack = makeRecord<kivProcess>("Pack parcel", {102, 102, 150, 120});
    inner->addNewObject(pack);
    ASSERT_TRUE(driver::selectSegment(*screen->editModes(), kivDiagViewController::SegmentEdit));
    auto canvas = screen->diagView();
    auto inWindow = [&](Point p) { return canvas->convertPoint(p, nullptr); };
    auto press = [&](Point p) {
        ui->host.touchDown(inWindow(p));
        platform::RunLoop::main().advance(1);  // past the touch delay
        driver::settle();
    };
    press({pack->rect().midX(), pack->rect().midY()});
    ui->host.touchUp(inWindow({pack->rect().midX(), pack->rect().midY()}));
    driver::settle();
    ASSERT_EQ(canvas->editedObject(), pack);
    // The link handle at (x + w + 25, y + 10).
    const Point from{pack->rect().maxX() + 25, pack->rect().y + 10};
    const Point to{620, 470};
    press(from);
    ASSERT_EQ(canvas->editMode(), EditModeQuickLink);
    Rect drawn;
    for (int i = 1; i <= 40; ++i) {
        const Point p{from.x + (to.x - from.x) * i / 40, from.y + (to.y - from.y) * i / 40};
        ui->host.touchMove(inWindow(p));
        driver::settle();
        ASSERT_EQ(canvas->editMode(), EditModeQuickLink) << i;
        EXPECT_NEAR(canvas->ancorPoint().x, p.x, 1e-6) << i;
        EXPECT_NEAR(canvas->ancorPoint().y, p.y, 1e-6) << i;
        EXPECT_TRUE(canvas->editFrameLayer()->frame().contains(p)) << i;
        drawn = canvas->rectForQLinkObject();
    }
    ASSERT_NE(drawn.width, 0);
    EXPECT_TRUE(canvas->editFrameLayer()->frame().contains(drawn));
    ui->host.touchUp(inWindow(to));
    driver::settle();
    ASSERT_EQ(inner->kivObjects().size(), 2u);
    EXPECT_EQ(inner->kivObjects().back()->rect(), drawn);
    EXPECT_EQ(canvas->editedObject(), inner->kivObjects().back());
}

TEST_F(DiagramScreen, AnObjectDraggedOverAnotherMarksTheDropTargetOnATablet) { dragOntoAnother(Idiom::Tablet); }

TEST_F(DiagramScreen, AnObjectDraggedOverAnotherMarksTheDropTargetOnAPhone) { dragOntoAnother(Idiom::Phone); }
