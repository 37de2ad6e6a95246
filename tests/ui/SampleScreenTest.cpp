// A small application's screens end to end: a list of diagrams in a navigation controller,
// a pushed detail, a popover from a bar item and an alert, driven as a user would and
// compared with reference pictures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/views/Look.h"
#include "tests/common/TestHome.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"
#include "tests/ui/TableTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::ListScreen;
using uitest::RowData;
using uitest::SectionData;

namespace {

// Builds the root screen from two sections: four recent rows with a date on the right, then 300
// numbered ones. The first row's text, "Order process", matters to the tablet test, which taps it
// and expects it as the next title.
std::shared_ptr<ListScreen> diagramList() {
    SectionData recent{"Recent", {}, {}};
    const char* names[] = {"Order process", "Hiring", "Release plan", "Month-end close"};
    const char* dates[] = {"Today", "Yesterday", "Mon", "12/1/26"};
    for (int i = 0; i < 4; ++i) recent.rows.push_back({names[i], dates[i], CellStyle::Value1, AccessoryType::DisclosureIndicator});
    SectionData all = uitest::numberedSection("Diagram", 300, "All diagrams");
    // numberedSection makes Default-style rows with an empty detail, so both fields are filled in
    // here before the section is copied into the screen.
    for (auto& row : all.rows) {
        row.style = CellStyle::Subtitle;
        row.detail = "Process";
    }
    all.footer = "300 diagrams";
    auto list = std::make_shared<ListScreen>(std::vector<SectionData>{recent, all});
    list->setTitle("Diagrams");
    return list;
}

// Builds the screen that a tapped diagram opens. The name becomes the controller's title, which is
// what the navigation bar shows once the screen is pushed.
std::shared_ptr<ListScreen> detail(const std::string& name) {
    SectionData facts{"Plan", {}, {{"Start", "Mon 9:00"}, {"Duration", "12 days"}, {"Cost", "$4,200.00"}}};
    facts.rows[1].accessory = AccessoryType::DetailDisclosureButton;
    SectionData options{"Show", "Shown on the canvas", {{"Timings", "", CellStyle::Default, AccessoryType::Checkmark},
                                                      {"Resources", "", CellStyle::Default}}};
    auto screen = std::make_shared<ListScreen>(std::vector<SectionData>{facts, options});
    screen->setTitle(name);
    return screen;
}

}  // namespace

TEST(SampleScreens, ListDetailPopoverAndAlertOnTheTablet) {
    uitest::Screen screen(Idiom::Tablet);
    auto list = diagramList();
    auto nav = std::make_shared<NavigationController>(list);
    screen.show(nav);

    // The model covers rows that are not on screen as well, which is why all 300 can be counted
    // and row 250 inspected without scrolling.
    auto model = driver::tableModel(list->tableView());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].rows.size(), 4u);
    EXPECT_EQ(model[1].rows.size(), 300u);
    EXPECT_EQ(model[1].header, "All diagrams");
    EXPECT_EQ(model[1].rows[250].style, CellStyle::Subtitle);
    EXPECT_EQ(model[0].rows[1].detail, "Yesterday");

    // Filled by the handler below and declared outside it, so the test can go on to compare the
    // pushed screen with the navigation controller's top one.
    std::shared_ptr<ListScreen> shown;
    list->onSelect = [&](const IndexPath& ip) {
        shown = detail(list->data[ip.section].rows[ip.row].text);
        list->navigationController()->pushViewController(shown, true);
    };
    // By the time the tap returns, didSelectRow has run the handler, so `shown` is set. Path {0,
    // 0} picks "Order process" from the recent section.
    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 0}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(nav->topViewController(), shown);
    EXPECT_EQ(nav->navigationBar().title(), "Order process");
    EXPECT_EQ(nav->navigationBar().backItem()->title(), "Diagrams");

    // A popover from a bar item with a short list; picking its row asks for confirmation.
    auto menu = std::make_shared<ListScreen>(std::vector<SectionData>{uitest::numberedSection("Layer", 3)},
                                             TableViewStyle::Plain);
    // Exactly as tall as the menu: its three rows leave their height at 0 and so take the table's
    // default, look::kRowHeight.
    menu->setPreferredContentSize({320, 3 * look::kRowHeight});
    auto popover = PopoverController::create(menu);
    auto layers = BarButtonItem::withTitle("Layers", BarItemStyle::Plain, [&](BarButtonItem& item) {
        popover->presentFromBarButtonItem(item, ArrowUp, true);
    });
    // The item is added after the push, so the bar has to pick up a change made by the screen it
    // is already showing; the tap below finds the button by its title.
    shown->navigationItem().setRightBarButtonItem(layers);
    ASSERT_TRUE(driver::tapBarItem("Layers"));
    ASSERT_EQ(driver::popovers().size(), 1u);
    EXPECT_EQ(driver::frontController(), menu.get());
    // A popover lies over the screen without replacing it: the menu is now the front controller,
    // yet the detail beneath has not been told to disappear.
    EXPECT_EQ(shown->appearanceState(), AppearanceState::Appeared);
    uitest::compareWithReference("sample-tablet.png");

    std::string answer;
    // Set only after the picture is taken. The local pointer to the alert ends with this handler,
    // so the alert has to be kept alive elsewhere while it shows; the test looks it up again
    // through the driver.
    menu->onSelect = [&](const IndexPath&) {
        auto alert = AlertController::create("Remove the layer?", "Its objects move to the first layer.");
        alert->addAction({"Cancel", AlertActionStyle::Cancel, [&] { answer = "cancel"; }});
        alert->addAction({"Remove", AlertActionStyle::Destructive, [&] { answer = "remove"; }});
        alert->show();
    };
    // This taps "Layer 1", but the handler ignores the path, so any of the three rows would bring
    // up the same alert.
    ASSERT_TRUE(driver::tapRow(menu->tableView(), {0, 1}));
    ASSERT_TRUE(driver::frontAlert());
    EXPECT_EQ(driver::frontAlert()->message(), "Its objects move to the first layer.");
    ASSERT_TRUE(driver::tapAlertButton("Remove"));
    EXPECT_EQ(answer, "remove");
    EXPECT_TRUE(popover->isPopoverVisible());  // the alert came and went over it
}

TEST(SampleScreens, DetailWithAnAlertOnThePhone) {
    // The host is set up by hand here, unlike in the tablet test, because this picture is drawn
    // for a phone at scale 2. The settings must be complete before the host is built from them.
    host::HostSettings settings;
    settings.idiom = Idiom::Phone;
    settings.scale = 2;
    host::HeadlessHost host(settings);
    // A fixed time keeps anything drawn from the clock the same on each run, which the comparison
    // with a stored picture depends on.
    Clock::set(1'700'000'000);
    auto window = host::HeadlessHost::makeScreenWindow();
    auto list = diagramList();
    auto nav = std::make_shared<NavigationController>(list);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver::settle();
    auto shown = detail("Order process");
    shown->navigationItem().setRightBarButtonItem(shown->editButtonItem());
    nav->pushViewController(shown, false);
    driver::settle();
    auto alert = AlertController::create("Error", "The diagram could not be saved.");
    // With an empty handler the button has nothing to run, and tapping it still has to close the
    // alert, as the last check shows.
    alert->addAction({"Ok", AlertActionStyle::Cancel, {}});
    alert->show(false);
    uitest::compareWithReference("sample-phone.png");
    ASSERT_TRUE(driver::tapAlertButton("Ok"));
    EXPECT_EQ(driver::frontAlert(), nullptr);
}
