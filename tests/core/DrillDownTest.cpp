// Drill-downs: created, loaded on demand, hit-tested, deleted, and restored from their archive
// when the object is placed again.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

class DrillDown : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        root = modeltest::diagram("Root");
        a = modeltest::add(root, 100, "A");
    }
    std::shared_ptr<kivDiagramm> root;
    std::shared_ptr<kivObject> a;
};

TEST_F(DrillDown, NewDrillDownIsNamedAfterTheObject) {
    a->setIsNeedSave(false);
    a->addDrillDownUsing(0);
    auto d = a->drillDown();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name(), "A");
    EXPECT_EQ(d->rect(), (platform::Rect{0, 0, 1024, 954}));
    EXPECT_EQ(d->parent(), a);
    EXPECT_TRUE(a->isPreview());  // automatic thumbnails are on by default
    // The new diagram was saved with its (then new) parent, which stores the drill-down id.
    EXPECT_NE(root->kivID(), 0u);
    EXPECT_NE(d->kivID(), 0u);
    EXPECT_EQ(a->drillDownID(), d->kivID());
    EXPECT_EQ(scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(a->kivID())),
              static_cast<int64_t>(d->kivID()));
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(d->kivID())),
              static_cast<int64_t>(a->kivID()));
    EXPECT_TRUE(a->scaleInPorts());

    auto before = d;
    a->addDrillDownUsing(0);  // already has one
    EXPECT_EQ(a->drillDown(), before);

    delegate->setIsLowMemoryMode(true);
    auto b = modeltest::add(root, 100, "B");
    b->addDrillDownUsing(0);
    ASSERT_NE(b->drillDown(), nullptr);
    EXPECT_EQ(b->drillDown()->rect(), (platform::Rect{0, 0, 762, 762}));
}

TEST_F(DrillDown, TypesThatMayNotDrillDownGetNone) {
    for (int32_t type : {301, 502, 303, 400, 401}) {
        auto o = modeltest::add(root, type, "X");
        o->addDrillDownUsing(0);
        EXPECT_FALSE(o->haveDrillDown()) << type;
        o->addDrillDown(modeltest::diagram("D"));
        EXPECT_EQ(o->drillDown(), nullptr) << type;
    }
}

TEST_F(DrillDown, CopyOfAnExistingDiagram) {
    auto source = modeltest::diagram("Template");
    auto x = modeltest::add(source, 100, "X");
    auto y = modeltest::add(source, 100, "Y");
    modeltest::connect(source, x, y);
    source->save();
    a->addDrillDownUsing(source->kivID());
    auto d = a->drillDown();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d, source);
    EXPECT_EQ(d->name(), "Template");
    ASSERT_EQ(d->kivObjects().size(), 2u);
    EXPECT_NE(d->kivObjects()[0], x);
    ASSERT_EQ(d->kivLinks().size(), 1u);
    EXPECT_EQ(d->kivLinks()[0]->from(), d->kivObjects()[0]);
    EXPECT_EQ(d->kivLinks()[0]->to(), d->kivObjects()[1]);
}

TEST_F(DrillDown, LoadedOnDemandButNeverForATemporaryID) {
    a->addDrillDownUsing(0);
    modeltest::add(a->drillDown(), 100, "Inside");
    root->hierarchySave();
    const uint64_t rootID = root->kivID(), aID = a->kivID(), subID = a->drillDown()->kivID();
    root.reset();
    a.reset();
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(rootID);
    ASSERT_NE(loaded, nullptr);
    auto again = loaded->objectByID(aID);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->drillDownID(), subID);
    EXPECT_TRUE(again->haveDrillDown());
    auto sub = again->drillDown();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->kivID(), subID);
    EXPECT_EQ(sub->parent(), again);
    ASSERT_EQ(sub->kivObjects().size(), 1u);
    EXPECT_EQ(sub->kivObjects()[0]->name(), "Inside");
    // The folder name comes from the top of the tree (or the nearest folder).
    EXPECT_EQ(sub->folderName(), "Root");
    EXPECT_EQ(sub->kivObjects()[0]->folderName(), "Root");

    auto copyOfRow = kivObject::kivObjectByType(100);
    copyOfRow->setDrillDownID(subID);
    copyOfRow->setIsTemporaryID(true);
    EXPECT_EQ(copyOfRow->drillDown(), nullptr);

    auto missing = kivObject::kivObjectByType(100);
    missing->setDrillDownID(987654);
    EXPECT_EQ(missing->drillDown(), nullptr);
    EXPECT_EQ(missing->drillDownID(), 0u);  // the id of a diagram that is not there is dropped
}

TEST_F(DrillDown, MarkerHitTest) {
    // The base rule; a process answers with its own square (see the process shape's tests).
    auto o = kivObject::create();
    o->setRect({100, 100, 150, 120});
    o->setGH(10);
    EXPECT_FALSE(o->isDrillDownPress({230, 95}));  // no drill-down yet
    o->setDrillDownID(5);
    // The 60 by 60 marker starts 50 left of the right edge and 10 above the top.
    EXPECT_TRUE(o->isDrillDownPress({230, 95}));
    EXPECT_TRUE(o->isDrillDownPress({200, 90}));
    EXPECT_FALSE(o->isDrillDownPress({199, 95}));
    EXPECT_FALSE(o->isDrillDownPress({230, 150}));
    EXPECT_FALSE(kivObject::create()->parent());  // only a diagram has a parent
}

TEST_F(DrillDown, DeletingRemovesTheTreeAndClearsTheLinks) {
    a->addDrillDownUsing(0);
    auto sub = a->drillDown();
    modeltest::add(sub, 100, "Inside");
    root->hierarchySave();
    const uint64_t subID = sub->kivID();
    a->setIsExpandedInGantt(true);
    a->deleteDrillDown();
    EXPECT_EQ(a->drillDown(), nullptr);
    EXPECT_EQ(a->drillDownID(), 0u);
    EXPECT_FALSE(a->haveDrillDown());
    EXPECT_FALSE(a->isExpandedInGantt());
    EXPECT_EQ(sub->parent(), nullptr);
    EXPECT_EQ(sub->diagrammID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(subID) +
                               " OR diagramm_id=" + std::to_string(subID)),
              0);
    a->setDrillDownID(77);
    a->deleteDrillDown();  // nothing there: only the id goes
    EXPECT_EQ(a->drillDownID(), 0u);
}

TEST_F(DrillDown, ArchivedDrillDownComesBackWhenPlacedAgain) {
    a->addDrillDownUsing(0);
    auto inside = modeltest::add(a->drillDown(), 100, "Inside");
    root->hierarchySave();
    const uint64_t oldSubID = a->drillDown()->kivID(), oldInsideID = inside->kivID();

    root->deleteObject(a);
    ASSERT_TRUE(a->drillDownData().has_value());
    EXPECT_FALSE(a->haveDrillDown());

    auto other = modeltest::diagram("Other");
    other->save();
    other->addObject(a);
    EXPECT_FALSE(a->drillDownData().has_value());
    auto back = a->drillDown();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isTransientObject());
    EXPECT_NE(back->kivID(), 0u);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(back->kivID()), back);
    ASSERT_EQ(back->kivObjects().size(), 1u);
    auto restored = back->kivObjects()[0];
    EXPECT_EQ(restored->name(), "Inside");
    EXPECT_NE(restored->kivID(), 0u);
    // The identity reset remembers the id the archive carried.
    EXPECT_EQ(restored->sourceObjectID(), static_cast<int64_t>(oldInsideID));
    EXPECT_FALSE(restored->isTemporaryID());
    // The deleted rows are gone; the restored tree has rows of its own.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(back->kivID())), 1);
    EXPECT_EQ(scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(a->kivID())),
              static_cast<int64_t>(back->kivID()));
    (void)oldSubID;
}

TEST_F(DrillDown, AttachingWithoutRunsAddsNoKeeper) {
    auto d = modeltest::diagram("Empty");
    a->addDrillDown(d);
    EXPECT_EQ(a->drillDown(), d);
    EXPECT_TRUE(d->kivObjects().empty());  // no runs, so no timing keeper
    EXPECT_FALSE(a->drillDownData().has_value());
}

}  // namespace
