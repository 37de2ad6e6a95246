// A version taken while the store refuses writes (its disk full, another program holding it,
// the store read-only): the version and its diagram stay owed, the save says so once and
// returns, and the next save after the store takes writes again writes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

namespace {

constexpr const char* kNotSaved = "Failed to save changes with message '";

enum class Refusal { DiskFull, HeldByAnotherProgram, ReadOnly };

class RefusedVersion : public ::testing::TestWithParam<Refusal> {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        disk.emplace();  // before the store opens: its connection goes through it
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        root = modeltest::diagram("Root");
        folder = std::dynamic_pointer_cast<kivFolder>(modeltest::add(root, ObjectTypeFolder, "Projects"));
        folder->addDrillDownUsing(0);
        contents = folder->drillDown();
        ASSERT_NE(contents, nullptr);
        modeltest::add(contents, ObjectTypeDataProcess, "Task");
        ASSERT_TRUE(delegate->save());
        contents->setIsNeedSave(true);  // a row gets its GUID at the save after its first insert
        ASSERT_TRUE(delegate->save());
        delegate->clearReportedErrors();
    }
    void TearDown() override {
        allow();
        root.reset();
        contents.reset();
        folder.reset();
        delegate.reset();
        platform::resetProcessState();  // closes the store before its disk goes
        disk.reset();
    }

    platform::Database& db() { return delegate->database(); }

    void refuse() {
        switch (GetParam()) {
            case Refusal::DiskFull: disk->setFull(true); break;
            case Refusal::HeldByAnotherProgram:
                db().setBusyWait(0.2, 1.0);
                writer.emplace(db().path());
                ASSERT_TRUE(writer->held());
                break;
            case Refusal::ReadOnly: coretest::exec(db(), "PRAGMA query_only=1"); break;
        }
    }
    void allow() {
        disk->setFull(false);
        writer.reset();
        if (delegate) coretest::exec(db(), "PRAGMA query_only=0");
    }

    std::optional<plenvio_test::FaultyDisk> disk;
    std::optional<plenvio_test::StoreWriter> writer;
    std::shared_ptr<AppDelegate_Base> delegate;
    std::shared_ptr<kivDiagramm> root, contents;
    std::shared_ptr<kivFolder> folder;
};

TEST_P(RefusedVersion, StaysOwedAndIsWrittenOnceTheStoreTakesWrites) {
    refuse();
    auto v = folder->addVersion();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(folder->versions());
    ASSERT_EQ(folder->versions()->size(), 2u);
    auto copy = v->loadedDiagramm();
    ASSERT_NE(copy, nullptr);
    // Nothing took a row, and all of it is owed.
    EXPECT_EQ(copy->kivID(), 0u);
    EXPECT_TRUE(copy->isNeedSave());
    EXPECT_EQ(v->kivID(), 0u);
    EXPECT_TRUE(v->isNeedSave());
    // Told once, as a save that left changes out.
    const auto& told = delegate->reportedErrors();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rfind(kNotSaved, 0), 0u) << told.back();
    EXPECT_LE(told.size(), 2u) << told.front();

    allow();
    EXPECT_TRUE(delegate->save());
    ASSERT_NE(copy->kivID(), 0u);
    ASSERT_NE(v->kivID(), 0u);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 2);
    EXPECT_EQ(coretest::scalar(db(), "SELECT linked_id FROM kiv_object_link WHERE object_link_id=" + std::to_string(v->kivID())),
              static_cast<int64_t>(copy->kivID()));

    // The version comes back with the folder, holding its copy of the contents.
    const uint64_t rootID = root->kivID(), folderID = folder->kivID();
    root.reset();
    folder.reset();
    contents.reset();
    v.reset();
    copy.reset();
    kivDiagramm::releaseDiagramms();
    auto reloaded = std::dynamic_pointer_cast<kivFolder>(kivDiagramm::loadByID(rootID)->objectByID(folderID));
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->versions());
    ASSERT_EQ(reloaded->versions()->size(), 2u);
    auto kept = (*reloaded->versions())[1]->diagramm();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->kivObjects().size(), 1u);
    EXPECT_EQ(kept->kivObjects()[0]->name(), "Task");
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedVersion,
                         ::testing::Values(Refusal::DiskFull, Refusal::HeldByAnotherProgram, Refusal::ReadOnly),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             switch (info.param) {
                                 case Refusal::DiskFull: return std::string("DiskFull");
                                 case Refusal::HeldByAnotherProgram: return std::string("HeldByAnotherProgram");
                                 case Refusal::ReadOnly: return std::string("ReadOnly");
                             }
                             return std::string();
                         });

}  // namespace
