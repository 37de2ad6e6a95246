// A folder version holds its diagram's record across a release of the cache and a load of the
// same diagram: the load hands out that record, so an edit made through either reaches the
// other, and a row deleted through one never comes back through the other.
#include <gtest/gtest.h>

#include <string>

#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/core/CoreTestSupport.h"

namespace folderversionreloadtest {

std::shared_ptr<AppDelegate_Base> launch() {
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Base::create();
    d->applicationDidFinishLaunchingBase();
    return d;
}

std::shared_ptr<kivObject> member(const std::shared_ptr<kivDiagramm>& d, const std::string& name) {
    for (const auto& o : d->kivObjects())
        if (o->name() == name) return o;
    return nullptr;
}


TEST(FolderVersionReload, ARowDeletedInTheNewLoadDoesNotComeBackThroughTheVersionsRecord) {
    uint64_t contentsID = 0;
    {
        auto app = launch();
        auto folder = makeRecord<kivFolder>(std::string("Projects"), platform::Rect{300, 300, 150, 120});
        app->rootDiagramm()->addObject(folder);
        folder->addDrillDownUsing(0);
        auto contents = folder->drillDown();
        ASSERT_NE(contents, nullptr);
        contents->addObject(makeRecord<kivProcess>(std::string("Kept"), platform::Rect{100, 100, 150, 100}));
        contents->addObject(makeRecord<kivProcess>(std::string("Doomed"), platform::Rect{300, 100, 150, 100}));
        ASSERT_NE(folder->addVersion(), nullptr);
        ASSERT_TRUE(app->save());
        contentsID = contents->kivID();
        // The version's record of the contents, and of one of its objects.
        auto held = (*folder->versions())[0]->diagramm();
        ASSERT_EQ(held, contents);
        auto heldDoomed = member(held, "Doomed");
        contents.reset();

        kivDiagramm::releaseDiagramms();
        auto loaded = kivDiagramm::loadByID(contentsID);
        ASSERT_NE(loaded, nullptr);
        auto doomed = member(loaded, "Doomed");
        ASSERT_NE(doomed, nullptr);
        loaded->deleteObject(doomed);
        ASSERT_TRUE(app->save());
        const std::string rows = "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(contentsID);
        ASSERT_EQ(coretest::scalar(app->database(), rows), 1);

        // A rename through the version's records, written as a folder writes its versions.
        heldDoomed->setName(std::string("Renamed"));
        held->setName(std::string("Contents renamed"));
        folder->save();
        app->save();
        EXPECT_EQ(coretest::scalar(app->database(), rows), 1) << "the deleted row came back";
        EXPECT_EQ(coretest::text(app->database(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(contentsID)),
                  "Contents renamed");
        app->applicationWillTerminate();
    }
    platform::resetProcessState();

    auto app = launch();
    auto contents = kivDiagramm::loadByID(contentsID);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->kivObjects().size(), 1u);
    EXPECT_EQ(member(contents, "Doomed"), nullptr);
    EXPECT_EQ(member(contents, "Renamed"), nullptr);
    app.reset();
    platform::resetProcessState();
}

}  // namespace folderversionreloadtest
