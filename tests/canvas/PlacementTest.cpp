// Placement checks: free places for objects, the move check of a selection set, and the
// paste placement search.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"

namespace {

std::shared_ptr<kivObject> placementProcess(const platform::Rect& r) { return makeRecord<kivProcess>("P", r); }

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
        other = placementProcess(platform::Rect{400, 400, 150, 100});
        d->addObject(other);
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> other;
};

TEST_F(Placement, NewRectLimitsAndClearance) {
    struct Case {
        platform::Rect r;
        bool free;
        const char* why;
    };
    // The other object occupies 400..550 x 400..500; with its 20 and the candidate's 16
    // points of clearance a place must keep more than 36 points away: margins that only
    // touch still block.
    const Case cases[] = {
        {{100, 100, 100, 80}, true, "smallest object"},
        {{100, 100, 100, 79}, false, "too low"},
        {{100, 100, 99, 80}, false, "too narrow"},
        {{16, 100, 100, 80}, false, "too near the left edge"},
        {{17, 100, 100, 80}, true, "at the left limit"},
        {{100, 57, 100, 80}, false, "too near the top"},
        {{100, 58, 100, 80}, true, "at the top limit"},
        {{263, 400, 100, 80}, true, "37 points left of the other"},
        {{264, 400, 100, 80}, false, "36 points left of the other"},
        {{587, 400, 100, 80}, true, "37 points right of the other"},
        {{586, 400, 100, 80}, false, "36 points right of the other"},
        {{400, 537, 100, 80}, true, "37 points below the other"},
        {{400, 536, 100, 80}, false, "36 points below the other"},
        {{587, 537, 100, 80}, true, "37 points off a corner"},
        {{586, 536, 100, 80}, false, "36 points off a corner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(d->checkNewRect(c.r, nullptr), c.free);
    }
    // Skipping the other object (as when it is the one being moved) frees its own place.
    EXPECT_TRUE(d->checkNewRect(other->rect(), other));
    kivDiagramm::ObjectList skipped{other};
    EXPECT_TRUE(d->checkNewRect(platform::Rect{420, 420, 100, 80}, nullptr, &skipped));
}

TEST_F(Placement, OnlyObjectsOfTheTestedLayersBlock) {
    d->loadObjectLink(kivDiagramLayer::create());
    auto top = kivDiagramLayer::create();
    top->setOrderNo(1);
    d->loadObjectLink(top);
    other->setLayers(kivObject::layerBit(1));
    platform::Rect onTop{420, 420, 100, 80};
    EXPECT_FALSE(d->checkNewRect(onTop, nullptr, kivObject::layerBit(1)));
    EXPECT_TRUE(d->checkNewRect(onTop, nullptr, kivObject::layerBit(0)));
    d->setActiveLayer(0);
    EXPECT_TRUE(d->checkNewRect(onTop, nullptr));  // nothing skipped: the active layer's mask
    d->setActiveLayer(1);
    EXPECT_FALSE(d->checkNewRect(onTop, nullptr));
    // Margins that touch block only within a layer.
    platform::Rect beside{264, 400, 100, 80}, below{400, 536, 100, 80};
    for (const auto& r : {beside, below}) {
        EXPECT_FALSE(d->checkNewRect(r, nullptr, kivObject::layerBit(1)));
        EXPECT_TRUE(d->checkNewRect(r, nullptr, kivObject::layerBit(0)));
    }
}

TEST_F(Placement, GroupsBlockWithTheirSelectionFrame) {
    auto group = makeRecord<kivGroup>("G", platform::Rect{1000, 1000, 300, 300});
    d->addObject(group);
    group->setLabelWidth(100);
    group->setLabelHeight(40);  // the label box: 1010...1110 x 1010...1050
    // Only the label box blocks, without the 20-point clearance of ordinary objects:
    // touching it is enough.
    EXPECT_TRUE(d->checkNewRect(platform::Rect{1000, 1067, 100, 80}, nullptr));
    EXPECT_FALSE(d->checkNewRect(platform::Rect{1000, 1066, 100, 80}, nullptr));
    EXPECT_TRUE(d->checkNewRect(platform::Rect{1127, 1000, 100, 80}, nullptr));
    EXPECT_FALSE(d->checkNewRect(platform::Rect{1126, 1000, 100, 80}, nullptr));
    EXPECT_TRUE(d->checkNewRect(platform::Rect{1150, 1150, 100, 80}, nullptr));  // inside the area
}

TEST_F(Placement, MoveCheckRecordsTheMembersThatCannotGo) {
    auto a = placementProcess(platform::Rect{100, 100, 150, 100});
    auto b = placementProcess(platform::Rect{100, 250, 150, 100});
    d->addObject(a);
    d->addObject(b);
    kivObjectSet set({a, b}, {});

    // A set without diagram always passes.
    EXPECT_TRUE(set.checkMove(10000, 10000));
    set.setDiagramm(d);

    EXPECT_TRUE(set.checkMove(0, 20));  // members never block each other
    EXPECT_FALSE(set.isWrongChanged());

    EXPECT_FALSE(set.checkMove(0, -60));  // a goes above the top limit
    ASSERT_TRUE(set.wrongObjects().has_value());
    EXPECT_EQ(*set.wrongObjects(), kivDiagramm::ObjectList{a});
    EXPECT_TRUE(set.isWrongChanged());
    EXPECT_FALSE(set.checkMove(0, -60));
    EXPECT_FALSE(set.isWrongChanged());

    EXPECT_FALSE(set.checkMove(300, 160));  // b lands on the other object; a is fine now
    EXPECT_EQ(d->verifyIndexes(), "");
    EXPECT_EQ(*set.wrongObjects(), kivDiagramm::ObjectList{b});
    EXPECT_TRUE(set.isWrongChanged());

    EXPECT_TRUE(set.checkMove(0, 0));
    EXPECT_TRUE(set.wrongObjects()->empty());
    EXPECT_TRUE(set.isWrongChanged());
}

TEST_F(Placement, MovingASetMovesMembersAndRoutes) {
    auto a = placementProcess(platform::Rect{100, 100, 150, 100});
    auto b = placementProcess(platform::Rect{100, 250, 150, 100});
    auto outside = placementProcess(platform::Rect{1000, 100, 150, 100});
    d->addObject(a);
    d->addObject(b);
    d->addObject(outside);
    auto inner = kivLink::createWithFrom(a, b);
    inner->add(LinkPointStart, platform::Point{175, 200});
    inner->add(LinkPointEnd, platform::Point{175, 250});
    auto outer = kivLink::createWithFrom(a, outside);
    outer->add(LinkPointStart, platform::Point{250, 150});
    outer->add(LinkPointEnd, platform::Point{1000, 150});
    d->addLink(inner);
    d->addLink(outer);
    kivObjectSet set({a, b}, {inner});
    set.setDiagramm(d);
    EXPECT_TRUE(d->checkNewRect(platform::Rect{2000, 2000, 100, 80}, nullptr, nullptr, kivObject::layerBit(0)));
    set.moveBy(30, 40);
    EXPECT_EQ(d->verifyIndexes(), "");
    EXPECT_EQ(a->rect(), (platform::Rect{130, 140, 150, 100}));
    EXPECT_EQ(b->rect(), (platform::Rect{130, 290, 150, 100}));
    EXPECT_EQ(inner->points()[0].point, (platform::Point{205, 240}));
    EXPECT_EQ(inner->points()[1].point, (platform::Point{205, 290}));
    // A link to a non-member keeps its far end and takes the member's end along, with a
    // jog between them.
    ASSERT_EQ(outer->count(), 4);
    EXPECT_EQ(outer->points()[0].point, (platform::Point{280, 190}));
    EXPECT_EQ(outer->points()[1].point, (platform::Point{642, 190}));
    EXPECT_EQ(outer->points()[2].point, (platform::Point{642, 150}));
    EXPECT_EQ(outer->points()[3].point, (platform::Point{1000, 150}));
    EXPECT_EQ(set.rect(), (platform::Rect{130, 140, 150, 250}));
}

class Paste : public ::testing::Test {
protected:
    std::shared_ptr<kivObject> piece(double x, double y) { return placementProcess(platform::Rect{x, y, 100, 80}); }
};

TEST_F(Paste, FreeCanvasTakesTheSnappedOffset) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
    auto p = piece(0, 0);
    kivObjectSet set({p}, {});
    set.setDiagramm(d);
    // Top middle (50, 0) to (503, 407): (453, 407) snapped to (450, 410).
    platform::Point offset = d->objectSetPasteOffset(set, platform::Point{503, 407});
    EXPECT_EQ(offset, (platform::Point{450, 410}));
    EXPECT_EQ(p->rect(), (platform::Rect{450, 410, 100, 80}));
}

TEST_F(Paste, TakenPlaceTriesTheRingsInOrder) {
    // The wanted offset is (450, 410); the next candidates are (470, 410), (450, 430) and
    // (470, 430). A blocker on the left refuses the candidates at x 450, one above those at
    // y 410.
    const platform::Rect left{300, 410, 120, 80}, above{450, 300, 100, 80};
    struct Case {
        std::vector<platform::Rect> blockers;
        platform::Point expected;
    };
    const Case cases[] = {
        {{left}, {470, 410}},
        {{above}, {450, 430}},
        {{left, above}, {470, 430}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.x + c.expected.y);
        auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
        for (const auto& r : c.blockers) d->addObject(placementProcess(r));
        auto p = piece(0, 0);
        kivObjectSet set({p}, {});
        set.setDiagramm(d);
        EXPECT_EQ(d->objectSetPasteOffset(set, platform::Point{503, 407}), c.expected);
        EXPECT_EQ(p->rect().origin(), c.expected);
    }
}

// A set of two whose members are refused by different blockers, in turns: the search takes
// the first offset where both fit, whichever member refused the candidates before it.
TEST_F(Paste, EveryMemberMustFit) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
    d->addObject(placementProcess(platform::Rect{200, 410, 120, 80}));  // left of the first member
    d->addObject(placementProcess(platform::Rect{700, 410, 120, 80}));  // right of the second
    auto a = piece(0, 0), b = piece(200, 0);
    kivObjectSet set({a, b}, {});
    set.setDiagramm(d);
    // Wanted (350, 410); the blockers refuse the first member at x 350 and the second at x
    // 370 and beyond, down to y 510: the first ring below them takes it.
    EXPECT_EQ(d->objectSetPasteOffset(set, platform::Point{503, 407}), (platform::Point{350, 530}));
    EXPECT_EQ(b->rect().x - a->rect().x, 200);
    // A member far off the canvas's left edge: the rings move right until it fits.
    auto wide = kivDiagramm::diagrammWithName("W", platform::Rect{0, 0, 6000, 3000});
    std::vector<std::shared_ptr<kivObject>> row;
    for (int i = 0; i < 20; ++i) row.push_back(piece(i * 200.0, 0));
    kivObjectSet long_(row, {});
    long_.setDiagramm(wide);
    // Centred on x 30 the row starts at -1920; 97 rings on, its first member is at x 20.
    EXPECT_EQ(wide->objectSetPasteOffset(long_, platform::Point{30, 100}), (platform::Point{20, 100}));
    EXPECT_EQ(row.front()->rect().x, 20);
}

TEST_F(Paste, FullCanvasGivesUpAfterItsBound) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
    auto tooSmall = placementProcess(platform::Rect{0, 0, 50, 50});  // no place can ever take it
    kivObjectSet set({tooSmall}, {});
    set.setDiagramm(d);
    platform::Point offset = d->objectSetPasteOffset(set, platform::Point{525, 400});
    EXPECT_EQ(offset, (platform::Point{500, 400}));  // the wanted offset
    EXPECT_EQ(tooSmall->rect(), (platform::Rect{500, 400, 50, 50}));
}

TEST_F(Paste, AddObjectSetPlacesOnTheActiveLayerAndClearsTakenListOrders) {
    // Without auto-numbering, pasted numbers are kept unless taken.
    kivObject::setUseAutoOrder(false);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000});
    d->loadObjectLink(kivDiagramLayer::create());
    d->setActiveLayer(31);
    auto existing = piece(2000, 2000);
    existing->setListOrderDirect(4);
    d->addObject(existing);
    auto a = piece(0, 0), b = piece(200, 0);
    a->setListOrderDirect(4);
    b->setListOrderDirect(9);
    auto l = kivLink::createWithFrom(a, b);
    kivObjectSet set({a, b}, {l});
    d->addObjectSet(set, platform::Point{500, 400});
    EXPECT_EQ(d->verifyIndexes(), "");
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(a->diagramm(), d);
    EXPECT_EQ(a->listOrder(), 0);  // taken by the existing object
    EXPECT_EQ(b->listOrder(), 9);
    EXPECT_EQ(a->layers(), 0xFFFF'FFFF'8000'0000u);  // layer 31's bit, widened with its sign
    EXPECT_EQ(l->layer(), 31u);
    EXPECT_EQ(l->diagramm(), d);
    EXPECT_TRUE(a->isNeedSave());

    // A set that belongs to another diagram is not taken.
    auto elsewhere = kivDiagramm::diagrammWithName("E", platform::Rect{});
    kivObjectSet foreign({piece(0, 0)}, {});
    foreign.setDiagramm(elsewhere);
    d->addObjectSet(foreign);
    EXPECT_EQ(d->kivObjects().size(), 3u);
    d->removeObjectSet(set);
    EXPECT_EQ(d->verifyIndexes(), "");
    EXPECT_EQ(d->kivObjects(), kivDiagramm::ObjectList{existing});

    // With auto-numbering, pasted objects take numbers one after the other from the one that
    // suits the set's place: after the existing object above and left of it.
    kivObject::setUseAutoOrder(true);
    auto p = piece(2400, 2400), q = piece(2600, 2400);
    kivObjectSet numbered({p, q}, {});
    numbered.setDiagramm(d);
    d->addObjectSet(numbered);
    EXPECT_EQ(d->verifyIndexes(), "");
    EXPECT_EQ((std::vector<int64_t>{existing->listOrder(), p->listOrder(), q->listOrder()}),
              (std::vector<int64_t>{4, 5, 6}));
}

}  // namespace

namespace {

// A run of checks that shares one grid answers as the checks one by one: objects of two
// layers spread over several cells, a group, a skipped object and a skipped set, with
// candidates at, across and just off the cell borders.
TEST_F(Placement, ChecksOfASessionAnswerAsSingleChecks) {
    d->loadObjectLink(kivDiagramLayer::create());
    auto top = kivDiagramLayer::create();
    top->setOrderNo(1);
    d->loadObjectLink(top);
    std::vector<std::shared_ptr<kivObject>> placed{other};
    for (int i = 0; i < 40; ++i) {
        auto o = placementProcess(platform::Rect{60.0 + (i % 8) * 233, 90.0 + (i / 8) * 251, 100.0 + (i % 3) * 40, 80});
        o->setLayers(kivObject::layerBit(i % 3 == 0 ? 1 : 0));
        d->addObject(o);
        placed.push_back(o);
    }
    auto group = makeRecord<kivGroup>("G", platform::Rect{1200, 1200, 300, 200});
    d->addObject(group);
    kivDiagramm::ObjectList skipSet{placed[3], placed[17]};

    std::vector<std::tuple<platform::Rect, std::shared_ptr<kivObject>, const kivDiagramm::ObjectList*, uint64_t>> checks;
    for (double x = 20; x < 2000; x += 61)
        for (double y = 60; y < 1800; y += 67) {
            checks.emplace_back(platform::Rect{x, y, 100, 80}, nullptr, nullptr, kivObject::layerBit(0));
            checks.emplace_back(platform::Rect{x, y, 180, 120}, placed[5], &skipSet, kivObject::layerBit(0) | kivObject::layerBit(1));
            checks.emplace_back(platform::Rect{x, y, 100, 80}, nullptr, &skipSet, kivObject::layerBit(1));
        }
    std::vector<bool> single;
    for (const auto& [r, skip, set, mask] : checks) single.push_back(d->checkNewRect(r, skip, set, mask));
    ASSERT_NE(std::count(single.begin(), single.end(), true), 0);
    ASSERT_NE(std::count(single.begin(), single.end(), false), 0);
    EXPECT_EQ(d->verifyIndexes(), "");

    PlacementSession session(*d);
    for (size_t i = 0; i < checks.size(); ++i) {
        const auto& [r, skip, set, mask] = checks[i];
        EXPECT_EQ(d->checkNewRect(r, skip, set, mask), single[i]) << "check " << i;
    }
}

}  // namespace
