// Timing-state regions: the separator against another object in each case, and the regions
// of done and running objects over a whole diagram.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/RecordingContext.h"

namespace {

using Points = std::vector<std::pair<int64_t, int64_t>>;

Points pointsOf(const std::shared_ptr<VtxPolygon>& p) {
    Points out;
    for (const auto& pt : p->path()) out.emplace_back(pt.X, pt.Y);
    return out;
}

std::shared_ptr<kivDiagramm> canvas() { return kivDiagramm::diagrammWithName(std::string("D"), {0, 0, 1000, 800}); }

TEST(TimingRegions, SeparatorCases) {
    auto d = canvas();
    const platform::Rect a{400, 350, 100, 50};
    struct Case {
        const char* what;
        platform::Rect b;
        Points region;
    };
    const Case cases[] = {
        {"right, level", {700, 350, 100, 50}, {{600, 0}, {600, 350}, {600, 400}, {600, 800}, {1000, 800}, {1000, 0}}},
        {"right, offset", {700, 330, 100, 50}, {{566, 0}, {600, 340}, {600, 390}, {641, 800}, {1000, 800}, {1000, 0}}},
        {"right, limited to the gap", {520, 200, 100, 170},
         {{170, 0}, {510, 340}, {510, 380}, {930, 800}, {1000, 800}, {1000, 0}}},
        {"up-right", {700, 100, 100, 50}, {{350, 0}, {1000, 650}, {1000, 0}}},
        {"down-right", {700, 600, 100, 50}, {{1000, 800}, {1000, 100}, {300, 800}}},
        {"above", {400, 100, 100, 50}, {{1000, 0}, {0, 0}, {0, 250}, {400, 250}, {500, 250}, {1000, 250}}},
        {"equal: below with a negative gap", a, {{1000, 375}, {500, 375}, {400, 375}, {0, 375}, {0, 800}, {1000, 800}}},
        {"left, level", {100, 350, 100, 50}, {{0, 0}, {0, 800}, {300, 800}, {300, 400}, {300, 350}, {300, 0}}},
        {"up-left", {100, 100, 100, 50}, {{0, 0}, {0, 550}, {550, 0}}},
        // Touching edges: the limited corners coincide, so the separator runs straight.
        {"above, touching and offset", {450, 250, 100, 100}, {{1000, 0}, {0, 0}, {0, 350}, {450, 350}, {500, 350}, {1000, 350}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pointsOf(d->vorAreaFor(a, c.b)), c.region) << c.what;
}

std::shared_ptr<kivObject> placed(const std::shared_ptr<kivDiagramm>& d, const platform::Rect& r, float progress) {
    auto o = kivObject::createWithName(std::string("O"), r);
    if (progress >= 0) {
        auto t = std::make_shared<kivTiming>();
        t->setProgress(progress);
        o->setRealTiming(t);
    }
    d->addObject(o, true);
    return o;
}

double areaOf(const std::optional<VtxPolygonList>& region) {
    double sum = 0;
    if (region)
        for (const auto& p : *region) sum += std::fabs(p->area());
    return sum;
}

TEST(TimingRegions, WholeDiagram) {
    kivObject::setTimingMode(0);
    auto d = canvas();
    const double working = (1000 - 24) * (800 - 12 - 42);
    EXPECT_EQ(pointsOf(d->vorDiagrammArea()), (Points{{12, 42}, {988, 42}, {988, 788}, {12, 788}}));
    EXPECT_FALSE(d->vorAreaForTimingState(2, 0, 0).has_value());

    placed(d, {100, 100, 100, 80}, 1.0f);
    placed(d, {400, 500, 100, 80}, 1.0f);
    EXPECT_DOUBLE_EQ(areaOf(d->vorAreaForTimingState(2, 0, 0)), working);  // all done: washed whole

    // A running object to the right splits the area at the middle of the gap (x 600).
    auto d2 = canvas();
    placed(d2, {400, 350, 100, 50}, 1.0f);
    placed(d2, {700, 350, 100, 50}, 0.5f);
    placed(d2, {300, 100, 200, 600}, -1);  // idle: cuts the cells of the others, no colour
    auto group = kivObject::kivObjectByType(ObjectTypeGroup);
    group->initWithName(std::string("G"), {12, 42, 970, 740});
    d2->addObject(group, true);  // groups neither cut nor get colour
    const double done = areaOf(d2->vorAreaForTimingState(2, 0, 0));
    const double running = areaOf(d2->vorAreaForTimingState(1, 0, 0));
    EXPECT_GT(done, 0);
    EXPECT_GT(running, 0);
    EXPECT_LT(done + running, working);
    auto runningRegion = d2->vorAreaForTimingState(1, 0, 0);
    for (const auto& p : *runningRegion)
        for (const auto& pt : p->path()) EXPECT_GE(pt.X, 600);

    // Drawing happens only with tactical colouring on: done first, running over it.
    platform::gfx::RecordingContext ctx;
    kivObject::setTacticalColoring(false);
    d2->vorPathDraw(ctx, 0);
    EXPECT_TRUE(ctx.ops().empty());
    kivObject::setTacticalColoring(true);
    d2->vorPathDraw(ctx, 0);
    const auto fills = ctx.ops("fill");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_DOUBLE_EQ(fills[0].fillColor.a, 0.15);
    EXPECT_DOUBLE_EQ(fills[1].fillColor.a, 0.3);
    kivObject::setTacticalColoring(false);
}

TEST(TimingRegions, FooterShortensTheWorkingArea) {
    auto d = canvas();
    d->setIsFlagA(true);
    auto parent = kivObject::createWithName(std::string("P"), {0, 0, 100, 80});
    d->setParent(parent);  // a drill-down shows its footer
    EXPECT_EQ(pointsOf(d->vorDiagrammArea()), (Points{{12, 42}, {988, 42}, {988, 768}, {12, 768}}));
}

}  // namespace
