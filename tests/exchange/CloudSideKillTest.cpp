// A side's name file, its user defaults and its store's base GUID after a kill: a store that
// did not move keeps its side name and its base whatever moment a kill ended a fork at, and the
// temporary files of the writes cut short are gone after the next start; a data folder that was
// really put back or copied still forks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/CloudDocumentStates.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/LockHolder.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace cloudsidekilltest {
namespace fs = std::filesystem;

// The temporary files of writes that a kill cut short, in a folder (AtomicFile's names).
std::vector<std::string> leftovers(const fs::path& folder) {
    static const std::regex temporary(R"(\..+\.[A-Za-z0-9]{6})");
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::regex_match(name, temporary)) found.push_back(name);
    }
    return found;
}

// ---- the program killed at each write of a fork ----

// A line the program said: what, the side name, the store's base.
struct Said {
    std::string what, side, base;
};

struct SideRun {
    bool killed = false;
    std::vector<Said> lines;
    const Said* find(const std::string& what) const {
        for (const auto& l : lines)
            if (l.what == what) return &l;
        return nullptr;
    }
    // Where the run was last: at its start, in a fork ("forking"), or after one.
    const Said& last() const {
        for (auto l = lines.rbegin(); l != lines.rend(); ++l)
            if (l->what == "start" || l->what == "forking" || l->what == "forked") return *l;
        static const Said none;
        return none;
    }
};

SideRun runSide(const fs::path& home, const std::vector<std::string>& args) {
    const fs::path out = home.parent_path() / "said.txt";
    fs::remove(out);
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--out", out.string()});
    SideRun run;
    const int code = plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_SIDE_RENAMES_BIN), all,
                                              {"PLENVIO_HOME=" + home.string()}, home.parent_path() / "side.log");
    run.killed = code == -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Said s;
        words >> s.what >> s.side >> s.base;
        run.lines.push_back(s);
    }
    return run;
}

// The store forks its side (a new name, a new base) and is killed just before each of the
// fork's writes takes its place in turn (the new name file, the user defaults written at once,
// the base noted before the store takes it, the defaults at the turn's end), each kill after
// the one before on the same data folder; the last run ends the fork. Every start finds the
// name it had (it never takes one itself), the side and the base are either both those before
// the fork cut short or both new, and the temporary file each kill left is gone after the next
// start.
TEST(CloudSideKill, AKillAtAnyWriteOfAForkForksNothingAgainAndLeavesNoFile) {
    const fs::path home = plenvio_test::home() / "side";
    fs::create_directories(home);
    std::optional<SideRun> before;
    int kills = 0;
    for (int step = 4;; step += 4) {
        SCOPED_TRACE("killed at write step " + std::to_string(step));
        const SideRun run = runSide(home, {"--turns", "1", "--every", "1", "--die-at", std::to_string(step)});
        const Said* found = run.find("found");
        const Said* start = run.find("start");
        ASSERT_TRUE(found && start) << "the program started";
        if (before) {
            EXPECT_EQ(start->side, found->side) << "the start took no new name";
            const Said& was = before->last();
            if (was.what == "forking") {
                // Cut short: the fork did not reach the defaults, or reached them, and the new
                // base is then taken (or was taken already).
                const bool same = start->side == was.side && start->base == was.base;
                const bool forked = start->side != was.side && start->base != was.base;
                EXPECT_TRUE(same || forked) << "side " << was.side << " -> " << start->side << ", base " << was.base
                                            << " -> " << start->base;
            } else {
                EXPECT_EQ(start->side, was.side);
                EXPECT_EQ(start->base, was.base) << "the store that did not move keeps its base";
            }
        }
        before = run;
        if (!run.killed) break;
        ++kills;
        EXPECT_EQ(leftovers(home / "config").size(), 1u) << "the killed write's own; those before went at its start";
        ASSERT_LT(step, 200) << "the fork ends";
    }
    EXPECT_GE(kills, 3) << "the name file, the defaults and the base each had a kill";
    EXPECT_EQ(leftovers(home / "config"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(home / "config" / cloudstates::kStagedSideFileName));
}

// ---- moments a kill cannot be placed at from outside, and copies ----

class CloudSideFileTest : public exchangetest::ExchangeTest {
protected:
    // Quits as the application does; every file is written then.
    void quit() {
        delegate->applicationWillTerminate();
        platform::RunLoop::main().runUntilIdle();
        delegate.reset();
        platform::resetProcessState();
    }

    // Starts on `home` (by default the same), the cloud coordinator checking the name file as at
    // a start.
    void start(const std::optional<fs::path>& home = std::nullopt) {
        if (home) setenv("PLENVIO_HOME", home->c_str(), 1);
        platform::resetProcessState();
        launch();
        kivCloudCoordinator::coordinator();
        platform::RunLoop::main().runUntilIdle();
    }

    void restart(const std::optional<fs::path>& home = std::nullopt) {
        quit();
        start(home);
    }

    fs::path config() const { return fs::path(platform::UserDefaults::standard().filePath()).parent_path(); }

    std::string nameFile() const {
        std::ifstream in(config() / cloudstates::kSideFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A side that has forked once (so that its name file has been replaced), quit.
    void forkedOnce() {
        kivCloudCoordinator::coordinator();
        platform::RunLoop::main().runUntilIdle();
        cloudstates::renewSide();
        platform::RunLoop::main().runUntilIdle();
    }
};

// Killed after the defaults took a new name, before the name file written for it took its
// place: the next start puts it there; the side keeps its name and its base.
TEST_F(CloudSideFileTest, ANameFileLeftBesideItsPlaceTakesItAtTheNextStart) {
    forkedOnce();
    const std::string side = cloudstates::side();
    const auto base = delegate->baseGUID();
    const fs::path folder = config();
    quit();
    // The new name file back beside its place (the same file), the old one's text in its place.
    fs::rename(folder / cloudstates::kSideFileName, folder / cloudstates::kStagedSideFileName);
    ASSERT_TRUE(platform::AtomicFile::write((folder / cloudstates::kSideFileName).string(),
                                            std::string_view("0123456789ABCDEF\n")));
    start();
    EXPECT_EQ(cloudstates::side(), side);
    EXPECT_EQ(delegate->baseGUID(), base);
    EXPECT_EQ(nameFile(), side + "\n");
    EXPECT_FALSE(fs::exists(config() / cloudstates::kStagedSideFileName));
    restart();
    EXPECT_EQ(cloudstates::side(), side) << "and keeps them";
    EXPECT_EQ(delegate->baseGUID(), base);
}

// A fork replaces the name file with one of the same mode: a file the user made private stays so.
TEST_F(CloudSideFileTest, AForkKeepsTheNameFilesMode) {
    kivCloudCoordinator::coordinator();
    platform::RunLoop::main().runUntilIdle();
    const fs::path name = config() / cloudstates::kSideFileName;
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
    const std::string side = cloudstates::side();
    forkedOnce();
    ASSERT_NE(cloudstates::side(), side);
    EXPECT_EQ(nameFile(), cloudstates::side() + "\n");
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
}

// What a kill cannot leave, a folder put back or copied leaves: the side forks (a new name and
// a new base), as it always did.
TEST_F(CloudSideFileTest, AFolderPutBackOrCopiedStillForks) {
    struct Case {
        const char* what;
        void (*change)(const fs::path& config, const std::string& side);
        bool copy;  // started on a copy of the home
    } cases[] = {
        {"the name file naming another side",
         [](const fs::path& config, const std::string&) {
             ASSERT_TRUE(platform::AtomicFile::write((config / cloudstates::kSideFileName).string(),
                                                     std::string_view("FEDCBA9876543210\n")));
         },
         false},
        {"a new name file beside its place that names another side",
         [](const fs::path& config, const std::string&) {
             fs::rename(config / cloudstates::kSideFileName, config / cloudstates::kStagedSideFileName);
             ASSERT_TRUE(platform::AtomicFile::write((config / cloudstates::kStagedSideFileName).string(),
                                                     std::string_view("FEDCBA9876543210\n")));
             ASSERT_TRUE(platform::AtomicFile::write((config / cloudstates::kSideFileName).string(),
                                                     std::string_view("0123456789ABCDEF\n")));
         },
         false},
        {"a copy of the folder", [](const fs::path&, const std::string&) {}, true},
        {"a copy of the folder, killed with the new name file beside its place",
         [](const fs::path& config, const std::string&) {
             fs::rename(config / cloudstates::kSideFileName, config / cloudstates::kStagedSideFileName);
             ASSERT_TRUE(platform::AtomicFile::write((config / cloudstates::kSideFileName).string(),
                                                     std::string_view("0123456789ABCDEF\n")));
         },
         true},
    };
    const fs::path top = plenvio_test::home();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = top / ("home" + std::to_string(++n));
        fs::create_directories(home);
        restart(home);
        forkedOnce();
        const std::string side = cloudstates::side();
        const auto base = delegate->baseGUID();
        ASSERT_TRUE(base);
        const fs::path folder = config();
        quit();
        c.change(folder, side);
        fs::path started = home;
        if (c.copy) {
            started = top / ("copy" + std::to_string(n));
            fs::copy(home, started, fs::copy_options::recursive);
        }
        start(started);
        EXPECT_NE(cloudstates::side(), side) << "a new name";
        EXPECT_NE(delegate->baseGUID(), base) << "and a new base";
        EXPECT_EQ(nameFile(), cloudstates::side() + "\n");
        EXPECT_FALSE(fs::exists(config() / cloudstates::kStagedSideFileName));
        if (c.copy) {
            restart(home);
            EXPECT_EQ(cloudstates::side(), side) << "the original keeps its name";
            EXPECT_EQ(delegate->baseGUID(), base) << "and its base";
        }
    }
}

// A start that cannot take the store's lock leaves the side and its files as they are: the copy
// holding the store may be in the middle of a fork (its defaults naming a new file that is not
// in its place yet), which is that copy's to finish.
TEST_F(CloudSideFileTest, ACopyNotHoldingTheStoreLeavesTheSideFilesAlone) {
    forkedOnce();
    const std::string side = cloudstates::side();
    const fs::path folder = config();
    quit();
    const std::string old = "0123456789ABCDEF\n";
    fs::rename(folder / cloudstates::kSideFileName, folder / cloudstates::kStagedSideFileName);
    ASSERT_TRUE(platform::AtomicFile::write((folder / cloudstates::kSideFileName).string(), std::string_view(old)));
    plenvio_test::LockHolder holder(AppDelegate_Base::applicationDatabaseLock());
    ASSERT_TRUE(holder.held());
    start();
    ASSERT_TRUE(delegate->isStoreHeldElsewhere());
    EXPECT_EQ(cloudstates::side(), side) << "no fork";
    EXPECT_EQ(nameFile(), old);
    std::ifstream in(folder / cloudstates::kStagedSideFileName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), side + "\n");
}

// The user defaults put back alone (the name file as the side left it since): the side forks.
TEST_F(CloudSideFileTest, DefaultsPutBackAloneFork) {
    kivCloudCoordinator::coordinator();
    const fs::path defaults = platform::UserDefaults::standard().filePath();
    const fs::path kept = plenvio_test::home() / "defaults-backup.plist";
    quit();
    fs::copy_file(defaults, kept);
    start();
    forkedOnce();
    const std::string side = cloudstates::side();
    quit();
    fs::copy_file(kept, defaults, fs::copy_options::overwrite_existing);
    start();
    EXPECT_NE(cloudstates::side(), side);
}

}  // namespace cloudsidekilltest
