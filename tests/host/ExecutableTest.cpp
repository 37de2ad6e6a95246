// Runs the application itself, headless, as a user would from the command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Image.h"
#include "tests/common/LargeDocuments.h"
#include "tests/common/ExpandingPlist.h"
#include "tests/common/RunProgram.h"
#include "tests/common/SharedDrillDowns.h"
#include "tests/common/SharedRecordFiles.h"
#include "tests/common/TestHome.h"

namespace {

int runPlenvio(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
               const std::filesystem::path& errorFile = {}) {
    return plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_BIN), args, extraEnv, errorFile);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PlenvioExecutable, WritesAScreenshotOfTheSizeAskedForAndQuitsWhenIdle) {
    struct Case {
        std::vector<std::string> extra;
        int width, height;
    } cases[] = {
        {{"--size", "320x240"}, 320, 240},
        {{"--size", "320x240", "--scale", "2"}, 640, 480},
        {{"--phone", "--landscape"}, 667, 375},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto path = plenvio_test::home() / ("shot" + std::to_string(n++) + ".png");
        std::vector<std::string> args{"--headless", "--screenshot", path.string(), "--quit-when-idle"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(runPlenvio(args), 0);
        auto image = platform::Image::fromFile(path);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
    }
}

TEST(PlenvioExecutable, RefusesABadCommandLineWithoutWritingAnything) {
    auto path = plenvio_test::home() / "never.png";
    EXPECT_EQ(runPlenvio({"--headless", "--screenshot", path.string(), "--quit-when-idle", "--size", "big"}), 2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(runPlenvio({"--headless", "--screenshot", (plenvio_test::home() / "no" / "x.png").string(),
                          "--quit-when-idle"}),
              1);
}

TEST(PlenvioExecutable, TheWindowedHostStartsShowsAndQuitsWhenIdle) {
    // SDL's dummy video driver: the whole windowed path without a display.
    auto path = plenvio_test::home() / "window.png";
    auto errors = plenvio_test::home() / "stderr.txt";
    ASSERT_EQ(runPlenvio({"--screenshot", path.string(), "--quit-when-idle", "--size", "300x200", "--scale", "2"},
                         {"SDL_VIDEODRIVER=dummy"}, errors),
              0)
        << readFile(errors);
    std::string said = readFile(errors);
    if (said.find("built without a window") != std::string::npos) GTEST_SKIP() << "built without SDL";
    EXPECT_EQ(said.find("running headless"), std::string::npos) << said;
    auto image = platform::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 600);
    EXPECT_EQ(image->pixelHeight(), 400);
}

namespace {

// Starts `plenvio args...` without waiting; its pid, or -1.
pid_t spawnPlenvio(const std::vector<std::string>& args) { return plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN), args); }

// Sends SIGTERM to `pid` and waits up to `seconds` for it to end (its wait status in `status`);
// false, and the process killed, when it is still running then.
bool endsAfterSignal(pid_t pid, int seconds, int& status) {
    if (kill(pid, SIGTERM) != 0) return false;
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        usleep(50'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

}  // namespace

// Ctrl-C or `kill` ends a running application as its own quit does: the store is saved and
// closed, so no write-ahead log is left beside the database file, and the settings are written.
TEST(PlenvioExecutable, ASignalQuitsCleanlyAndLeavesNoWriteAheadLog) {
    for (int signal : {SIGTERM, SIGINT}) {
        const auto shot = plenvio_test::home() / ("idle" + std::to_string(signal) + ".png");
        const pid_t pid = spawnPlenvio({"--headless", "--screenshot", shot.string(), "--size", "320x240"});
        ASSERT_GT(pid, 0);
        // The picture is written at the first idle point: the launch is over.
        for (int i = 0; i < 600 && !std::filesystem::exists(shot); ++i) usleep(50'000);
        ASSERT_TRUE(std::filesystem::exists(shot));
        ASSERT_EQ(kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const auto database = plenvio_test::home() / "data" / "Documents" / "kivbase.sqlite";
        EXPECT_TRUE(std::filesystem::exists(database));
        EXPECT_FALSE(std::filesystem::exists(database.string() + "-wal")) << signal;
        // The settings the quit changed (the store's stamp) are written before the process ends.
        platform::UserDefaults::standard().synchronize();
        EXPECT_TRUE(platform::UserDefaults::standard().objectIsPresent("zendrak.Plenvio:store_stamp")) << signal;
    }
}

// A file handed to the application whose folders share their drill-downs forty levels deep
// (a few kilobytes that a walk along every folder never finishes): the import ends at once,
// and a signal then quits the application promptly, its store closed.
TEST(PlenvioExecutable, ASignalQuitsPromptlyAfterAnArchiveOfSharedDrillDowns) {
    const auto file = plenvio_test::home() / "shared.pvd";
    plenvio_test::writeSharedLevelsArchive(file, 40);
    const auto shot = plenvio_test::home() / "shared.png";
    const pid_t pid = spawnPlenvio({"--headless", "--screenshot", shot.string(), "--size", "320x240", file.string()});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && !std::filesystem::exists(shot); ++i) usleep(50'000);
    int status = 0;
    ASSERT_TRUE(endsAfterSignal(pid, 20, status)) << "still running 20 s after the signal";
    EXPECT_TRUE(std::filesystem::exists(shot));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto database = plenvio_test::home() / "data" / "Documents" / "kivbase.sqlite";
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-wal"));
}

// A signal while a large plan is imported, once its file was read and its tree is being merged
// and run through (each of its 100,000 tasks estimated, so the import's folder plans them all),
// quits the application promptly: nothing of the file is kept, and it waits in the list of files
// to import for the next start.
TEST(PlenvioExecutable, ASignalWhileALargePlanIsImportedQuitsPromptly) {
    const auto file = plenvio_test::home() / "plan.lnt";
    ASSERT_TRUE(plenvio_test::writeLntFile(file, 100000, 0));
    const auto log = plenvio_test::home() / "import.log";
    const pid_t pid = plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN),
                                                 {"--headless", "--size", "320x240", file.string()}, {}, log);
    ASSERT_GT(pid, 0);
    bool merging = false;
    for (int i = 0; i < 2400 && !merging; ++i) {
        merging = readFile(log).find("its tree now joins the import folder") != std::string::npos;
        if (!merging) usleep(50'000);
    }
    ASSERT_TRUE(merging) << readFile(log);
    usleep(300'000);  // into the merge and the runs
    int status = 0;
    ASSERT_TRUE(endsAfterSignal(pid, 10, status)) << "still running 10 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto data = plenvio_test::home() / "data";
    EXPECT_FALSE(std::filesystem::exists(data / "Documents" / "kivbase.sqlite-wal"));
    EXPECT_NE(readFile(data / "import-queue.txt").find("plan.lnt"), std::string::npos);
    EXPECT_NE(readFile(log).find("stopped"), std::string::npos) << readFile(log);
}

// A signal while an archive is imported whose object list names one proxy 200,000 times among
// 2,000 more proxies of a master listed last (each proxy's link looks for its master through the
// whole list): the application ends promptly whatever step of the import it meets, and the
// file waits in the list of files to import for the next start. Each step looks at the quit
// well within 2 s (0.2-0.9 s here on a loaded machine); the test allows 5 s so that a run beside
// the windowed tests does not fail it, where an import that ignores the quit goes on past 20 s.
TEST(PlenvioExecutable, ASignalDuringAnImportOfSharedReferencesIsAnsweredPromptly) {
    const auto file = plenvio_test::home() / "shared-proxy.pvd";
    ASSERT_TRUE(plenvio_test::writeBytes(file, plenvio_test::sharedProxyArchive(200000, 2000)));
    const auto errors = plenvio_test::home() / "stderr.txt";
    const auto queue = plenvio_test::home() / "data" / "import-queue.txt";
    // The sanitizers' leak check as the process ends takes over a second of its own: not part
    // of the answer to the signal.
    const pid_t pid = plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN),
                                                 {"--headless", "--size", "320x240", file.string()},
                                                 {"ASAN_OPTIONS=detect_leaks=0"}, errors);
    ASSERT_GT(pid, 0);
    bool started = false;
    for (int i = 0; i < 1200 && !started; ++i) {
        started = readFile(queue).find("started ") != std::string::npos;
        if (!started) usleep(50'000);
    }
    ASSERT_TRUE(started) << readFile(errors);
    usleep(1'500'000);  // into the reading and the linking of the tree
    int status = 0;
    ASSERT_TRUE(endsAfterSignal(pid, 5, status)) << "still running 5 s after the signal\n" << readFile(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(queue).find("shared-proxy.pvd"), std::string::npos) << readFile(errors);
}

// A 2 MB settings file whose array holds 2 million references to one array of three: libplist
// would build 8 million nodes from it (ten minutes and 1.2 GB, a signal ignored meanwhile),
// and the launch wrote them back as a 34 MB file that the next start moved aside with every
// setting. Now it is refused unread and kept aside whole, a signal during the launch ends the
// program within 2 s, and the next start reads the settings the program wrote.
TEST(PlenvioExecutable, AnExpandingSettingsFileIsKeptAsideAndASignalInTheLaunchIsAnswered) {
    const auto settings = plenvio_test::home() / "config" / "defaults.plist";
    std::filesystem::create_directories(settings.parent_path());
    const std::string bytes = plenvio_test::expandingBinaryPlist(2'000'000);
    {
        std::ofstream out(settings, std::ios::binary);
        out << bytes;
    }
    const auto errors = plenvio_test::home() / "stderr.txt";
    const auto lock = plenvio_test::home() / "data" / "Documents" / "kivbase.sqlite.lock";
    // The sanitizers' leak check as the process ends takes over a second of its own: not part
    // of the answer to the signal.
    const pid_t pid = plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN),
                                                 {"--headless", "--screenshot", (plenvio_test::home() / "x.png").string()},
                                                 {"ASAN_OPTIONS=detect_leaks=0"}, errors);
    ASSERT_GT(pid, 0);
    // The lock is taken right before the launch starts.
    for (int i = 0; i < 600 && !std::filesystem::exists(lock); ++i) usleep(10'000);
    ASSERT_TRUE(std::filesystem::exists(lock));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(2)) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) usleep(10'000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 2 s after the signal\n" << readFile(errors);
    }
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);

    // Kept whole: in its place, or aside once the launch wrote a setting.
    const auto aside = settings.string() + ".too-large";
    EXPECT_TRUE(readFile(settings) == bytes || readFile(aside) == bytes);
    ASSERT_EQ(runPlenvio({"--headless", "--screenshot", (plenvio_test::home() / "y.png").string(), "--quit-when-idle"},
                         {}, errors),
              0)
        << readFile(errors);
    EXPECT_TRUE(readFile(aside) == bytes);
    EXPECT_LT(std::filesystem::file_size(settings), std::uintmax_t{1} << 20);
    ASSERT_EQ(runPlenvio({"--headless", "--screenshot", (plenvio_test::home() / "z.png").string(), "--quit-when-idle"},
                         {}, errors),
              0);
    EXPECT_EQ(readFile(errors).find("Cannot read"), std::string::npos) << readFile(errors);
}
