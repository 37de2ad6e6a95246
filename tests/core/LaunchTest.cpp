// The application's launch on a fresh home and on later starts, checked in the store's rows,
// the settings and the first screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "canvas/screens/kivDiagViewController.h"
#include "canvas/screens/kivRootViewController.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/DiagramFile.h"
#include "exchange/ImportQueue.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/URL.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Window.h"
#include "tests/common/LockHolder.h"
#include "tests/common/TestHome.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using platform::Rect;

constexpr const char* kLastVersion = "zendrak.Plenvio:last_version";

struct Row {
    int64_t id, type, diagram, drillDown;
    std::string name, guid;
    double x, y, w, h;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        platform::Bundle::setVersionForTesting(std::string("2.0"));
    }

    std::shared_ptr<AppDelegate_Shared> launch(const std::string& url = "") {
        auto d = AppDelegate_Shared::create();
        auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        d->setWindow(window);
        auto& app = platform::ui::Application::shared();
        app.setDelegate(d);
        app.launch({url});
        window->makeKeyAndVisible();
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        return d;
    }

    // Ends this run as the application does and clears the process, keeping the files.
    void quit() {
        platform::ui::Application::shared().terminate();
        platform::resetProcessState();
        platform::Clock::set(coretest::kNow);
    }

    std::vector<Row> rows() {
        platform::Database db;
        EXPECT_TRUE(db.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly).ok());
        std::vector<Row> out;
        platform::Statement st = db.prepare(
            "SELECT object_id,kiv_type,diagramm_id,drilldown_id,name,object_guid,rect_x,rect_y,rect_width,rect_height "
            "FROM kiv_object ORDER BY object_id");
        while (st.step().isRow()) {
            out.push_back({st.columnInt64(0), st.columnInt64(1), st.columnInt64(2), st.columnInt64(3),
                           st.columnText(4).value_or(""), st.columnText(5).value_or(""), st.columnDouble(6),
                           st.columnDouble(7), st.columnDouble(8), st.columnDouble(9)});
        }
        return out;
    }
};

TEST_F(LaunchTest, FirstLaunchCreatesTheFirstContent) {
    auto d = launch();
    EXPECT_TRUE(d->isFirstLaunch());
    EXPECT_TRUE(d->isCanSave());
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 6u);
    // Desktop, the user guide (id 2), the import folder and its empty drill-down, the first
    // folder and its drill-down.
    EXPECT_EQ(r[0].id, 1);
    EXPECT_EQ(r[0].type, ObjectTypeDiagram);
    EXPECT_EQ(r[0].name, "Desktop");
    EXPECT_EQ(r[0].guid, SystemGUIDDesktop);
    EXPECT_EQ(r[1].id, 2);
    EXPECT_EQ(r[1].type, ObjectTypeFolder);
    EXPECT_EQ(r[1].guid, SystemGUIDUserGuide);
    EXPECT_EQ(r[1].name, "User Guide");
    EXPECT_EQ(r[1].diagram, 1);
    EXPECT_EQ((std::vector<double>{r[1].x, r[1].y, r[1].w, r[1].h}), (std::vector<double>{62, 312, 150, 120}));
    EXPECT_EQ(r[2].guid, SystemGUIDDownloads);
    EXPECT_EQ(r[2].name, "Import folder");
    EXPECT_EQ(r[2].drillDown, r[3].id);
    EXPECT_EQ(r[3].type, ObjectTypeDiagram);
    EXPECT_EQ(r[3].diagram, r[2].id);
    EXPECT_EQ(r[4].name, "My first diagram");
    EXPECT_EQ(r[4].type, ObjectTypeFolder);
    EXPECT_EQ((std::vector<double>{r[4].x, r[4].y, r[4].w, r[4].h}), (std::vector<double>{62, 92, 150, 120}));
    EXPECT_EQ(r[4].drillDown, r[5].id);
    // Every diagram row carries its GUID.
    for (const auto& row : r) EXPECT_FALSE(row.guid.empty()) << row.id;

    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly).ok());
    auto flags = static_cast<uint64_t>(coretest::scalar(db, "SELECT settings_flags FROM kiv_settings").value_or(0));
    EXPECT_TRUE(flags & SettingsFlagGrid);
    EXPECT_TRUE(flags & SettingsFlagUserGuideInLists);
    EXPECT_FALSE(flags & SettingsFlagObjectPadOff);
    EXPECT_TRUE(flags & SettingsFlagVersion);  // no news panel on the first launch
    // Both Gantt toning switches start off: their inverted bits are set.
    EXPECT_TRUE(flags & SettingsFlagGanttNamesToningOff);
    EXPECT_TRUE(flags & SettingsFlagGanttDiagramToningOff);
    EXPECT_FALSE(d->isGanttNamesToning());
    EXPECT_FALSE(d->isGanttDiagramToning());
    EXPECT_EQ(coretest::scalar(db, "SELECT page_format_id FROM kiv_settings"), 0);
    EXPECT_FALSE(coretest::text(db, "SELECT base_guid FROM kiv_settings").value_or("").empty());
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kLastVersion), "2.0");

    // The first screen is the diagram screen on the Desktop, and the guide job has ended.
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeDiagram);
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), 1u);
    EXPECT_EQ(d->window()->rootViewController(), d->diagCont());
    EXPECT_EQ(d->diagCont()->dataFor(), JobNone);
    EXPECT_FALSE(d->startDiagramm());
    EXPECT_TRUE(d->reportedErrors().empty());
}

TEST_F(LaunchTest, LaterLaunchLoadsTheStoreAndCreatesNothing) {
    launch();
    const std::vector<Row> before = rows();
    quit();

    auto d = launch();
    EXPECT_FALSE(d->isFirstLaunch());
    EXPECT_EQ(rows().size(), before.size());
    EXPECT_EQ(d->rootDiagramm()->kivID(), 1u);
    EXPECT_EQ(d->rootDiagramm()->kivObjects().size(), 3u);
    // The same version: no news, the flag kept.
    EXPECT_TRUE(d->isVersionFlag());
    EXPECT_EQ(d->diagCont()->diagramm(), d->rootDiagramm());
}

TEST_F(LaunchTest, NewVersionClearsTheReviewFlagAndShowsNewsOnce) {
    auto d = launch();
    d->setIsReviewWritten(true);
    d->saveState();
    quit();

    platform::Bundle::setVersionForTesting(std::string("2.1"));
    d = launch();
    EXPECT_FALSE(d->isReviewWritten());
    // The news panel was offered (and the flag set again for this version).
    EXPECT_TRUE(d->isVersionFlag());
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kLastVersion), "2.1");
}

TEST_F(LaunchTest, StartDiagramOfLastRunOrTheRootWhenItIsGone) {
    auto d = launch();
    auto folder = d->rootDiagramm()->kivObjects().back();
    const uint64_t inner = folder->drillDown()->kivID();
    d->diagCont()->setDiagramm(folder->drillDown());  // as if the screen had navigated there
    quit();

    d = launch();
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeDiagram);
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), inner);
    // The start diagram goes away: the next launch opens the Desktop.
    coretest::exec(d->database(), "DELETE FROM kiv_object WHERE object_id=" + std::to_string(inner));
    d->setRootViewTypeToOpen(RootViewTypeReport);
    quit();

    d = launch();
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeDiagram);  // 3 is never reopened
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), 1u);
}

TEST_F(LaunchTest, SwitchingToTheShownTypeOnlyRemembersIt) {
    auto d = launch();
    auto screen = d->diagCont();
    d->setRootViewTypeToOpen(RootViewTypeBase);
    d->setRootViewTo(RootViewTypeDiagram);
    EXPECT_EQ(d->diagCont(), screen);
    EXPECT_EQ(d->rootViewTypeToOpen(), RootViewTypeDiagram);
}

// Every root screen now draws and has its way back; the base screen (a blank page with no
// toolbar) stands for one that cannot be shown: the delegate never switches to it, and from
// it a screen that can be shown is reached. A stored Gantt type opens the Gantt screen again.
TEST_F(LaunchTest, RootScreenThatCannotBeShownIsNeverSwitchedTo) {
    auto d = launch();
    auto screen = d->diagCont();
    for (int64_t type : {RootViewTypeDiagram, RootViewTypeGantt, RootViewTypeReport})
        EXPECT_TRUE(d->canShowRootViewType(type)) << type;
    // The toolbar's Gantt button is live.
    EXPECT_TRUE(std::dynamic_pointer_cast<kivDiagViewController>(screen)->ganttItem()->isEnabled());
    EXPECT_FALSE(kivRootViewController::initWithDiagramm<kivRootViewController>(d->rootDiagramm())->canBeShown());

    // A screen that can be shown is switched to from one that cannot.
    d->setDiagCont(kivRootViewController::initWithDiagramm<kivRootViewController>(d->rootDiagramm()));
    d->setRootViewTo(RootViewTypeDiagram);
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeDiagram);
    EXPECT_EQ(d->window()->rootViewController(), d->diagCont());

    // The Gantt screen is switched to and remembered; a later launch opens it again.
    d->setRootViewTo(RootViewTypeGantt);
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeGantt);
    EXPECT_EQ(d->rootViewTypeToOpen(), RootViewTypeGantt);
    d->saveState();
    quit();
    d = launch();
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeGantt);
    EXPECT_TRUE(d->diagCont()->canBeShown());
}

// A store the launch must not write: it is reported, and its bytes stay as they were.
TEST_F(LaunchTest, DamagedOrNewerStoreIsRefusedAndLeftUntouched) {
    launch();
    quit();
    const std::string path = AppDelegate_Base::applicationDatabase();
    for (int newer = 0; newer < 2; ++newer) {
        {
            platform::Database db;
            ASSERT_TRUE(db.open(path).ok());
            if (newer) {
                coretest::exec(db, "UPDATE kiv_settings SET data_version=99");
            } else {
                coretest::exec(db, "PRAGMA journal_mode=DELETE");
            }
        }
        if (!newer) {
            // Damage the header of the second page.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096);
            std::string junk(600, '\x5a');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        auto d = launch();
        EXPECT_FALSE(d->reportedErrors().empty()) << "newer=" << newer;
        ASSERT_TRUE(d->diagCont());  // the application still shows a screen
        // One alert in plain words; the database's own texts went to the log.
        auto alerts = platform::ui::AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << "newer=" << newer;
        EXPECT_EQ(alerts[0]->message(), *d->readOnlyReason());
        EXPECT_NE(alerts[0]->message().find("It is opened read-only"), std::string::npos) << alerts[0]->message();
        EXPECT_EQ(alerts[0]->message().find("***"), std::string::npos) << alerts[0]->message();
        d->applicationWillResignActive();
        quit();
        std::ifstream again(path, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(after == bytes) << "the store was written; newer=" << newer;
        {
            // A good store again for the next round.
            std::filesystem::remove(path);
            std::filesystem::remove(path + "-wal");
            std::filesystem::remove(path + "-shm");
            launch();
            quit();
        }
    }
}

// Quitting closes the store: the log is folded into the file and removed, so the file copied
// alone opens with everything, the unsaved change made just before the quit included.
TEST_F(LaunchTest, QuitLeavesEverythingInTheDatabaseFileAlone) {
    auto d = launch();
    auto step = kivObject::createWithName(std::string("Made before quitting"), Rect{300, 300, 150, 120});
    d->rootDiagramm()->addObject(step);
    const std::size_t expected = rows().size() + 1;
    const std::string path = AppDelegate_Base::applicationDatabase();
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));  // a running store writes through its log
    quit();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));

    const auto alone = plenvio_test::home() / "copied" / "kivbase.sqlite";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(path, alone);
    platform::Database db;
    ASSERT_TRUE(db.open(alone.string(), platform::Database::OpenMode::ReadOnly).ok());
    EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_object"), static_cast<int64_t>(expected));
    EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_object WHERE name='Made before quitting'"), 1);
}

// The tests run as root, whom file modes do not stop: the effective user becomes one who may
// not write, for as long as the object lives (nothing to do for another user).
class AsUserWithoutRights {
public:
    AsUserWithoutRights() : wasRoot_(geteuid() == 0) {
        if (wasRoot_) {
            EXPECT_EQ(seteuid(kNobody), 0);
        }
    }
    ~AsUserWithoutRights() {
        if (wasRoot_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }

private:
    static constexpr uid_t kNobody = 65534;
    bool wasRoot_;
};

// The home readable by everyone, its settings and scratch folders writable, and the data
// folder with the Documents folder read-only.
void makeDataFolderReadOnly() {
    namespace fs = std::filesystem;
    const fs::path home = plenvio_test::home();
    const fs::path documents = AppDelegate_Base::applicationDocumentsDirectory();
    for (const fs::path& p : fs::recursive_directory_iterator(home)) {
        fs::permissions(p, fs::is_directory(p) ? fs::perms::all : fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(documents, readOnly);
    fs::permissions(documents.parent_path(), readOnly);
}

// A first start whose data folder cannot be written: one alert naming the folder and saying
// nothing will be saved, the first content made once (in memory), no file and no other alert.
TEST_F(LaunchTest, AFreshHomeThatCannotBeWrittenSaysSoOnce) {
    const std::string documents = AppDelegate_Base::applicationDocumentsDirectory();
    makeDataFolderReadOnly();
    {
        AsUserWithoutRights user;
        ASSERT_FALSE(AppDelegate_Base::isWritableFolder(documents));
        auto d = launch();
        auto alerts = platform::ui::AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << alerts.back()->message();
        EXPECT_NE(alerts[0]->message().find("'" + documents + "' cannot be written, so nothing will be saved"),
                  std::string::npos)
            << alerts[0]->message();
        EXPECT_TRUE(d->isReadOnly());
        ASSERT_TRUE(d->diagCont());
        EXPECT_EQ(d->diagCont()->diagramm(), d->rootDiagramm());
        std::vector<std::string> names;
        for (const auto& o : d->rootDiagramm()->kivObjects()) names.push_back(o->name().value_or(""));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Import folder", "My first diagram", "User Guide"}));
        d->applicationWillResignActive();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(platform::ui::AlertController::visibleAlerts().size(), 1u);
        quit();
    }
    EXPECT_TRUE(std::filesystem::is_empty(documents));
}

// An existing store in a folder (or a file) that cannot be written opens read-only with
// everything in it, says so once, and its file stays as it was.
TEST_F(LaunchTest, AStoreInAFolderThatCannotBeWrittenOpensReadOnly) {
    auto d = launch();
    d->rootDiagramm()->addObject(kivObject::createWithName(std::string("Kept"), Rect{300, 300, 150, 120}));
    const std::size_t objects = d->rootDiagramm()->kivObjects().size();
    quit();
    const std::string path = AppDelegate_Base::applicationDatabase();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    makeDataFolderReadOnly();
    for (bool onlyTheFile : {false, true}) {
        if (onlyTheFile) {
            // The folder writable by all, the file by nobody but its owner.
            std::filesystem::permissions(std::filesystem::path(path).parent_path(), std::filesystem::perms::all);
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
        }
        AsUserWithoutRights user;
        d = launch();
        auto alerts = platform::ui::AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << alerts.back()->message();
        EXPECT_NE(alerts[0]->message().find("'" + path + "' (or its folder) cannot be written"), std::string::npos)
            << alerts[0]->message();
        EXPECT_NE(alerts[0]->message().find("It is opened read-only"), std::string::npos) << alerts[0]->message();
        EXPECT_TRUE(d->isReadOnly());
        EXPECT_FALSE(d->isFirstLaunch());
        EXPECT_EQ(d->rootDiagramm()->kivObjects().size(), objects);
        d->rootDiagramm()->addObject(kivObject::createWithName(std::string("Not kept"), Rect{500, 300, 150, 120}));
        d->applicationWillResignActive();
        platform::RunLoop::main().runUntilIdle();
        // The save says the change is not saved; the store's fault is not told again.
        alerts = platform::ui::AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 2u) << onlyTheFile;
        EXPECT_EQ(alerts[1]->message().rfind("Your changes to 1 diagram (Desktop) are not saved: the database file or its "
                                             "folder cannot be written.",
                                             0),
                  0u)
            << alerts[1]->message();
        quit();
        std::ifstream again(path, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(after == bytes) << "the store was written; onlyTheFile=" << onlyTheFile;
        EXPECT_FALSE(std::filesystem::exists(path + "-wal") && std::filesystem::file_size(path + "-wal") > 0);
    }
}

TEST_F(LaunchTest, ErrorFromAnotherThreadShowsItsAlertOnTheMainThread) {
    auto d = launch();
    std::thread([d] { d->ReportError("Failed to execute with message 'x'."); }).join();
    EXPECT_TRUE(platform::ui::AlertController::visibleAlerts().empty());
    platform::RunLoop::main().runUntilIdle();
    auto alerts = platform::ui::AlertController::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->alertTitle(), "Error");
    EXPECT_EQ(alerts[0]->message(), "Failed to execute with message 'x'.");
}

TEST_F(LaunchTest, SavingIndicatorLeavesAfterItsAnimation) {
    auto d = launch();
    const std::size_t views = d->window()->subviews().size();
    d->indicateSavingProcess();
    EXPECT_EQ(d->window()->subviews().size(), views + 1);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(d->window()->subviews().size(), views);
}

}  // namespace

namespace {

TEST_F(LaunchTest, LaunchURLOpensTheResolvedDiagram) {
    launch();
    quit();
    auto d = launch("plenvio://local/My_first_diagram/");
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), 6u);
    EXPECT_TRUE(d->reportedErrors().empty());
    quit();

    // An object opens the diagram that holds it; a failing path leaves the start diagram.
    d = launch("plenvio://local/ID:5");
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), 1u);
    auto& app = platform::ui::Application::shared();
    EXPECT_TRUE(app.openURL("Plenvio://local/Nothing"));
    EXPECT_EQ(d->reportedErrors().size(), 1u);
    EXPECT_FALSE(app.openURL("https://example.org/"));
    EXPECT_FALSE(app.openURL("file:///nonexistent/file.pvd"));
}

TEST_F(LaunchTest, ADocumentFileGivenAtLaunchIsImportedAndShown) {
    launch();
    auto first = kivDiagramm::loadByID(6);
    ASSERT_TRUE(first);
    const auto path = plenvio_test::home() / "Shared plan.pvd";
    {
        const auto bytes = DiagramFile::makePVNData(*first);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    quit();
    auto d = launch(platform::URL::fileURL(path).absoluteString());
    ASSERT_TRUE(d->diagCont());
    auto shown = d->diagCont()->diagramm();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->kivID(), 6u);
    EXPECT_EQ(shown->name(), first->name());
    ASSERT_TRUE(shown->parent());
    EXPECT_EQ(shown->parent()->name(), "Shared plan.pvd");
    EXPECT_TRUE(d->reportedErrors().empty());
}

// Files handed over while an import runs wait their turn (the second was dropped), each is
// imported once, and the last one imported is shown.
TEST_F(LaunchTest, FilesHandedOverDuringAnImportWaitTheirTurn) {
    launch();
    const auto bytes = DiagramFile::makePVNData(*kivDiagramm::loadByID(6));
    std::vector<std::string> urls;
    for (const char* name : {"One.pvd", "Two.pvd", "Three.pvd"}) {
        const auto path = plenvio_test::home() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        urls.push_back(platform::URL::fileURL(path).absoluteString());
    }
    quit();
    auto d = launch(urls[0]);
    auto& app = platform::ui::Application::shared();
    // Handed over while the first one's import may still run.
    EXPECT_TRUE(app.openURL(urls[1]));
    EXPECT_TRUE(app.openURL(urls[2]));
    platform::Jobs::shared().waitForJob();
    std::vector<std::string> imported;
    for (const auto& o : d->importFolderDiagramm()->kivObjects()) imported.push_back(o->name().value_or(""));
    EXPECT_EQ(imported, (std::vector<std::string>{"One.pvd", "Two.pvd", "Three.pvd"}));
    ASSERT_TRUE(d->diagCont()->diagramm()->parent());
    EXPECT_EQ(d->diagCont()->diagramm()->parent()->name(), "Three.pvd");
    EXPECT_TRUE(d->reportedErrors().empty());
    EXPECT_TRUE(ImportQueue::shared().waiting().empty());
}

// The list of files to import outlives a copy that was killed (or quit) before their turn: the
// next start imports them, and only the copy that writes the store takes the list up.
TEST_F(LaunchTest, FilesLeftWaitingAreImportedByTheNextStartThatWritesTheStore) {
    launch();
    const auto path = plenvio_test::home() / "Left.pvd";
    const auto bytes = DiagramFile::makePVNData(*kivDiagramm::loadByID(6));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(ImportQueue::shared().take(path.string()));  // kept, not started: the copy dies here
    const std::string list = ImportQueue::shared().listPath();
    const std::string kept = platform::URL::fileURL(path).absoluteString() + "\n";
    {
        std::ifstream in(list);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    }
    platform::resetProcessState();  // no termination: as a kill leaves it
    platform::Clock::set(coretest::kNow);

    {
        // A second copy, which reads the store but may not write it, leaves the list alone.
        plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
        ASSERT_TRUE(other.held());
        auto readOnly = launch();
        EXPECT_TRUE(readOnly->isReadOnly());
        EXPECT_TRUE(readOnly->importFolderDiagramm()->kivObjects().empty());
        quit();
    }
    std::ifstream in(list);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);

    auto d = launch();
    ASSERT_EQ(d->importFolderDiagramm()->kivObjects().size(), 1u);
    EXPECT_EQ(d->importFolderDiagramm()->kivObjects().front()->name(), "Left.pvd");
    EXPECT_TRUE(ImportQueue::shared().waiting().empty());
    std::ifstream after(list);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "");
}

// A kill while an import runs (here: after its commit, before the list says it ended) leaves
// its line marked as under way: the next start sets it aside and says so, and the file is in
// the import folder once.
TEST_F(LaunchTest, AnImportAKillCutShortIsSetAsideNotImportedAgain) {
    launch();
    const auto path = plenvio_test::home() / "Once.pvd";
    const auto bytes = DiagramFile::makePVNData(*kivDiagramm::loadByID(6));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(ImportQueue::shared().take(path.string()));
    const std::string list = ImportQueue::shared().listPath();
    auto contents = [](const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string atTheKill;
    {
        platform::ModelTryLock held;  // the import's job waits for the model: it is under way
        ASSERT_TRUE(held);
        ImportQueue::shared().startNext();
        atTheKill = contents(list);
    }
    platform::Jobs::shared().waitForJob();
    platform::RunLoop::main().runUntilIdle();
    {
        auto imported = AppDelegate_Shared::shared()->importFolderDiagramm();
        ASSERT_EQ(imported->kivObjects().size(), 1u);
    }
    platform::resetProcessState();  // no termination: as a kill leaves it
    platform::Clock::set(coretest::kNow);
    std::ofstream(list) << atTheKill;

    auto d = launch();
    ASSERT_EQ(d->importFolderDiagramm()->kivObjects().size(), 1u) << "imported twice";
    const auto& told = d->reportedErrors();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& r) {
        return r.find("The import of \"Once.pvd\" was under way when Plenvio last ended") != std::string::npos;
    }));
    const auto setAside = std::filesystem::path(list).parent_path() / "import-set-aside.txt";
    EXPECT_NE(contents(setAside.string()).find(platform::URL::fileURL(path).absoluteString()),
              std::string::npos);
    EXPECT_EQ(contents(list), "");
}

TEST_F(LaunchTest, ALaunchURLAtTheVeryFirstStartIsOpenedOnceTheFirstContentExists) {
    auto d = launch("plenvio://local/My_first_diagram/");
    EXPECT_TRUE(d->isFirstLaunch());
    ASSERT_TRUE(d->diagCont());
    EXPECT_EQ(d->diagCont()->diagramm()->kivID(), 6u);
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors()[0];
    EXPECT_EQ(rows().size(), 6u);  // nothing made twice
}

TEST_F(LaunchTest, WidgetDataWithoutAFocusObject) {
    auto d = launch();
    d->applicationWillResignActive();
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->integerForKey("focusObjectID"), 0);
    EXPECT_EQ(suite->stringForKey("focusObjectFolderName"), "No context object");
    EXPECT_FALSE(suite->objectIsPresent("focusObjectImage"));
    EXPECT_FALSE(suite->objectIsPresent("focusObjectDiagamName"));
}

// URLs from outside reach the log (and the error texts that go there) quoted, escaped and cut:
// a URL of 4 KB of "%2F" once logged whole as it resolved, and so did a name or a wrong URL
// in their reports.
TEST_F(LaunchTest, URLsFromOutsideReachTheLogCut) {
    auto d = launch();
    d->clearReportedErrors();
    std::string slashes;
    for (int i = 0; i < 1400; ++i) slashes += "%2F";
    const std::vector<std::string> urls = {
        "plenvio://local/" + slashes,                                // resolves to the Desktop
        "plenvio://local/" + std::string(4000, 'x') + "%0Aforged",   // no object of that name
        "plenvio://local#" + std::string(4000, 'y'),                 // a wrong URL
        platform::URL::fileURL(plenvio_test::home() / std::string(4000, 'z')).absoluteString() + "%0A.pvd",
    };
    platform::log::Capture log;
    for (const auto& url : urls) platform::ui::Application::shared().openURL(url);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.contains("resolved to diagram 1"));
    ASSERT_GE(log.entries().size(), urls.size());
    for (const auto& e : log.entries()) {
        EXPECT_LT(e.message.size(), 1000u) << e.message.substr(0, 200);
        EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message.substr(0, 200);
    }
    EXPECT_EQ(d->reportedErrors().size(), 2u);
    for (const auto& error : d->reportedErrors()) EXPECT_LT(error.size(), 1000u) << error.substr(0, 200);
}

TEST(WidgetImage, SizeKeepsTheDrawnAreaWithinLimits) {
    struct Case {
        platform::Size object, picture;
    };
    for (const Case& c : {Case{{100, 60}, {130, 90}}, Case{{460, 100}, {260, 230}}, Case{{300, 300}, {260, 260}},
                          Case{{230, 500}, {260, 260}}}) {
        platform::Size s = AppDelegate_Shared::focusImageSize(c.object);
        EXPECT_EQ(s.width, c.picture.width) << c.object.width << "x" << c.object.height;
        EXPECT_EQ(s.height, c.picture.height) << c.object.width << "x" << c.object.height;
    }
}

}  // namespace
