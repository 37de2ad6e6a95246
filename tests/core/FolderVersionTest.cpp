// Folder versions: the record's named slots, texts, the diagram it names and its archive.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "core/kivObject.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/Clock.h"

namespace {

// Checks how a folder version refers to its diagram: by an id and a GUID kept in the record, with
// the diagram itself optionally held in memory. The first tests build both records by hand and
// follow that reference through setting, clearing, copying, preparing to save and archiving. The
// last one goes through stored rows, where a stale id has to be replaced by way of the GUID.
constexpr double kNow = 1700000000.0;

// The id and GUID are set by hand, so a version can link to the diagram though it was never saved;
// id 0 stands for one without a row.
std::shared_ptr<kivDiagramm> diagram(const char* name, uint64_t id) {
    auto d = makeRecord<kivDiagramm>(std::string(name), platform::Rect{0, 0, 1024, 954});
    d->setKivID(id);
    d->setKivGUID(std::string("G-") + name);
    return d;
}

TEST(FolderVersion, NewVersionIsDatedNowAndUnnamed) {
    platform::Clock::set(kNow);
    auto v = kivFolderVersion::create();
    EXPECT_EQ(v->linkType(), 2);
    EXPECT_TRUE(v->isNeedSave());
    EXPECT_EQ(v->versionDate(), kNow);
    EXPECT_EQ(v->name(), std::nullopt);
    EXPECT_EQ(v->orderNo(), 0);
    // With no name set, the shown name is built from the date; once the date is cleared too, it
    // becomes a fixed text.
    EXPECT_EQ(v->safeName(), platform::format("From: %@", *kivObject::dateString(kNow, false)));
    v->setVersionDate(std::nullopt);
    EXPECT_EQ(v->versionDate(), std::nullopt);
    EXPECT_EQ(v->safeName(), "Original version");
    // An empty name counts as no name, so the fallback stays in force.
    v->setName(std::string(""));
    EXPECT_EQ(v->safeName(), "Original version");
    v->setName(std::string("Draft"));
    v->setOrderNo(3);
    EXPECT_EQ(v->safeName(), "Draft");
    // The name and order number are read back through the generic slots, which must hold the same
    // values.
    EXPECT_EQ(v->strParm(), "Draft");
    EXPECT_EQ(v->intParm(), 3);
}

TEST(FolderVersion, SettingNoDiagramKeepsTheGUID) {
    auto v = kivFolderVersion::create();
    auto d = diagram("V", 17);
    v->setDiagramm(d);
    EXPECT_EQ(v->linkID(), 17u);
    EXPECT_EQ(v->linkGUID(), "G-V");
    EXPECT_EQ(v->diagramm(), d);
    v->setDiagramm(nullptr);
    EXPECT_EQ(v->linkID(), 0u);
    EXPECT_EQ(v->linkGUID(), "G-V");
}

TEST(FolderVersion, CopyNamesTheSameDiagramWithoutHoldingIt) {
    auto v = kivFolderVersion::create();
    auto d = diagram("V", 17);
    v->setDiagramm(d);
    v->setName(std::string("n"));
    auto c = v->copy();
    EXPECT_EQ(c->linkID(), 17u);
    EXPECT_EQ(c->linkGUID(), "G-V");
    EXPECT_EQ(c->name(), "n");
    // loadedDiagramm() shows only what is already held, whereas diagramm() may look the diagram up
    // and so hide the difference.
    EXPECT_EQ(c->loadedDiagramm(), nullptr);
    EXPECT_EQ(c->kivID(), 0u);
    EXPECT_TRUE(c->isNeedSave());
}

// The link is made while the diagram has id 0 and no GUID, so prepareToSave() must read both again
// from the held diagram.
TEST(FolderVersion, SavePreparationRecordsTheDiagramsLaterRow) {
    auto v = kivFolderVersion::create();
    auto d = diagram("V", 0);
    d->setKivGUID(std::nullopt);
    v->setDiagramm(d);
    EXPECT_EQ(v->linkID(), 0u);
    d->setKivID(33);
    d->setKivGUID(std::string("G-33"));
    v->prepareToSave();
    EXPECT_EQ(v->linkID(), 33u);
    EXPECT_EQ(v->linkGUID(), "G-33");
}

// The sync mode reaches the encoding through the store handed to the archiver. A failed decode is
// recorded as a test failure and gives nullptr, so callers assert on the result before using it.
std::shared_ptr<kivFolderVersion> roundTrip(const std::shared_ptr<kivFolderVersion>& v, int32_t mode) {
    kivDiagrammStore store;
    store.setSyncMode(mode);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(v)), &store);
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivFolderVersion>(data, {"kivFolderVersion", "kivObject"});
    EXPECT_TRUE(r) << r.error();
    return r ? r.value() : nullptr;
}

TEST(FolderVersion, ArchiveCarriesTheDiagramOnlyInFileExports) {
    auto v = kivFolderVersion::create();
    v->setName(std::string("Draft"));
    v->setDiagramm(diagram("V", 17));
    for (int32_t mode : {1, 2}) {
        auto back = roundTrip(v, mode);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->loadedDiagramm(), nullptr) << mode;
        EXPECT_EQ(back->name(), "Draft");
        // A decoded version never looks its diagram up: its ids name rows of another store.
        EXPECT_TRUE(back->isTemporaryID());
        EXPECT_EQ(back->diagramm(), nullptr);
    }
    // In these modes the diagram travels inside the archive, so diagramm() answers without a
    // lookup.
    for (int32_t mode : {0, 7}) {
        auto back = roundTrip(v, mode);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->loadedDiagramm(), nullptr) << mode;
        EXPECT_EQ(back->diagramm()->name(), "V");
        EXPECT_EQ(back->linkGUID(), "G-V");
    }
}

}  // namespace

#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

namespace {

class StoredFolderVersion : public coretest::CoreTest {};

TEST_F(StoredFolderVersion, DiagramFoundAgainByGUIDUnderANewID) {
    auto root = modeltest::diagram("Root");
    auto folder = modeltest::add(root, 501, "F");
    root->hierarchySave();
    auto d = modeltest::diagram("Version");
    d->setParent(folder);
    d->setDiagrammID(folder->kivID());
    d->save();
    // Marks the record as changed again, so that the second save writes it.
    d->setIsNeedSave(true);
    d->save();  // the second save stores the GUID formed from the new id
    const auto guid = d->kivGUID();
    ASSERT_TRUE(guid);
    const uint64_t id = d->kivID();
    // Lets go of the diagram in memory, so that the lookup below has to use the stored row.
    d.reset();
    kivDiagramm::releaseDiagramms();

    auto v = kivFolderVersion::create();
    v->setObject(folder);
    v->setLinkID(987654);  // names no diagram any more
    v->setLinkGUID(guid);
    auto found = v->diagramm();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kivID(), id);
    // The lookup also repairs the link: the stale 987654 is replaced by the id of the diagram
    // found.
    EXPECT_EQ(v->linkID(), id);
    EXPECT_EQ(found->parent(), folder);

    auto lost = kivFolderVersion::create();
    lost->setLinkID(987654);
    lost->setLinkGUID(std::string("no such GUID"));
    EXPECT_EQ(lost->diagramm(), nullptr);
    // When the GUID finds nothing either, the stale id is reset to 0.
    EXPECT_EQ(lost->linkID(), 0u);
}

}  // namespace
