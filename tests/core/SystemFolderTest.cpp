// System folders found by GUID or made, the user guide restored from the bundle, and lost
// objects collected into their folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "objects/kivFolder.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/files/Paths.h"
#include "tests/core/LaunchedStore.h"

namespace {

using coretest::scalar;

// Finds or makes system folders by GUID, restores the user guide and collects lost objects, all
// through the delegate that the launched store provides. The tests change the store through live
// objects or direct SQL, call the delegate once or twice, then check the result both on the
// returned objects and in the kiv_object table. That table holds diagrams as well as objects:
// diagramm_id names the diagram a row lies in, and drilldown_id the diagram below it. The guide
// tests also steer the resource folder through an environment variable, which they put back before
// checking anything.
class SystemFolderTest : public coretest::LaunchedStore {};

TEST_F(SystemFolderTest, MadeOnceThenFound) {
    auto shared = delegate->systemFolder(SystemGUIDSharedFolders);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->kivType(), ObjectTypeFolder);
    EXPECT_EQ(shared->name(), "Shared folders");
    // The import folder already takes the place it wishes for: the next free one to the right.
    EXPECT_EQ(shared->rect().x, 262);
    EXPECT_EQ(shared->rect().y, 492);
    EXPECT_EQ(shared->rect().width, 150);
    EXPECT_NE(shared->kivID(), 0u);  // the root diagram was saved
    // A second lookup must give the very same object, and the count below shows that it added no
    // second row under the GUID.
    EXPECT_EQ(delegate->systemFolder(SystemGUIDSharedFolders), shared);
    EXPECT_EQ(scalar(delegate->database(), "SELECT count(*) FROM kiv_object WHERE object_guid='SGID-SharedFolders'"), 1);
    auto d = delegate->sharedFolderDiagramm();
    ASSERT_TRUE(d);
    EXPECT_EQ(d, shared->drillDown());
    EXPECT_EQ(delegate->importFolderDiagramm(), delegate->importFolder()->drillDown());
}

// A GUID alone is not enough for a system folder: the holder must also be of folder type. When a
// process object holds the downloads GUID, the lookup has to take it away and return a real folder
// instead.
TEST_F(SystemFolderTest, NonFolderHolderLosesTheGUID) {
    auto old = delegate->importFolder();
    auto impostor = add(delegate->rootDiagramm(), "not a folder");
    // Take the GUID away from the folder and hand it to a process object.
    old->setKivGUID(std::string("other"));
    // The flag is set by hand so that save() has a change to write, whatever the GUID setter does
    // about it. The folder gives up the GUID before the impostor gets it, so the two never share
    // it.
    old->setIsNeedSave(true);
    old->save();
    impostor->setKivGUID(std::string(SystemGUIDDownloads));
    impostor->setIsNeedSave(true);
    impostor->save();

    auto folder = delegate->importFolder();
    ASSERT_TRUE(folder);
    EXPECT_NE(folder, impostor);
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_EQ(folder->kivGUID(), SystemGUIDDownloads);
    // The impostor must lose the GUID on the live object too, or the next lookup could meet two
    // holders.
    EXPECT_NE(impostor->kivGUID(), SystemGUIDDownloads);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(SystemFolderTest, UserGuideWithoutResourceStaysEmptyWithID2) {
    const char* old = std::getenv("PLENVIO_RESOURCES");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    // The folder exists but holds no guide file, so the restore finds a resource path with nothing
    // to read.
    auto empty = std::filesystem::path(platform::Paths::documentsFolder()) / "no-resources";
    std::filesystem::create_directories(empty);
    setenv("PLENVIO_RESOURCES", empty.c_str(), 1);
    auto folder = delegate->restoreUserGuide();
    // This comes before the assertions: a failing ASSERT leaves the test at once and would
    // otherwise pass the changed variable on to later tests.
    setenv("PLENVIO_RESOURCES", saved.c_str(), 1);
    ASSERT_TRUE(folder);
    // Even without a guide the folder is made with its fixed identifier 2; only the diagram below
    // it is absent.
    EXPECT_EQ(folder->kivID(), 2u);
    EXPECT_FALSE(folder->haveDrillDown());
}

TEST_F(SystemFolderTest, UserGuideRestoredWithNewIdentifiersAsSystemObjects) {
    // A guide archive made here: a diagram with two objects, one with a drill-down.
    auto guide = kivDiagramm::diagrammWithName(std::string("Guide"), kivObject::defaultDiagrammRect());
    guide->setIsTransientObject(true);
    auto a = kivObject::createWithName(std::string("Welcome"), platform::Rect{62, 92, 150, 120});
    auto b = kivObject::createWithName(std::string("Details"), platform::Rect{262, 92, 150, 120});
    guide->addObject(a);
    guide->addObject(b);
    a->addDrillDownUsing(0);
    a->drillDown()->setIsTransientObject(true);
    // The archive takes a pointer to the Coding base, hence the cast. Objects and the nested
    // drill-down are reached from the guide, so this one root is enough.
    auto data = platform::KeyedArchiver::archivedData(
        platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(guide)), nullptr);
    // The bytes are already taken, so the source diagrams can go, and what the restore yields
    // comes from the file. The next line tests the drill-down first, since this removal may
    // already have dropped it.
    kivDiagramm::removeDiagramm(guide);
    if (a->drillDown()) kivDiagramm::removeDiagramm(a->drillDown());

    auto dir = std::filesystem::path(platform::Paths::documentsFolder()) / "res";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the restore reads it.
    std::ofstream(dir / "userGuide.pvn", std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                                 static_cast<std::streamsize>(data.size()));
    const char* old = std::getenv("PLENVIO_RESOURCES");
    std::string saved = old ? old : "";
    setenv("PLENVIO_RESOURCES", dir.c_str(), 1);
    auto folder = delegate->restoreUserGuide();
    setenv("PLENVIO_RESOURCES", saved.c_str(), 1);

    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kivID(), 2u);
    auto restored = folder->drillDown();
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->kivObjects().size(), 2u);
    // Restored objects must be ordinary stored records with identifiers of their own, marked as
    // system objects, and not transient although the archived diagrams were.
    for (const auto& o : restored->kivObjects()) {
        EXPECT_TRUE(o->isSystemObject()) << *o->name();
        EXPECT_NE(o->kivID(), 0u);
        EXPECT_FALSE(o->isTransientObject());
    }
    EXPECT_EQ(scalar(delegate->database(),
                     "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(restored->kivID())),
              2);
    // Row 2 is the guide folder, and its drilldown_id must point to the diagram just restored, so
    // the link exists in the database as well as in memory.
    EXPECT_EQ(scalar(delegate->database(), "SELECT drilldown_id FROM kiv_object WHERE object_id=2"),
              static_cast<int64_t>(restored->kivID()));
    // A second restore replaces the guide; the folder keeps identifier 2.
    setenv("PLENVIO_RESOURCES", dir.c_str(), 1);
    auto again = delegate->restoreUserGuide();
    setenv("PLENVIO_RESOURCES", saved.c_str(), 1);
    EXPECT_EQ(again->kivID(), 2u);
    EXPECT_EQ(scalar(delegate->database(), "SELECT count(*) FROM kiv_object WHERE object_id=2"), 1);
}

// Two kinds of loss are repaired differently: an object without its diagram moves straight into
// the lost-objects diagram, while a diagram without its owner gets a new folder there and keeps
// its contents.
TEST_F(SystemFolderTest, LostObjectsAndDiagramsAreCollected) {
    auto root = delegate->rootDiagramm();
    auto holder = add(root, "Holder", true);
    auto orphan = add(holder->drillDown(), "Orphan");
    auto owner = add(root, "Owner", true);
    auto keep = add(owner->drillDown(), "Kept inside");
    // Both identifiers are read while the structure is whole, because the deletes below remove
    // rows behind the backs of the live objects.
    const int64_t lostDiagram = static_cast<int64_t>(holder->drillDown()->kivID());
    const int64_t ownedDiagram = static_cast<int64_t>(owner->drillDown()->kivID());
    // The diagram of "Orphan" and the folder above "Owner"'s diagram disappear.
    coretest::exec(delegate->database(), "DELETE FROM kiv_object WHERE object_id=" + std::to_string(lostDiagram));
    coretest::exec(delegate->database(), "DELETE FROM kiv_object WHERE object_id=" + std::to_string(owner->kivID()));

    uint64_t lost = delegate->restoreLostObject();
    // The result is the identifier of the lost-objects diagram and serves as a key in the queries
    // below, so zero must stop the test.
    ASSERT_NE(lost, 0u);
    auto& db = delegate->database();
    // The object whose diagram is gone is now directly in the lost-objects diagram.
    EXPECT_EQ(scalar(db, "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(orphan->kivID())),
              static_cast<int64_t>(lost));
    // The diagram whose owner is gone hangs below a new folder named after it.
    auto wrapperID = scalar(db, "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(ownedDiagram));
    // The value is dereferenced from here on, so a query without a result has to end the test
    // here.
    ASSERT_TRUE(wrapperID);
    EXPECT_EQ(scalar(db, "SELECT kiv_type FROM kiv_object WHERE object_id=" + std::to_string(*wrapperID)),
              ObjectTypeFolder);
    EXPECT_EQ(scalar(db, "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(*wrapperID)),
              static_cast<int64_t>(lost));
    EXPECT_EQ(coretest::text(db, "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(*wrapperID)), "Owner");
    // Only the diagram was hung elsewhere: the object inside it still names the same diagram,
    // giving the chain lost objects, folder "Owner", its diagram, "Kept inside".
    EXPECT_EQ(scalar(db, "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(keep->kivID())),
              ownedDiagram);
    EXPECT_EQ(coretest::text(db, "SELECT name FROM kiv_object WHERE object_guid IS NOT NULL AND kiv_type=501 AND "
                                 "drilldown_id=" + std::to_string(lost)),
              "Lost objects");
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

}  // namespace
