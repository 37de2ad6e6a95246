/*
 * Drives a headless host in-process and checks the screenshots it takes of the key window, both as
 * an image in memory and as a PNG on disk. Each test builds its settings, then the host, then a
 * screen window that it makes key and visible, since a shot needs a window to draw. Immediate
 * calls report failure through their return value and an error string. The deferred call queues
 * the shot on the main run loop and reports through a callback, so those tests must pump the host
 * or wait for the job before reading the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/app/Application.h"
#include "platform/host/headless/HeadlessHost.h"
#include "tests/common/TestHome.h"

using namespace platform;
using namespace platform::host;

TEST(HeadlessHost, SetsUpTheDeviceAndScreenshotsTheKeyWindowAtItsScale) {
    HostSettings settings;
    settings.idiom = ui::Idiom::Phone;
    settings.scale = 3;
    // Switched on first, so that the check after construction proves the host turned animations
    // off.
    ui::Animations::setEnabled(true);
    HeadlessHost host(settings);
    EXPECT_FALSE(ui::Animations::enabled());
    EXPECT_EQ(host.screenSize(), (Size{375, 667}));
    EXPECT_EQ(ui::Device::modelName(), "iPhone");
    EXPECT_FALSE(HeadlessHost::screenshot());  // no window yet
    std::string error;
    EXPECT_FALSE(HeadlessHost::writeScreenshot(plenvio_test::home() / "x.png", &error));
    EXPECT_FALSE(error.empty());

    auto window = HeadlessHost::makeScreenWindow();
    window->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
    window->makeKeyAndVisible();
    auto shot = HeadlessHost::screenshot();
    ASSERT_TRUE(shot);
    // 375 x 667 points at scale 3 give 1125 x 2001 pixels; pixel (1124, 2000) is the last one, so
    // the blue fill must reach the far corner.
    EXPECT_EQ(shot->pixelWidth(), 1125);
    EXPECT_EQ(shot->pixelHeight(), 2001);
    EXPECT_EQ(shot->size(), (Size{375, 667}));
    EXPECT_EQ(shot->pixel(1124, 2000), (Rgba8{0, 0, 255, 255}));
}

TEST(HeadlessHost, WritesTheScreenshotAtTheFirstIdlePointAfterPendingWork) {
    HostSettings settings;
    settings.size = Size{40, 30};
    HeadlessHost host(settings);
    auto window = HeadlessHost::makeScreenWindow();
    window->makeKeyAndVisible();
    auto path = plenvio_test::home() / "first.png";
    std::vector<std::string> log;
    // Queued before the screenshot is requested: the black pixel read back below shows that the
    // shot was drawn after this work ran.
    RunLoop::main().performAfterDelay(0, [&] {
        log.push_back("work");
        window->setBackgroundColor(gfx::Color::black());
    });
    HeadlessHost::writeScreenshotWhenIdle(path, [&](bool ok, const std::string& error) {
        log.push_back(ok ? "written" : error);
    });
    host.runUntilIdle();
    host.runUntilIdle();  // only once
    EXPECT_EQ(log, (std::vector<std::string>{"work", "written"}));
    auto image = Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (Rgba8{0, 0, 0, 255}));

    std::vector<std::string> failures;
    HeadlessHost::writeScreenshotWhenIdle(plenvio_test::home() / "no such folder" / "x.png",
                                          [&](bool ok, const std::string& error) { failures.push_back(error); });
    host.runUntilIdle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("cannot write"), std::string::npos);
}

// Drawing reads the model: a screenshot due while a job holds the model lock waits for it.
TEST(HeadlessHost, ScreenshotWhenIdleWaitsWhileAJobHoldsTheModel) {
    HostSettings settings;
    settings.size = Size{20, 10};
    HeadlessHost host(settings);
    auto window = HeadlessHost::makeScreenWindow();
    window->makeKeyAndVisible();

    std::promise<void> started, release;
    // A shared future can be copied into the job's closure, which a plain std::future, being
    // move-only, cannot.
    std::shared_future<void> released = release.get_future().share();
    Jobs::shared().submit([&started, released] {
        started.set_value();
        released.wait();
    });
    // Without this wait the loop could go idle before the job has begun, and the shot would be
    // written at once.
    started.get_future().wait();

    auto path = plenvio_test::home() / "later.png";
    std::vector<std::string> log;
    HeadlessHost::writeScreenshotWhenIdle(path, [&](bool ok, const std::string& error) {
        log.push_back(ok ? "written" : error);
    });
    // Must return with the shot still pending: the job is released further down on this same
    // thread, so blocking here would deadlock.
    host.runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    release.set_value();
    // The loop is not pumped again, so the callback must have run by the time this returns.
    Jobs::shared().waitForJob();
    EXPECT_EQ(log, (std::vector<std::string>{"written"}));
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A screen too large for one bitmap cannot be shot: that is an error, not a one-pixel image.
TEST(HeadlessHost, AScreenshotTooLargeForABitmapFails) {
    HostSettings settings;
    settings.size = Size{16384, 100};
    settings.scale = 2;  // 32768 pixels across, past what an image can hold
    HeadlessHost host(settings);
    auto window = HeadlessHost::makeScreenWindow();
    window->makeKeyAndVisible();
    // A window is visible here, so the missing image comes from the size and not from the lack of
    // a window.
    EXPECT_FALSE(HeadlessHost::screenshot());
    auto path = plenvio_test::home() / "huge.png";
    std::string error;
    EXPECT_FALSE(HeadlessHost::writeScreenshot(path, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}
