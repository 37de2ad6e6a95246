// The canvas's touch machine driven as a user drives it: touches injected through the
// headless host (down, moves, up) with the settable clock, each sequence checked by the model
// afterwards - the mode, the selection, the objects' rectangles, the undo step it left.
// Also the transition table itself, the thresholds at their edges, new objects, insertion
// and deletion by touch with its confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditGuidesLayer.h"
#include "canvas/view/TouchMachine.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/CanvasInWindow.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::ui::MenuController;
namespace tmc = touchmachine;

namespace {

class TouchScreen : public canvastest::QuietDiagViewDelegate {
public:
    void willStartEditObject() override { ++starts; }
    void objectEditingDone() override { ++dones; }
    bool isScrollEnabled() override { return scrollEnabled; }
    bool scrollEnabled = false;
    int starts = 0, dones = 0;
};

// A stored diagram of three processes, a→b linked, on a canvas filling a key window, in
// edit mode. The canvas's points are the window's.
class TouchMachine : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = makeRecord<kivProcess>("A", {112, 112, 150, 100});
        b = makeRecord<kivProcess>("B", {412, 112, 150, 100});
        c = makeRecord<kivProcess>("C", {112, 412, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        ab = d->linkFrom(a, b);
        d->save();
        canvas = canvastest::canvasInWindow(d, &screen, window, root);
        canvas->edit();
        host.runUntilIdle();
    }
    void TearDown() override {
        MenuController::shared().setMenuVisible(false);
        for (const auto& alert : platform::ui::AlertController::visibleAlerts()) alert->cancel();
        host.runUntilIdle();
        canvas.reset();
        root.reset();
        window.reset();
    }

    void down(Point p) {
        host.touchDown(p);
        host.runUntilIdle();
    }
    void move(Point p) {
        host.touchMove(p);
        host.runUntilIdle();
    }
    void up(Point p) {
        host.touchUp(p);
        host.runUntilIdle();
    }
    void tap(Point p) {
        down(p);
        up(p);
    }
    // A finger from `from` to `to` in `steps` moves, lifted at `to`.
    void drag(Point from, Point to, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        up(to);
    }
    static Point centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    platform::UndoManager& undo() { return *canvas->undoManager(); }
    // One step back or forth, and what follows it in the run loop.
    void undoStep() {
        undo().undo();
        host.runUntilIdle();
    }
    void redoStep() {
        undo().redo();
        host.runUntilIdle();
    }
    bool menuShows(const std::string& title) {
        if (!MenuController::shared().isMenuVisible()) return false;
        for (const auto& item : MenuController::shared().shownItems())
            if (item.title == title) return true;
        return false;
    }
    bool customMenuItem(const std::string& title) {
        for (const auto& item : MenuController::shared().menuItems())
            if (item.title == title) return true;
        return false;
    }

    platform::host::HeadlessHost host;
    TouchScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivDiagView> canvas;
};

// The margin the placement keeps around every object.
bool meetsWithMargin(const Rect& r, const Rect& other) {
    const double m = 10;
    return r.x < other.x + other.width + m && other.x - m < r.x + r.width && r.y < other.y + other.height + m &&
           other.y - m < r.y + r.height;
}

}  // namespace

// ---- the table ----

TEST(TouchTransitions, EachSituationHasTheRowThePartGives) {
    using tmc::Action;
    using tmc::Gesture;
    using tmc::Target;
    struct Case {
        int32_t mode;
        bool withSet;
        Gesture gesture;
        Target target;
        std::optional<Action> action;
        int32_t next;
    };
    const std::vector<Case> cases = {
        {EditModeEdit, false, Gesture::Press, Target::OrderBadge, Action::StartOrderDrag, EditModeListOrderDrag},
        {EditModeView, false, Gesture::Press, Target::Object, Action::ViewPress, tmc::kModeKept},
        {EditModeListOrderDrag, false, Gesture::Press, Target::Object, Action::EndOrderMode, tmc::kModeResting},
        {EditModeEdit, false, Gesture::Press, Target::Empty, Action::RubberBand, EditModeSelectionFrame},
        {EditModeEdit, false, Gesture::Press, Target::Object, Action::SelectObject, EditModeObjectSelected},
        {EditModeEdit, false, Gesture::Press, Target::Link, Action::EditLink, EditModeLinkEdit},
        {EditModeEdit, false, Gesture::Press, Target::DrillMark, Action::DrillDown, tmc::kModeKept},
        {EditModeEdit, true, Gesture::Press, Target::SetHandle, Action::ResizeSet, EditModeSelectionFrame},
        {EditModeEdit, true, Gesture::Press, Target::InsideSet, Action::MoveSet, EditModeSelectionMove},
        {EditModeEdit, true, Gesture::Press, Target::Object, Action::AddToSet, EditModeEdit},
        {EditModeEdit, true, Gesture::Press, Target::Link, Action::DropSet, EditModeEdit},
        {EditModeEdit, true, Gesture::Press, Target::Empty, Action::DropSet, EditModeEdit},
        {EditModeNewObject, false, Gesture::Press, Target::FreePoint, Action::NewRect, EditModeNewObjectRect},
        {EditModeNewObject, false, Gesture::Press, Target::Empty, std::nullopt, 0},
        {EditModeObjectSelected, false, Gesture::Press, Target::ObjectHandle, Action::ResizeObject, EditModeHandleDrag},
        {EditModeObjectSelected, false, Gesture::Press, Target::LinkHandle, Action::QuickLink, EditModeQuickLink},
        {EditModeObjectSelected, false, Gesture::Press, Target::Empty, Action::Deselect, EditModeEdit},
        {EditModeObjectSelected, false, Gesture::Press, Target::Link, Action::Deselect, EditModeLinkEdit},
        {EditModeObjectSelected, false, Gesture::Press, Target::Selected, Action::KeepObject, tmc::kModeKept},
        {EditModeHandleDrag, false, Gesture::Press, Target::Object, Action::SelectObject, EditModeObjectSelected},
        {EditModeDelete, false, Gesture::Press, Target::Empty, Action::PickCandidate, EditModeDelete},
        {EditModeNewLink, false, Gesture::Press, Target::Object, Action::LinkGesture, tmc::kModeKept},
        // Releases.
        {EditModeNewObjectRect, false, Gesture::Release, Target::Accepted, Action::OpenNewRect, tmc::kModeKept},
        {EditModeNewObjectRect, false, Gesture::Release, Target::Refused, Action::RefuseNewRect, EditModeNewObject},
        {EditModeObjectSelected, false, Gesture::Release, Target::DrillTarget, Action::DragAndDrill, tmc::kModeKept},
        {EditModeHandleDrag, false, Gesture::Release, Target::DrillTarget, Action::SettleObject, EditModeObjectSelected},
        {EditModeHandleDrag, false, Gesture::Release, Target::Selected, Action::SettleObject, EditModeObjectSelected},
        {EditModeSelectionFrame, true, Gesture::Release, Target::DrillTarget, Action::DragAndDrill, EditModeEdit},
        {EditModeSelectionMove, true, Gesture::Release, Target::InsideSet, Action::SettleSet, EditModeEdit},
        {EditModeSelectionFrame, true, Gesture::Release, Target::Empty, Action::EndEmptySet, EditModeEdit},
        {EditModeDelete, true, Gesture::Release, Target::Any, Action::OfferDeletion, tmc::kModeKept},
        {EditModeQuickLink, false, Gesture::Release, Target::Any, Action::LinkGesture, tmc::kModeKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " set " << c.withSet << " target " << int(c.target));
        const auto row = tmc::transitionFor(c.mode, c.withSet, c.gesture, c.target);
        ASSERT_EQ(row.has_value(), c.action.has_value());
        if (!row) continue;
        EXPECT_EQ(row->action, *c.action);
        EXPECT_EQ(row->next, c.next);
    }
}

TEST(TouchTransitions, HandleGeometry) {
    const Rect r{100, 100, 150, 100};
    EXPECT_EQ(tmc::handleCentre(1, r), (Point{260, 210}));
    EXPECT_EQ(tmc::handleCentre(4, r), (Point{90, 150}));
    EXPECT_EQ(tmc::handleCentre(7, r), (Point{275, 110}));
    // The square's edge is inside; a hair beyond is not.
    EXPECT_TRUE(tmc::inSquare({280, 210}, {260, 210}, tmc::kHandleSquare));
    EXPECT_FALSE(tmc::inSquare({280.01, 210}, {260, 210}, tmc::kHandleSquare));
    EXPECT_TRUE(tmc::inSquare({315, 110}, {275, 110}, tmc::kLinkHandleSquare));
    // Group placements: box has every handle, lanes only their axis.
    EXPECT_TRUE(tmc::groupMarkerAllowed(0, 1));
    EXPECT_FALSE(tmc::groupMarkerAllowed(1, 1));
    EXPECT_FALSE(tmc::groupMarkerAllowed(1, 2));
    EXPECT_TRUE(tmc::groupMarkerAllowed(1, 3));
    EXPECT_TRUE(tmc::groupMarkerAllowed(2, 4));
    EXPECT_FALSE(tmc::groupMarkerAllowed(2, 5));
    // The left handle dragged far right stops at the minimum width, the right edge put.
    EXPECT_EQ(tmc::resizedObjectRect(r, 4, {400, 150}), (Rect{230, 100, 20, 100}));
    EXPECT_EQ(tmc::resizedObjectRect(r, 1, {0, 0}), (Rect{100, 100, 20, 20}));
    EXPECT_EQ(tmc::resizedSetRect(r, 5, {0, 400}), (Rect{100, 410, 150, 0}));
}

// ---- object modes ----

TEST_F(TouchMachine, APressSelectsTheObjectAndATapOnEmptySpaceDeselects) {
    tap(centre(a->rect()));
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    EXPECT_EQ(canvas->editedObject(), a);
    // Selecting is a step; a second tap on the object adds none.
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoActionName(), "editing object");
    tap(centre(a->rect()));
    EXPECT_EQ(undo().undoCount(), 1u);
    // So soon it is a double tap, which opens the card; a tap outside closes it and ends the edit.
    ASSERT_TRUE(canvas->presentPopover());
    canvas->presentPopover()->dismissFromOutside();
    EXPECT_EQ(canvas->editedObject(), nullptr);
    tap(centre(a->rect()));
    EXPECT_EQ(canvas->editedObject(), a);

    tap({800, 600});
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(canvas->editedObject(), nullptr);
    EXPECT_EQ(canvas->editedSet(), nullptr);
}

// The edit state's check, which the checked build runs at the end of every touch, holds
// through a selection and its end, and names a state that no gesture may leave.
TEST_F(TouchMachine, TheEditStateCheckNamesAStateNoGestureLeaves) {
    EXPECT_EQ(canvas->verifyEditState(), "");
    tap(centre(a->rect()));
    ASSERT_EQ(canvas->editedObject(), a);
    EXPECT_EQ(canvas->verifyEditState(), "");
    canvas->setTextMode(TextModeName);  // and no editor open
    EXPECT_EQ(canvas->verifyEditState(), "a text mode without an open editor on the edited object");
    canvas->setTextMode(TextModeNone);
    tap({800, 600});
    EXPECT_EQ(canvas->editedObject(), nullptr);
    EXPECT_EQ(canvas->verifyEditState(), "");
}

TEST_F(TouchMachine, ADragMovesTheObjectWithItsLinkSnapsItAndUndoesInOneStep) {
    const Rect before = a->rect();
    const auto route = ab->copy();
    tap(centre(a->rect()));
    drag(centre(a->rect()), {centre(before).x + 603, centre(before).y + 203});
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    // Snapped to the grid lines 12 + 10k.
    EXPECT_EQ(a->rect(), (Rect{712, 312, 150, 100}));
    EXPECT_EQ(canvas->editRect(), a->rect());
    // The link's start left with the object: it lies on its border.
    const Point start = ab->points()[0].point;
    EXPECT_TRUE((Rect{711, 311, 152, 102}).contains(start)) << start.x << "," << start.y;

    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(a->rect(), before);
    ASSERT_EQ(ab->count(), route->count());
    for (int64_t i = 0; i < ab->count(); ++i) EXPECT_EQ(ab->points()[i].point, route->points()[i].point) << i;
}

// Pressed, dragged and released on a folder in one gesture: the press's selection is a step,
// the drag-and-drill another, whose undo puts the object back where it was before the drag
// and takes the drill-down made for it away; redo moves it in again. The same when the object
// was selected by a tap before.
TEST_F(TouchMachine, AnObjectReleasedOnAFolderMovesIntoItsDiagram) {
    auto folder = kivObject::kivObjectByType(ObjectTypeFolder);
    folder->setRect({712, 412, 150, 100});
    d->addNewObject(folder);
    host.runUntilIdle();
    auto ca = d->linkFrom(c, a);
    host.runUntilIdle();
    const Rect was = c->rect();
    const auto route = ca->packedPoints();
    for (const bool tappedFirst : {false, true}) {
        SCOPED_TRACE(tappedFirst ? "selected by a tap first" : "selected by the drag's press");
        if (tappedFirst) tap(centre(c->rect()));
        drag(centre(c->rect()), centre(folder->rect()));
        EXPECT_EQ(canvas->editedObject(), folder);
        EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 0);
        ASSERT_TRUE(folder->drillDown());
        ASSERT_EQ(folder->drillDown()->kivObjects().size(), 1u);
        EXPECT_EQ(folder->drillDown()->kivObjects().front()->name(), std::optional<std::string>("C"));
        EXPECT_EQ(undo().undoCount(), 2u);
        EXPECT_EQ(undo().undoActionName(), "drag and drill");
        undoStep();
        EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 1);
        EXPECT_EQ(c->rect(), was);
        // Its link is back too, along the route it had.
        EXPECT_EQ(d->linksAt(c.get()), (kivDiagramm::LinkList{ca}));
        EXPECT_EQ(ca->packedPoints(), route);
        EXPECT_FALSE(folder->haveDrillDown());
        // The selection before it is left, and changes nothing.
        EXPECT_EQ(undo().undoCount(), 1u);
        EXPECT_EQ(undo().undoActionName(), "editing object");
        redoStep();
        EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 0);
        ASSERT_TRUE(folder->haveDrillDown());
        EXPECT_EQ(folder->drillDown()->kivObjects().size(), 1u);
        undoStep();
        undoStep();
        EXPECT_EQ(c->rect(), was);
        EXPECT_FALSE(folder->haveDrillDown());
        EXPECT_FALSE(undo().canUndo());
    }
}

TEST_F(TouchMachine, EachGestureOnTheSelectedObjectIsAStepOfItsOwn) {
    const Rect r0 = a->rect();
    tap(centre(a->rect()));
    drag(centre(a->rect()), {centre(r0).x + 600, centre(r0).y + 200});
    const Rect r1 = a->rect();
    ASSERT_NE(r1, r0);
    // The bottom-right handle of the moved object.
    drag({r1.x + r1.width + 10, r1.y + r1.height + 10}, {r1.x + r1.width + 60, r1.y + r1.height + 40});
    const Rect r2 = a->rect();
    ASSERT_EQ(r2, (Rect{r1.x, r1.y, r1.width + 50, r1.height + 30}));
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(a->rect(), r1);
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(a->rect(), r0);
}

TEST_F(TouchMachine, AMovedObjectNeverLandsInAnotherObjectsMargin) {
    tap(centre(a->rect()));
    down(centre(a->rect()));
    // Straight through b, then onto it.
    for (int x = 190; x <= 490; x += 10) {
        move({static_cast<double>(x), 162});
        EXPECT_FALSE(meetsWithMargin(a->rect(), b->rect())) << "at x " << x;
    }
    up({490, 162});
    EXPECT_FALSE(meetsWithMargin(a->rect(), b->rect()));
}

TEST_F(TouchMachine, HandlesResizeDownToTheMinimumSize) {
    tap(centre(a->rect()));
    // The bottom-right handle, 10 pt outside the corner.
    drag({272, 222}, {322, 262});
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    EXPECT_EQ(a->rect(), (Rect{112, 112, 200, 140}));
    // The left handle dragged to the right: the width stops at 20, the right edge stays.
    down({102, 182});
    EXPECT_EQ(canvas->editMode(), EditModeHandleDrag);
    EXPECT_EQ(canvas->activeMarker(), 4);
    move({250, 182});
    move({400, 182});
    EXPECT_EQ(canvas->editRect().width, tmc::kMinObjectSide);
    EXPECT_EQ(canvas->editRect().x + canvas->editRect().width, 312);
    up({400, 182});
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
}

TEST_F(TouchMachine, AHandleSquareEndsAtItsEdge) {
    struct Case {
        double dx;
        int32_t mode;
    };
    // Handle 2 (right edge) of a lies at (272, 162); its square reaches 20 pt each way.
    for (const Case& k : std::vector<Case>{{20, EditModeHandleDrag}, {-20, EditModeHandleDrag}}) {
        canvas->edit();
        tap(centre(a->rect()));
        down({272 + k.dx, 162 + 19});
        EXPECT_EQ(canvas->editMode(), k.mode) << k.dx;
        up({272 + k.dx, 162 + 19});
    }
    // Just below handle 2's square (and outside every other handle) is no handle.
    canvas->edit();
    tap(centre(a->rect()));
    down({272 - 20, 162 + 20.5});
    EXPECT_EQ(canvas->activeMarker(), 0);
    up({272 - 20, 162 + 20.5});
}

TEST_F(TouchMachine, DragSignificanceAndTheLongPressEndBeyondThreePoints) {
    for (const double slop : {3.0, 3.01}) {
        SCOPED_TRACE(slop);
        canvas->edit();
        down({800, 600});  // a rubber band starts
        move({800 + slop, 600});
        EXPECT_EQ(canvas->isDragSignificant(), slop > 3.0);
        up({800 + slop, 600});
    }
    // The long press in view mode survives 3.0 and stops at 3.01.
    for (const double slop : {3.0, 3.01}) {
        SCOPED_TRACE(slop);
        canvas->view();
        host.runUntilIdle();
        down(centre(c->rect()));
        move({centre(c->rect()).x, centre(c->rect()).y + slop});
        host.advance(tmc::kLongPress + 0.01);
        EXPECT_EQ(canvas->editMode(), slop > 3.0 ? EditModeView : EditModeObjectSelected);
        EXPECT_EQ(canvas->editedObject() == c, slop == 3.0);
        up({centre(c->rect()).x, centre(c->rect()).y + slop});
    }
}

TEST_F(TouchMachine, ATapOnTheSelectionEndsBeyondTenThirdsAndASecondTapSoonOpensTheCard) {
    struct Case {
        double move;
        double wait;
        bool cardMenu;
    };
    const std::vector<Case> cases = {
        {3.33, 1.0, true},   // still a tap: the "Card" menu
        {3.34, 1.0, false},  // a drag
        {0, 0.39, false},    // a double tap opens the card instead of the menu
        {0, 0.41, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.move << " " << k.wait);
        // The card opened by the double tap of the case before closes first.
        if (canvas->presentPopover()) canvas->dismissCard();
        canvas->edit();
        MenuController::shared().setMenuVisible(false);
        tap(centre(c->rect()));
        host.advance(k.wait);
        const Point p{centre(c->rect()).x + 20, centre(c->rect()).y + 30};
        down(p);
        if (k.move != 0) move({p.x + k.move, p.y});
        up({p.x + k.move, p.y});
        EXPECT_EQ(menuShows("Card"), k.cardMenu);
        EXPECT_EQ(canvas->presentPopover() != nullptr, k.move == 0 && !k.cardMenu);
        EXPECT_EQ(c->rect(), (Rect{112, 412, 150, 100}));
    }
}

TEST_F(TouchMachine, AShortTapIsReplayedWhileTheCanvasCanScroll) {
    screen.scrollEnabled = true;
    down(centre(b->rect()));
    EXPECT_TRUE(canvas->isTouchDelayed());
    up(centre(b->rect()));
    EXPECT_FALSE(canvas->isTouchDelayed());
    EXPECT_EQ(canvas->editedObject(), b);
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);

    // A move within the delay is ignored; once held long enough the drag moves b.
    const Rect before = b->rect();
    down(centre(b->rect()));
    move({centre(before).x + 2, centre(before).y + 2});
    EXPECT_EQ(b->rect(), before);
    host.advance(tmc::kTouchDelay + 0.01);
    EXPECT_FALSE(canvas->isTouchDelayed());
    move({centre(before).x + 2, centre(before).y + 202});
    up({centre(before).x + 2, centre(before).y + 202});
    EXPECT_EQ(b->rect().y, before.y + 200);
}

TEST_F(TouchMachine, ACancelledDragStaysUnsnapped) {
    tap(centre(a->rect()));
    down(centre(a->rect()));
    move({centre(a->rect()).x + 603, centre(a->rect()).y + 207});
    host.touchCancel({0, 0});
    host.runUntilIdle();
    EXPECT_EQ(a->rect(), (Rect{715, 319, 150, 100}));
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
}

// ---- selection sets ----

TEST_F(TouchMachine, ARubberBandSelectsAndTheSetMovesAsOneUndoStep) {
    // From empty space across a and b.
    drag({100, 100}, {600, 240});
    ASSERT_NE(canvas->editedSet(), nullptr);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_TRUE(canvas->editedSet()->isMember(a.get()));
    EXPECT_TRUE(canvas->editedSet()->isMember(b.get()));
    EXPECT_FALSE(canvas->editedSet()->isMember(c.get()));

    const Rect ra = a->rect(), rb = b->rect();
    const Point inside = centre(a->rect());
    down(inside);
    EXPECT_EQ(canvas->editMode(), EditModeSelectionMove);
    for (int i = 1; i <= 10; ++i) move({inside.x + 60.0 * i, inside.y + 60.0 * i});
    up({inside.x + 600, inside.y + 600});
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(a->rect(), (Rect{ra.x + 600, ra.y + 600, ra.width, ra.height}));
    EXPECT_EQ(b->rect(), (Rect{rb.x + 600, rb.y + 600, rb.width, rb.height}));
    EXPECT_EQ(undo().undoActionName(), "moving selection");
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(a->rect(), ra);
    EXPECT_EQ(b->rect(), rb);
}

namespace {

// Every rectangle and every route point of the diagram, to be compared bit for bit.
struct DiagramGeometry {
    std::vector<Rect> rects;
    std::vector<std::vector<kivLinkPoint>> routes;
    bool operator==(const DiagramGeometry&) const = default;
};

DiagramGeometry diagramGeometry(const kivDiagramm& d) {
    DiagramGeometry g;
    for (const auto& o : d.kivObjects()) g.rects.push_back(o->rect());
    for (const auto& l : d.kivLinks()) g.routes.emplace_back(l->points(), l->points() + l->count());
    return g;
}

}  // namespace

// A selection holding a link drawn by hand, with links crossing its border, dragged by a finger
// whose steps are not whole points (as on a zoomed canvas) and snapped on release: undone, every
// rectangle and route is as before the drag; redone, as after it.
TEST_F(TouchMachine, ADraggedSelectionUndoesAndRedoesEveryRectangleAndRouteExactly) {
    canvas->newLink();
    down(centre(a->rect()));
    for (double y = 220; y <= 460; y += 40) move({187, y});
    up(centre(c->rect()));
    const auto drawn = d->kivLinks().back();
    ASSERT_EQ(drawn->from(), a);
    ASSERT_EQ(drawn->to(), c);
    d->linkFrom(b, c);
    canvas->edit();
    drag({100, 100}, {300, 540});
    ASSERT_NE(canvas->editedSet(), nullptr);
    ASSERT_EQ(canvas->editedSet()->kivObjects().size(), 2u);
    ASSERT_EQ(canvas->editedSet()->kivLinks().size(), 1u);

    const DiagramGeometry before = diagramGeometry(*d);
    const Point inside = centre(a->rect());
    down(inside);
    for (int i = 1; i <= 7; ++i) move({inside.x + 3.3 * i, inside.y + 21.7 * i});
    up({inside.x + 3.3 * 7, inside.y + 21.7 * 7});
    const DiagramGeometry after = diagramGeometry(*d);
    ASSERT_EQ(undo().undoActionName(), "moving selection");
    ASSERT_NE(a->rect(), before.rects[0]);
    for (size_t i = 0; i < after.routes.size(); ++i) EXPECT_NE(after.routes[i], before.routes[i]) << "link " << i;

    undoStep();
    EXPECT_EQ(diagramGeometry(*d), before);
    redoStep();
    EXPECT_EQ(diagramGeometry(*d), after);

    // A second drag of the same selection is a step of its own: each undo puts back the
    // geometry its drag started from.
    const Point moved = centre(a->rect());
    down(moved);
    for (int i = 1; i <= 5; ++i) move({moved.x - 7.9 * i, moved.y + 2.6 * i});
    up({moved.x - 7.9 * 5, moved.y + 2.6 * 5});
    const DiagramGeometry second = diagramGeometry(*d);
    ASSERT_NE(second, after);
    undoStep();
    EXPECT_EQ(diagramGeometry(*d), after);
    undoStep();
    EXPECT_EQ(diagramGeometry(*d), before);
    redoStep();
    EXPECT_EQ(diagramGeometry(*d), after);
    redoStep();
    EXPECT_EQ(diagramGeometry(*d), second);
}

// A selection whose members lie off the grid (imported, or left so by a cancelled drag) is
// snapped by the release of a gesture that moved nothing: a tap on it, or a drag whose every
// move was refused. The snap is the set's move, one undo step of its own: undone, every
// rectangle and route is as before the gesture; redone, as after it. On the grid the same
// gestures change nothing and leave no step.
TEST_F(TouchMachine, AGestureThatMovedNoSelectionUndoesItsSnapExactly) {
    const auto ac = d->linkFrom(a, c);
    struct Case {
        const char* name;
        Point offGrid;        // by which the members are put off the grid
        bool alone;           // a alone, or a and b
        Point press, to;      // to == press is a tap; else the finger's one refused move
    };
    const Point inA{120, 120};
    for (const Case& k : {Case{"a tap on two", {3, 4}, false, inA, inA}, Case{"a tap on one", {-2, 3}, true, inA, inA},
                          Case{"a refused drag", {3, 4}, true, inA, {120, 380}},
                          Case{"a tap on the grid", {0, 0}, false, inA, inA},
                          Case{"a refused drag on the grid", {0, 0}, true, inA, {120, 380}}}) {
        SCOPED_TRACE(k.name);
        canvas->edit();
        MenuController::shared().setMenuVisible(false);
        for (const auto& [o, home] : {std::pair{a, Rect{112, 112, 150, 100}}, std::pair{b, Rect{412, 112, 150, 100}}})
            ASSERT_TRUE(d->sizeObject(o, home.offset(k.offGrid.x, k.offGrid.y), false));
        drag({100, 100}, k.alone ? Point{300, 240} : Point{600, 240});
        ASSERT_NE(canvas->editedSet(), nullptr);
        ASSERT_EQ(canvas->editedSet()->kivObjects().size(), k.alone ? 1u : 2u);
        undo().removeAllActions();
        const DiagramGeometry before = diagramGeometry(*d);
        const Rect setBefore = canvas->editedSet()->rect();

        down(k.press);
        ASSERT_EQ(canvas->editMode(), EditModeSelectionMove);
        if (k.to != k.press) {
            move(k.to);
            ASSERT_EQ(a->rect(), before.rects[0]) << "the move is refused";
        }
        up(k.to);
        ASSERT_EQ(canvas->editMode(), EditModeEdit);
        const DiagramGeometry after = diagramGeometry(*d);
        if (k.offGrid == Point{}) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(undo().undoCount(), 0u);
            continue;
        }
        for (const auto& o : canvas->editedSet()->kivObjects()) EXPECT_EQ(o->rect(), kivObject::fitRectToGird(o->rect()));
        EXPECT_NE(after.routes, before.routes);
        ASSERT_EQ(undo().undoCount(), 1u);
        EXPECT_EQ(undo().undoActionName(), "moving selection");
        undoStep();
        EXPECT_EQ(diagramGeometry(*d), before);
        ASSERT_NE(canvas->editedSet(), nullptr);
        EXPECT_EQ(canvas->editedSet()->rect(), setBefore);
        redoStep();
        EXPECT_EQ(diagramGeometry(*d), after);
        undoStep();
    }
    EXPECT_EQ(d->kivLinks().back(), ac);
}

TEST_F(TouchMachine, InModeOneATapAddsAnObjectToTheSetAndEmptySpaceDropsIt) {
    drag({100, 100}, {300, 240});
    ASSERT_NE(canvas->editedSet(), nullptr);
    ASSERT_EQ(canvas->editedSet()->kivObjects().size(), 1u);
    tap(centre(c->rect()));
    EXPECT_TRUE(canvas->editedSet()->isMember(c.get()));
    EXPECT_EQ(canvas->editRect(), canvas->editedSet()->rect());
    tap({900, 700});
    EXPECT_EQ(canvas->editedSet(), nullptr);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
}

TEST_F(TouchMachine, AnEmptyFrameOffersNewObjectFromOneHundredByEighty) {
    for (const double w : {99.0, 100.0}) {
        SCOPED_TRACE(w);
        canvas->edit();
        MenuController::shared().setMenuVisible(false);
        // The frame's corner follows the finger 10 pt behind.
        drag({700, 300}, {700 + w + 10, 300 + 80 + 10});
        EXPECT_EQ(customMenuItem("New object"), w >= 100);
        // Without a custom item and with nothing to paste the menu has nothing to show.
        EXPECT_EQ(menuShows("New object"), w >= 100);
    }
    // The item turns the frame into the rectangle of a new object, whose type the card asks.
    ASSERT_TRUE(MenuController::shared().choose("New object"));
    EXPECT_EQ(canvas->editMode(), EditModeNewObjectRect);
    EXPECT_EQ(canvas->editedSet(), nullptr);
    EXPECT_EQ(canvas->editRect(), (Rect{702, 302, 100, 80}));
}

TEST_F(TouchMachine, ARefusedSetMoveWaitsUntilAnAcceptedOffset) {
    drag({100, 100}, {300, 240});  // a alone
    const Rect ra = a->rect();
    const Point inside = centre(ra);
    down(inside);
    // Onto b's place: refused, a stays put while the offset grows.
    move({inside.x + 300, inside.y});
    EXPECT_EQ(a->rect(), ra);
    EXPECT_EQ(canvas->moveOffset().width, 300);
    // Past b: accepted in one step.
    move({inside.x + 600, inside.y});
    EXPECT_EQ(a->rect().x, ra.x + 600);
    EXPECT_EQ(canvas->moveOffset().width, 0);
    up({inside.x + 600, inside.y});
}

// ---- new objects ----

TEST_F(TouchMachine, ANewObjectRectangleIsRefusedOverAnObject) {
    canvas->newObject();
    // A press on an object is no free point: mode 2 stays.
    down(centre(a->rect()));
    EXPECT_EQ(canvas->editMode(), EditModeNewObject);
    up(centre(a->rect()));
    // A rectangle drawn from free space across b: back to mode 2, nothing made.
    const auto count = d->kivObjects().size();
    drag({370, 60}, {520, 180});
    EXPECT_EQ(canvas->editMode(), EditModeNewObject);
    EXPECT_EQ(d->kivObjects().size(), count);
    // On free space the rectangle is kept, snapped, for the card's type picker.
    drag({700, 300}, {853, 421});
    EXPECT_EQ(canvas->editMode(), EditModeNewObjectRect);
    EXPECT_EQ(canvas->editRect(), (Rect{702, 302, 150, 120}));
}

TEST_F(TouchMachine, APadDropAddsTheObjectSelectedWithTheCardMenuAndUndoesIt) {
    const auto count = d->kivObjects().size();
    ASSERT_TRUE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, {800, 500}));
    host.runUntilIdle();
    ASSERT_EQ(d->kivObjects().size(), count + 1);
    auto made = d->kivObjects().back();
    EXPECT_EQ(made->kivType(), ObjectTypeCommonProcess);
    EXPECT_EQ(made->rect(), kivObject::fitRectToGird({740, 450, 120, 100}));
    EXPECT_EQ(canvas->editedObject(), made);
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    EXPECT_TRUE(menuShows("Card"));
    // One step, the new object's selection in it, named for what it does.
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoActionName(), "adding object");
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(d->kivObjects().size(), count);
    EXPECT_EQ(canvas->editedObject(), nullptr);
    EXPECT_FALSE(undo().canUndo());

    // Over an object nothing is made.
    EXPECT_FALSE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, centre(b->rect())));
    EXPECT_EQ(d->kivObjects().size(), count);
    // No object of an unknown type.
    EXPECT_FALSE(canvas->addNewObjectOfType(12345, {800, 500}));
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
}

TEST_F(TouchMachine, EscapePutsTheEditMenuAwayAndKeepsTheSelection) {
    ASSERT_TRUE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, {800, 500}));
    host.runUntilIdle();
    auto made = d->kivObjects().back();
    for (const char* title : {"Cut", "Copy", "Delete", "Card"}) EXPECT_TRUE(menuShows(title)) << title;
    EXPECT_TRUE(platform::ui::driver::pressKey(platform::ui::Key::Escape));
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_EQ(canvas->editedObject(), made);
    EXPECT_EQ(d->kivObjects().back(), made);
}

// The menu shown for a selection goes with it, and its commands go with the menu: Delete
// then removes nothing.
TEST_F(TouchMachine, TheEditMenuGoesWhenItsSelectionGoes) {
    struct Case {
        const char* what;
        bool set;  // a selection set with its "Drill" menu, else a pad drop with its "Card" menu
        std::function<void(TouchMachine&)> away;
    };
    const std::vector<Case> cases = {
        {"undo of the drop", false, [](TouchMachine& t) { t.undoStep(); }},
        {"undo, then redo of the drop", false, [](TouchMachine& t) { t.undoStep(); t.redoStep(); }},
        {"deselection", false, [](TouchMachine& t) { t.canvas->startEditObject(nullptr); }},
        {"another object selected", false, [](TouchMachine& t) { t.canvas->selectObject(t.c); }},
        {"a mode switch", false, [](TouchMachine& t) { t.canvas->newLink(); }},
        {"another screen", false, [](TouchMachine& t) { t.root->presentViewController(std::make_shared<platform::ui::ViewController>(), false); }},
        {"the canvas leaves the window", false, [](TouchMachine& t) { t.canvas->removeFromSuperview(); }},
        {"the set dropped", true, [](TouchMachine& t) { t.canvas->removeSelection(); }},
        {"undo of the set's move", true, [](TouchMachine& t) { t.undoStep(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        canvas->edit();
        if (k.set) {
            drag({100, 100}, {300, 240});  // a alone
            drag(centre(a->rect()), {centre(a->rect()).x + 200, centre(a->rect()).y + 100});
            tap(centre(a->rect()));
            ASSERT_TRUE(menuShows("Drill"));
        } else {
            ASSERT_TRUE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, {800, 500}));
            host.runUntilIdle();
            ASSERT_TRUE(menuShows("Card"));
        }
        k.away(*this);
        host.runUntilIdle();
        const auto objects = d->kivObjects().toVector();
        EXPECT_FALSE(MenuController::shared().isMenuVisible());
        EXPECT_FALSE(MenuController::shared().choose("Delete"));
        EXPECT_EQ(d->kivObjects(), objects);
        // The next case starts on the canvas in the window, nothing shown over it, every edit
        // taken back.
        root->dismissViewController(false);
        if (!canvas->superview()) root->view()->addSubview(canvas);
        while (undo().canUndo()) undoStep();
    }
}

TEST_F(TouchMachine, TheFirstTapAfterAPadDropIsATapOnTheNewObject) {
    // The press puts the drop's "Card" menu away and the tap still counts: soon after the
    // drop it opens the card, later on the name it starts naming the object.
    struct Case {
        Point drop;
        double wait;
        bool card;
    };
    for (const Case& k : {Case{{800, 500}, 0.39, true}, Case{{800, 200}, 0.41, false}}) {
        SCOPED_TRACE(k.wait);
        canvas->edit();
        ASSERT_TRUE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, k.drop));
        host.runUntilIdle();
        auto made = d->kivObjects().back();
        ASSERT_TRUE(menuShows("Card"));
        host.advance(k.wait);
        tap(centre(made->nameRect()));
        EXPECT_FALSE(MenuController::shared().isMenuVisible());
        EXPECT_EQ(canvas->editedObject(), made);
        EXPECT_EQ(canvas->presentPopover() != nullptr, k.card);
        EXPECT_EQ(canvas->textMode(), k.card ? 0 : 1);
        if (canvas->presentPopover()) canvas->dismissCard();
    }
}

TEST_F(TouchMachine, InsertedObjectsLandAtTheAnchorAsASelectedSet) {
    auto set = kivObjectSet::setFromText(std::string("One\nTwo"), kivObjectSet::TextLayoutNames);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->kivObjects().size(), 2u);
    const auto count = d->kivObjects().size();
    canvas->setAncorPoint({900, 700});
    canvas->insertSet(set);
    host.runUntilIdle();
    EXPECT_EQ(d->kivObjects().size(), count + 2);
    EXPECT_EQ(canvas->editedSet(), set);
    EXPECT_EQ(undo().undoActionName(), "pasting objects");
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(d->kivObjects().size(), count);
}

TEST_F(TouchMachine, AQuickLinkCandidateGoesTwentyPointsBeyondTheFinger) {
    auto o = makeRecord<kivProcess>("Q", {712, 312, 100, 80});
    d->addNewObject(o);
    tap(centre(o->rect()));
    // The link handle at (x + w + 25, y + 10).
    down({837, 322});
    ASSERT_EQ(canvas->editMode(), EditModeQuickLink);
    // Straight down, 120 below the centre.
    canvas->setAncorPoint({762, 472});
    EXPECT_EQ(canvas->rectForQLinkObject(), (Rect{712, 492, 100, 80}));
    // Within 15 pt of the border: nothing.
    canvas->setAncorPoint({762, 404});
    EXPECT_EQ(canvas->rectForQLinkObject(), Rect{});
    // To the left, onto c's row: a place that is free, snapped to the grid as the object
    // will be (480 before the snap).
    canvas->setAncorPoint({600, 352});
    EXPECT_EQ(canvas->rectForQLinkObject(), (Rect{482, 312, 100, 80}));
    // Released within 15 pt of the source: nothing is made, the edit rests in mode 1.
    const auto objects = d->kivObjects().size();
    up({762, 404});
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(d->kivObjects().size(), objects);
}

// ---- deletion ----

TEST_F(TouchMachine, TheDeleteModeConfirmsTheObjectUnderTheFingerAndUndoes) {
    canvas->deleteMode();
    ASSERT_EQ(canvas->editMode(), EditModeDelete);
    // Over empty space: no sheet, the mode stays.
    tap({900, 700});
    EXPECT_EQ(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->editMode(), EditModeDelete);

    tap(centre(c->rect()));
    ASSERT_NE(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->deleteSheet()->controller()->alertTitle(), "Delete the object C?");
    EXPECT_EQ(canvas->deleteSheetAnchor(), c->rect());
    EXPECT_EQ(canvas->editMode(), EditModeDelete);
    ASSERT_TRUE(platform::ui::driver::tapAlertButton("Delete"));
    EXPECT_EQ(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 0);
    EXPECT_EQ(undo().undoActionName(), "deleting object");
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 1);
}

TEST_F(TouchMachine, ALinkCandidateIsNamedByItsEndsAndAnchoredOnItsMiddleSegment) {
    canvas->deleteMode();
    ASSERT_GE(ab->count(), 2);
    const int64_t m = ab->count() / 2;
    const Point p = ab->points()[m - 1].point, q = ab->points()[m].point;
    const Point onLink{(p.x + q.x) / 2, (p.y + q.y) / 2};
    tap(onLink);
    ASSERT_NE(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->deleteSheet()->controller()->alertTitle(), "Delete the link from A to B?");
    EXPECT_EQ(canvas->deleteSheetAnchor(), (Rect{std::min(p.x, q.x) - 12, std::min(p.y, q.y) - 12,
                                                 std::abs(q.x - p.x) + 24, std::abs(q.y - p.y) + 24}));
    // Cancel (a tap outside the tablet's sheet) releases the candidate; nothing is deleted.
    canvas->deleteSheet()->controller()->cancel();
    host.runUntilIdle();
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(canvas->editedLink(), nullptr);
    EXPECT_EQ(d->kivLinks().size(), 1u);
}

TEST_F(TouchMachine, ASelectionIsOfferedForDeletionAtOnce) {
    drag({100, 100}, {600, 240});
    ASSERT_NE(canvas->editedSet(), nullptr);
    canvas->deleteMode();
    ASSERT_NE(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->deleteSheet()->controller()->alertTitle(), "Delete the selected objects?");
    EXPECT_EQ(canvas->deleteSheetAnchor(), canvas->editedSet()->rect());
    ASSERT_TRUE(platform::ui::driver::tapAlertButton("Delete"));
    EXPECT_EQ(d->kivObjects().size(), 1u);
    EXPECT_EQ(undo().undoActionName(), "deleting selected objects");
}

// ---- a locked diagram ----

TEST_F(TouchMachine, ALockedDiagramRefusesEveryEdit) {
    canvas->view();
    d->setIsHiddenOrLocked(true);
    for (auto sw : {&kivDiagView::edit, &kivDiagView::newObject, &kivDiagView::newLink, &kivDiagView::deleteMode}) {
        ((*canvas).*sw)();
        EXPECT_EQ(canvas->editMode(), EditModeView);
    }
    // No long press selects; a drag moves nothing.
    const Rect before = a->rect();
    down(centre(a->rect()));
    host.advance(1);
    EXPECT_EQ(canvas->editMode(), EditModeView);
    move({centre(before).x + 200, centre(before).y});
    up({centre(before).x + 200, centre(before).y});
    EXPECT_EQ(a->rect(), before);
    EXPECT_FALSE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, {800, 500}));
}

// ---- groups and list-order badges ----

TEST_F(TouchMachine, AGroupLaneMovesAlongItsAxisAndOffersOnlyItsHandles) {
    auto g = makeRecord<kivGroup>("Lane", {112, 560, 800, 150});
    d->addNewObject(g);
    g->setAltCount(kivGroup::ModeHorizontalLane);
    canvas->selectObject(g);
    host.runUntilIdle();
    const Rect r = g->rect();
    ASSERT_EQ(canvas->editRect(), r);
    // The left handle is not offered to a horizontal lane (it spans the diagram); the bottom
    // one is.
    const Point left = tmc::handleCentre(4, r), bottom = tmc::handleCentre(3, r);
    down(left);
    EXPECT_EQ(canvas->activeMarker(), 0);
    EXPECT_NE(canvas->editMode(), EditModeHandleDrag);
    up(left);
    canvas->selectObject(g);
    down(bottom);
    EXPECT_EQ(canvas->editMode(), EditModeHandleDrag);
    EXPECT_EQ(canvas->activeMarker(), 3);
    up(bottom);

    // A drag on its label moves it down only.
    canvas->selectObject(g);
    const Rect before = g->rect();
    const Point label = centre(g->labelRect());
    drag(label, {label.x + 100, label.y + 100});
    EXPECT_EQ(g->rect().x, before.x);
    EXPECT_EQ(g->rect().y, before.y + 100);
}

TEST_F(TouchMachine, ABadgeDragLastsUntilTheNextPress) {
    kivObject::setListOrders(true);
    a->setListOrderDirect(1);
    b->setListOrderDirect(2);
    c->setListOrderDirect(0);
    // The badge's hit area: moved 10 pt left of the badge, 5 pt more above and below.
    const Rect badge = a->listOrderRect();
    const Point press{badge.x - 9, badge.y - 4};
    down(press);
    EXPECT_EQ(canvas->editMode(), EditModeListOrderDrag);
    EXPECT_EQ(canvas->editedObject(), a);
    EXPECT_TRUE(canvas->isOrderDrag());
    // Number 2 is taken: the badge stands for 1 itself, not for the next free number.
    EXPECT_FALSE(canvas->isNewOrder());
    move(centre(c->rect()));
    EXPECT_EQ(canvas->pointedObject(), c);
    up(centre(c->rect()));
    EXPECT_FALSE(canvas->isOrderDrag());
    EXPECT_EQ(canvas->editMode(), EditModeListOrderDrag);
    // The drop gave C the badge's number through the diagram: the others moved up.
    EXPECT_EQ(c->listOrder(), 1);
    EXPECT_EQ(a->listOrder(), 2);
    EXPECT_EQ(b->listOrder(), 3);
    // The next press anywhere ends the mode.
    tap({900, 700});
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(canvas->editedObject(), nullptr);

    // The highest number of a gap-free order stands for the next one.
    a->setListOrderDirect(1);
    b->setListOrderDirect(2);
    c->setListOrderDirect(0);
    down({b->listOrderRect().x - 9, b->listOrderRect().y});
    EXPECT_TRUE(canvas->isNewOrder());
    up({b->listOrderRect().x - 9, b->listOrderRect().y});
    kivObject::setListOrders(false);
}

TEST_F(TouchMachine, APadSampleDraggedOverTheCanvasShowsWhereItWouldBeRefused) {
    canvas->dragNewObjectOn(centre(b->rect()));
    EXPECT_TRUE(canvas->isRectDrag());
    EXPECT_EQ(canvas->editRect(), kivDiagView::newObjectRectAt(centre(b->rect())));
    EXPECT_TRUE(canvas->editFrameLayer()->isWrong());
    canvas->dragNewObjectOn({800, 500});
    EXPECT_FALSE(canvas->editFrameLayer()->isWrong());
    canvas->cancelDragNewObject();
    EXPECT_FALSE(canvas->isRectDrag());
}

TEST_F(TouchMachine, AnObjectFoundElsewhereIsShownWithoutAnUndoStep) {
    const auto steps = undo().undoCount();
    canvas->highliteObject(c);
    EXPECT_EQ(canvas->editedObject(), c);
    EXPECT_TRUE(canvas->editFrameLayer()->isFocus());
    EXPECT_EQ(undo().undoCount(), steps);
    // The next touch clears the focus mark.
    tap({900, 700});
    EXPECT_FALSE(canvas->editFrameLayer()->isFocus());
    // An object of another diagram is not shown here.
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), Rect{0, 0, 800, 600});
    auto stranger = makeRecord<kivProcess>("S", {112, 112, 150, 100});
    other->addNewObject(stranger);
    canvas->highliteObject(stranger);
    EXPECT_NE(canvas->editedObject(), stranger);
}

TEST_F(TouchMachine, ALinkWithoutTargetIsAnnouncedWithStarsAndAnchoredOnItsSource) {
    // A link being drawn: one route point, no target yet.
    auto open = kivLink::createWithFrom(c, Point{262, 462});
    ASSERT_LT(open->count(), 2);
    canvas->startEditLink(open);
    ASSERT_EQ(canvas->editMode(), EditModeLinkEdit);
    canvas->deleteMode();
    ASSERT_NE(canvas->deleteSheet(), nullptr);
    EXPECT_EQ(canvas->deleteSheet()->controller()->alertTitle(), "Delete the link from C to ***?");
    EXPECT_EQ(canvas->deleteSheetAnchor(), c->rect());
    canvas->deleteSheet()->controller()->cancel();
    host.runUntilIdle();
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(canvas->editedLink(), nullptr);
}

// ---- links by touch ----

// A quick link released on free space makes the target object its source's type asks for,
// linked to it; one undo removes both.
TEST_F(TouchMachine, AQuickLinkOnFreeSpaceMakesItsTargetAndUndoesInOneStep) {
    auto o = makeRecord<kivProcess>("Q", {712, 312, 100, 80});
    d->addNewObject(o);
    tap(centre(o->rect()));
    const auto objects = d->kivObjects().size();
    const auto links = d->kivLinks().size();
    down({837, 322});
    ASSERT_EQ(canvas->editMode(), EditModeQuickLink);
    move({800, 420});
    move({762, 472});
    // The frame layer covers the band to the finger and the new object's place.
    EXPECT_TRUE(canvas->editFrameLayer()->frame().contains(Point{762, 472}));
    EXPECT_TRUE(canvas->editFrameLayer()->frame().contains(Point{712, 572}));
    up({762, 472});
    ASSERT_EQ(d->kivObjects().size(), objects + 1);
    ASSERT_EQ(d->kivLinks().size(), links + 1);
    const auto made = d->kivObjects().back();
    EXPECT_EQ(made->kivType(), o->kivType() == ObjectTypeDataProcess ? ObjectTypeDataResource : ObjectTypeCommonResource);
    EXPECT_EQ(canvas->editedObject(), made);
    EXPECT_EQ(d->kivLinks().back()->from(), o);
    EXPECT_EQ(d->kivLinks().back()->to(), made);
    // Selecting the new object belongs to the step, which keeps the creation's name.
    EXPECT_EQ(undo().undoActionName(), "adding object");
    const auto steps = undo().undoCount();
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(d->kivObjects().size(), objects);
    EXPECT_EQ(d->kivLinks().size(), links);
    EXPECT_EQ(canvas->editedObject(), nullptr);
    EXPECT_EQ(undo().undoCount(), steps - 1);
}

// A quick link released on another object links to it and selects the new link.
TEST_F(TouchMachine, AQuickLinkOntoAnObjectLinksAndSelectsTheLink) {
    tap(centre(c->rect()));
    ASSERT_EQ(canvas->editedObject(), c);
    const Rect r = c->rect();
    const Point handle{r.x + r.width + 25, r.y + 10};
    const auto links = d->kivLinks().size();
    down(handle);
    ASSERT_EQ(canvas->editMode(), EditModeQuickLink);
    move({450, 300});
    move(centre(b->rect()));
    up(centre(b->rect()));
    ASSERT_EQ(d->kivLinks().size(), links + 1);
    const auto link = d->kivLinks().back();
    EXPECT_EQ(link->from(), c);
    EXPECT_EQ(link->to(), b);
    EXPECT_EQ(canvas->editMode(), EditModeLinkEdit);
    EXPECT_EQ(canvas->editedLink(), link);
    // Adding the link and selecting it are one step, named by the selection.
    EXPECT_EQ(undo().undoCount(), 2u);
    EXPECT_EQ(undo().undoActionName(), "editing link");
    undo().undo();
    host.runUntilIdle();
    EXPECT_EQ(d->kivLinks().size(), links);
    EXPECT_EQ(undo().undoActionName(), "editing object");
}

// Drawing a link is a step ("adding link"; a quick link also selects it, which names its
// step "editing link"). Selecting it later is a step that changes nothing; a tap on a route
// point moves nothing, adds no step and leaves the link as routed, not shaped by hand. A drag
// of a route point is a step that puts the route back.
TEST_F(TouchMachine, ALinkDrawnSelectedAndReshapedUndoesStepByStep) {
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick link" : "new-link mode");
        const auto links = d->kivLinks().size();
        if (quick) {
            tap(centre(c->rect()));
            undo().removeAllActions();
            const Rect r = c->rect();
            down({r.x + r.width + 25, r.y + 10});
            move({450, 300});
            move(centre(b->rect()));
            up(centre(b->rect()));
        } else {
            canvas->newLink();
            down(centre(a->rect()));
            for (double y = 220; y <= 460; y += 40) move({187, y});
            up(centre(c->rect()));
        }
        ASSERT_EQ(d->kivLinks().size(), links + 1);
        const auto link = d->kivLinks().back();
        EXPECT_EQ(undo().undoCount(), 1u);
        EXPECT_EQ(undo().undoActionName(), quick ? "editing link" : "adding link");
        canvas->edit();
        canvas->startEditLink(link);
        host.runUntilIdle();
        EXPECT_EQ(undo().undoCount(), 2u);
        EXPECT_EQ(undo().undoActionName(), "editing link");
        ASSERT_FALSE(link->isLinkTouched());
        const std::vector<uint8_t> route = link->packedPoints();
        tap(link->points()[0].point);
        EXPECT_EQ(undo().undoCount(), 2u);
        EXPECT_FALSE(link->isLinkTouched());
        EXPECT_EQ(link->packedPoints(), route);

        // A route point dragged: a step of its own, which puts the route back.
        const int64_t last = link->count() - 1;
        const Point bend = link->points()[1].point;
        ASSERT_GT(last, 1);
        drag(bend, {bend.x + 40, bend.y});
        ASSERT_NE(link->packedPoints(), route);
        EXPECT_TRUE(link->isLinkTouched());
        EXPECT_EQ(undo().undoCount(), 3u);
        EXPECT_EQ(undo().undoActionName(), "editing link");
        undoStep();
        EXPECT_EQ(link->packedPoints(), route);
        undoStep();
        EXPECT_EQ(link->packedPoints(), route);
        EXPECT_EQ(d->kivLinks().size(), links + 1);
        undoStep();
        EXPECT_EQ(d->kivLinks().size(), links);
        EXPECT_FALSE(undo().canUndo());
        undo().removeAllActions();
        canvas->edit();
    }
}

// A link drawn in new-link mode from A and released far over C connects to it.
TEST_F(TouchMachine, ALinkDrawnFromAnObjectConnectsToTheObjectUnderTheFinger) {
    canvas->newLink();
    ASSERT_EQ(canvas->editMode(), EditModeNewLink);
    const auto links = d->kivLinks().size();
    down(centre(a->rect()));
    ASSERT_EQ(canvas->editMode(), EditModeLinkDrawn);
    ASSERT_TRUE(canvas->editedLink());
    for (double y = 220; y <= 460; y += 40) move({187, y});
    up(centre(c->rect()));
    ASSERT_EQ(d->kivLinks().size(), links + 1);
    const auto link = d->kivLinks().back();
    EXPECT_EQ(link->from(), a);
    EXPECT_EQ(link->to(), c);
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_FALSE(canvas->editedLink());
}

// A press on the midpoint of a segment of 80 pt or more splits it into two coinciding points.
TEST_F(TouchMachine, APressOnALongSegmentSplitsIt) {
    canvas->startEditLink(ab);
    ASSERT_EQ(canvas->editMode(), EditModeLinkEdit);
    const int64_t n = ab->count();
    int64_t k = -1;
    for (int64_t i = 0; i + 1 < n; ++i) {
        const auto p = ab->points()[i].point, q = ab->points()[i + 1].point;
        if (std::fabs(q.x - p.x) + std::fabs(q.y - p.y) >= 80) {
            k = i;
            break;
        }
    }
    ASSERT_GE(k, 0);
    const auto p = ab->points()[k].point, q = ab->points()[k + 1].point;
    const Point mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
    tap(mid);
    EXPECT_EQ(ab->count(), n + 2);
    EXPECT_EQ(canvas->editedLink(), ab);
}

// ---- what the user sees ----

// The selected object shows its dashed frame, its white handles ringed in blue and the link
// handle; a link being drawn shows its band's end; guides show at a dragged edge. The
// screenshots are written to the test's temporary folder to be looked at.
TEST_F(TouchMachine, ScreenshotsOfAnEditedObjectALinkBeingDrawnAndGuides) {
    window->setBackgroundColor(platform::gfx::Color::white(1));
    tap(centre(a->rect()));
    ASSERT_EQ(canvas->editedObject(), a);
    host.runUntilIdle();
    auto shot = window->snapshot();
    shot.writeToFile(::testing::TempDir() + "edited_object.png");
    const Rect r = a->rect();
    // The corner handle's ring at (x + w + 10, y + h + 10), radius 10 with a 4 pt border.
    const Point ring = canvas->convertToWindow(Point{r.x + r.width + 10 + 10, r.y + r.height + 10});
    const auto px = shot.pixel(static_cast<int>(ring.x) - 1, static_cast<int>(ring.y));
    EXPECT_LT(px.r, 60);
    EXPECT_GT(px.b, 200);
    const Point inside = canvas->convertToWindow(Point{r.x + r.width + 10, r.y + r.height + 10});
    const auto white = shot.pixel(static_cast<int>(inside.x), static_cast<int>(inside.y));
    EXPECT_GT(white.r, 240);
    EXPECT_GT(white.g, 240);

    canvas->newLink();
    down(centre(b->rect()));
    move({487, 300});
    move({487, 340});
    ASSERT_EQ(canvas->editMode(), EditModeLinkDrawn);
    shot = window->snapshot();
    shot.writeToFile(::testing::TempDir() + "link_drawn.png");
    const Point end = canvas->convertToWindow(canvas->ancorPoint());
    const auto band = shot.pixel(static_cast<int>(end.x) + 10, static_cast<int>(end.y));
    EXPECT_GT(band.b, 200);
    EXPECT_LT(band.r, 60);
    up({487, 340});

    canvas->guidesLayer()->setX(114);
    host.runUntilIdle();
    shot = window->snapshot();
    shot.writeToFile(::testing::TempDir() + "guides.png");
    EXPECT_EQ(canvas->guidesLayer()->xGuides()[0], 112);
}


// Links drawn by hand in the new-link mode: a press by the source's edge, then each corner in
// turn (moved to, let go, pressed again), and the last let go over the target. A tap on an
// object at either end of them, or on one they run through, moves nothing: every route stays
// as drawn (a short last run into a port gets no detour round the target), nothing is owed to
// the store, the switch to the view mode keeps them too, and undoing the tap's selection
// finds them as they were. A tap on an object off the grid snaps it, which moves its links'
// ends; undoing it puts the object and every route back.
TEST_F(TouchMachine, ATapOnAnObjectKeepsTheRoutesDrawnByHand) {
    auto drawn = [&](const std::vector<Point>& path) {
        canvas->newLink();
        down(path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            move(path[i]);
            up(path[i]);
            if (i + 1 < path.size()) down(path[i]);
        }
        canvas->edit();
        return d->kivLinks().back();
    };
    // Up from C through A, along above it and down into B's top.
    auto through = drawn({{187, 420}, {192, 62}, {482, 62}, {482, 150}});
    // Out of C's right side, round B on its right and into B's top.
    auto around = drawn({{255, 462}, {652, 462}, {652, 72}, {522, 72}, {522, 150}});
    // Down from A, right, up and 10 points into B's left side (the run in is short).
    auto toPort = drawn({{142, 205}, {142, 302}, {402, 302}, {402, 192}, {480, 192}});
    ASSERT_EQ(d->kivLinks().size(), 4u);
    const auto crosses = [](const kivLink& l, const Rect& r) {
        for (int64_t i = 0; i + 1 < l.count(); ++i) {
            const Point p = l.points()[i].point, q = l.points()[i + 1].point;
            const Rect seg{std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
            if (seg.x < r.x + r.width && r.x < seg.x + seg.width && seg.y < r.y + r.height && r.y < seg.y + seg.height)
                return true;
        }
        return false;
    };
    ASSERT_EQ(through->from(), c);
    ASSERT_EQ(through->to(), b);
    ASSERT_TRUE(crosses(*through, a->rect()));
    ASSERT_EQ(around->to(), b);
    ASSERT_EQ(around->count(), 5);
    ASSERT_EQ(toPort->from(), a);
    ASSERT_EQ(toPort->to(), b);
    const Point end = toPort->points()[toPort->count() - 1].point, last = toPort->points()[toPort->count() - 2].point;
    ASSERT_EQ(end.x, b->rect().x);
    ASSERT_LT(end.x - last.x, 19);

    const auto routes = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& l : d->kivLinks()) out.push_back(l->packedPoints());
        return out;
    };
    const auto drawnRoutes = routes();
    struct Case {
        const char* name;
        std::shared_ptr<kivObject> tapped;
        Point at;  // clear of the links
    };
    for (const Case& k : {Case{"the target of all three", b, {540, 190}}, Case{"a source, run through by another", a, {150, 150}},
                          Case{"a source of two", c, {150, 480}}}) {
        SCOPED_TRACE(k.name);
        undo().removeAllActions();
        d->save();
        const Rect place = k.tapped->rect();
        tap(k.at);
        ASSERT_EQ(canvas->editedObject(), k.tapped);
        EXPECT_EQ(k.tapped->rect(), place);
        EXPECT_EQ(routes(), drawnRoutes);
        for (const auto& l : d->kivLinks()) EXPECT_FALSE(l->isNeedSave());
        EXPECT_FALSE(k.tapped->isNeedSave());
        ASSERT_EQ(undo().undoCount(), 1u);
        EXPECT_EQ(undo().undoActionName(), "editing object");
        undoStep();
        EXPECT_EQ(canvas->editedObject(), nullptr);
        EXPECT_EQ(routes(), drawnRoutes);
        // Selected again, then the view mode: still as drawn.
        tap(k.at);
        canvas->view();
        EXPECT_EQ(routes(), drawnRoutes);
        canvas->edit();
    }

    // Off the grid: the tap snaps B (a move), its links' ends follow; undo puts all back.
    undo().removeAllActions();
    b->setRect(b->rect().offset(3, 4));
    d->save();
    const Rect offGrid = b->rect();
    const auto offGridRoutes = routes();
    tap({543, 194});
    ASSERT_EQ(b->rect(), kivObject::fitRectToGird(offGrid));
    ASSERT_NE(routes(), offGridRoutes);
    undoStep();
    EXPECT_EQ(b->rect(), offGrid);
    EXPECT_EQ(routes(), offGridRoutes);
}
