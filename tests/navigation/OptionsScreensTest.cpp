// The options panel's screens as a user sees them, compared with the committed pictures under
// tests/fixtures/ui (PLENVIO_UPDATE_FIXTURES writes them): the menu on the tablet, the
// settings and the about screen on the phone, the news panel on the tablet.
#include <gtest/gtest.h>

#include "canvas/screens/kivRootViewController.h"
#include "core/screens/AppDelegate_Shared.h"
#include "navigation/kivAdvController.h"
#include "navigation/kivOptionsRootController.h"
#include "navigation/kivOptionsSettingsController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace {

namespace drv = platform::ui::driver;

// The test owns the Screen and declares it before the delegate, so the screen is destroyed after
// the test's own delegate pointer.
class OptionsScreens : public ::testing::Test {
protected:
    // The delegate gets its window before the application is launched. Then the background job,
    // the main run loop and the UI are each run to rest, in this order, so that work a job hands
    // to the main loop is done before a picture is taken. The fixed version keeps whatever depends
    // on it the same from run to run.
    std::shared_ptr<AppDelegate_Shared> launch(uitest::Screen& screen) {
        platform::Bundle::setVersionForTesting(std::string("2.0"));
        auto d = AppDelegate_Shared::create();
        d->setWindow(screen.window);
        platform::ui::Application::shared().setDelegate(d);
        platform::ui::Application::shared().launch({});
        screen.window->makeKeyAndVisible();
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        drv::settle();
        return d;
    }
};

TEST_F(OptionsScreens, MenuOnTheTablet) {
    uitest::Screen screen(platform::ui::Idiom::Tablet);
    auto d = launch(screen);
    d->diagCont()->openOptions();
    ASSERT_TRUE(drv::findController<kivOptionsRootController>());
    uitest::compareWithReference("options-menu-tablet.png");
}

TEST_F(OptionsScreens, SettingsAndAboutOnThePhone) {
    uitest::Screen screen(platform::ui::Idiom::Phone, true);
    auto d = launch(screen);
    d->diagCont()->openOptions();
    drv::settle();
    auto* menu = drv::findController<kivOptionsRootController>();
    ASSERT_TRUE(menu);
    // Rows count from 0, so 3 is the fourth row of the section, the one that opens the settings.
    ASSERT_TRUE(drv::tapRow(menu->tableView(), {kivOptionsRootController::kSettingsSection, 3}));
    drv::settle();
    auto* settings = drv::findController<kivOptionsSettingsController>();
    ASSERT_TRUE(settings);
    uitest::compareWithReference("settings-phone.png");
    // The first settings row opens the about screen, so one launch serves both pictures.
    ASSERT_TRUE(drv::tapRow(settings->tableView(), {0, 0}));
    uitest::compareWithReference("about-phone.png");
}

TEST_F(OptionsScreens, NewsPanelOnTheTablet) {
    uitest::Screen screen(platform::ui::Idiom::Tablet);
    auto d = launch(screen);
    // Presents the panel by hand, so the picture does not depend on a launch deciding to show it.
    // The controller searched for next is kivAdvRootController, not the one presented here.
    d->diagCont()->presentViewController(kivAdvController::create(), false);
    ASSERT_TRUE(drv::findController<kivAdvRootController>());
    uitest::compareWithReference("news-tablet.png");
}

}  // namespace
