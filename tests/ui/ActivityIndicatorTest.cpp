// The activity indicator: shown while it animates, its styles' sizes, and the turning step.
#include <gtest/gtest.h>

#include "platform/foundation/time/Clock.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controls/ActivityIndicator.h"

namespace {

using platform::ui::ActivityIndicator;
using platform::ui::ActivityIndicatorStyle;

// Changing the setting on a stopped spinner must show it at once, with no further start or stop.
// The last start and stop then prove that the setting holds for later stops as well.
TEST(ActivityIndicatorTest, HiddenWhileStoppedUnlessToldOtherwise) {
    ActivityIndicator spinner(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    spinner.setHidesWhenStopped(false);
    EXPECT_FALSE(spinner.isHidden());
    spinner.startAnimating();
    spinner.stopAnimating();
    EXPECT_FALSE(spinner.isHidden());
}

// An empty proposed size still gives the style's own side, and the frame already has that side
// straight after construction.
TEST(ActivityIndicatorTest, StylesSizesAndColours) {
    struct Case {
        ActivityIndicatorStyle style;
        double side;
        double white;
    };
    for (const Case& c : {Case{ActivityIndicatorStyle::WhiteLarge, 37, 1}, Case{ActivityIndicatorStyle::White, 20, 1},
                          Case{ActivityIndicatorStyle::Gray, 20, 0.5}}) {
        ActivityIndicator spinner(c.style);
        EXPECT_EQ(spinner.sizeThatFits({}).width, c.side);
        EXPECT_EQ(spinner.frame().height, c.side);
        EXPECT_EQ(spinner.color().r, c.white);
    }
}

TEST(ActivityIndicatorTest, TurnsOneSpokeEveryTwelfthOfASecondAndDraws) {
    platform::Clock::set(1200.0);
    ActivityIndicator spinner(ActivityIndicatorStyle::Gray);
    spinner.startAnimating();
    const int first = spinner.currentStep();
    // One and a half intervals land in the middle of a step, away from rounding at its edges. The
    // remainder covers a first step that is the last spoke, where the next one is 0.
    platform::Clock::set(1200.0 + ActivityIndicator::kStepInterval * 1.5);
    EXPECT_EQ(spinner.currentStep(), (first + 1) % ActivityIndicator::kSpokes);
    platform::Clock::set(1200.0 + 1.0 + ActivityIndicator::kStepInterval * 0.5);
    EXPECT_EQ(spinner.currentStep(), first);  // a whole turn a second

    platform::gfx::ImageContext ctx({20, 20}, 2);
    spinner.drawRect(ctx, spinner.bounds());
    // The 20 by 20 point image at scale 2 has 40 by 40 pixels, so pixel (20, 3) lies on the middle
    // column near the top and (20, 20) at the centre.
    EXPECT_GT(ctx.pixel(20, 3).a, 0);   // a spoke at twelve o'clock
    EXPECT_EQ(ctx.pixel(20, 20).a, 0);  // the middle stays open
}

}  // namespace
