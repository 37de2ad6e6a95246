// The selection set: membership with groups and links, the selection rectangle, moves and
// the grid, copies, and the pasteboard archive that pastes as new rows.
#include <gtest/gtest.h>

#include <set>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivProxy.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/log/Log.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using Rect = platform::Rect;
using ObjectList = kivObjectSet::ObjectList;
using LinkList = kivObjectSet::LinkList;

std::shared_ptr<kivObject> process(const std::string& name, const Rect& r) { return makeRecord<kivProcess>(name, r); }

std::shared_ptr<kivLink> connect(const std::shared_ptr<kivDiagramm>& d, const std::shared_ptr<kivObject>& from,
                                 const std::shared_ptr<kivObject>& to, platform::Point start, platform::Point end) {
    auto l = kivLink::createWithFrom(from, to);
    l->add(LinkPointStart, start);
    l->add(LinkPointEnd, end);
    d->addLink(l);
    return l;
}

// Three processes in a row, a→b and b→c linked, and a group around a and b.
class SelectionSet : public ::testing::Test {
protected:
    void SetUp() override {
        d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 3000, 3000});
        a = process("A", {112, 112, 150, 100});
        b = process("B", {362, 112, 150, 100});
        c = process("C", {812, 112, 150, 100});
        for (const auto& o : {a, b, c}) d->addObject(o);
        ab = connect(d, a, b, {262, 162}, {362, 162});
        bc = connect(d, b, c, {512, 162}, {812, 162});
    }
    std::shared_ptr<kivGroup> addGroup() {
        auto g = makeRecord<kivGroup>("G", Rect{82, 52, 460, 200});
        d->addObject(g);
        g->setLabelWidth(100);
        g->setLabelHeight(40);
        return g;
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab, bc;
};

TEST_F(SelectionSet, LinksJoinOnlyWhenBothEndsAreMembers) {
    auto set = kivObjectSet::setFor(d);
    EXPECT_TRUE(set->isEmpty());
    EXPECT_EQ(set->selectFrame(), Rect{});
    set->addObject(a);
    EXPECT_TRUE(set->kivLinks().empty());  // b is not a member yet
    set->addObject(b);
    set->addObject(b);
    set->addObject(nullptr);
    EXPECT_EQ(set->kivObjects(), (ObjectList{a, b}));
    EXPECT_EQ(set->kivLinks(), (LinkList{ab}));
    EXPECT_TRUE(set->isObjectsChanged());
    EXPECT_EQ(set->inputLinks(), LinkList{});
    EXPECT_EQ(set->outputLinks(), (LinkList{bc}));

    // The frame holds the members; the bounds also take in the links' routes.
    set->resetFrame();
    EXPECT_EQ(set->rect(), (Rect{112, 112, 400, 100}));
    EXPECT_EQ(set->bounds(), set->rect());
    set->removeObject(b);
    EXPECT_EQ(set->kivObjects(), ObjectList{a});
    EXPECT_TRUE(set->kivLinks().empty());
    EXPECT_EQ(set->outputLinks(), (LinkList{ab}));
}

TEST_F(SelectionSet, GroupsBringTheirContentsOnTheActiveLayer) {
    d->loadObjectLink(kivDiagramLayer::create());
    auto top = kivDiagramLayer::create();
    top->setOrderNo(1);
    d->loadObjectLink(top);
    for (const auto& o : {a, b, c}) o->setLayers(kivObject::layerBit(0));
    auto g = addGroup();
    g->setLayers(kivObject::layerBit(0) | kivObject::layerBit(1));
    d->setActiveLayer(0);
    auto set = kivObjectSet::setFor(d);
    set->addObject(g);
    EXPECT_EQ(set->kivObjects(), (ObjectList{g, a, b}));
    EXPECT_EQ(set->kivLinks(), (LinkList{ab}));
    set->removeObject(g);
    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(set->kivLinks().empty());

    // Contents off the active layer stay out.
    b->setLayers(kivObject::layerBit(1));
    set->addObject(g);
    EXPECT_EQ(set->kivObjects(), (ObjectList{g, a}));
}

TEST_F(SelectionSet, SelectionRectangleDecidesMembership) {
    auto g = addGroup();  // label 92...192 x 62...102; area holds a and b
    auto set = kivObjectSet::setFor(d);
    struct Step {
        Rect r;
        ObjectList members;
        bool changed;
        const char* why;
    };
    const Step steps[] = {
        {{700, 100, 300, 150}, {c}, true, "meets c only"},
        {{700, 100, 300, 150}, {c}, false, "the same rectangle changes nothing"},
        {{300, 150, 100, 20}, {b}, true, "meets b in the group's area but not the label: the group stays out"},
        {{150, 90, 20, 5}, {g, a, b}, true, "meets the label: the group brings a and b"},
        {{100, 60, 30, 30}, {g, a, b}, false, "still meets the group's rectangle: its contents stay"},
        {{600, 300, 10, 10}, {}, true, "meets nothing"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.why);
        set->setSelectFrame(s.r);
        EXPECT_EQ(set->kivObjects(), s.members);
        EXPECT_EQ(set->isObjectsChanged(), s.changed);
        EXPECT_EQ(set->rect(), s.r);
    }
}

TEST_F(SelectionSet, MoveShiftsInnerLinksWholeAndSnapsToTheGrid) {
    auto set = kivObjectSet::setFor(d);
    set->addObject(a);
    set->addObject(b);
    set->resetFrame();
    set->moveBy(5, 4);
    EXPECT_EQ(a->rect(), (Rect{117, 116, 150, 100}));
    EXPECT_EQ(b->rect(), (Rect{367, 116, 150, 100}));
    EXPECT_EQ(ab->points()[0].point, (platform::Point{267, 166}));
    EXPECT_EQ(ab->points()[1].point, (platform::Point{367, 166}));
    // The link to a non-member keeps its far end; a jog halfway takes up the offset.
    ASSERT_EQ(bc->count(), 4);
    EXPECT_EQ(bc->points()[0].point, (platform::Point{517, 166}));
    EXPECT_EQ(bc->points()[1].point, (platform::Point{662, 166}));
    EXPECT_EQ(bc->points()[2].point, (platform::Point{662, 162}));
    EXPECT_EQ(bc->points()[3].point, (platform::Point{812, 162}));
    EXPECT_EQ(set->rect(), (Rect{117, 116, 400, 100}));
    EXPECT_TRUE(a->isNeedSave());

    // Grid points are 12 + 10k: 117 lies halfway and goes up to 122, 116 goes down to 112.
    set->fitToGird();
    EXPECT_EQ(set->rect().origin(), (platform::Point{122, 112}));
    EXPECT_EQ(a->rect().origin(), (platform::Point{122, 112}));
    EXPECT_EQ(ab->points()[0].point, (platform::Point{272, 162}));
    const Rect before = set->rect();
    set->fitToGird();  // on the grid already
    EXPECT_EQ(set->rect(), before);
}

TEST_F(SelectionSet, MoveCheckTracksTheBlockedMembers) {
    auto set = kivObjectSet::setFor(d);
    set->addObject(a);
    set->addObject(b);
    EXPECT_FALSE(set->checkMove(300, 0));  // b lands on c
    EXPECT_TRUE(set->isWrong(b));
    EXPECT_FALSE(set->isWrong(a));
    EXPECT_TRUE(set->isWrongChanged());
    EXPECT_TRUE(set->checkMove(0, 300));
    EXPECT_FALSE(set->isWrong(b));
    EXPECT_TRUE(set->isWrongChanged());
    EXPECT_TRUE(set->checkMove(0, 300));
    EXPECT_FALSE(set->isWrongChanged());
}

// What one move learnt of the members and their links holds only while they stay: a member
// that comes to the diagram is in the way again, a link that comes or leaves the set moves
// only the end at the member.
TEST_F(SelectionSet, LaterMovesFollowTheObjectsAndLinksThatChanged) {
    auto set = kivObjectSet::setFor(d);
    for (const auto& o : {a, b, c}) set->addObject(o);
    // The whole diagram: only its edges are in the way.
    EXPECT_FALSE(set->checkMove(-100, 0));
    EXPECT_TRUE(set->isWrong(a));
    EXPECT_TRUE(set->checkMove(10, 0));
    set->moveBy(10, 0);
    EXPECT_EQ(c->rect(), (Rect{822, 112, 150, 100}));

    auto e = process("E", {900, 412, 150, 100});
    d->addObject(e);
    auto ce = connect(d, c, e, {972, 162}, {1000, 412});
    EXPECT_FALSE(set->checkMove(0, 300));  // c lands on e
    EXPECT_TRUE(set->isWrong(c));
    set->moveBy(10, 0);
    EXPECT_EQ(ce->points()[0].point, (platform::Point{982, 162}));
    EXPECT_EQ(ce->points()[ce->count() - 1].point, (platform::Point{1000, 412}));

    set->removeObject(c);
    EXPECT_FALSE(set->hasLink(bc.get()));
    const platform::Point cEnd = bc->points()[bc->count() - 1].point;
    set->moveBy(10, 0);
    EXPECT_EQ(b->rect(), (Rect{392, 112, 150, 100}));
    EXPECT_EQ(bc->points()[0].point, (platform::Point{542, 162}));
    EXPECT_EQ(bc->points()[bc->count() - 1].point, cEnd);
}

// A selection of every member whose links are as many as the diagram's but not all of them
// (one left the diagram, another came): the link it lacks has its ends moved with the members.
TEST_F(SelectionSet, EveryMemberWithoutEveryLinkMovesTheEndsOfTheOthers) {
    auto set = kivObjectSet::setFor(d);
    for (const auto& o : {a, b, c}) set->addObject(o);
    d->deleteLink(bc);
    auto ca = connect(d, c, a, {812, 150}, {262, 150});
    ASSERT_EQ(set->kivLinks().size(), d->kivLinks().size());
    set->moveBy(10, 0);
    EXPECT_EQ(ca->points()[0].point, (platform::Point{822, 150}));
    EXPECT_EQ(ca->points()[ca->count() - 1].point, (platform::Point{272, 150}));
    EXPECT_EQ(ab->points()[0].point, (platform::Point{272, 162}));
}

TEST_F(SelectionSet, DrawsGroupAreasThenMembersThenLinks) {
    auto g = addGroup();
    auto set = kivObjectSet::setFor(d);
    set->addObject(g);
    platform::gfx::RecordingContext areaOnly, linkOnly, ctx;
    g->drawArea(areaOnly);
    ab->draw(linkOnly);
    set->draw(ctx);
    // The group's area opens the drawing and the link between the members closes it.
    const auto& ops = ctx.ops();
    ASSERT_GT(areaOnly.ops().size(), 0u);
    ASSERT_GT(linkOnly.ops().size(), 0u);
    ASSERT_GT(ops.size(), areaOnly.ops().size() + linkOnly.ops().size());
    for (size_t i = 0; i < areaOnly.ops().size(); ++i) EXPECT_EQ(ops[i].name, areaOnly.ops()[i].name);
    const size_t tail = ops.size() - linkOnly.ops().size();
    for (size_t i = 0; i < linkOnly.ops().size(); ++i) {
        EXPECT_EQ(ops[tail + i].name, linkOnly.ops()[i].name);
        EXPECT_EQ(ops[tail + i].values, linkOnly.ops()[i].values);
    }
}

TEST_F(SelectionSet, CopyIsDetachedWithLinksBetweenTheCopies) {
    auto set = kivObjectSet::setFor(d);
    set->addObject(a);
    set->addObject(b);
    auto copied = set->copy();
    EXPECT_EQ(copied->diagramm(), nullptr);
    ASSERT_EQ(copied->kivObjects().size(), 2u);
    auto ca = copied->kivObjects()[0], cb = copied->kivObjects()[1];
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->sourceObject(), a);
    EXPECT_EQ(ca->name(), "A");
    ASSERT_EQ(copied->kivLinks().size(), 1u);
    EXPECT_NE(copied->kivLinks()[0], ab);
    EXPECT_EQ(copied->kivLinks()[0]->from(), ca);
    EXPECT_EQ(copied->kivLinks()[0]->to(), cb);
    EXPECT_EQ(copied->rect(), (Rect{112, 112, 400, 100}));
    EXPECT_EQ(copied->hierarchyFindCopy(b), cb);
    // The set stands as one root for the walks over its members' trees.
    auto root = copied->walkRoot();
    EXPECT_EQ(root->hierarchyFindCopy(b), cb);
    cb->setKivID(77);
    EXPECT_EQ(root->hierarchyFindObject(77), cb);
    EXPECT_EQ(root->hierarchyFindObject(0), nullptr);
    EXPECT_EQ(ab->from(), a);  // the original is untouched
}

TEST_F(SelectionSet, TypeToPresentCountsProcessesResourcesAndFolders) {
    struct Case {
        std::vector<int32_t> types;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, ObjectTypeCommonProcess},
        {{ObjectTypeComment, ObjectTypeGroup}, ObjectTypeCommonProcess},
        {{ObjectTypeDocument, ObjectTypeDocument, ObjectTypeDataProcess}, ObjectTypeDocument},
        {{ObjectTypeFolder, ObjectTypeComment, ObjectTypeComment}, ObjectTypeFolder},
        {{ObjectTypeDataProcess, ObjectTypeCommonResource}, ObjectTypeDataProcess},  // a tie: the smaller code
    };
    for (const auto& c : cases) {
        kivObjectSet set(ObjectList{}, LinkList{});
        double x = 12;
        for (int32_t t : c.types) {
            auto o = kivObject::kivObjectByType(t);
            o->setRect({x += 200, 12, 150, 100});
            set.addObject(o);
        }
        EXPECT_EQ(set.typeToPresent(), c.expected);
    }
}

// ---- the pasteboard archive, over a real store ----

class SelectionArchive : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("Plan", Rect{0, 0, 3000, 3000});
        d->save();
        a = process("A", {112, 112, 150, 100});
        b = process("B", {362, 112, 150, 100});
        c = process("C", {812, 112, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        ab = connect(d, a, b, {262, 162}, {362, 162});
        connect(d, b, c, {512, 162}, {812, 162});
    }
    int64_t rows(const std::string& table) { return coretest::scalar(db(), "SELECT count(*) FROM " + table).value_or(-1); }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab;
};

TEST_F(SelectionArchive, PastingThreeTimesGivesIndependentRowsLinkedAmongThemselves) {
    auto selection = kivObjectSet::setFor(d);
    selection->addObject(a);
    selection->addObject(b);
    // Copy: the archive goes to the pasteboard under the application's own type.
    platform::Pasteboard::general().setData(kivObjectSet::archivedData(selection), kivObjectSet::kivDiagramUTI());
    ASSERT_TRUE(platform::Pasteboard::general().containsType(kivObjectSet::kivDiagramUTI()));
    const std::vector<uint8_t> data = platform::Pasteboard::general().dataForType(kivObjectSet::kivDiagramUTI()).value();
    ASSERT_FALSE(data.empty());
    // Archiving saved the diagram first, so the archived link names its ends by row.
    ASSERT_NE(a->kivID(), 0u);
    ASSERT_NE(b->kivID(), 0u);
    const int64_t objectRows = rows("kiv_object"), linkRows = rows("kiv_link");

    std::set<uint64_t> ids{a->kivID(), b->kivID(), c->kivID()};
    std::set<std::string> guids{*a->kivGUID(), *b->kivGUID(), *c->kivGUID()};
    for (int paste = 1; paste <= 3; ++paste) {
        SCOPED_TRACE(paste);
        auto set = kivObjectSet::unarchiveObjectSet(data);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->diagramm(), nullptr);
        ASSERT_EQ(set->kivObjects().size(), 2u);
        auto pa = set->kivObjects()[0], pb = set->kivObjects()[1];
        EXPECT_EQ(pa->kivID(), 0u);
        EXPECT_EQ(pa->sourceObjectID(), static_cast<int64_t>(a->kivID()));
        EXPECT_EQ(pa->kivRefGUID(), a->kivGUID());
        EXPECT_EQ(pa->layers(), 0u);
        ASSERT_EQ(set->kivLinks().size(), 1u);  // b→c left with c
        auto pl = set->kivLinks()[0];
        EXPECT_EQ(pl->from(), pa);
        EXPECT_EQ(pl->to(), pb);
        EXPECT_EQ(pl->kivFromID(), 0u);
        EXPECT_EQ(pl->count(), 2);
        EXPECT_EQ(set->rect(), (Rect{112, 112, 400, 100}));

        d->addObjectSet(*set, platform::Point{600, 300.0 + 200 * paste});
        d->save();
        EXPECT_EQ(pa->diagramm(), d);
        EXPECT_EQ(pl->diagramm(), d);
        for (const auto& o : {pa, pb}) {
            EXPECT_TRUE(ids.insert(o->kivID()).second) << "a pasted object took an existing row";
            EXPECT_TRUE(guids.insert(*o->kivGUID()).second);
        }
        EXPECT_NE(pl->kivID(), 0u);
        EXPECT_NE(pl->kivID(), ab->kivID());
        EXPECT_EQ(rows("kiv_object"), objectRows + 2 * paste);
        EXPECT_EQ(rows("kiv_link"), linkRows + paste);
        EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE from_id=" +
                                             std::to_string(pa->kivID()) + " AND to_id=" +
                                             std::to_string(pb->kivID())),
                  1);
    }
    EXPECT_EQ(d->kivObjects().size(), 9u);
    EXPECT_EQ(a->rect(), (Rect{112, 112, 150, 100}));  // the originals stay put
}

TEST_F(SelectionArchive, AFreshSelectionIsSavedBeforeItIsArchived) {
    auto fresh = process("Fresh", {112, 612, 150, 100});
    d->addObject(fresh);
    ASSERT_EQ(fresh->kivID(), 0u);
    auto selection = kivObjectSet::setFor(d);
    selection->addObject(fresh);
    ASSERT_FALSE(kivObjectSet::archivedData(selection).empty());
    ASSERT_NE(fresh->kivID(), 0u);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(fresh->kivID())), 1);
    // A detached set is written as it stands.
    auto other = process("Other", {12, 12, 150, 100});
    kivObjectSet::archivedData(std::make_shared<kivObjectSet>(ObjectList{other}, LinkList{}));
    EXPECT_EQ(other->kivID(), 0u);
}

TEST_F(SelectionArchive, DamagedDataPastesNothing) {
    auto selection = kivObjectSet::setFor(d);
    selection->addObject(a);
    std::vector<uint8_t> data = kivObjectSet::archivedData(selection);
    data.resize(data.size() / 2);
    platform::log::Capture log;
    EXPECT_EQ(kivObjectSet::unarchiveObjectSet(data), nullptr);
    EXPECT_EQ(kivObjectSet::unarchiveObjectSet({'n', 'o'}), nullptr);
    EXPECT_TRUE(log.contains("no readable selection"));
    // A diagram is never pasted as an object.
    auto stray = kivDiagramm::diagrammWithName("Stray", Rect{0, 0, 500, 500});
    auto crafted = std::make_shared<kivObjectSet>(ObjectList{stray, process("Kept", {12, 12, 150, 100})}, LinkList{});
    auto pasted = kivObjectSet::unarchiveObjectSet(kivObjectSet::archivedData(crafted));
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->kivObjects().size(), 1u);
    EXPECT_EQ(pasted->kivObjects()[0]->name(), "Kept");
    EXPECT_TRUE(log.contains("a diagram among the objects"));
    // An archived diagram is not a selection.
    auto other = kivDiagramm::diagrammWithName("Other", Rect{0, 0, 500, 500});
    EXPECT_EQ(kivObjectSet::unarchiveObjectSet(platform::KeyedArchiver::archivedData(platform::ArchiveValue(other))),
              nullptr);
}

TEST_F(SelectionArchive, LinksToMembersWithoutRowsAreLeftOut) {
    // A detached set is archived as it stands: objects without rows cannot be told apart,
    // so the link between them is not pasted to the wrong ends.
    auto x = process("X", {12, 12, 150, 100}), y = process("Y", {212, 12, 150, 100});
    auto l = kivLink::createWithFrom(x, y);
    auto detached = std::make_shared<kivObjectSet>(ObjectList{x, y}, LinkList{l});
    platform::log::Capture log;
    auto pasted = kivObjectSet::unarchiveObjectSet(kivObjectSet::archivedData(detached));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->kivObjects().size(), 2u);
    EXPECT_TRUE(pasted->kivLinks().empty());
    EXPECT_TRUE(log.contains("without both ends"));
}

TEST_F(SelectionArchive, PastedDrillDownsAreNewTreesEachTime) {
    a->addDrillDownUsing(0);
    auto inner = a->drillDown();
    ASSERT_NE(inner, nullptr);
    auto deep = process("Deep", {112, 112, 150, 100});
    inner->addNewObject(deep);
    d->hierarchySave();
    ASSERT_NE(deep->kivID(), 0u);
    auto selection = kivObjectSet::setFor(d);
    selection->addObject(a);
    const auto data = kivObjectSet::archivedData(selection);

    std::set<uint64_t> diagrams{inner->kivID()}, deepRows{deep->kivID()};
    for (int paste = 0; paste < 2; ++paste) {
        auto set = kivObjectSet::unarchiveObjectSet(data);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->kivObjects().size(), 1u);
        auto pasted = set->kivObjects()[0];
        d->addObjectSet(*set, platform::Point{1200, 400.0 + 300 * paste});
        auto pastedInner = pasted->drillDown();
        ASSERT_NE(pastedInner, nullptr);
        ASSERT_NE(pastedInner, inner);
        ASSERT_EQ(pastedInner->kivObjects().size(), 1u);
        EXPECT_EQ(pastedInner->kivObjects()[0]->name(), "Deep");
        EXPECT_TRUE(diagrams.insert(pastedInner->kivID()).second);
        EXPECT_TRUE(deepRows.insert(pastedInner->kivObjects()[0]->kivID()).second);
        EXPECT_EQ(pastedInner->parent(), pasted);
    }
    EXPECT_EQ(inner->kivObjects(), kivDiagramm::ObjectList{deep});
}

// Copying a deep drill-down chain either writes what paste reads back or nothing, with a
// clear report: past the archive's nesting limit it once wrote archives that paste refused.
TEST_F(SelectionArchive, DeepDrillDownChainsCopyWhollyOrNotAtAll) {
    auto chainUnder = [this](const std::shared_ptr<kivObject>& top, int levels) {
        auto at = top;
        for (int i = 0; i < levels; ++i) {
            at->addDrillDownUsing(0);
            auto next = process("Level " + std::to_string(i), {112, 112, 150, 100});
            at->drillDown()->addNewObject(next);
            at = next;
        }
    };
    // Each new drill-down writes its rows: without waiting for the disk each time.
    coretest::exec(db(), "PRAGMA synchronous=OFF;");
    chainUnder(a, 20);
    chainUnder(b, 200);
    for (const auto& [top, levels] : {std::pair{a, 20}, std::pair{b, 200}}) {
        auto selection = kivObjectSet::setFor(d);
        selection->addObject(top);
        platform::log::Capture log;
        const auto data = kivObjectSet::archivedData(selection);
        if (data.empty()) {
            EXPECT_EQ(levels, 200);
            EXPECT_TRUE(log.contains("nested more than")) << "the refusal is reported";
            continue;
        }
        auto set = kivObjectSet::unarchiveObjectSet(data);
        ASSERT_NE(set, nullptr) << levels << " levels were written but cannot be pasted";
        ASSERT_EQ(set->kivObjects().size(), 1u);
        int depth = 0;
        for (auto at = set->kivObjects()[0]; at->drillDown() && !at->drillDown()->kivObjects().empty();
             at = at->drillDown()->kivObjects()[0])
            ++depth;
        EXPECT_EQ(depth, levels);
    }
}

// A chain 10,000 levels deep (made in memory) is refused as cleanly as one of 200.
TEST_F(SelectionArchive, TenThousandLevelChainsAreRefusedCleanly) {
    std::vector<std::shared_ptr<kivObject>> chain;
    auto at = a;
    for (int i = 0; i < 10000; ++i) {
        auto inner = kivDiagramm::diagrammWithName("Level", platform::Rect{0, 0, 1024, 954});
        at->setDrillDown(inner);
        inner->setParent(at);
        auto next = process("L", {112, 112, 150, 100});
        inner->addObject(next, true);
        chain.push_back(next);
        at = next;
    }
    auto selection = kivObjectSet::setFor(d);
    selection->addObject(a);
    platform::log::Capture log;
    EXPECT_TRUE(kivObjectSet::archivedData(selection).empty());
    EXPECT_TRUE(log.contains("nested more than"));
    // Taken apart from the bottom, so dropping the chain recurses nowhere.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->setDrillDown(nullptr);
    a->setDrillDown(nullptr);
}

TEST_F(SelectionArchive, PastedProxiesStandForThePastedMasters) {
    auto proxy = std::static_pointer_cast<kivProxy>(kivObject::kivObjectByType(ObjectTypeProxy));
    proxy->setRect({112, 412, 150, 100});
    d->addNewObject(proxy);
    d->save();
    proxy->setMaster(a);
    auto lone = std::static_pointer_cast<kivProxy>(kivObject::kivObjectByType(ObjectTypeProxy));
    lone->setRect({412, 412, 150, 100});
    d->addNewObject(lone);
    lone->setMaster(c);
    d->save();
    auto selection = kivObjectSet::setFor(d);
    for (const auto& o : {a, std::shared_ptr<kivObject>(proxy), std::shared_ptr<kivObject>(lone)}) selection->addObject(o);
    const auto data = kivObjectSet::archivedData(selection);

    auto set = kivObjectSet::unarchiveObjectSet(data);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->kivObjects().size(), 3u);
    auto pastedMaster = set->kivObjects()[0];
    auto pastedProxy = std::dynamic_pointer_cast<kivProxy>(set->kivObjects()[1]);
    auto pastedLone = std::dynamic_pointer_cast<kivProxy>(set->kivObjects()[2]);
    ASSERT_NE(pastedProxy, nullptr);
    ASSERT_NE(pastedLone, nullptr);
    // The master pasted along is found among the other members.
    EXPECT_EQ(pastedProxy->master(), pastedMaster);
    d->addObjectSet(*set, platform::Point{1200, 600});
    d->save();
    EXPECT_NE(pastedMaster->kivID(), a->kivID());
    EXPECT_EQ(pastedProxy->altCount(), pastedMaster->kivID());
    EXPECT_EQ(proxy->master(), a);
    // A master outside the selection is not among the members: that proxy keeps none.
    EXPECT_EQ(pastedLone->master(), nullptr);
}

}  // namespace
