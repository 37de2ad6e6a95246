// Runs the application itself, headless, as a user would from the command line.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Image.h"
#include "tests/common/TestHome.h"

extern char** environ;

namespace {

// The exit status of `plenvio args...` (started with an argument vector, no shell), or -1.
int runPlenvio(const std::vector<std::string>& args) {
    std::vector<std::string> all{PLENVIO_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, PLENVIO_BIN, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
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
