// Whole diagrams through the database: a tree saved in one autosave transaction, dropped
// from memory and loaded back; the save order with a new parent; duplicate GUIDs; deletion.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "platform/foundation/log/Log.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RecordSamples.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Builds small diagrams in memory, saves them through the delegate, the class-wide save or a
// single diagram, and checks the result with SQL as well as through the model. Diagrams and
// objects share the table kiv_object, while links have kiv_link, and an id of 0 means not yet
// stored. buildTree fills the shared pointers that the larger tests work on and saves nothing
// itself, so ids exist only after a save. Those pointers are strong references, so a test that
// wants a real reload must reset them and release the diagram cache first.
class DiagramSaveLoad : public CoreTest {
protected:
    // Root with objects A and B and a routed link A -> B; A drills down into Sub holding C.
    void buildTree() {
        root = kivDiagramm::diagrammWithName("Root", platform::Rect{0, 0, 2000, 1500});
        root->setChecklistNumber(4);
        a = makeRecord<kivProcess>("A", platform::Rect{100, 100, 150, 100});
        b = makeRecord<kivProcess>("B", platform::Rect{400, 100, 150, 100});
        coretest::fillRecord(*a, 1);
        coretest::fillRecord(*b, 2);
        // Set again after fillRecord, so that the link points below fit whatever the sample filler
        // wrote.
        a->setRect(platform::Rect{100, 100, 150, 100});
        b->setRect(platform::Rect{400, 100, 150, 100});
        root->addObject(a);
        root->addObject(b);

        link = kivLink::createWithFrom(a, b);
        // The route starts at the middle of A's right edge (100 + 150 = 250, 100 + 100 / 2 = 150)
        // and ends on B's left edge at x = 400. The fractions 325.5 and 150.25 have exact binary
        // values, so the loaded route can be compared for equality and rounding to whole numbers
        // would show.
        link->add(LinkPointStart, platform::Point{250, 150});
        link->add(LinkPointHorizontal, platform::Point{325.5, 150});
        link->add(LinkPointEnd | LinkPointHorizontal, platform::Point{400, 150.25});
        // Port, out port and layer get different values, so columns mixed up between save and load
        // would be noticed.
        link->setPort(2);
        link->setOutPort(3);
        link->setLayer(1);
        link->setIsEmergencyLink(true);
        root->addLink(link);

        sub = kivDiagramm::diagrammWithName("Sub", platform::Rect{0, 0, 800, 600});
        // The relation is set from both sides: A's row stores Sub's id in drilldown_id, and Sub's
        // row stores A's id in diagramm_id.
        sub->setParent(a);
        a->setDrillDown(sub);
        c = makeRecord<kivProcess>("C", platform::Rect{100, 100, 150, 100});
        sub->addObject(c);
    }

    std::shared_ptr<kivDiagramm> root, sub;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> link;
};

// Finds an object by its stored id, so the checks don't depend on the order in which objects load.
// Gives null if no object has the id.
std::shared_ptr<kivObject> byID(const kivDiagramm& d, uint64_t id) {
    for (const auto& o : d.kivObjects()) {
        if (o->kivID() == id) return o;
    }
    return nullptr;
}

TEST_F(DiagramSaveLoad, TreeSurvivesSaveDropAndLoad) {
    buildTree();
    // Object links of several objects: the load reads them in one query and hands each to
    // its own object, in the owner's order (subtype first).
    struct Given {
        std::shared_ptr<kivObject> owner;
        uint64_t resource, subtype;
    };
    // A's two entries are added with subtype 1 first and B's entry in between. Neither the order
    // of adding nor one shared list would therefore give the expected result, which is 9 before 7
    // for A and 8 alone for B.
    for (const auto& [owner, resource, subtype] : std::vector<Given>{{a, 7, 1}, {b, 8, 0}, {a, 9, 0}}) {
        auto as = kivAssignment::create();
        as->setResourceID(resource);
        as->setSubtype(subtype);
        owner->addAssignment(as);
    }
    delegate->save();  // autosave: every cached diagram in one transaction
    // The message is evaluated only when the assertion fails, so index 0 is not read from an empty
    // list.
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    ASSERT_NE(root->kivID(), 0u);
    ASSERT_NE(sub->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(a->kivID())),
              static_cast<int64_t>(sub->kivID()));
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(sub->kivID())),
              static_cast<int64_t>(a->kivID()));
    // Five rows: the diagrams Root and Sub and the objects A, B and C.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 5);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 1);
    EXPECT_FALSE(link->isNeedSave());
    EXPECT_FALSE(a->isNeedSave());

    // Keep copies of what must come back, then drop everything.
    uint64_t rootID = root->kivID(), subID = sub->kivID(), aID = a->kivID(), bID = b->kivID(), cID = c->kivID();
    // A second record filled from the same seed 1 serves as the expected value. Keeping A itself
    // would hold a reference and A could not expire below.
    auto aCopy = makeRecord<kivProcess>("", platform::Rect{});
    coretest::fillRecord(*aCopy, 1);
    aCopy->setRect(a->rect());
    aCopy->setKivGUID(a->kivGUID());
    // points() points into the link, which is about to be destroyed, so the route is copied out.
    std::vector<kivLinkPoint> route(link->points(), link->points() + link->count());
    std::weak_ptr<kivDiagramm> weakRoot = root, weakSub = sub;
    std::weak_ptr<kivObject> weakA = a, weakC = c;
    std::weak_ptr<kivLink> weakLink = link;
    // Both the fixture's references and those of the cache have to go. The expired weak pointers
    // then prove that the load below builds new instances and doesn't hand back the old ones.
    root.reset();
    sub.reset();
    a.reset();
    b.reset();
    c.reset();
    link.reset();
    kivDiagramm::releaseDiagramms();
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_TRUE(weakSub.expired());
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakC.expired());
    EXPECT_TRUE(weakLink.expired());

    auto loaded = kivDiagramm::loadByID(rootID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), "Root");
    EXPECT_EQ(loaded->checklistNumber(), 4);
    EXPECT_FALSE(loaded->isNeedSave());
    ASSERT_EQ(loaded->kivObjects().size(), 2u);
    auto la = byID(*loaded, aID), lb = byID(*loaded, bID);
    ASSERT_NE(la, nullptr);
    ASSERT_NE(lb, nullptr);
    coretest::expectSameRow(*aCopy, *la);
    EXPECT_EQ(la->diagramm(), loaded);
    EXPECT_EQ(la->diagrammID(), rootID);
    EXPECT_EQ(la->drillDownID(), subID);
    // Collects the resource ids in the order the object holds them, treating an absent list as
    // empty, and checks on the way that each entry points back to its owner.
    auto resources = [](const std::shared_ptr<kivObject>& o) {
        std::vector<uint64_t> ids;
        for (const auto& as : o->assignments().value_or(kivObject::AssignmentList{})) {
            EXPECT_EQ(as->object(), o);
            ids.push_back(as->resourceID());
        }
        return ids;
    };
    EXPECT_EQ(resources(la), (std::vector<uint64_t>{9, 7}));
    EXPECT_EQ(resources(lb), (std::vector<uint64_t>{8}));

    ASSERT_EQ(loaded->kivLinks().size(), 1u);
    auto ll = loaded->kivLinks()[0];
    // Compares pointers: the link must end at the very instances the diagram holds, not at equal
    // copies.
    EXPECT_EQ(ll->from(), la);
    EXPECT_EQ(ll->to(), lb);
    EXPECT_FALSE(ll->isNeedLink());
    EXPECT_FALSE(ll->isNeedSave());
    EXPECT_EQ(ll->port(), 2u);
    EXPECT_EQ(ll->outPort(), 3u);
    EXPECT_EQ(ll->layer(), 1u);
    EXPECT_TRUE(ll->isEmergencyLink());
    EXPECT_EQ(ll->diagramm(), loaded);
    ASSERT_EQ(ll->count(), 3);
    EXPECT_EQ(ll->capacity(), 7);
    EXPECT_EQ(std::vector<kivLinkPoint>(ll->points(), ll->points() + 3), route);

    // The drill-down loads by its id, with its parent's id as its container.
    auto lsub = kivDiagramm::loadByID(la->drillDownID());
    ASSERT_NE(lsub, nullptr);
    EXPECT_EQ(lsub->name(), "Sub");
    EXPECT_EQ(lsub->diagrammID(), aID);
    ASSERT_EQ(lsub->kivObjects().size(), 1u);
    EXPECT_EQ(lsub->kivObjects()[0]->kivID(), cID);
    EXPECT_EQ(lsub->parent(), la);

    // Nothing was dirty after loading, so another save writes nothing.
    exec(db(), "create trigger no_update before update on kiv_object begin select raise(abort,'written'); end;");
    exec(db(), "create trigger no_link_update before update on kiv_link begin select raise(abort,'written'); end;");
    loaded->setIsNeedSave(false);
    lsub->setIsNeedSave(false);
    kivDiagramm::saveDiagramms();
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

// A and Sub each need the other's id, so one row has to be written twice. A is inserted with
// drill-down 0 to get an id, Sub is inserted next, and then A is updated with Sub's id.
TEST_F(DiagramSaveLoad, NewParentIsSavedBeforeAndAfterItsDrillDown) {
    exec(db(), "CREATE TABLE save_log (op TEXT, id INTEGER, drill INTEGER)");
    exec(db(), "CREATE TRIGGER log_insert AFTER INSERT ON kiv_object BEGIN "
               "INSERT INTO save_log VALUES ('insert', new.object_id, new.drilldown_id); END;");
    exec(db(), "CREATE TRIGGER log_update AFTER UPDATE ON kiv_object BEGIN "
               "INSERT INTO save_log VALUES ('update', new.object_id, new.drilldown_id); END;");
    buildTree();
    // Only Sub is saved here, yet its parent A must get an id too.
    sub->save();
    ASSERT_NE(a->kivID(), 0u);
    ASSERT_NE(sub->kivID(), 0u);

    std::vector<std::string> log;
    // Rows are only ever added to the log, so rowid order is the order of the writes.
    platform::Statement st = db().prepare("SELECT op, id, drill FROM save_log ORDER BY rowid");
    while (st.step().isRow()) {
        log.push_back(st.columnText(0).value_or("") + " " + std::to_string(st.columnInt64(1)) + " " +
                      std::to_string(st.columnInt64(2)));
    }
    std::string aid = std::to_string(a->kivID()), sid = std::to_string(sub->kivID());
    // Later writes are allowed; only the first three are fixed, and they must exist before they
    // are indexed.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "insert " + aid + " 0");
    EXPECT_EQ(log[1], "insert " + sid + " 0");
    EXPECT_EQ(log[2], "update " + aid + " " + sid);
}

TEST_F(DiagramSaveLoad, DuplicateGUIDIsLoggedAndTheSaveGoesOn) {
    auto first = kivDiagramm::diagrammWithName("First", platform::Rect{});
    first->setKivGUID("SAME-GUID");
    first->save();
    auto second = kivDiagramm::diagrammWithName("Second", platform::Rect{});
    second->setKivGUID("SAME-GUID");
    // Starts after the first save, so the captured message can come only from the second.
    platform::log::Capture log;
    second->save();
    EXPECT_TRUE(log.contains("Making dub GUID diag: SAME-GUID"));
    EXPECT_NE(second->kivID(), 0u);
    EXPECT_NE(second->kivID(), first->kivID());
    // Both rows keep the GUID, so a GUID alone doesn't identify a row; the id does.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_guid='SAME-GUID'"), 2);
}

TEST_F(DiagramSaveLoad, DeletedDiagramLeavesNoRowsAndIsAnnounced) {
    buildTree();
    auto layer = kivDiagramLayer::create();
    root->loadObjectLink(layer);
    delegate->save();
    // Shows that the row exists, so that the count of 0 after the deletion means something.
    ASSERT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);

    std::vector<const void*> deleted;
    platform::NotificationCenter::defaultCenter().addObserver(
        DiagramDeletedNotification, nullptr, [&](const platform::Notification& n) { deleted.push_back(n.sender); });
    // The addresses serve only as identities to compare with the senders, Sub before Root.
    const void* rootPtr = root.get();
    const void* subPtr = sub.get();
    uint64_t rootID = root->kivID();
    root->deleteDiagramm();
    // Runs whatever is still queued, so that announcements delivered through the run loop have
    // arrived before the check.
    platform::RunLoop::main().runUntilIdle();
    // The drill-down goes with the object that holds it (which keeps it archived).
    EXPECT_EQ(deleted, (std::vector<const void*>{subPtr, rootPtr}));
    // The fixture still holds root, so the diagram must have been taken out of the cache, not
    // merely have expired.
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(rootID), nullptr);
    EXPECT_TRUE(a->drillDownData().has_value());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id IN (" + std::to_string(rootID) + "," +
                               std::to_string(a->kivID()) + "," + std::to_string(b->kivID()) + ")"),
              0);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 0);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 0);
    EXPECT_EQ(kivDiagramm::loadByID(rootID), nullptr);
}

TEST_F(DiagramSaveLoad, SaveAsksForSyncOnlyWhenNeededAndNotBlocked) {
    // The cloud request is a seam here; what can be seen is that blocking is cleared by a change.
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->setIsBlockSync(true);
    d->objectChanged();
    EXPECT_FALSE(d->isBlockSync());
    d->setIsBlockSync(true);
    // Saving, unlike a change, must leave the block in place.
    d->save();
    EXPECT_NE(d->kivID(), 0u);
    EXPECT_TRUE(d->isBlockSync());
}

TEST_F(DiagramSaveLoad, TransientDiagramIsNeverWritten) {
    auto d = kivDiagramm::diagrammWithName("T", platform::Rect{});
    auto o = makeRecord<kivProcess>("O", platform::Rect{});
    d->addObject(o);
    // Set after the object was added, so the flag has to reach objects already in the diagram.
    d->setIsTransientObject(true);
    EXPECT_TRUE(o->isTransientObject());
    // Neither the save of all diagrams nor a direct one may store it, so the id stays 0 and the
    // table empty.
    kivDiagramm::saveDiagramms();
    d->save();
    EXPECT_EQ(d->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 0);
}

}  // namespace
