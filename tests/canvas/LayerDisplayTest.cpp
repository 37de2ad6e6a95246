// The diagram's layers on the canvas: the neighbouring sheets' offsets and alphas, their slide
// when the active layer changes (reusing views), the shift to a layer by touching one of its
// objects, and the reference pictures.
#include <gtest/gtest.h>

#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::Point;
using platform::Rect;
using platform::ui::Animations;

namespace {

// A diagram of `layers` layers (none for 0), an object on each layer, on a canvas.
class LayerDisplay : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
    }
    // The animation switch is global and one test turns it on. Resetting it here also covers a
    // test that stops early at a failed ASSERT. The canvas is released before the window that
    // holds it.
    void TearDown() override {
        Animations::setEnabled(false);
        canvas.reset();
        window.reset();
    }
    // May be called repeatedly in one test; each call replaces the diagram, objects, window and
    // canvas, so pointers taken from an earlier build no longer belong to the current one.
    void build(int layers, int64_t active = 0) {
        canvas.reset();
        d = kivDiagramm::diagrammWithName(std::string("Layers"), Rect{0, 0, 1000, 700});
        if (layers > 0) {
            std::vector<std::shared_ptr<kivDiagramLayer>> list;
            for (int i = 0; i < layers; ++i) list.push_back(kivDiagramLayer::create());
            d->setKivLayers(list);
        }
        objects.clear();
        // With 0 layers there is still one object, so objects[0] can be used in every build.
        for (int i = 0; i < std::max(layers, 1); ++i) {
            // The objects stand in a row, 200 apart and 150 wide: L0 spans x 112 to 262, L1 312 to
            // 462. The gap of 50 is wider than the largest sheet offset of 40, so objects of
            // different sheets do not cover each other.
            auto o = makeRecord<kivProcess>("L" + std::to_string(i), {112.0 + 200 * i, 212, 150, 100});
            d->addNewObject(o);
            // Membership is cleared after the object was added and then set to the one layer i, so
            // whatever adding assigned does not count. Moving this before addNewObject could leave
            // an object on a further layer.
            o->setLayers(0);
            if (layers > 0) o->addToLayer(i);
            objects.push_back(o);
        }
        // Set before the canvas is made, so that the canvas starts on this layer and needs no
        // layersDidChanged call.
        d->setActiveLayer(active);
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        window->makeKeyAndVisible();
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        window->addSubview(canvas);
        settle();
    }
    static void settle() { platform::RunLoop::main().runUntilIdle(); }
    // A copy of what one neighbouring view shows at the moment, so that it can be compared with a
    // table entry. For a missing view exists is false and the other values mean nothing.
    struct Sheet {
        bool exists;
        int64_t layer;
        Rect frame;
        double alpha;
    };
    static Sheet sheet(const std::shared_ptr<kivDiagObjectLayer>& v) {
        if (!v) return {false, -1, {}, 0};
        return {true, v->activeLayer(), v->frame(), v->alpha()};
    }

    platform::host::HeadlessHost host;
    canvastest::QuietDiagViewDelegate screen;
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(LayerDisplay, TheNeighbouringSheetsRestAtTheirOffsetsAndAlphas) {
    struct Case {
        int layers;
        int64_t active;
        Sheet over, sub, sub2;
    };
    const Sheet none{false, -1, {}, 0};
    // The over view shows layer active - 1, the sub view active + 1 and the second sub view active
    // + 2, each only if that layer exists. With 4 layers and layer 1 active these are 0, 2 and 3;
    // with 3 layers the second sub view would need layer 3 and is absent.
    const std::vector<Case> cases = {
        {0, 0, none, none, none},
        {1, 0, none, none, none},
        {3, 0, none, {true, 1, {20, 20, 1000, 700}, 0.3}, {true, 2, {40, 40, 1000, 700}, 0.1}},
        {4, 1, {true, 0, {-20, -20, 1000, 700}, 0.07}, {true, 2, {20, 20, 1000, 700}, 0.3}, {true, 3, {40, 40, 1000, 700}, 0.1}},
        {4, 3, {true, 2, {-20, -20, 1000, 700}, 0.07}, none, none},
        {3, 1, {true, 0, {-20, -20, 1000, 700}, 0.07}, {true, 2, {20, 20, 1000, 700}, 0.3}, none},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.layers << " layers, active " << k.active);
        build(k.layers, k.active);
        EXPECT_EQ(canvas->objectLayer()->activeLayer(), k.active);
        EXPECT_EQ(canvas->objectLayer()->frame(), (Rect{0, 0, 1000, 700}));
        for (const auto& [got, want] : {std::pair{sheet(canvas->objectOverLayer()), k.over},
                                        std::pair{sheet(canvas->objectSubLayer()), k.sub},
                                        std::pair{sheet(canvas->objectSub2Layer()), k.sub2}}) {
            EXPECT_EQ(got.exists, want.exists);
            // A difference in existence has been reported by the line above; the remaining values
            // are compared only where both sides have a view.
            if (!got.exists || !want.exists) continue;
            EXPECT_EQ(got.layer, want.layer);
            EXPECT_EQ(got.frame, want.frame);
            EXPECT_DOUBLE_EQ(got.alpha, want.alpha);
        }
        // Stacking: over above the object view, sub and second sub below it.
        const auto& subs = canvas->subviews();
        // Position among the canvas's subviews. With all neighbours present the order is second
        // sub, sub, object view, over, one directly after the other, which the checks below test
        // in pairs.
        auto index = [&](const std::shared_ptr<kivDiagObjectLayer>& v) {
            return std::find(subs.begin(), subs.end(), std::static_pointer_cast<platform::ui::View>(v)) - subs.begin();
        };
        if (canvas->objectOverLayer()) {
            EXPECT_EQ(index(canvas->objectOverLayer()), index(canvas->objectLayer()) + 1);
        }
        if (canvas->objectSubLayer()) {
            EXPECT_EQ(index(canvas->objectSubLayer()), index(canvas->objectLayer()) - 1);
        }
        if (canvas->objectSub2Layer()) {
            EXPECT_EQ(index(canvas->objectSub2Layer()), index(canvas->objectSubLayer()) - 1);
        }
        EXPECT_EQ(canvas->layerViewForLayer(k.active), canvas->objectLayer().get());
        // A layer number past the last one has no view and gives null.
        EXPECT_EQ(canvas->layerViewForLayer(k.layers + 5), nullptr);
    }
}

TEST_F(LayerDisplay, TwoLayersOnTheSlideTakes0_6SecondsAndReusesTheSecondSubView) {
    build(3, 0);
    auto oldSub2 = canvas->objectSub2Layer();
    ASSERT_TRUE(oldSub2);
    // Switched on only after build, so that the slide below is the only animated change.
    Animations::setEnabled(true);
    d->setActiveLayer(2);
    canvas->layersDidChanged(true);
    // The views change roles at once, before any time passes: the one that showed layer 2 as
    // second sub view is now the object view. Only positions and alphas take time.
    EXPECT_EQ(canvas->objectLayer(), oldSub2);
    // While the sheets slide, the edit layer is hidden and isDrawEdited is set; both must return
    // to their resting state at the end.
    EXPECT_TRUE(canvas->isDrawEdited());
    EXPECT_EQ(canvas->editLayer()->alpha(), 0);
    // Layer 1 is reused as the over view; nothing below layer 2.
    ASSERT_TRUE(canvas->objectOverLayer());
    EXPECT_EQ(canvas->objectOverLayer()->activeLayer(), 1);
    EXPECT_FALSE(canvas->objectSubLayer());
    // 0.59 s lies just inside the 0.6 s slide, and 0.02 s more makes 0.61 s, just past it.
    host.advance(0.59);
    EXPECT_TRUE(Animations::isAnimating(*canvas->objectLayer()));
    EXPECT_TRUE(canvas->isDrawEdited());
    host.advance(0.02);
    EXPECT_FALSE(Animations::isAnimating(*canvas->objectLayer()));
    // The loop is drained after the slide's end, before the flag, the edit layer and the resting
    // frames are checked.
    host.runUntilIdle();
    EXPECT_FALSE(canvas->isDrawEdited());
    EXPECT_EQ(canvas->editLayer()->alpha(), 1);
    EXPECT_EQ(canvas->objectLayer()->frame(), (Rect{0, 0, 1000, 700}));
    EXPECT_EQ(canvas->objectLayer()->alpha(), 1);
    EXPECT_EQ(canvas->objectOverLayer()->frame(), (Rect{-20, -20, 1000, 700}));
    EXPECT_DOUBLE_EQ(canvas->objectOverLayer()->alpha(), 0.07);
    // The old object view (layer 0) was set apart and is gone.
    int objectViews = 0;
    for (const auto& v : canvas->subviews())
        if (dynamic_cast<kivDiagObjectLayer*>(v.get())) ++objectViews;
    // The two are the object view for layer 2 and the over view for layer 1; a leftover view for
    // layer 0 would make three.
    EXPECT_EQ(objectViews, 2);
}

TEST_F(LayerDisplay, ATouchOnAnObjectOfALayerBehindMakesItActive) {
    build(4, 0);
    // L1 lies only on layer 1, drawn 20 points down and right of its place.
    auto shifted = canvas->shiftLayerToObjectAt(objects[1]->rect().center());
    EXPECT_EQ(shifted, objects[1]);
    EXPECT_EQ(d->activeLayer(), 1);
    settle();
    EXPECT_EQ(canvas->objectLayer()->activeLayer(), 1);
    // Nothing of a neighbouring layer there: no shift.
    EXPECT_EQ(canvas->shiftLayerToObjectAt({900, 650}), nullptr);
    EXPECT_EQ(d->activeLayer(), 1);
    // Without layers there is nothing to shift to.
    build(0);
    EXPECT_EQ(canvas->shiftLayerToObjectAt(objects[0]->rect().center()), nullptr);
}

TEST_F(LayerDisplay, AnotherLayerEndsTheEditOfAnObjectNotOnIt) {
    build(3, 0);
    canvas->edit();
    canvas->selectObject(objects[0]);
    d->setActiveLayer(1);
    // The diagram's active layer is changed first, then the canvas is told. objects[0] lies on
    // layer 0 alone, so it cannot stay in edit once layer 1 is active.
    canvas->layersDidChanged(false);
    EXPECT_EQ(canvas->editedObject(), nullptr);
    EXPECT_EQ(canvas->objectLayer()->activeLayer(), 1);
}

TEST_F(LayerDisplay, ThreeSheetsLookRight) {
    // Layer 1 of 4 is the case in which the over, sub and second sub views all exist, so one
    // picture covers every neighbour.
    build(4, 1);
    uitest::compareWithReference("canvas-layers.png");
}
