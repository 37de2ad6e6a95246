// What the store's stamp vouches for, and damage met while Plenvio runs. The stamp a clean quit
// keeps covers only what this program wrote: another program's write between two of its own
// commits leaves no stamp, and the next start checks. Damage beneath the stamp (its stat as it
// was) is found by the check of every page after the start. Damage a write meets stops every
// write at once: nothing of that save lands, one alert, the strip, no stamp, no retry at the quit,
// and closing the window advises what helps a damaged file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreStamp.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/FileState.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/LaunchedApp.h"
#include "tests/core/ReadFaults.h"

namespace storetrusttest {

namespace fs = std::filesystem;
using platform::ui::AlertController;
using platform::ui::Application;

constexpr const char* kMark = "Read-only: changes are not saved";
constexpr const char* kDamagedWhileRunning = "The database file is damaged, so from now on nothing is saved into it.";
// Past the launch, the check of every page the start passed over begins.
constexpr double kPageCheckDelay = 2.0;

std::string store() { return AppDelegate_Base::applicationDatabase(); }

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A read-only look at the file, on a connection of its own.
int64_t inFile(const std::string& sql) {
    platform::Database reader;
    EXPECT_TRUE(reader.open(store(), platform::Database::OpenMode::ReadOnly));
    return coretest::scalar(reader, sql).value_or(-1);
}

class StoreTrust : public ::testing::Test {
protected:
    void TearDown() override { end(); }

    // A whole launch, as a start of the application does.
    void launch() {
        window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
        d = coretest::launchApp(window);
    }
    // A quit by a signal (nobody is asked), then the process is gone.
    void quit() {
        Application::shared().terminate();
        end();
    }
    void end() {
        window.reset();
        d.reset();
        platform::resetProcessState();
    }

    // A store with a table this program never reads or writes, quit cleanly (so stamped).
    void makeStore() {
        launch();
        quit();
        platform::Database db;
        ASSERT_TRUE(db.open(store()));
        coretest::exec(db, "CREATE TABLE bystander (x TEXT)");
        coretest::exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100) "
                           "INSERT INTO bystander SELECT printf('%0500d', i) FROM n");
        ASSERT_TRUE(db.close());
        launch();
        quit();
        ASSERT_TRUE(storestamp::holds(store()));
    }

    // Another program's junk over the bystander's first page, through a file handle of its own.
    static void damageBystander() {
        int64_t page = 0, root = 0;
        {
            // As it stands, leaving nothing beside it.
            platform::Database db;
            ASSERT_TRUE(db.open(store(), platform::Database::OpenMode::Immutable));
            page = *coretest::scalar(db, "PRAGMA page_size");
            root = *coretest::scalar(db, "SELECT rootpage FROM sqlite_master WHERE name='bystander'");
        }
        std::fstream f(store(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * page + 8);
        const std::string junk(static_cast<size_t>(page / 2), '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }

    // Another program's junk over the page of an index of the objects in the write-ahead log: in
    // the newest frame that holds it, through a file handle of its own, after this program's
    // last commit of it.
    static void damageIndexInLog() {
        int64_t root = 0;
        {
            platform::Database db;
            ASSERT_TRUE(db.open(store(), platform::Database::OpenMode::Immutable));
            root = *coretest::scalar(db, "SELECT rootpage FROM sqlite_master WHERE name='kiv_object_diagramm'");
        }
        const std::string log = bytesOf(store() + "-wal");
        auto number = [&](size_t at) {
            uint32_t n = 0;
            for (size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(log[at + i]);
            return n;
        };
        constexpr size_t kLogHeader = 32, kFrameHeader = 24;
        ASSERT_GT(log.size(), kLogHeader);
        const size_t page = number(8);
        std::optional<size_t> frame;
        for (size_t at = kLogHeader; at + kFrameHeader + page <= log.size(); at += kFrameHeader + page) {
            // A frame of the log as it stands now (its salts the header's) that holds the page.
            if (number(at) == root && number(at + 8) == number(16) && number(at + 12) == number(20)) frame = at;
        }
        ASSERT_TRUE(frame) << "the last save wrote the index's page into the log";
        std::fstream f(store() + "-wal", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(*frame + kFrameHeader + 8));
        const std::string junk(page / 2, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }

    void addObject(const std::string& name) {
        static double x = 300;
        d->rootDiagramm()->addObject(makeRecord<kivProcess>(name, platform::Rect{x += 200, 500, 150, 100}));
    }
    bool showsMark() const {
        for (const auto& v : window->subviews()) {
            auto label = std::dynamic_pointer_cast<platform::ui::Label>(v);
            if (label && label->text() == kMark) return true;
        }
        return false;
    }

    std::shared_ptr<AppDelegate_Shared> d;
    std::shared_ptr<platform::ui::Window> window;
};

// Another program writes the file between two of this program's commits, where nothing of this
// program reads it, or writes a frame of the log after the last of them, which the close then
// copies into the file; the quit that follows is clean. Without such a write the stamp holds.
TEST_F(StoreTrust, AWriteByAnotherProgramBetweenOwnCommitsLeavesNoStamp) {
    enum class Elsewhere { Nothing, FileBetweenCommits, LogAfterTheLastCommit };
    for (const Elsewhere elsewhere :
         {Elsewhere::Nothing, Elsewhere::FileBetweenCommits, Elsewhere::LogAfterTheLastCommit}) {
        const bool writtenElsewhere = elsewhere != Elsewhere::Nothing;
        SCOPED_TRACE(static_cast<int>(elsewhere));
        fs::remove_all(fs::path(store()).parent_path());
        makeStore();
        launch();
        addObject("First");
        ASSERT_TRUE(d->save());
        if (elsewhere == Elsewhere::FileBetweenCommits) damageBystander();
        addObject("Second");
        ASSERT_TRUE(d->save());
        if (elsewhere == Elsewhere::LogAfterTheLastCommit) damageIndexInLog();
        ASSERT_FALSE(d->isReadOnly()) << "nothing of this program met the damage";
        quit();
        EXPECT_EQ(storestamp::holds(store()), !writtenElsewhere);

        // So the next start checks every page, and finds what the other program did.
        launch();
        EXPECT_EQ(d->isReadOnly(), writtenElsewhere);
        if (writtenElsewhere) {
            ASSERT_FALSE(d->reportedErrors().empty());
            EXPECT_EQ(d->reportedErrors()[0].rfind("The database file is damaged.", 0), 0u) << d->reportedErrors()[0];
        }
        quit();
    }
}

// Damage beneath the file system leaves the file's stat as it was, so the stamp holds and the
// start passes over the check. The check then runs after the launch, off the main thread: it
// finds the damage, and from then on nothing is saved, as when the start finds it.
TEST_F(StoreTrust, TheCheckAfterTheLaunchFindsDamageTheStampHides) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        fs::remove_all(fs::path(store()).parent_path());
        makeStore();
        if (damaged) {
            damageBystander();
            // As a failing disk would: the stat is as stamped.
            storestamp::keep(store(), *platform::FileState::of(store()));
            ASSERT_TRUE(storestamp::holds(store()));
        }
        launch();
        ASSERT_FALSE(d->isReadOnly()) << "the start passed over the check";
        EXPECT_TRUE(AlertController::visibleAlerts().empty());
        platform::RunLoop::main().advance(kPageCheckDelay);
        d->waitForPageCheck();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(d->isReadOnly(), damaged);
        EXPECT_EQ(showsMark(), damaged);
        const auto shown = AlertController::visibleAlerts();
        ASSERT_EQ(shown.size(), damaged ? 1u : 0u);
        if (!damaged) {
            quit();
            EXPECT_TRUE(storestamp::holds(store()));
            continue;
        }
        EXPECT_EQ(shown[0]->message().rfind(kDamagedWhileRunning, 0), 0u) << shown[0]->message();
        EXPECT_TRUE(fs::exists(fs::path(store()).parent_path() / "kivbase-damaged-1.sqlite"));
        shown[0]->cancel();

        // An edit made now is not saved, and nobody is told twice.
        addObject("After the check");
        EXPECT_FALSE(d->save());
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(AlertController::visibleAlerts().empty());
        EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object WHERE name='After the check'"), 0);
        quit();
        EXPECT_FALSE(storestamp::holds(store()));
    }
}

// A save whose insert meets damage (SQLITE_CORRUPT): the store is read-only from that write on,
// and nothing of that save reaches the file, not even the rows written before the damage.
TEST_F(StoreTrust, ASaveThatMeetsDamageStopsEveryWriteAndTheQuitKeepsNoStamp) {
    coretest::ReadFaults faults;
    makeStore();
    {
        platform::Database db;
        ASSERT_TRUE(db.open(store()));
        coretest::exec(db, "CREATE TRIGGER damaged BEFORE INSERT ON kiv_object WHEN read_fault(new.name) IS NULL "
                           "BEGIN SELECT 1; END");
    }
    launch();
    addObject("Saved");
    ASSERT_TRUE(d->save());
    addObject("Kept 1");
    addObject("Broken");
    addObject("Kept 2");
    faults.arm(SQLITE_CORRUPT, "Broken");
    d->clearReportedErrors();
    EXPECT_FALSE(d->save());
    faults.disarm();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(d->isReadOnly());
    EXPECT_TRUE(showsMark());
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object WHERE name='Saved'"), 1);
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object WHERE name IN ('Kept 1','Broken','Kept 2')"), 0);
    const auto shown = AlertController::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->message().rfind(kDamagedWhileRunning, 0), 0u) << shown[0]->message();
    for (const auto& r : d->reportedErrors()) EXPECT_EQ(r.find("the next save tries them again"), std::string::npos) << r;
    shown[0]->cancel();

    // Closing the window: what helps a damaged file, and no Try Again, which cannot.
    Application& app = Application::shared();
    app.requestTerminate();
    platform::RunLoop::main().runUntilIdle();
    const auto asked = AlertController::visibleAlerts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->message(),
              "Your changes could not be saved: the database file is damaged. Nothing can be saved into the database "
              "file while Plenvio runs now: to keep your changes, cancel and send each changed diagram to a file "
              "(Options, Send & Load diagram). Quitting now loses your changes to 1 diagram (Desktop).");
    std::vector<std::string> buttons;
    for (const auto& a : asked[0]->actions()) buttons.push_back(a.title);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Quit Without Saving", "Cancel"}));
    asked[0]->cancel();
    platform::RunLoop::main().runUntilIdle();

    // A quit by a signal lists what is lost at once, without trying again.
    platform::log::Capture log;
    const auto start = std::chrono::steady_clock::now();
    quit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(log.contains("trying again"));
    EXPECT_TRUE(log.contains("quitting without the changes to 1 diagram (Desktop) that could not be saved (the database "
                             "file is damaged)"));
    EXPECT_FALSE(storestamp::holds(store()));
}

}  // namespace storetrusttest
