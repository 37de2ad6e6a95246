// Timing-state regions: the separator against another object in each case, and the regions
// of done and running objects over a whole diagram.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/RunStateRevision.h"
#include "core/kivDiagramm.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/common/OwnedRun.h"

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

// The region as every cell clipped by every object of another state makes it: the plain
// form the kept and pruned regions must match point for point.
std::optional<VtxPolygonList> plainTimingRegion(kivDiagramm& d, int32_t state, int32_t mode, int64_t layer) {
    std::vector<std::shared_ptr<kivObject>> in, out;
    for (const auto& o : d.kivObjects()) {
        if (o->kivType() == ObjectTypeGroup || !o->isInLayer(layer)) continue;
        (d.vorTimingState(o, mode) == state ? in : out).push_back(o);
    }
    std::vector<VtxPolygonList> cells;
    auto clipper = VtxClipper::clipper();
    for (const auto& a : in) {
        clipper->clear();
        clipper->addSubjectPolygon(d.vorDiagrammArea());
        for (const auto& b : out)
            if (auto cut = d.vorAreaFor(a->rect(), b->rect())) clipper->addClippingPolygon(cut);
        if (auto cell = clipper->executeClipType(2, 0, 1)) cells.push_back(std::move(*cell));
    }
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return cells.front();
    clipper->clear();
    clipper->addSubjectPolygons(cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(cells[i]);
    return clipper->executeClipType(1, 1, 1);
}

std::vector<Points> regionPaths(const std::optional<VtxPolygonList>& region) {
    std::vector<Points> out;
    if (region)
        for (const auto& p : *region) out.push_back(p ? pointsOf(p) : Points{});
    return out;
}

// The symmetric difference of two regions, in square points.
double regionDifference(const std::optional<VtxPolygonList>& a, const std::optional<VtxPolygonList>& b) {
    auto clipper = VtxClipper::clipper();
    if (a) clipper->addSubjectPolygons(*a);
    if (b) clipper->addClippingPolygons(*b);
    return areaOf(clipper->executeClipType(3, 1, 1));
}

// Scattered objects of every state, overlapping, touching and crossing the canvas border,
// and a run that is half through a grid: the pruned regions cover what the plain ones cover.
// The clipping library rounds the crossings of edges within the bands between the corners
// of everything it was given, so leaving out far cuts may move a crossing by a point or two:
// the regions agree to within such slivers.
TEST(TimingRegions, PrunedRegionsMatchThePlainOnes) {
    kivObject::setTimingMode(0);
    std::mt19937 rng(42);
    auto compare = [](kivDiagramm& d, const std::string& what) {
        for (int32_t state : {1, 2}) {
            const auto pruned = d.vorAreaForTimingState(state, 0, 0), plain = plainTimingRegion(d, state, 0, 0);
            ASSERT_EQ(pruned.has_value(), plain.has_value()) << what;
            EXPECT_EQ(pruned ? pruned->size() : 0, plain ? plain->size() : 0) << what;
            EXPECT_NEAR(areaOf(pruned), areaOf(plain), 1e-4 * areaOf(plain) + 10) << what;
            EXPECT_LE(regionDifference(pruned, plain), 1e-4 * areaOf(plain) + 10) << what;
        }
    };
    for (int round = 0; round < 12; ++round) {
        auto d = kivDiagramm::diagrammWithName(std::string("R"), {0, 0, 1600, 1200});
        const int n = 20 + round * 8;
        std::uniform_real_distribution<double> x(-60, 1560), y(-60, 1160), w(10, 220), h(10, 160);
        std::uniform_int_distribution<int> kind(0, 3);
        for (int i = 0; i < n; ++i) {
            const int k = kind(rng);
            const float progress = k == 0 ? -1.0f : k == 1 ? 0.5f : 1.0f;
            platform::Rect r{std::round(x(rng)), std::round(y(rng)), std::round(w(rng)), std::round(h(rng))};
            if (k == 3 && i > 0) r = d->kivObjects()[static_cast<size_t>(i - 1)]->rect().offset(r.width > 100 ? 0 : 40, 0);
            placed(d, r, progress);
        }
        compare(*d, "round " + std::to_string(round));
    }
    auto grid = kivDiagramm::diagrammWithName(std::string("G"), {0, 0, 3200, 1800});
    for (int i = 0; i < 200; ++i)
        placed(grid, {20.0 + (i % 20) * 160, 60.0 + (i / 20) * 160, 120, 90}, i % 20 < 9 ? 1.0f : i % 20 == 9 ? 0.5f : -1.0f);
    compare(*grid, "grid");
    // A grid has its corners in few bands: there the regions are the very same.
    for (int32_t state : {1, 2})
        EXPECT_EQ(regionPaths(grid->vorAreaForTimingState(state, 0, 0)), regionPaths(plainTimingRegion(*grid, state, 0, 0)));
}

// The kept region follows a run, a move, a new object and a layer change.
TEST(TimingRegions, KeptRegionFollowsChanges) {
    kivObject::setTimingMode(0);
    auto d = canvas();
    auto done = placed(d, {100, 300, 100, 60}, 1.0f);
    auto idle = placed(d, {600, 300, 100, 60}, -1);
    auto check = [&](const char* what) {
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(plainTimingRegion(*d, state, 0, 0))) << what;
    };
    check("first");
    auto t = std::make_shared<kivTiming>();
    t->setProgress(0.3f);
    idle->setRealTiming(t);
    check("started");
    t->setProgress(1.0f);
    check("finished");
    t->setIsStopped(true);
    check("stopped");
    done->setRect({300, 500, 100, 60});
    check("moved");
    placed(d, {800, 100, 100, 60}, -1);
    check("added");
    done->addToLayer(3);
    check("left the layer");
    d->setRect({0, 0, 1400, 900});
    check("canvas grown");
}

// Members dragged, added or deleted while no member is in a state (and the canvas grown with
// them) leave that state's kept region nothing to list; the first change that puts one in it,
// alone or among more moves, finds the region a plain one is.
TEST(TimingRegions, ChangesWhileAStateIsEmptyAreCaughtUp) {
    kivObject::setTimingMode(0);
    auto d = canvas();
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 6; ++i) objects.push_back(placed(d, {40.0 + i * 150, 200, 100, 60}, i % 2 == 0 ? 0.5f : -1));
    auto check = [&](const std::string& what) {
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(plainTimingRegion(*d, state, 0, 0))) << what;
    };
    check("first");
    for (int step = 0; step < 5; ++step) {
        for (const auto& o : objects) o->setRect(o->rect().offset(7, step % 2 == 0 ? 40 : -25));
        check("dragged " + std::to_string(step));
    }
    // Every other state in turn gets its first member, among the moves of a drag.
    for (float progress : {1.0f, 0.5f}) {
        for (const auto& o : objects) o->setRect(o->rect().offset(-7, 30));
        auto t = std::make_shared<kivTiming>();
        t->setObject(objects[1]);
        t->setProgress(progress);
        objects[1]->setRealTiming(t);
        for (const auto& o : objects) o->setRect(o->rect().offset(-7, 30));
        check("entered at " + std::to_string(progress));
    }
    // Nothing is done again. Idle members pasted in and one deleted, the canvas grown below
    // them; then a pasted one is done, without a move beside it.
    for (int i = 0; i < 3; ++i) objects.push_back(placed(d, {40.0 + i * 150, 620, 100, 60}, -1));
    d->deleteObject(objects[3]);
    objects.erase(objects.begin() + 3);
    d->setRect({0, 0, 1400, 1200});
    check("pasted, deleted and grown");
    auto t = std::make_shared<kivTiming>();
    t->setObject(objects.back());
    t->setProgress(1.0f);
    objects.back()->setRealTiming(t);
    check("entered after the paste");
}

// Drawing a part of the canvas paints it as drawing the whole canvas does.
TEST(TimingRegions, DrawingAPartPaintsAsTheWhole) {
    kivObject::setTimingMode(0);
    kivObject::setTacticalColoring(true);
    auto d = kivDiagramm::diagrammWithName(std::string("P"), {0, 0, 1200, 900});
    for (int i = 0; i < 48; ++i)
        placed(d, {30.0 + (i % 8) * 145, 60.0 + (i / 8) * 135, 100, 70}, i % 3 == 0 ? 1.0f : i % 5 == 0 ? 0.5f : -1.0f);
    const platform::Rect part{310, 250, 300, 220};
    platform::gfx::ImageContext whole({1200, 900}, 1, true), piece({1200, 900}, 1, true);
    for (auto* ctx : {&whole, &piece}) {
        ctx->setFillColor(platform::gfx::Color::rgba(1, 1, 1, 1));
        ctx->fillRect({0, 0, 1200, 900});
        ctx->save();
        ctx->clipToRect(part);
    }
    d->vorPathDraw(whole, 0);
    d->vorPathDraw(piece, 0, part);
    whole.restore();
    piece.restore();
    int differing = 0, tinted = 0;
    for (int y = 0; y < 900; y += 3)
        for (int x = 0; x < 1200; x += 3) {
            differing += whole.pixel(x, y) != piece.pixel(x, y);
            tinted += whole.pixel(x, y) != whole.pixel(0, 0);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(tinted, 100);
    kivObject::setTacticalColoring(false);
}

// A diagram made afresh with the same members in the same states.
std::shared_ptr<kivDiagramm> freshRegionCopy(kivDiagramm& d) {
    auto copy = kivDiagramm::diagrammWithName(std::string("C"), d.rect());
    for (const auto& o : d.kivObjects()) {
        const int32_t s = o->timingState(0);
        placed(copy, o->rect(), s == 2 ? 1.0f : s == 1 ? 0.5f : -1.0f);
    }
    return copy;
}

// Run steps and moves remake only the cells and tiles they reach: the regions equal those
// of a diagram made afresh, and the tiles drawn cover what the whole region covers.
TEST(TimingRegions, RunStepsRemakeWhatAFreshDiagramMakes) {
    kivObject::setTimingMode(0);
    kivObject::setTacticalColoring(true);
    auto d = kivDiagramm::diagrammWithName(std::string("S"), {0, 0, 4200, 2100});
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 300; ++i)
        objects.push_back(placed(d, {30.0 + (i % 25) * 165, 60.0 + (i / 25) * 165, 120, 90}, i % 2 == 0 ? 1.0f : -1.0f));
    auto same = [&](const char* what) {
        auto fresh = freshRegionCopy(*d);
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(fresh->vorAreaForTimingState(state, 0, 0))) << what;
    };
    same("first");
    objects[30]->realTiming()->setProgress(0.5f);  // runs again
    same("a done object runs");
    auto t = std::make_shared<kivTiming>();
    t->setProgress(1.0f);
    objects[151]->setRealTiming(t);
    same("an idle object is done");
    objects[200]->setRect(objects[200]->rect().offset(-60, 40));
    same("moved");
    d->removeObject(objects[99]);
    same("removed");

    // The tiles' fill against the whole region's fill, pixel by pixel.
    platform::gfx::ImageContext tiles({4200, 2100}, 0.25, true), whole({4200, 2100}, 0.25, true);
    d->vorPathDraw(tiles, 0);
    for (const auto& [state, alpha] : {std::pair{2, 0.15}, std::pair{1, 0.3}}) {
        auto region = d->vorAreaForTimingState(state, 0, 0);
        if (!region) continue;
        whole.setFillColor(kivObject::getColor(state == 2 ? ctDone : ctActive).color.withAlpha(alpha));
        whole.beginPath();
        kivDiagramm::vorPathForAreas(*region, whole);
        whole.fill(platform::gfx::FillRule::NonZero);
    }
    int differing = 0, tinted = 0;
    for (int y = 0; y < 525; ++y)
        for (int x = 0; x < 1050; ++x) {
            differing += tiles.pixel(x, y) != whole.pixel(x, y);
            tinted += whole.pixel(x, y).a != 0;
        }
    EXPECT_GT(tinted, 100000);
    EXPECT_LE(differing, tinted / 1000);
    kivObject::setTacticalColoring(false);
}

// Deleting a running object, or one timing of it, is its diagram's change: the kept regions
// look at that object alone (no change of unknown reach sends them over every member), and
// after it they are those made afresh.
TEST(TimingRegions, DeletedRunsAreTheirDiagramsChange) {
    kivObject::setTimingMode(0);
    auto d = kivDiagramm::diagrammWithName(std::string("D"), {0, 0, 2000, 1200});
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 40; ++i) {
        auto o = placed(d, {30.0 + (i % 10) * 190, 60.0 + (i / 10) * 190, 120, 90}, -1);
        auto t = std::make_shared<kivTiming>();
        t->setObject(o);
        t->setProgress(i % 3 == 0 ? 1.0f : 0.5f);
        o->setRealTiming(t);
        objects.push_back(o);
    }
    auto same = [&](const char* what) {
        auto fresh = freshRegionCopy(*d);
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(fresh->vorAreaForTimingState(state, 0, 0))) << what;
    };
    same("first");
    uint64_t unattributed = runstate::unattributed();
    d->deleteObject(objects[12]);
    EXPECT_EQ(runstate::unattributed(), unattributed) << "object deleted";
    same("object deleted");
    unattributed = runstate::unattributed();  // the fresh copy's timings know no object
    objects[25]->deleteTiming(objects[25]->realTiming());
    EXPECT_EQ(runstate::unattributed(), unattributed) << "timing deleted";
    same("timing deleted");
}

// What drawing the whole canvas fills, corner by corner.
std::string drawnText(kivDiagramm& d) {
    platform::gfx::RecordingContext ctx;
    d.vorPathDraw(ctx, 0);
    std::string out;
    for (const auto& op : ctx.ops()) {
        if (op.name == "moveTo") out += '\n';
        if (op.name == "moveTo" || op.name == "lineTo")
            out += ' ' + std::to_string(op.values[0]) + ',' + std::to_string(op.values[1]);
    }
    return out;
}

// Pastes beside kept cells (below a grid's last row, right of it, beside other pastes) and in
// open space, of objects running, done and idle, some started only after the paste: every
// cell a pasted object reaches is made again and each new one made, so the regions and what
// is drawn equal those of a diagram made afresh.
TEST(TimingRegions, PastesRemakeWhatAFreshDiagramMakes) {
    kivObject::setTimingMode(0);
    kivObject::setTacticalColoring(true);
    auto d = kivDiagramm::diagrammWithName(std::string("V"), {0, 0, 3600, 2400});
    std::vector<platform::Rect> grid;
    for (int i = 0; i < 120; ++i) {
        grid.push_back({30.0 + (i % 15) * 165, 60.0 + (i / 15) * 165, 120, 90});
        placed(d, grid.back(), i % 3 == 0 ? 1.0f : i % 3 == 1 ? 0.5f : -1.0f);
    }
    auto same = [&](const std::string& what) {
        auto fresh = freshRegionCopy(*d);
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(fresh->vorAreaForTimingState(state, 0, 0)))
                << what << ", state " << state;
        EXPECT_EQ(drawnText(*d), drawnText(*fresh)) << what;
    };
    same("before");
    // The largest distance along an axis from r to the nearest object of the grid.
    auto gapToGrid = [&](const platform::Rect& r) {
        double gap = 1e9;
        for (const auto& g : grid)
            gap = std::min(gap, std::max({g.minX() - r.maxX(), r.minX() - g.maxX(), g.minY() - r.maxY(), r.minY() - g.maxY()}));
        return gap;
    };
    constexpr float kStartedAfter = 2.0f;  // idle when pasted, running right after
    struct Paste {
        const char* what;
        platform::Point at;           // asked for: the paste takes the nearest free place
        std::vector<float> progress;  // per object, each 130 right of the one before
        bool beside;                  // lands within 100 of the grid, else further
    };
    const Paste pastes[] = {
        {"idle, below the grid's last row", {152, 215}, {-1, -1, -1}, true},
        {"running and done, below those", {300, 1390}, {0.5f, 1.0f, 0.5f, 0.5f}, false},
        {"running in open space", {2900, 1900}, {0.5f, 0.5f}, false},
        {"idle beside the open-space runs", {2750, 2150}, {-1, -1}, false},
        {"done, then started, below the grid", {525, 555}, {1.0f, kStartedAfter, kStartedAfter}, true},
        {"idle right of the grid", {2560, 300}, {-1, -1, -1, -1, -1}, true},
    };
    for (const Paste& p : pastes) {
        kivObjectSet::ObjectList objects;
        for (std::size_t i = 0; i < p.progress.size(); ++i) {
            auto o = kivObject::createWithName(std::string("P"), {i * 130.0, 0, 120, 90});
            if (p.progress[i] >= 0 && p.progress[i] <= 1) plenvio_test::ownedRun(o, p.progress[i]);
            objects.push_back(o);
        }
        auto set = std::make_shared<kivObjectSet>(objects, kivObjectSet::LinkList{});
        d->addObjectSet(*set, p.at);
        ASSERT_EQ(objects.front()->diagramm(), d) << p.what;
        const double gap = gapToGrid(objects.front()->rect());
        if (p.beside) EXPECT_LE(gap, 100) << p.what;
        else EXPECT_GE(gap, 100) << p.what;
        for (std::size_t i = 0; i < p.progress.size(); ++i)
            if (p.progress[i] == kStartedAfter) plenvio_test::ownedRun(objects[i], 0.5f);
        same(p.what);
    }
    kivObject::setTacticalColoring(false);
}

// A canvas that grows or shrinks makes every cell again from what was kept: objects the new
// border takes in or leaves out, objects that move or change state with it, and the footer of
// a drill-down all give the regions made afresh on a canvas of that size.
TEST(TimingRegions, ResizedCanvasRemakesWhatAFreshDiagramMakes) {
    kivObject::setTimingMode(0);
    auto d = kivDiagramm::diagrammWithName(std::string("Z"), {0, 0, 1500, 1000});
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 60; ++i) {
        const float progress = i % 3 == 0 ? 1.0f : i % 3 == 1 ? 0.5f : -1.0f;
        objects.push_back(placed(d, {20.0 + (i % 10) * 160, 40.0 + (i / 10) * 170, 120, 90}, progress));
    }
    auto same = [&](const char* what) {
        auto fresh = freshRegionCopy(*d);
        for (int32_t state : {1, 2})
            EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(fresh->vorAreaForTimingState(state, 0, 0))) << what;
    };
    same("first");  // the right column and the last row reach over the border
    d->setRect({0, 0, 1700, 1100});
    same("grown over every object");
    d->setRect({0, 0, 1200, 700});
    same("shrunk over two columns and two rows");
    objects[14]->setRect(objects[14]->rect().offset(40, 30));
    d->setRect({0, 0, 1650, 900});
    same("grown beside a move");
    objects[22]->realTiming()->setProgress(1.0f);
    d->setRect({0, 0, 1300, 1200});
    same("wider and lower beside a state change");
    d->setIsFlagA(true);
    d->setParent(kivObject::createWithName(std::string("P"), {0, 0, 100, 80}));
    auto withFooter = freshRegionCopy(*d);
    withFooter->setIsFlagA(true);
    withFooter->setParent(kivObject::createWithName(std::string("Q"), {0, 0, 100, 80}));
    for (int32_t state : {1, 2})
        EXPECT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(withFooter->vorAreaForTimingState(state, 0, 0)))
            << "footer shown";
}

// Changes the objects report themselves (timings that know their object, moves, members
// coming and going, layers) remake only what they reach; mixed with changes no object reports
// (a timing without object), the regions after every step equal those made afresh, and so
// does the drawing of the kept tiles.
TEST(TimingRegions, ReportedChangesRemakeWhatAFreshDiagramMakes) {
    kivObject::setTimingMode(0);
    kivObject::setTacticalColoring(true);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto d = kivDiagramm::diagrammWithName(std::string("R"), {0, 0, 3000, 2000});
        std::vector<std::shared_ptr<kivObject>> objects;
        auto owned = [&](const std::shared_ptr<kivObject>& o, float progress) {
            auto t = std::make_shared<kivTiming>();
            t->setObject(o);
            t->setProgress(progress);
            o->setRealTiming(t);
        };
        auto spot = [&] {
            return platform::Rect{30.0 + (rng() % 17) * 165, 60.0 + (rng() % 11) * 165, 120, 90};
        };
        for (int i = 0; i < 120; ++i) {
            auto o = placed(d, spot(), -1);
            if (i % 3 != 2) owned(o, i % 3 == 0 ? 1.0f : 0.5f);
            objects.push_back(o);
        }
        // Made afresh: the members of the layer drawn, in the same states.
        auto freshOfLayer = [&] {
            auto copy = kivDiagramm::diagrammWithName(std::string("C"), d->rect());
            for (const auto& m : d->kivObjects()) {
                if (!m->isInLayer(0)) continue;
                auto c = kivObject::createWithName(std::string("O"), m->rect());
                copy->addObject(c, true);
                // Timings that know their object, so that the kept regions of `d` see no
                // change of unknown reach.
                if (const int32_t st = m->timingState(0); st != 0) {
                    auto t = std::make_shared<kivTiming>();
                    t->setObject(c);
                    t->setProgress(m->realTiming()->progress());
                    if (st == 3 || st == 4) {
                        t->setIsStopped(true);
                        if (m->realTiming()->end()) t->setEnd(m->realTiming()->end());
                    }
                    c->setRealTiming(t);
                }
            }
            return copy;
        };
        auto same = [&](int step) {
            auto fresh = freshOfLayer();
            for (int32_t state : {1, 2})
                ASSERT_EQ(regionPaths(d->vorAreaForTimingState(state, 0, 0)), regionPaths(fresh->vorAreaForTimingState(state, 0, 0)))
                    << "step " << step << " state " << state;
        };
        same(-1);
        for (int step = 0; step < 60; ++step) {
            auto& o = objects[rng() % objects.size()];
            const uint32_t kind = rng() % 7;
            switch (kind) {
                case 0:  // a run step
                    if (o->realTiming()) o->realTiming()->setProgress(o->realTiming()->progress() < 1.0f ? 1.0f : 0.5f);
                    else owned(o, 0.5f);
                    break;
                case 1:  // stopped
                    if (o->realTiming()) o->realTiming()->setIsStopped(!o->realTiming()->isStopped());
                    break;
                case 2:
                    o->setRect(spot());
                    break;
                case 3:  // deleted, and a new object in its place in the list of candidates
                    d->removeObject(o);
                    o = placed(d, spot(), -1);
                    owned(o, 1.0f);
                    break;
                case 4:  // out of the layer drawn and back
                    if (o->isInLayer(0)) o->removeFromLayer(0);
                    else o->addToLayer(0);
                    break;
                case 5: {  // a timing that does not know its object
                    auto t = std::make_shared<kivTiming>();
                    o->setRealTiming(t);
                    t->setProgress(rng() % 2 ? 1.0f : 0.3f);
                    break;
                }
                default:  // taken out of the diagram and put back at the end of its list
                    d->removeObject(o);
                    d->addObject(o, true);
                    break;
            }
            // Not every step is looked at: changes gather between two updates.
            if (step % 3 != 1) same(step);
            if (HasFatalFailure()) return;
        }
        // The kept tiles draw what tiles made afresh draw.
        auto fresh = freshOfLayer();
        platform::gfx::ImageContext kept({3000, 2000}, 0.25, true), made({3000, 2000}, 0.25, true);
        d->vorPathDraw(kept, 0);
        fresh->vorPathDraw(made, 0);
        int differing = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 750; ++x) differing += kept.pixel(x, y) != made.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    kivObject::setTacticalColoring(false);
}

}  // namespace
