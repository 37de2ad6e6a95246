// Work a full disk keeps from the file is told once, in plain words, and never thrown away in
// silence: a failed autosave raises one alert with the reason; a settings file that cannot be
// written is told when it starts failing; closing the window asks before anything is lost
// (try again, quit without the changes, or keep working); a quit by a signal tries again
// briefly and then lists in the log what is not saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/screens/AppDelegate_Shared.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Window.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/HangingRows.h"

namespace {

using platform::ui::AlertController;
using platform::ui::Application;

constexpr const char* kNewObjects = "SELECT count(*) FROM kiv_object WHERE name LIKE 'New %'";
constexpr const char* kRenamed = "SELECT count(*) FROM kiv_object WHERE object_id=5 AND name='Renamed'";

class UnsavedWork : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        disk.emplace();  // before the store opens: its connection goes through it
        d = AppDelegate_Shared::create();
        window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
        d->setWindow(window);
        Application& app = Application::shared();
        app.setDelegate(d);
        app.launch({});
        app.becomeActive();
        window->makeKeyAndVisible();
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(alerts().empty());
    }
    void TearDown() override {
        disk->setFull(false);
        window.reset();
        d.reset();
        platform::resetProcessState();  // closes the store before its disk goes
        disk.reset();
    }

    // Three new objects in "My first diagram", and its folder on the Desktop renamed.
    void edit() {
        auto plan = kivDiagramm::loadByID(6);
        ASSERT_TRUE(plan);
        for (int i = 1; i <= 3; ++i) {
            plan->addObject(makeRecord<kivProcess>("New " + std::to_string(i),
                                                   platform::Rect{100.0 + 200 * i, 100, 150, 100}));
        }
        auto folder = kivObject::objectByID(5);
        ASSERT_TRUE(folder);
        folder->setName(std::string("Renamed"));
        folder->setIsNeedSave(true);
    }
    std::vector<std::shared_ptr<AlertController>> alerts() { return AlertController::visibleAlerts(); }
    // Taps the button titled so on the only alert shown.
    void choose(const std::string& title) {
        auto shown = alerts();
        ASSERT_EQ(shown.size(), 1u);
        for (std::size_t i = 0; i < shown[0]->actions().size(); ++i) {
            if (shown[0]->actions()[i].title == title) {
                shown[0]->chooseAction(i);
                platform::RunLoop::main().runUntilIdle();
                return;
            }
        }
        FAIL() << "no button " << title;
    }
    int64_t inFile(const std::string& sql) {
        platform::Database reader;
        EXPECT_TRUE(reader.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly));
        return coretest::scalar(reader, sql).value_or(-1);
    }
    bool anyReportSays(const std::string& text) {
        for (const auto& r : d->reportedErrors())
            if (r.find(text) != std::string::npos) return true;
        return false;
    }

    std::optional<plenvio_test::FaultyDisk> disk;
    std::shared_ptr<AppDelegate_Shared> d;
    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace

TEST_F(UnsavedWork, AFailedAutosaveIsToldOnceWithTheReason) {
    d->setAutoSaveLevel(1);
    edit();
    disk->setFull(true);
    platform::RunLoop::main().advance(60);
    platform::RunLoop::main().runUntilIdle();
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    const std::string told = shown[0]->message();
    EXPECT_EQ(told.rfind("Failed to save changes with message 'database or disk is full': the disk is full. ", 0), 0u)
        << told;
    // What waits is named as the user made it: the two diagrams changed, not their records.
    ASSERT_GT(UnsavedChanges::collect().total(), 2);
    EXPECT_NE(told.find("Your changes to 2 diagrams (Desktop, Renamed) are not in the database file yet"), std::string::npos)
        << told;
    EXPECT_FALSE(anyReportSays("Nothing was lost"));

    // Leaving the application saves the changes and the settings: the same failure, no second alert.
    Application::shared().resignActive();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(alerts().size(), 1u);
    shown[0]->cancel();

    // Room freed: the next autosave writes all of it.
    disk->setFull(false);
    Application::shared().becomeActive();
    platform::RunLoop::main().advance(60);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(inFile(kNewObjects), 3);
    EXPECT_EQ(inFile(kRenamed), 1);
}

// Another program set the object table's sequence to the last identifier there is: every
// insert is refused (SQLite says SQLITE_FULL), and the user is told why, not that the disk is
// full (the quit's list of what is not saved names the last save's reason).
TEST_F(UnsavedWork, AnInsertWithNoIdentifierLeftIsNotCalledAFullDisk) {
    ASSERT_TRUE(d->database().exec("UPDATE sqlite_sequence SET seq=9223372036854775807 WHERE name='kiv_object'"));
    edit();
    EXPECT_FALSE(d->save());
    ASSERT_FALSE(d->reportedErrors().empty());
    EXPECT_TRUE(anyReportSays("Failed to insert into the database with message 'the table kiv_object has given the "
                              "largest row identifier there is'"));
    EXPECT_NE(d->lastSaveFailure().find("the database file has given every record number it can"), std::string::npos)
        << d->lastSaveFailure();
    EXPECT_FALSE(anyReportSays("disk is full"));
    EXPECT_EQ(d->lastSaveFailure().find("disk is full"), std::string::npos) << d->lastSaveFailure();
    EXPECT_EQ(inFile(kNewObjects), 0);
}

TEST_F(UnsavedWork, ADeleteTheDiskRefusesIsToldOnceAndWrittenLater) {
    auto plan = kivDiagramm::loadByID(6);
    ASSERT_TRUE(plan);
    edit();
    auto doomed = plan->kivObjects().front();
    plan->addLink(kivLink::createWithFrom(doomed, plan->kivObjects().back()));
    ASSERT_TRUE(d->save());
    const std::string row = "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(doomed->kivID());
    disk->setFull(true);
    plan->deleteObject(doomed);  // the object, its links and what hangs on it: one action
    platform::RunLoop::main().runUntilIdle();
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0]->message().find("': the disk is full. "), std::string::npos) << shown[0]->message();
    EXPECT_EQ(inFile(row), 1);
    shown[0]->cancel();

    disk->setFull(false);
    EXPECT_TRUE(d->save());
    EXPECT_EQ(inFile(row), 0);
}

TEST_F(UnsavedWork, ASettingsFileThatCannotBeWrittenIsToldWhenItStartsFailing) {
    const std::string told = "The settings could not be saved in '" + platform::UserDefaults::standard().filePath() +
                             "': the disk is full. They stay as set while Plenvio runs, and the next change of a "
                             "setting tries to save them again.";
    auto failWrites = [](bool fail) {
        if (fail) {
            platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage) { return true; }, ENOSPC);
        } else {
            platform::AtomicFile::setFaultHook(nullptr);
        }
    };
    failWrites(true);
    d->setIsCalendarPostInited(true);
    d->setIsCalendarPostInited(false);  // still failing: not told again
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(std::count(d->reportedErrors().begin(), d->reportedErrors().end(), told), 1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), told);
    alerts()[0]->cancel();

    failWrites(false);
    d->setIsCalendarPostInited(true);
    platform::RunLoop::main().runUntilIdle();  // written at the end of the turn
    failWrites(true);
    d->setIsCalendarPostInited(false);  // a new failure after a good write
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(std::count(d->reportedErrors().begin(), d->reportedErrors().end(), told), 2);
    failWrites(false);
}

TEST_F(UnsavedWork, ClosingTheWindowAsksAndTryingAgainSavesOnceThereIsRoom) {
    edit();
    disk->setFull(true);
    Application& app = Application::shared();
    app.requestTerminate();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(app.isTerminateRequestPending());
    EXPECT_FALSE(platform::RunLoop::main().isQuitRequested());
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->alertTitle(), "Changes not saved");
    EXPECT_EQ(shown[0]->message(), "Your changes could not be saved: the disk is full. Free some space on the disk, then "
                                   "try again. Quitting now loses your changes to 2 diagrams (Desktop, Renamed).");
    std::vector<std::string> buttons;
    for (const auto& a : shown[0]->actions()) buttons.push_back(a.title);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Try Again", "Quit Without Saving", "Cancel"}));

    // Still full: trying again asks again.
    choose("Try Again");
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(app.isTerminateRequestPending());
    EXPECT_FALSE(platform::RunLoop::main().isQuitRequested());

    disk->setFull(false);
    choose("Try Again");
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(app.isTerminateRequestPending());
    EXPECT_TRUE(platform::RunLoop::main().isQuitRequested());
    EXPECT_EQ(inFile(kNewObjects), 3);
    EXPECT_EQ(inFile(kRenamed), 1);
}

TEST_F(UnsavedWork, QuittingWithoutTheChangesIsTheUsersChoiceAndEndsAtOnce) {
    edit();
    disk->setFull(true);
    Application& app = Application::shared();
    app.requestTerminate();
    platform::RunLoop::main().runUntilIdle();
    choose("Cancel");  // keep working
    EXPECT_FALSE(app.isTerminateRequestPending());
    EXPECT_FALSE(platform::RunLoop::main().isQuitRequested());

    app.requestTerminate();
    platform::RunLoop::main().runUntilIdle();
    choose("Quit Without Saving");
    EXPECT_TRUE(platform::RunLoop::main().isQuitRequested());
    platform::log::Capture log;
    app.terminate();  // what main() does once the loop ended
    EXPECT_FALSE(log.contains("trying again"));
    EXPECT_TRUE(log.contains("quitting without"));
    disk->setFull(false);
    EXPECT_EQ(inFile(kNewObjects), 0);
}

TEST_F(UnsavedWork, AQuitBySignalTriesAgainWhileRoomIsFreed) {
    edit();
    disk->setFull(true);
    platform::log::Capture log;
    // Room is freed once the quit has found the disk full and said it tries again.
    std::thread freeing([this, &log] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!log.contains("trying again") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        disk->setFull(false);
    });
    Application::shared().terminate();  // a signal ended the loop: nobody can be asked
    freeing.join();
    EXPECT_TRUE(log.contains("trying again"));
    EXPECT_FALSE(log.contains("quitting without"));
    EXPECT_EQ(inFile(kNewObjects), 3);
    EXPECT_EQ(inFile(kRenamed), 1);
}

TEST_F(UnsavedWork, AQuitBySignalOnAFullDiskListsExactlyWhatIsNotSaved) {
    edit();
    // A diagram's line names its first ten objects and counts the rest.
    auto plan = kivDiagramm::loadByID(6);
    for (int i = 1; i <= 12; ++i)
        plan->addObject(makeRecord<kivProcess>("Many " + std::to_string(i), platform::Rect{100.0 + 200 * i, 400, 150, 100}));
    disk->setFull(true);
    platform::log::Capture log;
    Application::shared().terminate();
    EXPECT_TRUE(log.contains("quitting without the changes to 2 diagrams (Desktop, Renamed) that could not be saved (the "
                             "disk is full)"));
    EXPECT_TRUE(log.contains("diagram \"Renamed\" (id 6): 15 new objects, 1 changed objects"));
    EXPECT_TRUE(log.contains(": \"Renamed\", \"New 1\", \"New 2\", \"New 3\", \"Many 1\", \"Many 2\", \"Many 3\", "
                             "\"Many 4\", \"Many 5\", \"Many 6\", and 6 more"));
    EXPECT_FALSE(log.contains("\"Many 7\""));
    EXPECT_TRUE(log.contains("\"Renamed\""));
    EXPECT_FALSE(anyReportSays("Nothing was lost"));
    // The log told the truth: the file lacks them.
    disk->setFull(false);
    EXPECT_EQ(inFile(kNewObjects), 0);
}

// What hangs on an object (a run's progress, an assignment's units, a new material usage) is
// a change like any other: counted when the closing question asks, listed by a quit that
// cannot save, and written once there is room.
TEST_F(UnsavedWork, ChangesToWhatHangsOnAnObjectAreCountedListedAndKept) {
    auto plan = kivDiagramm::loadByID(6);
    ASSERT_TRUE(plan);
    auto worker = makeRecord<kivProcess>("Worker", platform::Rect{300, 400, 150, 100});
    plan->addObject(worker);
    worker->runOn(platform::Clock::now(), kivTiming::kReal);
    auto assignment = coretest::assignNew(*worker, "Ann", 10);
    ASSERT_TRUE(d->save());
    // Nothing is owed after a save: a diagram's row is complete once its parent has an id.
    ASSERT_EQ(UnsavedChanges::collect().total(), 0);

    assignment->setUnits(77);
    worker->realTiming()->setProgress(0.5);
    disk->setFull(true);
    EXPECT_EQ(UnsavedChanges::collect().total(), 2);
    Application& app = Application::shared();
    app.requestTerminate();
    platform::RunLoop::main().runUntilIdle();
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0]->message().find("Quitting now loses your changes to 1 diagram (My first diagram)."), std::string::npos)
        << shown[0]->message();
    choose("Cancel");
    // What a quit by a signal lists in the log.
    const auto lost = UnsavedChanges::collect(true);
    ASSERT_EQ(lost.lines.size(), 1u);
    EXPECT_NE(lost.lines[0].find(": 0 new objects, 0 changed objects, 0 links, 0 layers, 2 runs, assignments, "
                                 "allocations, material usages and versions of objects: \"Worker\""),
              std::string::npos)
        << lost.lines[0];

    disk->setFull(false);
    EXPECT_TRUE(d->save());
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object_link WHERE ol_float_parm=77 AND ol_object_id=" +
                     std::to_string(worker->kivID())),
              1);
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_timing WHERE progress=0.5 AND timing_object_id=" +
                     std::to_string(worker->kivID())),
              1);
}

// With another program holding the store, a save or a quit that has nothing to write is no
// failure: nothing is told, nothing is listed as lost.
TEST_F(UnsavedWork, NothingToWriteIsNoFailureWhileAnotherProgramHoldsTheStore) {
    // Everything written, as when the window last lost the focus.
    Application::shared().resignActive();
    Application::shared().becomeActive();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(d->reportedErrors().empty()) << d->reportedErrors().front();
    plenvio_test::StoreWriter other(AppDelegate_Base::applicationDatabase());
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(d->save());
    d->saveState();
    platform::log::Capture log;
    Application::shared().terminate();
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors().front();
    EXPECT_FALSE(log.contains("Failed to save changes"));
    EXPECT_FALSE(log.contains("could not be saved"));
}
