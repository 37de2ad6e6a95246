// A store file that is not a database is left as it is, with its one copy, and nothing is written
// into it: the work done meanwhile is never said to be saved. Each save with changes says they
// are not saved and how to keep them, the window marks the store read-only, and a quit lists
// what it loses. A store file found empty where a store was is told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/LaunchedApp.h"

namespace unwrittenstoretest {

namespace fs = std::filesystem;
using platform::ui::AlertController;
using platform::ui::Application;

constexpr const char* kNotSaved =
    "Your changes to 1 diagram (Desktop) are not saved: the database file cannot be opened. They last only while Plenvio "
    "runs; to keep them, send each changed diagram to a file (Options, Send & Load diagram) before you quit.";
constexpr const char* kMark = "Read-only: changes are not saved";
constexpr const char* kLastVersion = "zendrak.Plenvio:last_version";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<AppDelegate_Shared> launch(const std::shared_ptr<platform::ui::Window>& window) {
    return coretest::launchApp(window);
}

bool showsMark(const platform::ui::View& window) {
    for (const auto& v : window.subviews()) {
        auto label = std::dynamic_pointer_cast<platform::ui::Label>(v);
        if (label && label->text() == kMark && label->frame().y == 0) return true;
    }
    return false;
}

TEST(UnwrittenStore, WorkOnAStoreThatIsNotADatabaseIsNeverSaidToBeSaved) {
    const fs::path file = AppDelegate_Base::applicationDatabase();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(8192, 'x');
    const std::string damaged = bytesOf(file);
    auto window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    auto d = launch(window);
    ASSERT_TRUE(d->isReadOnly());
    ASSERT_FALSE(d->reportedErrors().empty());
    EXPECT_TRUE(showsMark(*window));
    // One alert at the start, still up once the first start's guide is in: what happened, where
    // the file and its copy are, that what is shown is not the user's work, how to get it back.
    auto atStart = AlertController::visibleAlerts();
    ASSERT_EQ(atStart.size(), 1u);
    const std::string told = atStart[0]->message();
    EXPECT_EQ(told, d->reportedErrors()[0]);
    EXPECT_EQ(told.rfind("The database file cannot be opened (file is not a database)", 0), 0u) << told;
    for (const std::string& part :
         {"The file '" + file.string() + "' is left as it is", "a copy of it was kept as '" +
                                                                     (file.parent_path() / "kivbase-damaged-1.sqlite").string() + "'",
          std::string("What Plenvio shows now is not your work"), std::string("nothing made in it is saved"),
          "put a good copy of the database file (from a backup) in place of '" + file.string() + "'"})
        EXPECT_NE(told.find(part), std::string::npos) << part;
    atStart[0]->cancel();
    d->clearReportedErrors();

    // What the program made itself (the first content, the guide) owes nothing.
    EXPECT_EQ(UnsavedChanges::collect().total(), 0);
    EXPECT_TRUE(d->save());
    EXPECT_TRUE(d->reportedErrors().empty());

    auto root = d->rootDiagramm();
    for (int i = 1; i <= 3; ++i)
        root->addObject(makeRecord<kivProcess>("New " + std::to_string(i), platform::Rect{300.0 + 200 * i, 500, 150, 100}));
    EXPECT_FALSE(d->save());
    root->addObject(makeRecord<kivProcess>(std::string("New 4"), platform::Rect{300, 700, 150, 100}));
    EXPECT_FALSE(d->save());
    platform::RunLoop::main().runUntilIdle();
    // Every save says it, the first one to the user too, naming the diagram changed.
    ASSERT_EQ(d->reportedErrors().size(), 2u);
    EXPECT_EQ(d->reportedErrors()[0], kNotSaved);
    EXPECT_EQ(d->reportedErrors()[1], kNotSaved);
    auto shown = AlertController::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->message(), d->reportedErrors()[0]);
    shown[0]->cancel();
    EXPECT_TRUE(showsMark(*window)) << "over every screen";

    // Quitting by a signal lists what it loses, without trying again in vain.
    platform::log::Capture log;
    Application::shared().terminate();
    EXPECT_FALSE(log.contains("trying again"));
    EXPECT_TRUE(log.contains(
        "quitting without the changes to 1 diagram (Desktop) that could not be saved (the database file cannot be opened)"));
    EXPECT_TRUE(log.contains("\"New 1\", \"New 2\", \"New 3\", \"New 4\""));
    window.reset();
    d.reset();
    platform::resetProcessState();

    // The file as it was, with its one copy.
    EXPECT_EQ(bytesOf(file), damaged);
    EXPECT_EQ(bytesOf(file.parent_path() / "kivbase-damaged-1.sqlite"), damaged);
}

// An empty store file: after a first start cut short, completed in silence; where a store was
// (a start went through before), told once.
TEST(UnwrittenStore, AStoreFoundEmptyWhereAStoreWasIsToldOnce) {
    const std::string told = "The database file '" + AppDelegate_Base::applicationDatabase() +
                             "' was empty, though Plenvio had saved into it before";
    for (const bool storeWasThere : {false, true}) {
        SCOPED_TRACE(storeWasThere);
        platform::resetProcessState();
        fs::remove_all(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
        platform::UserDefaults::standard().removeObjectForKey(kLastVersion);
        if (storeWasThere) {
            platform::Clock::set(coretest::kNow);
            auto first = AppDelegate_Base::create();
            first->applicationDidFinishLaunchingBase();
            first->applicationWillTerminate();
            first.reset();
            platform::resetProcessState();
        }
        fs::create_directories(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
        std::ofstream(AppDelegate_Base::applicationDatabase(), std::ios::trunc).close();
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            platform::Clock::set(coretest::kNow);
            auto d = AppDelegate_Base::create();
            d->applicationDidFinishLaunchingBase();
            EXPECT_FALSE(d->isReadOnly());
            const auto& reports = d->reportedErrors();
            const auto n = std::count_if(reports.begin(), reports.end(),
                                         [&](const std::string& r) { return r.rfind(told, 0) == 0; });
            EXPECT_EQ(n, storeWasThere && start == 1 ? 1 : 0);
            EXPECT_EQ(reports.size(), static_cast<size_t>(n)) << reports.front();
            d->applicationWillTerminate();
            d.reset();
            platform::resetProcessState();
        }
    }
}

// Damage found while Plenvio runs, by a job's read on another thread: the window marks the
// store read-only from then on, as it does for a store found so at the start.
TEST(UnwrittenStore, DamageFoundWhileRunningMarksTheWindow) {
    platform::resetProcessState();
    fs::remove_all(fs::path(AppDelegate_Base::applicationDatabase()).parent_path());
    auto window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    auto d = launch(window);
    ASSERT_FALSE(d->isReadOnly());
    EXPECT_FALSE(showsMark(*window));

    std::thread reader([&d] { d->storeDamaged("database disk image is malformed"); });
    reader.join();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(d->isReadOnly());
    EXPECT_TRUE(showsMark(*window));
    for (const auto& alert : AlertController::visibleAlerts()) alert->cancel();
    window.reset();
    d.reset();
    platform::resetProcessState();
}

}  // namespace unwrittenstoretest
