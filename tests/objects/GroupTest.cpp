// Groups: label and placement rules per mode, membership with its join and leave messages,
// the mixed fill colour, the outline of the area and the placement check of a group.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using Kind = platform::gfx::Path::Kind;

namespace {

std::shared_ptr<kivGroup> newGroup(const platform::Rect& r) {
    auto g = std::dynamic_pointer_cast<kivGroup>(kivObject::kivObjectByType(ObjectTypeGroup));
    g->initWithName(std::string("G"), r);
    return g;
}

class Groups : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName(std::string("D"), {0, 0, 1000, 800});
    }
    std::shared_ptr<kivObject> object(const platform::Rect& r) {
        auto o = kivObject::createWithName(std::string("O"), r);
        d->addObject(o);
        return o;
    }
    std::shared_ptr<kivGroup> group(const platform::Rect& r) {
        auto g = newGroup(r);
        d->addObject(g);
        return g;
    }
    static std::shared_ptr<kivAssignment> own(const std::shared_ptr<kivWorkResource>& res) {
        auto a = kivAssignment::create();
        a->setSubtype(kivAssignment::kOwn);
        a->setResource(res);
        return a;
    }
    static std::shared_ptr<kivWorkResource> resource(double r, double g, double b, double a) {
        auto res = kivWorkResource::create();
        res->setColorRed(r);
        res->setColorGreen(g);
        res->setColorBlue(b);
        res->setColorAlpha(a);
        return res;
    }
    static bool inherits(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivObject>& g) {
        if (!o->assignments()) return false;
        for (const auto& a : *o->assignments())
            if (a->isFromGroup(g)) return true;
        return false;
    }
    std::shared_ptr<kivDiagramm> d;
};

TEST(GroupModel, NewGroupAndItsLabel) {
    auto g = newGroup({0, 0, 50, 20});
    EXPECT_EQ(g->kivType(), ObjectTypeGroup);
    EXPECT_EQ(g->labelWidth(), 60);
    EXPECT_EQ(g->labelHeight(), 30);
    EXPECT_EQ(g->rectForRect({0, 0, 50, 20}), (platform::Rect{0, 0, 80, 50}));
    EXPECT_DOUBLE_EQ(g->colorBlue(), 205.0 / 255.0);
    EXPECT_EQ(g->colorAlpha(), 0.1);
    EXPECT_TRUE(g->isSkipClass());
    EXPECT_FALSE(g->isHidden());
    EXPECT_FALSE(g->kivObjects().has_value());  // outside a diagram: no members

    auto wide = newGroup({100, 100, 200, 100});
    wide->setLabelWidth(500);
    EXPECT_EQ(wide->labelWidth(), 180);
    wide->setLabelWidth(10);
    EXPECT_EQ(wide->labelWidth(), 60);
    // The box label is capped at the size plus 20, the lane strip spans the side.
    EXPECT_EQ(wide->labelRectForRect({100, 100, 30, 30}), (platform::Rect{110, 110, 50, 50}));
    wide->setAltCount(kivGroup::ModeHorizontalLane);
    wide->setLabelHeight(500);
    EXPECT_EQ(wide->labelHeight(), 500);  // a lane's strip is not bound by the height
    EXPECT_EQ(wide->labelRect(), (platform::Rect{100, 100, 500, 100}));  // no diagram: not laid out
    wide->setIsColorMix(false);
    EXPECT_TRUE(wide->isFlagA());
}

TEST_F(Groups, LanesSpanTheDiagram) {
    auto g = group({300, 200, 200, 100});
    g->setAltCount(kivGroup::ModeHorizontalLane);
    EXPECT_EQ(g->rect(), (platform::Rect{12, 200, 976, 100}));
    EXPECT_TRUE(g->isNeedSave());
    EXPECT_EQ(g->contentRectFor(g->rect()), platform::Rect{});
    g->setAltCount(kivGroup::ModeVerticalLane);
    EXPECT_EQ(g->rect(), (platform::Rect{12, 42, 976, 746}));
    d->setIsFlagA(true);                                     // footer on, but nothing to show
    EXPECT_EQ(d->footerHeight(), 0);
    auto parent = kivObject::createWithName(std::string("P"), {0, 0, 100, 80});
    d->setParent(parent);                                    // a drill-down shows its footer
    g->layoutGroup();
    EXPECT_EQ(g->rect().height, 800 - 54 - 20);
}

TEST_F(Groups, MembershipAndItsMessages) {
    auto g = group({100, 100, 400, 300});
    auto inside = object({150, 150, 100, 80});
    auto outside = object({700, 500, 100, 80});
    auto other = group({200, 200, 100, 100});
    auto elsewhere = object({300, 250, 100, 80});
    d->setKivLayers(std::vector<std::shared_ptr<kivDiagramLayer>>{});
    elsewhere->addToLayer(3);

    g->addAssignment(own(resource(1, 0, 0, 1)));
    g->validateObject();
    auto members = g->kivObjects();
    ASSERT_TRUE(members.has_value());
    EXPECT_EQ(*members, (kivGroup::ObjectList{inside}));  // no groups, no other layers
    EXPECT_TRUE(inherits(inside, g));
    EXPECT_FALSE(inherits(outside, g));

    // Moving in and out is noticed at the next ask.
    outside->setRect({400, 300, 100, 80});
    inside->setRect({700, 600, 100, 80});
    members = g->kivObjects();
    EXPECT_EQ(*members, (kivGroup::ObjectList{outside}));
    EXPECT_TRUE(inherits(outside, g));
    EXPECT_FALSE(inherits(inside, g));

    // A deleted member is only dropped from the list.
    d->deleteObject(outside);
    EXPECT_TRUE(g->kivObjects()->empty());
    (void)other;
}

// An object's colours (a Gantt row's stripes): its own, then those of the coloured groups
// holding it now, in the diagram's order of the groups, whatever order they were made in.
TEST_F(Groups, ColoursOfAnObjectAreThoseOfTheGroupsHoldingItInDiagramOrder) {
    using platform::gfx::Color;
    auto o = object({150, 150, 100, 80});
    o->setColorRed(1), o->setColorAlpha(0.5);
    auto second = group({300, 100, 300, 300});
    auto first = group({100, 100, 400, 300});
    auto clear = group({100, 100, 200, 200});  // no alpha: adds nothing
    clear->setColorAlpha(0);
    auto layered = group({100, 100, 200, 200});
    layered->setLayers(kivObject::layerBit(4));  // shares no layer with the object
    // The list order: first before second.
    d->setKivObjects(kivDiagramm::ObjectList{o, first, clear, layered, second});
    const std::vector<std::pair<double, double>> groupsTints = {{0.2, 0.3}, {0.6, 0.7}};
    first->setColorGreen(groupsTints[0].first), first->setColorAlpha(groupsTints[0].second);
    second->setColorGreen(groupsTints[1].first), second->setColorAlpha(groupsTints[1].second);
    auto colours = [&] { return o->colorsArray().value_or(std::vector<Color>{}); };
    const Color own = *o->color(), one = *first->color(), two = *second->color();

    struct Case {
        std::string what;
        std::function<void()> change;
        std::vector<Color> expected;
    };
    const std::vector<Case> cases = {
        {"inside the first only", [] {}, {own, one}},
        {"moved into both", [&] { o->setRect({320, 150, 100, 80}); }, {own, one, two}},
        {"the second takes no colour", [&] { second->setColorAlpha(0); }, {own, one}},
        {"the second coloured again", [&] { second->setColorAlpha(0.7); }, {own, one, two}},
        {"its own colour gone", [&] { o->setColorAlpha(0); }, {one, two}},
        {"moved into the second only", [&] { o->setRect({520, 300, 60, 60}); }, {two}},
        {"the second left the diagram", [&] { d->deleteObject(second); }, {}},
        {"back in the first, then out of the diagram", [&] {
             o->setRect({150, 150, 100, 80});
             ASSERT_EQ(colours(), (std::vector<Color>{one}));
             d->deleteObject(o);
         }, {}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(colours(), c.expected) << c.what;
    }
    // A group is never held by a group.
    EXPECT_EQ(first->colorsArray().value_or(std::vector<Color>{}), (std::vector<Color>{one}));
}

TEST_F(Groups, MixedFillColour) {
    auto g = group({100, 100, 200, 100});
    g->addAssignment(own(resource(1, 0, 0, 1)));
    g->addAssignment(own(resource(0, 0, 1, 1)));
    auto skipped = own(resource(0, 1, 0, 0));  // no alpha: not mixed in
    g->addAssignment(skipped);
    EXPECT_NEAR(g->fillColorRed(), 1 / 2.1, 1e-12);
    EXPECT_EQ(g->fillColorGreen(), 0);
    EXPECT_NEAR(g->fillColorBlue(), (0.1 * 205.0 / 255.0 + 1) / 2.1, 1e-12);
    EXPECT_NEAR(g->fillColorAlpha(), 0.7, 1e-12);

    g->setColorAlpha(0);
    g->colorChanged();
    EXPECT_NEAR(g->fillColorAlpha(), 1.0, 1e-12);  // the sum over the two resources only
    g->setIsColorMix(false);
    EXPECT_EQ(g->fillColorBlue(), 205.0 / 255.0);
    EXPECT_EQ(g->fillColorAlpha(), 0);
}

using Step = platform::gfx::Path::Element;

void expectPath(const platform::gfx::Path& path, const std::vector<Step>& expected) {
    const auto& got = path.elements();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << "step " << i;
        EXPECT_EQ(got[i].values, expected[i].values) << "step " << i;
    }
}

TEST_F(Groups, OutlineDetoursAroundAMemberOnTop) {
    auto g = group({100, 100, 200, 100});
    object({150, 70, 50, 50});
    expectPath(g->girthPath(), {{Kind::Move, {100, 100}},
                                {Kind::Line, {120, 100}}, {Kind::QuadCurve, {130, 100, 130, 90}},
                                {Kind::Line, {130, 60}}, {Kind::QuadCurve, {130, 50, 140, 50}},
                                {Kind::Line, {210, 50}}, {Kind::QuadCurve, {220, 50, 220, 60}},
                                {Kind::Line, {220, 90}}, {Kind::QuadCurve, {220, 100, 230, 100}},
                                {Kind::Line, {290, 100}}, {Kind::QuadCurve, {300, 100, 300, 110}},
                                {Kind::Line, {300, 190}}, {Kind::QuadCurve, {300, 200, 290, 200}},
                                {Kind::Line, {110, 200}}, {Kind::QuadCurve, {100, 200, 100, 190}},
                                {Kind::Line, {100, 100}}});
    // Cached until the group is reset.
    const auto* first = &g->girthPath();
    EXPECT_EQ(first, &g->girthPath());
}

TEST_F(Groups, OutlineCorners) {
    auto box = group({100, 100, 200, 100});
    expectPath(box->girthPath(), {{Kind::Move, {100, 100}},
                                  {Kind::Line, {290, 100}}, {Kind::QuadCurve, {300, 100, 300, 110}},
                                  {Kind::Line, {300, 190}}, {Kind::QuadCurve, {300, 200, 290, 200}},
                                  {Kind::Line, {110, 200}}, {Kind::QuadCurve, {100, 200, 100, 190}},
                                  {Kind::Line, {100, 100}}});
    auto lane = group({100, 400, 200, 100});
    lane->setAltCount(kivGroup::ModeHorizontalLane);
    expectPath(lane->girthPath(), {{Kind::Move, {12, 400}}, {Kind::Line, {988, 400}}, {Kind::Line, {988, 500}},
                                   {Kind::Line, {12, 500}}, {Kind::Line, {12, 400}}});
}

// Two members on top whose margins meet share one climb; a member over the bottom-right
// corner is walked around on its right, bottom and left before the bottom edge goes on.
TEST_F(Groups, OutlineSharedClimbAndCornerOverhang) {
    auto g = group({100, 100, 400, 200});
    object({150, 70, 50, 50});   // grown: 130..220
    object({260, 70, 50, 50});   // grown: 240..330: its climb meets nothing (gap 20)
    object({240, 80, 20, 20});   // grown: 220..280, starts where the first came back
    object({450, 250, 100, 100});  // grown: 430..570 x 230..370
    const auto& path = g->girthPath();
    std::vector<std::pair<double, double>> ends;
    for (const auto& e : path.elements()) ends.emplace_back(e.values[e.values.size() - 2], e.values.back());
    auto visits = [&](double x, double y) {
        return std::find(ends.begin(), ends.end(), std::make_pair(x, y)) != ends.end();
    };
    // The third member's detour starts at the first one's return: no point back on the edge.
    EXPECT_FALSE(visits(220, 90));
    // Round the corner member: along its right side, its bottom, and up its left side.
    EXPECT_TRUE(visits(570, 360));
    EXPECT_TRUE(visits(440, 370));
    EXPECT_TRUE(visits(430, 310));
    EXPECT_EQ(ends.back(), std::make_pair(100.0, 100.0));
    EXPECT_EQ(path.elements().front().kind, Kind::Move);
}

TEST_F(Groups, AreaDrawing) {
    auto g = group({100, 100, 200, 100});
    object({150, 70, 50, 50});
    platform::gfx::RecordingContext ctx;
    g->drawArea(ctx);
    EXPECT_EQ(ctx.ops("quadCurveTo").size(), 7u);  // the outline with its detour
    ASSERT_EQ(ctx.ops("setLineDash").size(), 2u);   // a box is dashed, then the dash is cleared
    EXPECT_EQ(ctx.ops("setLineDash")[0].values, (std::vector<double>{0, 5, 5}));
    EXPECT_EQ(ctx.ops("fillStroke").size(), 1u);
    // A dragged group draws a plain rounded rectangle where it is dragged to.
    ctx.clear();
    g->drawArea(ctx, {400, 300, 200, 100});
    EXPECT_EQ(ctx.ops("quadCurveTo").size(), 0u);
    EXPECT_EQ(ctx.ops("addArc").size(), 4u);
    ASSERT_EQ(ctx.ops("moveTo").size(), 1u);
    EXPECT_EQ(ctx.ops("moveTo")[0].values, (std::vector<double>{410, 300}));
}

TEST_F(Groups, PlacementCheckUsesTheLabel) {
    auto g = group({100, 100, 300, 200});
    g->setLabelWidth(100);
    g->setLabelHeight(40);
    object({600, 100, 100, 80});
    // The area may cover another object; only the label box must be free.
    EXPECT_TRUE(d->checkNewRect({500, 300, 300, 200}, g));
    EXPECT_FALSE(d->checkNewRect({560, 60, 300, 200}, g));
    EXPECT_FALSE(d->checkNewRect({5, 100, 300, 200}, g));  // left of the margin
}

}  // namespace
