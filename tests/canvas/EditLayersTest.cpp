// The edit and edit-frame layers by what they draw on a recording context: the moving copy
// and its hints, the handles of an object, a lane and a set, the drop and wrong states, the
// focus ring, the link points with their split marks, and the arrowhead.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditGuidesLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/app/Device.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::RecordingContext;

namespace {

using QuietScreen = canvastest::QuietDiagViewDelegate;

// Ellipse diameters (widths) in the order drawn.
std::vector<double> diameters(const RecordingContext& ctx) {
    std::vector<double> out;
    for (const auto& op : ctx.ops("addEllipse")) out.push_back(op.values[2]);
    return out;
}

std::vector<Rect> rects(const RecordingContext& ctx) {
    std::vector<Rect> out;
    for (const auto& op : ctx.ops("addRect")) out.push_back(Rect{op.values[0], op.values[1], op.values[2], op.values[3]});
    return out;
}

bool sameColor(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 1e-6 && std::fabs(a.g - b.g) < 1e-6 && std::fabs(a.b - b.b) < 1e-6 &&
           std::fabs(a.a - b.a) < 1e-6;
}

// Whether some fill was made with this colour.
bool filledWith(const RecordingContext& ctx, const Color& c) {
    for (const auto& op : ctx.ops())
        if ((op.name == "fill" || op.name == "fillStroke") && sameColor(op.fillColor, c)) return true;
    return false;
}

class EditLayersTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        diagram = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 1024, 768});
        a = add(ObjectTypeObject, Rect{100, 100, 150, 120});
        b = add(ObjectTypeObject, Rect{500, 400, 150, 120});
        ab = kivLink::createWithFrom(a, b);
        diagram->addLink(ab);
        ab->resetLink();
        canvas = kivDiagView::initWithDiagramm(diagram, &screen);
        ASSERT_TRUE(canvas);
        canvas->edit();
    }
    std::shared_ptr<kivObject> add(int32_t type, const Rect& r) {
        auto o = kivObject::kivObjectByType(type);
        o->setRect(r);
        diagram->addObject(o);
        return o;
    }
    RecordingContext drawEdit() {
        RecordingContext ctx;
        canvas->editLayer()->drawRect(ctx, canvas->editLayer()->bounds());
        return ctx;
    }
    RecordingContext drawFrame() {
        RecordingContext ctx;
        canvas->editFrameLayer()->drawRect(ctx, canvas->editFrameLayer()->bounds());
        return ctx;
    }

    QuietScreen screen;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> a, b;
    std::shared_ptr<kivLink> ab;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

// The object layer leaves the selected object to the edit layer, which draws it once, mapped
// so that its frame's origin lies 30 pt into the view.
TEST_F(EditLayersTest, TheSelectedObjectIsDrawnOnlyByTheEditLayer) {
    canvas->selectObject(a);
    ASSERT_EQ(canvas->editMode(), EditModeObjectSelected);
    ASSERT_TRUE(canvas->editLayer()->drawsEditedObjects());
    const auto plan = canvas->objectLayer()->planFor(Rect{0, 0, 1024, 768});
    EXPECT_EQ(plan.objects, (std::vector<kivObject*>{b.get()}));
    const auto ctx = drawEdit();
    const auto translations = ctx.ops("translate");
    ASSERT_FALSE(translations.empty());
    const auto& t = translations.front();
    EXPECT_EQ(t.values, (std::vector<double>{30 - a->frameRect().x, 30 - a->frameRect().y}));
    // View mode draws nothing of the object.
    canvas->view();
    EXPECT_TRUE(drawEdit().ops("translate").size() <= 1);
}

// Dashed boxes invite an empty name and description; none once both are there.
TEST_F(EditLayersTest, EmptyNameAndDescriptionGetDashedBoxes) {
    a->setName(std::string());
    a->setDescription(std::string());
    canvas->selectObject(a);
    const Rect n = a->nameRect(), d = a->descriptionRect();
    std::vector<Rect> expected;
    if (n.height - 1 > 15) expected.push_back(Rect{n.x, n.y + 1, n.width, n.height - 1});
    if (d.height - 2 > 15) expected.push_back(Rect{d.x, d.y + 2, d.width, d.height - 2});
    auto drawn = rects(drawEdit());
    for (const Rect& r : expected) EXPECT_NE(std::find(drawn.begin(), drawn.end(), r), drawn.end());

    a->setName(std::string("Order"));
    a->setDescription(std::string("Check the order"));
    drawn = rects(drawEdit());
    for (const Rect& r : expected) EXPECT_EQ(std::find(drawn.begin(), drawn.end(), r), drawn.end());
}

// An object shows its frame, four middle handles, the corner and the link handle with its
// arrowhead; delete mode turns the handle borders red.
TEST_F(EditLayersTest, ObjectHandlesAndDeleteColours) {
    canvas->selectObject(a);
    auto ctx = drawFrame();
    EXPECT_EQ(diameters(ctx), (std::vector<double>{20, 14, 14, 14, 14, 20}));
    const Rect R{a->rect().x - 10, a->rect().y - 10, a->rect().width + 20, a->rect().height + 20};
    EXPECT_EQ(rects(ctx).front(), R);
    // The arrowhead of the link handle points away from the object.
    EXPECT_FALSE(ctx.ops("closePath").empty());
    const auto fs = ctx.ops("fillStroke");
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(sameColor(fs.back().strokeColor, Color::rgba(0, 0, 1, 1)));

    canvas->deleteMode();
    ASSERT_EQ(canvas->editMode(), EditModeDelete);
    ctx = drawFrame();
    EXPECT_TRUE(sameColor(ctx.ops("fillStroke").back().strokeColor, Color::rgba(1, 0, 0, 1)));
}

// A horizontal lane shows neither the corner nor the side handles, a vertical one no
// corner and no top and bottom handles; both get the label handle and no link handle.
TEST_F(EditLayersTest, LanesShowTheirOwnHandles) {
    auto lane = add(ObjectTypeGroup, Rect{100, 500, 600, 150});
    auto* group = dynamic_cast<kivGroup*>(lane.get());
    ASSERT_NE(group, nullptr);
    const struct {
        uint64_t placement;
        std::vector<double> handles;
    } cases[] = {{0, {20, 14, 14, 14, 14, 16}}, {1, {14, 14, 16}}, {2, {14, 14, 16}}};
    for (const auto& c : cases) {
        group->setAltCount(c.placement);
        canvas->selectObject(lane);
        EXPECT_EQ(diameters(drawFrame()), c.handles) << "placement " << c.placement;
    }
}

// The drop state wins over the wrong state.
TEST_F(EditLayersTest, DropWinsOverWrong) {
    canvas->selectObject(a);
    auto* frame = canvas->editFrameLayer().get();
    frame->setIsWrong(true);
    EXPECT_TRUE(filledWith(drawFrame(), Color::rgba(1, 0, 0, 0.1)));
    frame->setIsDrop(true);
    const auto ctx = drawFrame();
    EXPECT_TRUE(filledWith(ctx, Color::rgba(0, 0, 1, 0.1)));
    EXPECT_FALSE(filledWith(ctx, Color::rgba(1, 0, 0, 0.1)));
    EXPECT_FALSE(ctx.ops("addRoundedRect").empty());  // the drop icon
}

// A set narrower than 40 pt shows no top and bottom handles; each member gets its box.
TEST_F(EditLayersTest, SetHandlesFollowTheFrameSize) {
    auto set = std::make_shared<kivObjectSet>();
    set->setDiagramm(diagram);
    set->setSelectFrame(Rect{90, 90, 180, 150});
    ASSERT_EQ(set->kivObjects().size(), 1u);
    canvas->setSelection(set);
    canvas->setEditRect(Rect{90, 90, 180, 150});
    EXPECT_EQ(diameters(drawFrame()), (std::vector<double>{20, 14, 14, 14, 14}));
    canvas->setEditRect(Rect{90, 90, 15, 150});
    EXPECT_EQ(diameters(drawFrame()), (std::vector<double>{20, 14, 14}));
    canvas->setEditRect(Rect{90, 90, 180, 15});
    EXPECT_EQ(diameters(drawFrame()), (std::vector<double>{20, 14, 14}));
}

// A selection's moving copy and its frame are drawn where the members are: each layer covers
// the selection frame grown by 30 and maps the frame's corner 30 pt into itself, so its
// drawing lands on the canvas at the members' own places (the frame view moved on by an offset
// not yet applied).
TEST_F(EditLayersTest, ASelectionIsDrawnWhereItsMembersAre) {
    auto set = std::make_shared<kivObjectSet>(diagram);
    set->addObject(b);
    set->resetFrame();
    canvas->setSelection(set);
    const Rect sf = set->selectFrame();
    EXPECT_EQ(canvas->editLayer()->frame(), (Rect{sf.x - 30, sf.y - 30, sf.width + 60, sf.height + 60}));
    EXPECT_EQ(canvas->editFrameLayer()->frame(), (Rect{sf.x - 30, sf.y - 30, sf.width + 60, sf.height + 60}));
    const auto shift = [](const RecordingContext& ctx) {
        const auto t = ctx.ops("translate");
        return t.empty() ? Point{} : Point{t.front().values[0], t.front().values[1]};
    };
    for (const auto& [layer, ctx] : {std::pair{canvas->editLayer()->frame(), drawEdit()},
                                     std::pair{canvas->editFrameLayer()->frame(), drawFrame()}}) {
        EXPECT_EQ(layer.x + shift(ctx).x, 0);
        EXPECT_EQ(layer.y + shift(ctx).y, 0);
    }
}

// In link edit every route point gets a circle and every segment of 80 pt or more a split mark.
TEST_F(EditLayersTest, LinkPointsAndSplitMarks) {
    canvas->startEditLink(ab);
    ASSERT_EQ(canvas->editMode(), EditModeLinkEdit);
    const auto ctx = drawEdit();
    const int64_t n = ab->count();
    ASSERT_GE(n, 2);
    auto has = [&](const char* name, std::vector<double> values) {
        for (const auto& op : ctx.ops(name))
            if (op.values == values) return true;
        return false;
    };
    for (int64_t i = 0; i < n; ++i) {
        const auto p = ab->points()[i].point;
        EXPECT_TRUE(has("addEllipse", {p.x - 10, p.y - 10, 20, 20})) << "point " << i;
    }
    int64_t marks = 0;
    for (int64_t i = 1; i < n; ++i) {
        const auto p = ab->points()[i - 1].point, q = ab->points()[i].point;
        const bool long_ = std::fabs(q.x - p.x) + std::fabs(q.y - p.y) >= 80;
        marks += long_ ? 1 : 0;
        const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        EXPECT_EQ(has("moveTo", {mx - 10, my - 10}) && has("lineTo", {mx + 10, my + 10}), long_) << "segment " << i;
    }
    EXPECT_GT(marks, 0);
}

// The focus ring shows in view mode only while isFocus is set.
TEST_F(EditLayersTest, FocusRingInViewMode) {
    canvas->view();
    canvas->highliteObject(a);
    ASSERT_EQ(canvas->editMode(), EditModeView);
    canvas->editFrameLayer()->setIsFocus(false);
    EXPECT_TRUE(drawFrame().ops("addRoundedRect").empty());
    canvas->editFrameLayer()->setIsFocus(true);
    const auto rr = drawFrame().ops("addRoundedRect");
    ASSERT_EQ(rr.size(), 1u);
    EXPECT_EQ(rr[0].values, (std::vector<double>{90, 90, 170, 140, 10}));
}

// The arrowhead: a dot on the object, nothing at its centre, else a triangle pointing away.
TEST_F(EditLayersTest, ArrowHeadPointsAwayFromTheObject) {
    canvas->selectObject(a);
    auto* frame = canvas->editFrameLayer().get();
    RecordingContext dot, none, tri;
    frame->drawArrowHeadInPoint(Point{105, 105}, dot);
    EXPECT_EQ(dot.ops("addEllipse").size(), 1u);
    frame->drawArrowHeadInPoint(a->rect().center(), none);
    EXPECT_TRUE(none.ops().empty() || none.ops("addEllipse").size() == 1u);
    const Point c = a->rect().center();
    frame->drawArrowHeadInPoint(Point{c.x + 200, c.y}, tri);
    const auto tip = tri.ops("moveTo");
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_EQ(tip[0].values, (std::vector<double>{c.x + 207, c.y}));
}

// Guides: a table of dragged positions against the objects A (100, 100, 150, 120) and
// B (500, 400, 150, 120), and N, a narrow object (303, 600, 5, 40).
TEST_F(EditLayersTest, GuidesFollowTheNearestEdgesByTheirMatchRules) {
    auto n = add(ObjectTypeObject, Rect{303, 600, 5, 40});
    auto o1 = add(ObjectTypeObject, Rect{296, 300, 50, 50});
    auto& guides = *canvas->guidesLayer();
    EXPECT_EQ(guides.alpha(), 0);
    struct Case {
        Point corner;
        float x, y;  // the guides expected in slot 0 (0: none)
    };
    const Case corners[] = {
        {{93, 50}, 0, 0},          // exactly 7 pt from A's left edge: no guide
        {{93.1, 50}, 100, 0},      // 6.9 pt: a guide on A's edge, not on the dragged one
        {{255, 225}, 250, 220},    // A's right and bottom edges
        {{655, 405}, 650, 400},    // B's right and top edges
        {{305.5, 10}, 308, 0},     // both edges of the narrow object match: its right edge wins
        {{302, 10}, 296, 0},       // n's edges and o1's left edge match: the later object wins
        {{700, 700}, 0, 0},
    };
    for (const Case& c : corners) {
        guides.setPoint(c.corner);
        EXPECT_EQ(guides.xGuides()[0], c.x) << c.corner.x << "," << c.corner.y;
        EXPECT_EQ(guides.yGuides()[0], c.y) << c.corner.x << "," << c.corner.y;
        EXPECT_EQ(guides.alpha(), (c.x != 0 || c.y != 0) ? 1 : 0);
    }
    // A rectangle fills both slots; a single edge takes the first match in the diagram's order
    // (n comes before o1) and clears the other slots.
    guides.setRect(Rect{255, 225, 400, 180});
    EXPECT_EQ(guides.xGuides(), (std::array<float, 2>{250, 650}));
    EXPECT_EQ(guides.yGuides(), (std::array<float, 2>{220, 400}));
    guides.setX(301);
    EXPECT_EQ(guides.xGuides(), (std::array<float, 2>{303, 0}));
    EXPECT_EQ(guides.yGuides(), (std::array<float, 2>{0, 0}));
    EXPECT_EQ(guides.alpha(), 1);
    guides.setY(603);
    EXPECT_EQ(guides.yGuides()[0], 600);
    EXPECT_EQ(guides.xGuides()[0], 0);
    // Drawn across the canvas: vertical from y 44, horizontal from x 14, 2 pt short of the edge.
    guides.setRect(Rect{255, 225, 400, 180});
    RecordingContext ctx;
    guides.drawRect(ctx, guides.bounds());
    const Rect bb = guides.bounds();
    const auto moves = ctx.ops("moveTo");
    const auto lines = ctx.ops("lineTo");
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].values, (std::vector<double>{250, 44}));
    EXPECT_EQ(lines[0].values, (std::vector<double>{250, bb.height - 2}));
    EXPECT_EQ(moves[2].values, (std::vector<double>{14, 220}));
    EXPECT_EQ(lines[2].values, (std::vector<double>{bb.width - 2, 220}));
    // The edited object gives no guide.
    canvas->selectObject(a);
    guides.setPoint(Point{101, 101});
    EXPECT_EQ(guides.xGuides()[0], 0);
    EXPECT_EQ(guides.alpha(), 0);
    guides.guidesOff();
    (void)o1;

}
