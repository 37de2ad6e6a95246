// A version taken while a save runs (an edit made from inside the save, as a merge keeping this
// side's state does): the save under way writes it, a quit included, so the version and its
// diagram come back after a restart; however many versions the folder holds already.
#include <gtest/gtest.h>

#include <string>

#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/core/CoreTestSupport.h"

namespace folderversionduringsavetest {

// A member whose save, once, takes a version of the folder: reached from inside a save.
struct TakesAVersion : kivProcess {
    std::weak_ptr<kivFolder> folder;
    void save() override {
        kivProcess::save();
        if (auto f = folder.lock()) {
            folder.reset();
            f->addVersion();
        }
    }
};

std::shared_ptr<AppDelegate_Base> launch() {
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Base::create();
    d->applicationDidFinishLaunchingBase();
    return d;
}

// A member whose save, once, deletes a version of the folder.
struct DeletesAVersion : kivProcess {
    std::weak_ptr<kivFolder> folder;
    std::weak_ptr<kivFolderVersion> victim;
    void save() override {
        kivProcess::save();
        auto f = folder.lock();
        auto v = victim.lock();
        folder.reset();
        if (f && v) f->deleteVersion(v);
    }
};

TEST(FolderVersionDuringSave, AVersionTakenInsideTheQuitsSaveComesBackAfterARestart) {
    // Versions before: a few, and as many as the list holds before it must grow.
    for (const size_t taken : {2u, 9u}) {
        SCOPED_TRACE(taken);
        uint64_t folderID = 0;
        size_t versions = 0;
        {
            auto app = launch();
            auto root = app->rootDiagramm();
            auto folder = makeRecord<kivFolder>(std::string("Projects"), platform::Rect{300, 300, 150, 120});
            root->addObject(folder);
            folder->addDrillDownUsing(0);
            auto contents = folder->drillDown();
            ASSERT_NE(contents, nullptr);
            auto taker = makeRecord<TakesAVersion>(std::string("Task"), platform::Rect{100, 100, 150, 100});
            contents->addObject(taker);
            for (size_t i = 1; i < taken; ++i) ASSERT_NE(folder->addVersion(), nullptr);
            ASSERT_TRUE(app->save());

            // Both marked, so the save walks the folder's versions and, inside that walk, the
            // member that takes one more: a save that says it is done owes nothing.
            auto takeOneWhileSaving = [&](const std::string& name) {
                taker->folder = folder;
                taker->setName(name);
                folder->setIsNeedSave(true);
            };
            takeOneWhileSaving("Task renamed");
            EXPECT_TRUE(app->save());
            EXPECT_EQ(UnsavedChanges::collect().total(), 0);
            folderID = folder->kivID();
            versions = folder->versions()->size();
            ASSERT_EQ(versions, taken + 1);

            takeOneWhileSaving("Task renamed again");
            app->applicationWillTerminate();
            ASSERT_EQ(folder->versions()->size(), versions + 1);
        }
        platform::resetProcessState();

        auto app = launch();
        auto folder = std::dynamic_pointer_cast<kivFolder>(kivObject::objectByID(folderID));
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->versions());
        EXPECT_EQ(folder->versions()->size(), versions + 1);
        EXPECT_EQ(coretest::scalar(app->database(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2 AND ol_object_id=" +
                                                         std::to_string(folderID)),
                  static_cast<int64_t>(versions + 1));
        // Every version's diagram is there, the last one a copy of the contents.
        for (const auto& v : *folder->versions()) {
            auto d = v->diagramm();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->kivObjects().size(), 1u);
        }
        EXPECT_EQ(folder->versions()->back()->diagramm()->kivObjects()[0]->name(), "Task renamed again");
        app.reset();
        platform::resetProcessState();
    }
}

// A version deleted from inside the folder's walk of its versions, before the one being saved:
// the versions after it are still saved by that walk, and the deleted one is not written back.
TEST(FolderVersionDuringSave, AVersionDeletedInsideTheWalkLeavesNoneAfterItUnsaved) {
    auto app = launch();
    auto folder = makeRecord<kivFolder>(std::string("Projects"), platform::Rect{300, 300, 150, 120});
    app->rootDiagramm()->addObject(folder);
    folder->addDrillDownUsing(0);
    ASSERT_NE(folder->drillDown(), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(folder->addVersion(), nullptr);
    const auto list = *folder->versions();  // the contents, then the three taken
    ASSERT_EQ(list.size(), 4u);
    auto deleter = makeRecord<DeletesAVersion>(std::string("Deleter"), platform::Rect{100, 100, 150, 100});
    list[2]->diagramm()->addObject(deleter);
    ASSERT_TRUE(app->save());

    deleter->folder = folder;
    deleter->victim = list[1];
    deleter->setName(std::string("Deleter renamed"));
    list[3]->setName(std::string("Third renamed"));
    folder->setIsNeedSave(true);
    EXPECT_TRUE(app->save());
    ASSERT_EQ(*folder->versions(), (kivFolder::VersionList{list[0], list[2], list[3]}));
    EXPECT_FALSE(list[3]->isNeedSave()) << "the version after the deleted one was passed over";
    EXPECT_EQ(UnsavedChanges::collect().total(), 0) << ::testing::PrintToString(UnsavedChanges::collect(true).lines);
    auto& db = app->database();
    EXPECT_EQ(coretest::text(db, "SELECT ol_string FROM kiv_object_link WHERE object_link_id=" + std::to_string(list[3]->kivID())),
              "Third renamed");
    EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_object_link WHERE link_type=2 AND ol_object_id=" +
                                       std::to_string(folder->kivID())),
              3);
    app.reset();
    platform::resetProcessState();
}

}  // namespace folderversionduringsavetest
