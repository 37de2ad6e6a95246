// Escape closes what is in front, as a tap outside or Cancel would: alerts with a cancel
// button, action sheets, popovers, and presented screens through their Cancel or close item
// (or back from a pushed page). A responder behind the front never sees the key; the root
// screen never closes.
#include <gtest/gtest.h>

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/text/TextField.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A field that counts the Escapes it is given.
class CountingField : public TextField {
public:
    using TextField::TextField;
    bool keyDown(const KeyEvent& event) override {
        if (event.key == Key::Escape) ++escapes;
        return TextField::keyDown(event);
    }
    int escapes = 0;
};

class ScreenWithField : public ViewController {
public:
    void viewDidLoad() override {
        field = std::make_shared<CountingField>(Rect{40, 100, 300, 30});
        view()->addSubview(field);
    }
    std::shared_ptr<CountingField> field;
};

bool escape() { return driver::pressKey(Key::Escape); }

class EscapeKey : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<ScreenWithField>();
        screen.show(root);
        ASSERT_TRUE(root->field->becomeFirstResponder());
    }
    // A screen with its own field and a Cancel item that counts, in a navigation controller.
    std::shared_ptr<NavigationController> presentSheet(int* cancels) {
        sheetPage = std::make_shared<ScreenWithField>();
        sheetPage->navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(SystemItem::Cancel, [this, cancels](BarButtonItem&) {
                ++*cancels;
                sheetPage->dismissViewController(false);
            }));
        auto nav = std::make_shared<NavigationController>(sheetPage);
        nav->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        root->presentViewController(nav, false);
        driver::settle();
        return nav;
    }
    uitest::Screen screen;
    std::shared_ptr<ScreenWithField> root;
    std::shared_ptr<ScreenWithField> sheetPage;
};

}  // namespace

TEST_F(EscapeKey, AlertsAndSheetsCloseAsTheirCancelOrATapOutsideWould) {
    int cancelled = 0;
    auto alert = AlertController::create("Delete?", "");
    alert->addAction({"Delete", AlertActionStyle::Destructive, [] { FAIL() << "not chosen"; }});
    alert->addAction({"Cancel", AlertActionStyle::Cancel, [&] { ++cancelled; }});
    alert->show(false);
    EXPECT_TRUE(escape());
    EXPECT_FALSE(alert->isShowing());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(root->field->escapes, 0);  // the field behind never saw it

    // An alert without a cancel button stays, and keeps the key from what is behind.
    auto notice = AlertController::create("Error", "Something failed.");
    notice->addAction({"Retry", AlertActionStyle::Default, nullptr});
    notice->show(false);
    EXPECT_TRUE(escape());
    EXPECT_TRUE(notice->isShowing());
    EXPECT_EQ(root->field->escapes, 0);
    notice->chooseAction(0);

    // The tablet's action sheet has no cancel button: Escape is the tap outside.
    auto sheet = AlertController::create("", "", AlertStyle::ActionSheet);
    sheet->addAction({"Update", AlertActionStyle::Destructive, [] { FAIL() << "not chosen"; }});
    sheet->setSourceRect({100, 100, 10, 10}, root->view().get());
    sheet->show(false);
    EXPECT_TRUE(escape());
    EXPECT_FALSE(sheet->isShowing());

    // With nothing in front the key is the field's, and the root screen stays.
    EXPECT_FALSE(escape());
    EXPECT_EQ(root->field->escapes, 1);
    EXPECT_EQ(driver::rootController(), root.get());
}

TEST_F(EscapeKey, TheEditMenuIsPutAwayFirst) {
    // The field's text selected, its menu over a popover: the menu goes, the popover stays.
    ASSERT_TRUE(driver::typeText("abc"));
    ASSERT_TRUE(driver::pressShortcut('a'));
    auto content = std::make_shared<ViewController>();
    content->setPreferredContentSize({300, 200});
    auto popover = PopoverController::create(content);
    popover->presentFromRect({500, 300, 10, 10}, root->view().get(), ArrowAny, false);
    driver::settle();
    auto& menu = MenuController::shared();
    menu.setTargetRect(root->field->frame(), root->view().get());
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(EscapeKey, APopoverClosesAsATapOutsideWould) {
    auto content = std::make_shared<ViewController>();
    content->setPreferredContentSize({300, 200});
    auto popover = PopoverController::create(content);
    int dismissed = 0;
    bool allow = false;
    popover->shouldDismiss = [&](PopoverController&) { return allow; };
    popover->didDismiss = [&](PopoverController&) { ++dismissed; };
    popover->presentFromRect({500, 300, 10, 10}, root->view().get(), ArrowAny, false);
    driver::settle();
    EXPECT_TRUE(escape());  // refused, as a tap outside would be
    EXPECT_TRUE(popover->isPopoverVisible());
    allow = true;
    EXPECT_TRUE(escape());
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->field->escapes, 0);
}

TEST_F(EscapeKey, APresentedScreenClosesThroughItsCancelOrGoesBack) {
    int cancels = 0;
    auto nav = presentSheet(&cancels);
    // A page pushed over the first goes back, as its back button would.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    driver::settle();
    EXPECT_TRUE(escape());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(cancels, 0);
    // A field of the sheet gets the key first; then the sheet's Cancel closes it.
    ASSERT_TRUE(sheetPage->field->becomeFirstResponder());
    EXPECT_TRUE(escape());
    EXPECT_EQ(sheetPage->field->escapes, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->field->escapes, 0);

    // A presented screen with no way back stays.
    auto bare = std::make_shared<ViewController>();
    root->presentViewController(bare, false);
    driver::settle();
    EXPECT_TRUE(escape());
    EXPECT_EQ(root->presentedViewController(), bare);
}

// A page pushed inside a popover or a presented screen: Escape does what its Back button does
// (the page leaves as it does then, committing the field being edited), and only the first
// page closes.
TEST_F(EscapeKey, OnAPushedPageItGoesBackAsTheBackButtonWould) {
    struct Case {
        const char* what;
        bool inPopover;
    } cases[] = {{"popover", true}, {"presented screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::Log log;
        int closes = 0;
        auto first = std::make_shared<ViewController>();
        first->navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [&](BarButtonItem&) {
            ++closes;
            root->dismissViewController(false);
        }));
        auto nav = std::make_shared<NavigationController>(first);
        std::shared_ptr<PopoverController> popover;
        if (c.inPopover) {
            nav->setPreferredContentSize({400, 500});
            popover = PopoverController::create(nav);
            popover->presentFromRect({500, 300, 10, 10}, root->view().get(), ArrowAny, false);
        } else {
            nav->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
            root->presentViewController(nav, false);
        }
        driver::settle();
        auto shown = [&] { return c.inPopover ? popover->isPopoverVisible() : root->presentedViewController() == nav; };

        // Two pages deep, a field of the top page being edited; the pages close a close item
        // of their own on the right, as the card's pages do.
        auto middle = std::make_shared<uitest::LogController>("middle", &log);
        auto top = std::make_shared<ScreenWithField>();
        for (const auto& page : {std::static_pointer_cast<ViewController>(middle), std::static_pointer_cast<ViewController>(top)}) {
            page->navigationItem().setRightBarButtonItem(BarButtonItem::system(SystemItem::Stop, [&](BarButtonItem&) { ++closes; }));
            nav->pushViewController(page, false);
            driver::settle();
        }
        ASSERT_TRUE(top->field->becomeFirstResponder());
        EXPECT_TRUE(escape());
        EXPECT_EQ(top->field->escapes, 1);  // the field had it first
        EXPECT_FALSE(top->field->isFirstResponder());
        EXPECT_EQ(nav->topViewController(), middle);
        EXPECT_TRUE(shown());
        EXPECT_TRUE(escape());
        EXPECT_EQ(nav->topViewController(), first);
        EXPECT_EQ(log.back(), "middle didDisappear");
        EXPECT_TRUE(shown());
        EXPECT_EQ(closes, 0);

        // A pushed page whose own left item stands where Back would, without a close item,
        // goes back all the same; then the first page closes.
        auto own = std::make_shared<ViewController>();
        own->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("Edit", BarItemStyle::Plain, nullptr));
        nav->pushViewController(own, false);
        driver::settle();
        EXPECT_TRUE(escape());
        EXPECT_EQ(nav->topViewController(), first);
        EXPECT_TRUE(shown());
        EXPECT_TRUE(escape());
        EXPECT_FALSE(shown());
        EXPECT_EQ(closes, c.inPopover ? 0 : 1);  // a popover closes as a tap outside would
        EXPECT_EQ(root->field->escapes, 0);
    }
}
