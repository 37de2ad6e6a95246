// What screens learn of their surroundings: rotation, memory warnings, label fitting.
#include <gtest/gtest.h>

#include "platform/graphics/Text.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/views/Label.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::Log;
using uitest::LogController;

namespace {

// Adds rotation calls and memory warnings to what the base class logs. Turns are kept in their own
// list, so the appearance log does not mix with them.
class Turning : public LogController {
public:
    using LogController::LogController;
    void willRotateToInterfaceOrientation(Orientation to, double) override { turns.push_back("will " + std::to_string(int(to))); }
    // Notes the view's width at the moment of the call, which shows whether the view already had
    // its new size when the screen was told.
    void didRotateFromInterfaceOrientation(Orientation from) override {
        turns.push_back("did from " + std::to_string(int(from)) + " at " + std::to_string(int(view()->bounds().width)));
    }
    void didReceiveMemoryWarning() override { ++warnings; }
    std::vector<std::string> turns;
    int warnings = 0;
};

}  // namespace

// Three screens in different places: one on top of the navigation stack, one beneath it and one in
// a popover. Rotation is expected at the two that show, the memory warning also at the covered
// one.
TEST(ControllerEnvironment, RotationAndMemoryWarningsReachTheScreensOnShow) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<Turning>("A", &log);
    auto hidden = std::make_shared<Turning>("H", &log);
    auto nav = std::make_shared<NavigationController>(hidden);
    nav->pushViewController(a, false);
    screen.show(nav);
    auto inPopover = std::make_shared<Turning>("P", &log);
    auto popover = PopoverController::create(inPopover);
    // The anchor starts at x = 900, beyond the 768 points left after the turn, so the popover has
    // to move to stay inside the window.
    popover->presentFromRect({900, 100, 10, 10}, a->view().get(), ArrowAny, false);

    ViewController::rotateInterface(Orientation::Portrait);
    driver::settle();
    EXPECT_EQ(a->turns, (std::vector<std::string>{"will 1", "did from 3 at 768"}));
    // One call before the turn and one after it.
    EXPECT_EQ(inPopover->turns.size(), 2u);
    EXPECT_TRUE(hidden->turns.empty());  // under the top screen
    EXPECT_TRUE(Device::isPortrait());
    EXPECT_TRUE(driver::keyWindow()->bounds().contains(popover->frameInWindow()));

    Application::shared().launch();
    Application::shared().memoryWarning();
    EXPECT_EQ(a->warnings, 1);
    EXPECT_EQ(hidden->warnings, 1);  // every live screen may free what it can rebuild
}

TEST(LabelFitting, ShrinksToTheMinimumScaleThenTruncates) {
    struct Case {
        const char* text;
        double width;
        double minimumScale;
        double expectedMin, expectedMax;
    };
    // The full size is 17, so the smallest allowed is 17 * 0.7 = 11.9 or 17 * 0.5 = 8.5. The first
    // text needs no shrinking, the second stops somewhere between, and the third ends at its
    // minimum.
    const Case cases[] = {
        {"Short", 200, 0.7, 17, 17},
        {"A somewhat longer title", 150, 0.5, 8.5, 16.9},
        {"A far too long title for this narrow label", 100, 0.7, 11.9, 11.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label label(Rect{0, 0, c.width, 44});
        label.setText(c.text);
        label.setAdjustsFontSizeToFitWidth(true);
        label.setMinimumScaleFactor(c.minimumScale);
        double size = label.fittedFont().size();
        EXPECT_GE(size, c.expectedMin - 1e-9);
        EXPECT_LE(size, c.expectedMax + 1e-9);
        // Only a size above the minimum promises that the text fits; at the minimum it may still
        // be too wide and gets truncated.
        if (size > c.expectedMin + 1e-9) {
            EXPECT_LE(gfx::measureText(c.text, label.fittedFont()).width, c.width);
        }
    }
}
