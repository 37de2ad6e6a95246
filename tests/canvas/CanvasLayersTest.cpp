// The canvas and its layer views: what the object layer draws and skips for a mode and a
// dirty area, the fit panel's steps and presses, the header's touch area, the coalesced
// change redraw, the mode switches and the flash.
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/layers/kivDiagFlashLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::ui::Device;
using platform::ui::Idiom;

namespace {

// Counts what the canvas tells its screen.
class RecordingScreen : public canvastest::QuietDiagViewDelegate {
public:
    void objectEditingDone() override { ++editingDone; }
    void drillDownTo(const std::shared_ptr<kivDiagramm>& d, const Rect&) override { drilledTo = d; }
    void rollUpTo(const std::shared_ptr<kivDiagramm>& d, const Rect&) override { rolledTo = d; }
    void fitToDiagramm() override { ++fits; }
    void updateDiagrammProgress() override { ++progress; }
    void showCorner() override { ++corners; }
    int editingDone = 0, fits = 0, progress = 0, corners = 0;
    std::shared_ptr<kivDiagramm> drilledTo, rolledTo;
};

// A diagram of a plain object A, a hidden object B, a decision point D and a group G, with
// the links A->B (hidden with B) and A->D, shown on a canvas.
class CanvasTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Device::setIdiom(Idiom::Tablet);
        diagram = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 1024, 768});
        a = add(ObjectTypeObject, Rect{100, 100, 150, 120});
        b = add(ObjectTypeObject, Rect{400, 100, 150, 120});
        b->setIsHiddenOrLocked(true);
        d = add(ObjectTypeDecisionPoint, Rect{100, 400, 150, 120});
        g = add(ObjectTypeGroup, Rect{600, 400, 300, 250});
        ab = kivLink::createWithFrom(a, b);
        ad = kivLink::createWithFrom(a, d);
        diagram->addLink(ab);
        diagram->addLink(ad);
        canvas = kivDiagView::initWithDiagramm(diagram, &screen);
        ASSERT_TRUE(canvas);
    }
    std::shared_ptr<kivObject> add(int32_t type, const Rect& r) {
        auto o = kivObject::kivObjectByType(type);
        o->setRect(r);
        diagram->addObject(o);
        return o;
    }
    kivDiagObjectLayer::Plan plan(const Rect& dirty) { return canvas->objectLayer()->planFor(dirty); }
    static std::vector<kivObject*> raw(std::initializer_list<std::shared_ptr<kivObject>> list) {
        std::vector<kivObject*> out;
        for (const auto& o : list) out.push_back(o.get());
        return out;
    }
    Rect all() const { return Rect{0, 0, 1024, 768}; }

    RecordingScreen screen;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> a, b, d, g;
    std::shared_ptr<kivLink> ab, ad;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(CanvasTest, ObjectLayerDrawsByModeAndVisibility) {
    ASSERT_FALSE(a->isHidden());
    ASSERT_TRUE(b->isHidden());
    // View mode: the hidden object and its link are left out; the group's area lies behind.
    auto p = plan(all());
    EXPECT_EQ(p.objects, raw({a, d, g}));
    EXPECT_EQ(p.groupAreas, raw({g}));
    EXPECT_EQ(p.links, (std::vector<kivLink*>{ad.get()}));
    EXPECT_TRUE(p.linkTargets.empty());
    EXPECT_TRUE(p.keepOut.empty());

    // Any edit mode shows hidden objects and links, so they can be reached.
    canvas->edit();
    p = plan(all());
    EXPECT_EQ(p.objects, raw({a, b, d, g}));
    EXPECT_EQ(p.links, (std::vector<kivLink*>{ab.get(), ad.get()}));

    // New-link mode marks the link targets of every object but the group.
    canvas->newLink();
    p = plan(all());
    EXPECT_EQ(p.linkTargets, raw({a, b, d}));
}

TEST_F(CanvasTest, ObjectLayerSkipsWhatMissesTheGrownDirtyArea) {
    struct Case {
        Rect dirty;
        std::vector<kivObject*> objects;
    } cases[] = {
        {Rect{300, 300, 20, 20}, {}},                       // empty canvas between objects
        {Rect{260, 100, 10, 10}, raw({a})},                // 10 pt right of A: grown by 10, it meets A
        {Rect{261, 100, 10, 10}, {}},                      // 11 pt away: missed
        {Rect{120, 450, 10, 10}, raw({d})},
        {Rect{0, 0, 1024, 768}, raw({a, d, g})},
    };
    for (const auto& c : cases) EXPECT_EQ(plan(c.dirty).objects, c.objects) << c.dirty.x << "," << c.dirty.y;
    // A link is skipped with the area it does not reach.
    EXPECT_TRUE(plan(Rect{900, 50, 10, 10}).links.empty());
}

TEST_F(CanvasTest, ObjectLayerShowsOnlyItsOwnDiagramLayer) {
    a->setLayers(1u << 1);  // only in layer 1
    ad->setLayer(1);
    auto p = plan(all());
    EXPECT_EQ(std::count(p.objects.begin(), p.objects.end(), a.get()), 0);
    EXPECT_TRUE(p.links.empty());
    canvas->objectLayer()->setActiveLayer(1);
    p = plan(all());
    EXPECT_EQ(p.objects, raw({a}));
    EXPECT_EQ(p.links, (std::vector<kivLink*>{ad.get()}));
}

TEST_F(CanvasTest, ObjectLayerClipsToTheDrawingAreaAndStripsADecisionBelowOnly) {
    EXPECT_EQ(plan(all()).clip, (Rect{12, 12, 1000, 744}));
    EXPECT_EQ(kivDiagObjectLayer::linkTargetStrips(*d).size(), 1u);
    const auto strips = kivDiagObjectLayer::linkTargetStrips(*a);
    ASSERT_EQ(strips.size(), 4u);
    // Every strip is 30 deep and lies inside the object.
    for (const Rect& s : strips) {
        EXPECT_TRUE(std::min(s.width, s.height) == 30) << s.x << "," << s.y;
        EXPECT_TRUE(a->rect().contains(Rect{s.x, s.y, s.width, s.height}) || s.maxY() == a->rect().maxY());
    }
    // The regions are drawn before the clip, the objects after it.
    platform::gfx::RecordingContext ctx;
    canvas->objectLayer()->drawRect(ctx, all());
    const auto& ops = ctx.ops();
    auto clip = std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.name == "clipToRect"; });
    ASSERT_NE(clip, ops.end());
    EXPECT_EQ(clip->values, (std::vector<double>{12, 12, 1000, 744}));
}

TEST(FitControlSteps, WideningAndHeighteningStopOnceOnTheirMarks) {
    struct Case {
        double from;
        std::vector<double> steps;
    } widths[] = {{900, {950, 1000, 1024, 1074}}, {1024, {1074}}}, heights[] = {{930, {954, 1004}}, {904, {954}}};
    for (const auto& c : widths) {
        double w = c.from;
        for (double want : c.steps) EXPECT_EQ(w = kivDiagFitControlsLayer::widened(w), want) << c.from;
    }
    for (const auto& c : heights) {
        double h = c.from;
        for (double want : c.steps) EXPECT_EQ(h = kivDiagFitControlsLayer::heightened(h), want) << c.from;
    }
}

TEST_F(CanvasTest, FitPanelActsOnlyOnAPressReleasedOnItsButton) {
    auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1200, 900});
    window->addSubview(canvas);
    window->makeKeyAndVisible();
    canvas->edit();  // the panel takes touches in the edit modes
    auto& panel = *canvas->fitLayer();
    double now = 0;
    auto send = [&](platform::ui::TouchPhase phase, Point p) {
        window->sendTouches({{0, phase, panel.convertToWindow(p)}}, now += 0.05);
    };
    using platform::ui::TouchPhase;
    const Point widen = kivDiagFitControlsLayer::buttonRect(kivDiagFitControlsLayer::ButtonWiden).center();
    // Slid off and back: abandoned.
    send(TouchPhase::Began, widen);
    EXPECT_EQ(panel.buttonID(), kivDiagFitControlsLayer::ButtonWiden);
    send(TouchPhase::Moved, {0, 0});
    send(TouchPhase::Moved, widen);
    send(TouchPhase::Ended, widen);
    EXPECT_EQ(diagram->rect().width, 1024);
    EXPECT_EQ(panel.buttonID(), kivDiagFitControlsLayer::ButtonNone);

    diagram->setIsNeedSave(false);
    send(TouchPhase::Began, widen);
    send(TouchPhase::Ended, widen);
    EXPECT_EQ(diagram->rect().width, 1074);
    EXPECT_EQ(canvas->frame().width, 1074);  // the canvas follows
    EXPECT_TRUE(diagram->isNeedSave());
    EXPECT_EQ(screen.corners, 1);
    // The panel stays in the bottom-right corner of the drawing area.
    EXPECT_EQ(panel.frame(), (Rect{1074 - 112, 768 - 112, 100, 100}));

    // Fitting marks for saving even when nothing changes in sight.
    diagram->setIsNeedSave(false);
    const Point fit = kivDiagFitControlsLayer::buttonRect(kivDiagFitControlsLayer::ButtonFit).center();
    send(TouchPhase::Began, fit);
    send(TouchPhase::Ended, fit);
    EXPECT_TRUE(diagram->isNeedSave());
}

TEST_F(CanvasTest, HeaderTouchAreaIsTheViewUntilDrawnThenTheTitle) {
    auto& header = *canvas->headerLayer();
    EXPECT_EQ(header.headerTouchRect(), (Rect{0, 0, 1024, kivDiagView::kHeaderHeight}));
    platform::gfx::RecordingContext ctx;
    header.drawRect(ctx, header.bounds());
    // A short title still has a touch area 300 wide.
    EXPECT_EQ(header.headerTouchRect().width, 300);
    EXPECT_TRUE(header.isHeaderTouch({299, 10}));
    EXPECT_FALSE(header.isHeaderTouch({301, 10}));
}

TEST_F(CanvasTest, ABurstOfChangesRedrawsOnceASecondAfterTheLast) {
    auto& loop = platform::RunLoop::main();
    const int before = screen.progress;
    for (int i = 0; i < 5; ++i) {
        canvas->objectChangedWithDelay(1.0);
        loop.advance(0.1);
    }
    EXPECT_EQ(screen.progress, before);
    loop.advance(0.85);  // 0.95 s after the last call
    EXPECT_EQ(screen.progress, before);
    loop.advance(0.1);
    EXPECT_EQ(screen.progress, before + 1);
    EXPECT_FALSE(canvas->objectChangeTimer());
    // On the phone the card covers the canvas: nothing to redraw.
    Device::setIdiom(Idiom::Phone);
    canvas->objectChanged();
    EXPECT_EQ(screen.progress, before + 1);
}

TEST_F(CanvasTest, ModeSwitchesAndALockedDiagram) {
    EXPECT_EQ(canvas->editMode(), EditModeView);
    canvas->newObject();
    EXPECT_EQ(canvas->editMode(), EditModeNewObject);
    EXPECT_EQ(canvas->fitLayer()->alpha(), 1);
    EXPECT_TRUE(canvas->fitLayer()->isUserInteractionEnabled());
    // Cancelling an edit rests in edit mode; view mode stays.
    canvas->cancelCurrentMode();
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    canvas->view();
    EXPECT_EQ(canvas->fitLayer()->alpha(), 0);
    canvas->cancelCurrentMode();
    EXPECT_EQ(canvas->editMode(), EditModeView);

    diagram->setIsHiddenOrLocked(true);
    for (auto sw : {&kivDiagView::newObject, &kivDiagView::newLink, &kivDiagView::edit, &kivDiagView::deleteMode}) {
        (canvas.get()->*sw)();
        EXPECT_EQ(canvas->editMode(), EditModeView);
    }
    // Showing another diagram comes back to view mode.
    diagram->setIsHiddenOrLocked(false);
    canvas->edit();
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), Rect{0, 0, 600, 500});
    canvas->resetDiagramm(other);
    EXPECT_EQ(canvas->editMode(), EditModeView);
    EXPECT_EQ(canvas->frame(), (Rect{0, 0, 600, 500}));
    EXPECT_EQ(canvas->objectLayer()->frame(), (Rect{0, 0, 600, 500}));
    canvas->resetDiagramm(nullptr);
    EXPECT_EQ(canvas->diagramm(), other);
}

TEST_F(CanvasTest, RollingUpAsksTheScreenForTheParent) {
    canvas->rollUp();
    EXPECT_FALSE(screen.rolledTo);  // no parent: nothing
    a->addDrillDownUsing(0);
    diagram->save();
    auto inner = a->drillDown();
    ASSERT_TRUE(inner);
    auto innerCanvas = kivDiagView::initWithDiagramm(inner, &screen);
    innerCanvas->rollUp();
    EXPECT_EQ(screen.rolledTo, diagram);
}

TEST(FlashLayer, FlashesWhereTheTouchLandsAndLetsTouchesThrough) {
    kivDiagFlashLayer flash(Rect{0, 0, 100, 100});
    EXPECT_EQ(flash.alpha(), 0);
    EXPECT_FALSE(flash.isUserInteractionEnabled());
    flash.flashAt({300, 200});
    EXPECT_EQ(flash.center(), (Point{300, 200}));
    EXPECT_EQ(flash.alpha(), 0);  // headless: the fade has ended
    platform::gfx::RecordingContext ctx;
    flash.drawRect(ctx, flash.bounds());
    ASSERT_EQ(ctx.ops("addEllipse").size(), 1u);
    EXPECT_EQ(ctx.ops("addEllipse")[0].values, (std::vector<double>{5, 5, 90, 90}));
}

TEST_F(CanvasTest, AViewModeTapOnTheHeaderTakesTheDiagramAndOnEmptyCanvasNothing) {
    auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
    window->addSubview(canvas);
    window->makeKeyAndVisible();
    double now = 0;
    auto tap = [&](Point p) {
        using platform::ui::TouchPhase;
        window->sendTouches({{0, TouchPhase::Began, canvas->convertToWindow(p)}}, now += 1);
        window->sendTouches({{0, TouchPhase::Ended, canvas->convertToWindow(p)}}, now += 0.05);
    };
    tap({700, 700});
    EXPECT_FALSE(canvas->editedObject());
    EXPECT_FALSE(canvas->touchTimer());  // no long press over empty canvas
    tap({100, 20});
    EXPECT_EQ(canvas->editedObject(), diagram);
    EXPECT_EQ(canvas->editMode(), EditModeView);
    EXPECT_EQ(screen.editingDone, 0);  // the view mode never ends an edit
}

// A folder tapped and then long-pressed in view mode is the edited object in the selection
// mode; the object layer leaves it to the edit layer, which draws its moving copy.
TEST_F(CanvasTest, AnObjectBeingEditedIsDrawnByTheEditLayerOnly) {
    // On the phone the tap's card would be the screen's to present (this screen shows none), so
    // the long press reaches the canvas; on the tablet the card's popover would take it.
    Device::setIdiom(Idiom::Phone);
    auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
    window->addSubview(canvas);
    window->makeKeyAndVisible();
    using platform::ui::TouchPhase;
    const Point p = canvas->convertToWindow(a->rect().center());
    window->sendTouches({{0, TouchPhase::Began, p}}, 1);
    window->sendTouches({{0, TouchPhase::Ended, p}}, 1.05);
    ASSERT_EQ(canvas->editedObject(), a);
    window->sendTouches({{0, TouchPhase::Began, p}}, 2);
    platform::RunLoop::main().advance(2);  // past the long-press delay
    window->sendTouches({{0, TouchPhase::Ended, p}}, 4);
    ASSERT_NE(canvas->editMode(), EditModeView);
    ASSERT_TRUE(canvas->isObjectInEdit(a.get()));
    ASSERT_TRUE(canvas->editLayer()->drawsEditedObjects());
    auto drawn = plan(all());
    EXPECT_EQ(drawn.objects, raw({b, d, g}));
    EXPECT_EQ(drawn.groupAreas, raw({g}));
}
