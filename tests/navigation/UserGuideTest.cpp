// The user guide that the build makes through the model: the first launch restores it into the
// User Guide folder as a diagram of linked chapter folders, each opening on its screen's parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"
#include "tests/core/CoreTestSupport.h"

namespace {

// Points the bundle at the resources the build put beside bin/ for the test's duration.
class BuiltResources {
public:
    BuiltResources() {
        const char* old = std::getenv("PLENVIO_RESOURCES");
        if (old) saved_ = old;
        folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
        setenv("PLENVIO_RESOURCES", folder.c_str(), 1);
    }
    ~BuiltResources() {
        if (saved_) setenv("PLENVIO_RESOURCES", saved_->c_str(), 1);
        else unsetenv("PLENVIO_RESOURCES");
    }
    std::filesystem::path folder;

private:
    std::optional<std::string> saved_;
};

TEST(UserGuideTest, FirstLaunchRestoresTheBuiltGuide) {
    BuiltResources resources;
    ASSERT_TRUE(std::filesystem::exists(resources.folder / "userGuide.pvn")) << resources.folder;
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Shared::create();
    auto window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    d->setWindow(window);
    platform::ui::Application::shared().setDelegate(d);
    platform::ui::Application::shared().launch({});
    platform::Jobs::shared().waitForJob();
    platform::RunLoop::main().runUntilIdle();

    auto folder = d->systemFolder(SystemGUIDUserGuide);
    ASSERT_TRUE(folder);
    auto guide = folder->drillDown();
    ASSERT_TRUE(guide);
    size_t chapters = 0;
    for (const auto& o : guide->kivObjects()) {
        if (o->kivType() != ObjectTypeFolder) continue;
        ++chapters;
        auto page = o->drillDown();
        ASSERT_TRUE(page) << o->name().value_or("");
        EXPECT_GE(page->kivObjects().size(), 3u) << o->name().value_or("");
        EXPECT_FALSE(page->kivLinks().empty()) << o->name().value_or("");
        EXPECT_TRUE(o->description().has_value());
    }
    EXPECT_EQ(chapters, 8u);
    // The chapters are linked in reading order.
    EXPECT_EQ(guide->kivLinks().size(), chapters - 1);
    EXPECT_TRUE(d->reportedErrors().empty());
    platform::ui::Application::shared().terminate();
}

// A first start that ended after its first content but before its guide was in: the next
// start restores the guide and leaves everything else as it was.
TEST(UserGuideTest, TheStartAfterAnInterruptedFirstStartRestoresTheGuide) {
    BuiltResources resources;
    platform::Clock::set(coretest::kNow);
    {
        auto first = AppDelegate_Base::create();
        first->applicationDidFinishLaunchingBase();
        auto mine = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        mine->setName(std::string("Mine"));
        mine->setRect({400, 600, 150, 100});
        first->rootDiagramm()->addObject(mine);
        first->applicationWillTerminate();
    }
    platform::resetProcessState();
    platform::Clock::set(coretest::kNow);

    auto d = AppDelegate_Shared::create();
    auto window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    d->setWindow(window);
    platform::ui::Application::shared().setDelegate(d);
    platform::ui::Application::shared().launch({});
    platform::Jobs::shared().waitForJob();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(d->isFirstLaunch());
    auto folder = d->systemFolder(SystemGUIDUserGuide);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->drillDown());
    EXPECT_FALSE(folder->drillDown()->kivObjects().empty());
    EXPECT_FALSE(d->isUserGuideOwed());
    platform::ui::Application::shared().terminate();

    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly));
    for (const char* name : {"Desktop", "User Guide", "My first diagram", "Mine"}) {
        EXPECT_EQ(coretest::scalar(db, std::string("SELECT count(*) FROM kiv_object WHERE kiv_type<>1 AND name='") + name +
                                           "' AND diagramm_id=1"),
                  std::string(name) == "Desktop" ? 0 : 1)
            << name;
    }
}

}  // namespace
