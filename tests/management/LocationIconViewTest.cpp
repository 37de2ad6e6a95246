// The location icon view: its corner radius by height, and a tap that asks for a new icon only
// in edit state with a receiver.
#include <gtest/gtest.h>

#include "management/kivLocationIconView.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

namespace {

struct IconReceiver : kivLocationIconReceiver {
    int asked = 0;
    void editLocationIcon() override { ++asked; }
};

using LocationIconView = loctest::LocationFixture;

}  // namespace

TEST(LocationIconViewRadius, ByHeight) {
    struct Case {
        double height, radius;
    };
    // Halves round away from zero: 30 pt gives 2.5, drawn as 3.
    for (const auto& c : {Case{60, 5}, Case{30, 3}, Case{15, 1}, Case{0, 0}})
        EXPECT_DOUBLE_EQ(kivLocationIconView::cornerRadius(c.height), c.radius) << c.height;
}

TEST_F(LocationIconView, TapAsksOnlyInEditStateWithAReceiver) {
    uitest::Screen screen;
    auto root = std::make_shared<platform::ui::ViewController>();
    screen.show(root);
    auto icon = std::make_shared<kivLocationIconView>(add(0, std::string("Yard")), platform::Rect{20, 100, 60, 60});
    root->view()->addSubview(icon);
    platform::ui::driver::settle();
    auto receiver = std::make_shared<IconReceiver>();
    platform::ui::driver::tapView(*icon);  // not in edit state, no receiver
    icon->setReceiver(receiver);
    platform::ui::driver::tapView(*icon);  // not in edit state
    EXPECT_EQ(receiver->asked, 0);
    icon->setIsEdit(true);
    platform::ui::driver::tapView(*icon);
    EXPECT_EQ(receiver->asked, 1);
    icon->setReceiver({});
    platform::ui::driver::tapView(*icon);
    EXPECT_EQ(receiver->asked, 1);
}
