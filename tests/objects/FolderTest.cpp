// Folders: type and sharing rules, the drill-down found by GUID, versions taken, moved and
// deleted, diagrams shared between folders, the folder's archive and its walks.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "objects/kivFolder.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Gives null when the object is not a folder. Otherwise the result shares ownership with the
// pointer passed in.
std::shared_ptr<kivFolder> asFolder(const std::shared_ptr<kivObject>& o) { return std::dynamic_pointer_cast<kivFolder>(o); }

TEST(FolderModel, NewFolder) {
    auto f = asFolder(kivObject::kivObjectByType(501));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kivType(), 501);
    EXPECT_EQ(f->gR(), 15.0f);
    EXPECT_EQ(f->gH(), 0.0f);
    EXPECT_FALSE(f->isHaveVersions());
    // A folder keeps type 501 whatever is assigned, so this call must leave the type as it was.
    f->setKivType(1);
    EXPECT_EQ(f->kivType(), 501);
    EXPECT_TRUE(f->isSkipClass());
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(f->syncMode(), 0);
}

TEST(FolderModel, SharingModesOfSystemFolders) {
    struct Case {
        const char* guid;
        int32_t stored;
        int32_t asked;
        int32_t result;
    };
    // Downloads can be shared as a catalog at most, so asking for 2 gives 1, while asking for 0
    // still switches sharing off. UserGuide and SharedFolders stay at 0. The SGID- prefix alone
    // restricts nothing: SGID-Other takes mode 2 just as an ordinary GUID does.
    for (const Case& c : {Case{"SGID-Downloads", 0, 2, 1}, Case{"SGID-UserGuide", 0, 2, 0},
                          Case{"SGID-SharedFolders", 0, 1, 0}, Case{"SGID-Downloads", 1, 0, 0},
                          Case{"SGID-Other", 0, 2, 2}, Case{"G-1", 0, 2, 2}, Case{"G-1", 2, 1, 1}}) {
        auto f = asFolder(kivObject::kivObjectByType(501));
        f->setKivGUID(std::string(c.guid));
        // Writes the stored mode directly, past the rules under test. The save flag is cleared
        // afterwards so that the check below sees the effect of setSyncMode alone.
        f->setAltCount(static_cast<uint64_t>(c.stored));
        f->setIsNeedSave(false);
        f->setSyncMode(c.asked);
        EXPECT_EQ(f->syncMode(), c.result) << c.guid << " " << c.asked;
        // The flag depends on the stored value changing, not on the request. UserGuide asked for 2
        // stays at 0, so it has nothing to save.
        EXPECT_EQ(f->isNeedSave(), c.result != c.stored) << c.guid << " " << c.asked;
    }
    // A mode outside 0 to 2 falls back to the texts for no sharing, here 7 for the name and -1 for
    // the detail.
    EXPECT_EQ(kivFolder::folderSyncModeDesc(7), "Sharing disabled");
    EXPECT_EQ(kivFolder::folderSyncModeDesc(1), "Share as catalog");
    EXPECT_EQ(kivFolder::folderSyncModeDesc(2), "Share by versions");
    EXPECT_EQ(kivFolder::folderSyncModeDetail(-1), kivFolder::folderSyncModeDetail(0));
}

TEST(FolderModel, HiddenTimingHasNoStrip) {
    auto f = asFolder(kivObject::kivObjectByType(501));
    f->setRect({0, 0, 130, 90});
    EXPECT_TRUE(f->isShowTiming());
    EXPECT_FALSE(f->timingRect().isEmpty());
    f->setIsNeedSave(false);
    f->setIsShowTiming(false);
    // The setting is stored inverted in flag A: true means the timing is hidden.
    EXPECT_TRUE(f->isFlagA());
    EXPECT_TRUE(f->isNeedSave());
    EXPECT_EQ(f->timingRect(), platform::Rect{});
    // The point (10, 80) lies inside the folder near its bottom edge. With an empty timing rect it
    // must not count as a press on the strip.
    EXPECT_FALSE(f->isTimingPress({10, 80}));
    EXPECT_FALSE(f->isTiming());
    // Timing can be used although its strip is hidden. Switching it on supplies both the real and
    // the plan timing, which the folder then holds side by side.
    f->setIsUseTiming(true);  // the folder gets a run of its own in each mode
    EXPECT_TRUE(f->isUseTiming());
    EXPECT_NE(f->realTiming(), nullptr);
    EXPECT_NE(f->planTiming(), nullptr);
}

// Each test starts from a saved tree: Root holds the folder Projects, whose drill-down diagram
// holds one Task. The tests compare and look up the drill-down by its GUID, so SetUp has to save
// until that GUID exists.
class Folders : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        root = modeltest::diagram("Root");
        folder = asFolder(modeltest::add(root, 501, "Projects"));
        folder->addDrillDownUsing(0);
        contents = folder->drillDown();
        ASSERT_NE(contents, nullptr);
        modeltest::add(contents, 100, "Task");
        root->hierarchySave();
        // A row gets its GUID at the save after its first insert.
        contents->setIsNeedSave(true);
        // Without the flag set again just above, contents would count as already saved and this
        // second pass would give it no GUID.
        root->hierarchySave();
    }
    std::shared_ptr<kivDiagramm> root, contents;
    std::shared_ptr<kivFolder> folder;
};

TEST_F(Folders, DrillDownIsFoundByGUID) {
    ASSERT_TRUE(contents->kivGUID());
    // The folder keeps the GUID of its drill-down in stringA, and this is the link that the other
    // tests follow or expect to see cleared.
    EXPECT_EQ(folder->stringA(), contents->kivGUID());
    EXPECT_EQ(folder->folderName(), "Projects");
    EXPECT_EQ(contents->folderName(), "Projects");
    EXPECT_EQ(contents->folderDiagramm(), contents);
    EXPECT_TRUE(contents->inMainFolderVersion());
    EXPECT_EQ(folder->kivRefGUID(), folder->kivGUID());

    // Another folder that names the same diagram by GUID shows it too.
    auto other = asFolder(modeltest::add(root, 501, "Mirror"));
    // Only the GUID is set. The id and the diagram are then resolved from it, and both must lead
    // to the diagram that already exists, not to a second instance.
    other->setKivDrillDownGUID(contents->kivGUID());
    EXPECT_EQ(other->drillDownID(), contents->kivID());
    EXPECT_EQ(other->drillDown(), contents);
    EXPECT_EQ(contents->parent(), folder);  // held by the first folder, not adopted
    // The tree is saved before the search so that the reference held by Mirror is stored as well.
    // An unknown GUID gives an empty list.
    root->hierarchySave();
    auto showing = kivDiagramm::foldersForDiagram(contents->kivGUID());
    EXPECT_EQ(showing.size(), 2u);
    EXPECT_TRUE(kivDiagramm::foldersForDiagram(std::string("no such GUID")).empty());
}

TEST_F(Folders, TakingAVersion) {
    // The first call on a plain folder makes two records: the existing drill-down becomes number 0
    // under the name "Original version", and a copy of it becomes number 1, which is returned.
    auto v = folder->addVersion();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(folder->isHaveVersions());
    const auto& list = *folder->versions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->safeName(), "Original version");
    EXPECT_EQ(list[0]->orderNo(), 0);
    EXPECT_EQ(list[0]->diagramm(), contents);
    EXPECT_EQ(list[1], v);
    EXPECT_EQ(v->orderNo(), 1);
    EXPECT_EQ(v->versionDate(), coretest::kNow);
    auto copy = v->diagramm();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, contents);
    // The copy belongs to the same folder as the original, but its contents are new objects.
    // Editing one version therefore leaves the objects of the other alone.
    EXPECT_EQ(copy->parent(), folder);
    EXPECT_EQ(copy->diagrammID(), folder->kivID());
    EXPECT_EQ(copy->kivRefGUID(), folder->kivRefGUID());
    ASSERT_EQ(copy->kivObjects().size(), 1u);
    EXPECT_NE(copy->kivObjects()[0], contents->kivObjects()[0]);
    EXPECT_NE(copy->kivID(), 0u);
    // Taking a version does not switch the folder to it. The drill-down remains the diagram of
    // record 0.
    EXPECT_EQ(folder->drillDown(), contents);
    EXPECT_FALSE(copy->inMainFolderVersion());
    // One link row of type 2 is stored for each of the two versions, the original included.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 2);
    EXPECT_EQ(folder->diagrammForVersion(1), copy);
    EXPECT_EQ(folder->diagrammForVersion(2), nullptr);

    std::vector<std::shared_ptr<kivDiagramm>> shared;
    folder->addFolderDiagrammTo(shared);
    // The original is both the drill-down and version 0, yet it must be listed once.
    EXPECT_EQ(shared, (std::vector<std::shared_ptr<kivDiagramm>>{contents, copy}));

    // Versions come back with the folder's row, in order.
    const uint64_t rootID = root->kivID(), folderID = folder->kivID();
    root.reset();
    folder.reset();
    contents.reset();
    kivDiagramm::releaseDiagramms();
    auto reloaded = asFolder(kivDiagramm::loadByID(rootID)->objectByID(folderID));
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->isHaveVersions());
    EXPECT_EQ(reloaded->versions()->size(), 2u);
    EXPECT_EQ((*reloaded->versions())[1]->diagramm()->kivObjects().size(), 1u);
}

TEST_F(Folders, MovingAndDeletingVersions) {
    auto v = folder->addVersion();
    auto copy = v->diagramm();
    folder->moveVersionFrom(0, 2);  // outside the list: nothing
    EXPECT_EQ(folder->drillDown(), contents);
    // The folder shows whichever version stands at position 0, so moving the copy there changes
    // the drill-down and the GUID in stringA too. Both records are renumbered to match their new
    // places.
    folder->moveVersionFrom(1, 0);
    EXPECT_EQ(folder->drillDown(), copy);
    EXPECT_EQ(folder->stringA(), copy->kivGUID());
    EXPECT_EQ((*folder->versions())[0], v);
    EXPECT_EQ(v->orderNo(), 0);
    EXPECT_EQ((*folder->versions())[1]->orderNo(), 1);
    EXPECT_TRUE(copy->inMainFolderVersion());

    // Deleting record 1 of two leaves a plain folder with its drill-down unchanged.
    const uint64_t oldID = contents->kivID();
    // After the move, index 1 is the original. Its diagram row goes with it, and since a single
    // version needs no list, the remaining record and its link row are dropped as well.
    folder->deleteVersionAtIndex(1);
    EXPECT_FALSE(folder->isHaveVersions());
    EXPECT_EQ(folder->drillDown(), copy);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(oldID)), 0);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 0);
    folder->deleteVersionAtIndex(0);  // no list: nothing
    EXPECT_EQ(folder->drillDown(), copy);
}

TEST_F(Folders, DeletingASharedDrillDownHandsItOver) {
    auto other = asFolder(modeltest::add(root, 501, "Mirror"));
    other->setKivDrillDownGUID(contents->kivGUID());
    root->hierarchySave();
    // Mirror still shows the diagram, so the folder only lets go of it. Parent and owner id pass
    // to Mirror and the diagram lives on.
    folder->deleteDrillDown();
    EXPECT_EQ(folder->drillDown(), nullptr);
    EXPECT_EQ(contents->parent(), other);
    EXPECT_EQ(contents->diagrammID(), other->kivID());
    root->hierarchySave();
    // The new owner id reaches the diagram's own row by this save, and the query below reads it
    // back from there.
    contents->save();
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(contents->kivID())),
              static_cast<int64_t>(other->kivID()));
    EXPECT_EQ(other->drillDown(), contents);

    // The sole holder deletes it.
    other->deleteDrillDown();
    EXPECT_EQ(other->stringA(), std::nullopt);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(contents->kivID())), 0);
}

// Archives the folder and reads it back as a new object. The mode travels in the store handed to
// the archiver: 0 writes a file archive, 1 and 2 the forms for sharing. A failed read is reported
// here and gives null, so callers check the result before they use it.
std::shared_ptr<kivFolder> archiveRoundTrip(const std::shared_ptr<kivFolder>& f, int32_t mode) {
    kivDiagrammStore store;
    store.setSyncMode(mode);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(f)), &store);
    auto back = platform::KeyedUnarchiver::unarchivedObject<kivFolder>(data, kivDiagramm::archiveClasses());
    EXPECT_TRUE(back) << back.error();
    return back ? back.value() : nullptr;
}

TEST_F(Folders, ArchiveCarriesTheDiagramOnlyInFiles) {
    // In mode 1 the archive carries the GUID of the drill-down but not the diagram itself.
    auto cloud = archiveRoundTrip(folder, 1);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->drillDown(), nullptr);  // temporary: looks nothing up
    EXPECT_EQ(cloud->stringA(), contents->kivGUID());

    auto file = archiveRoundTrip(folder, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->drillDown(), nullptr);
    // The file archive brings its own copy of the diagram, with its one object, and not the
    // instance that is still in memory.
    EXPECT_NE(file->drillDown(), contents);
    EXPECT_EQ(file->drillDown()->kivObjects().size(), 1u);

    folder->addVersion();
    auto versioned = archiveRoundTrip(folder, 0);
    ASSERT_TRUE(versioned && versioned->isHaveVersions());
    EXPECT_EQ(versioned->versions()->size(), 2u);
    ASSERT_NE(versioned->drillDown(), nullptr);
    // The diagram read back must hang under the new folder, not under the one that was archived.
    EXPECT_EQ(versioned->drillDown()->parent(), versioned);
    auto versionedCloud = archiveRoundTrip(folder, 2);
    ASSERT_TRUE(versionedCloud && versionedCloud->isHaveVersions());
    // Mode 2 keeps both version records, but the second comes back without its diagram loaded.
    EXPECT_EQ((*versionedCloud->versions())[1]->loadedDiagramm(), nullptr);
}

TEST_F(Folders, DeletingTheFolderTakesItsVersions) {
    folder->addVersion();
    // Deleting through the parent diagram has to clear the version list in memory as well as the
    // link rows, or rows would be left pointing to a folder that is gone.
    root->deleteObject(folder);
    EXPECT_FALSE(folder->isHaveVersions());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 0);
}

}  // namespace

namespace {

// The tree has two branches: Outer > d1 > Inner > d2, and P > d3 > Deep > d4. Folders and a plain
// process are mixed so that the walk has to pass through a diagram that it does not list.
TEST(FolderModel, FolderDiagramsBeneathATree) {
    auto root = modeltest::diagram("Root");
    auto outer = modeltest::add(root, 501, "Outer");
    auto process = modeltest::add(root, 100, "P");
    auto d1 = modeltest::nest(outer);
    auto inner = modeltest::add(d1, 501, "Inner");
    auto d2 = modeltest::nest(inner);
    auto d3 = modeltest::nest(process);
    auto deep = modeltest::add(d3, 501, "Deep");
    auto d4 = modeltest::nest(deep);
    std::vector<std::shared_ptr<kivDiagramm>> list;
    root->addFolderDiagrammTo(list);
    // A diagram is listed when a folder holds it. d3 hangs under the process and is left out, but
    // the walk still goes through it and finds d4. The order is depth first: d2 comes right after
    // d1.
    EXPECT_EQ(list, (std::vector<std::shared_ptr<kivDiagramm>>{d1, d2, d4}));
    EXPECT_EQ(d2->folderDiagramm(), d2);
    auto task = modeltest::add(d3, 100, "Task");
    // The search goes upwards, so the folder Deep inside d3 does not count for a task beside it.
    EXPECT_EQ(task->folderDiagramm(), root);  // no folder above: the top of the tree
    // The nearest folder above gives the name, so the result is Inner and not Outer.
    EXPECT_EQ(modeltest::add(d2, 100, "T2")->folderName(), "Inner");
    EXPECT_FALSE(d1->isNotFolder());
    EXPECT_TRUE(d3->isNotFolder());
}

}  // namespace
