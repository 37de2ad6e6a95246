// The add-from-text sheet: opened by pasting plain text (a popover on the tablet, the screen's
// modal on the phone), its count following typing 0.7 s after the last keystroke and a layout
// change at once, Insert placing the objects as one undo step, a blank text inserting nothing,
// and a reload keeping what was typed.
#include <gtest/gtest.h>

#include "canvas/editing/kivInsertController.h"
#include "canvas/editing/kivInsertRootController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::Rect;
using namespace platform::ui;

namespace {

// The delegate through which the canvas reaches the controller that presents the sheet on the
// phone. The pointer does not own: the fixture's shared root keeps the controller alive, and
// open() must renew the pointer whenever it makes a new root.
class SheetScreen : public canvastest::QuietDiagViewDelegate {
public:
    ViewController* viewController() override { return root; }
    ViewController* root = nullptr;
};

// An empty stored diagram on a canvas in a key window, in edit mode, text on the clipboard.
class InsertSheet : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        open(Idiom::Tablet);
    }
    // A test may call this again to change the device in mid-test. The old canvas goes first, then
    // diagram, window and root are replaced, so later checks on d see a new, empty diagram. The
    // idiom is set before the window and canvas are made, and screen.root before the canvas that
    // is given the screen.
    void open(Idiom idiom) {
        canvas.reset();
        Device::setIdiom(idiom);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 1500, 1000});
        d->save();
        window = std::make_shared<Window>(idiom == Idiom::Phone ? Rect{0, 0, 375, 667} : Rect{0, 0, 1024, 768});
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen.root = root.get();
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        root->view()->addSubview(canvas);
        canvas->edit();
        canvas->setAncorPoint({400, 300});
        host.runUntilIdle();
    }
    // Both kinds of presentation are closed without animation and the loop is drained while
    // canvas, root and window still exist; only then are they released. The general pasteboard is
    // shared by the whole process, so it is cleared to keep one test's text out of the next.
    void TearDown() override {
        if (canvas && canvas->presentPopover()) canvas->presentPopover()->dismiss(false);
        if (root && root->presentedViewController()) root->dismissViewController(false);
        host.runUntilIdle();
        platform::Pasteboard::general().clear();
        canvas.reset();
        root.reset();
        window.reset();
    }
    // Goes the user's way: text on the pasteboard, paste on the canvas, then the loop runs so that
    // the presentation is there to be found. A popover is taken first, else the root's modal
    // controller. The result is null when neither holds a kivInsertController, so callers assert
    // it before use.
    std::shared_ptr<kivInsertRootController> paste(const std::string& text) {
        platform::Pasteboard::general().setString(text);
        canvas->paste();
        host.runUntilIdle();
        std::shared_ptr<ViewController> content =
            canvas->presentPopover() ? canvas->presentPopover()->contentViewController() : root->presentedViewController();
        auto wrapper = std::dynamic_pointer_cast<kivInsertController>(content);
        return wrapper ? wrapper->sheet() : nullptr;
    }
    // A tap on the layout's segment.
    static bool chooseLayout(kivInsertRootController& sheet, long layout) {
        auto* control = driver::find<SegmentedControl>(&sheet.tableView());
        return control != nullptr && driver::selectSegment(*control, layout);
    }
    // The count is the detail text of the first row in section 1. A missing row gives an empty
    // string, which cannot be mistaken for a shown "0".
    std::string shownCount(kivInsertRootController& sheet) {
        auto row = driver::rowModel(sheet.tableView(), {1, 0});
        return row ? row->detail : "";
    }

    platform::host::HeadlessHost host;
    SheetScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(InsertSheet, PastedTextOpensTheSheetInAPopoverOnTheTabletAndModallyOnThePhone) {
    auto sheet = paste("One\nTwo\nThree");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Add from text");
    EXPECT_EQ(sheet->preferredContentSize(), (platform::Size{500, 500}));
    EXPECT_EQ(canvas->presentPopover()->contentFrameInWindow().width, 500);
    // In the layout the sheet opens with, the three lines count as one object.
    EXPECT_EQ(shownCount(*sheet), "1");
    EXPECT_EQ(sheet->textView()->text(), "One\nTwo\nThree");
    uitest::compareWithReference("insert-sheet-tablet.png");

    open(Idiom::Phone);
    sheet = paste("One\nTwo");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(canvas->presentPopover());
    EXPECT_TRUE(std::dynamic_pointer_cast<kivInsertController>(root->presentedViewController()));
    auto heights = driver::rowModel(sheet->tableView(), {0, 0});
    ASSERT_TRUE(heights);
    EXPECT_EQ(heights->height, 265);

    uitest::compareWithReference("insert-sheet-phone.png");
}

TEST_F(InsertSheet, TheCountWaitsFor0_7SecondsAfterTheLastKeystroke) {
    open(Idiom::Phone);
    auto sheet = paste("One");
    ASSERT_TRUE(sheet);
    // Layout 1 makes one object of each line. In the opening layout several lines can count as
    // one, so the typing below might not show in the count.
    ASSERT_TRUE(chooseLayout(*sheet, 1));
    EXPECT_EQ(sheet->textLayout(), 1);
    EXPECT_EQ(shownCount(*sheet), "1");
    ASSERT_TRUE(sheet->descLabel());
    EXPECT_EQ(sheet->descLabel()->text(), sheet->layoutDesc());

    // The tap puts the typing into the text view. Each piece starts with a line break and so adds
    // one line, and one object, to "One".
    ASSERT_TRUE(driver::tapView(*sheet->textView()));
    for (const char* more : {"\nTwo", "\nThree", "\nFour"}) {
        driver::typeText(more);
        // Each pause is shorter than 0.7 s, yet the three together make 1.5 s. The count stays at
        // 1 only because every keystroke starts the wait anew.
        host.advance(0.5);
        EXPECT_EQ(shownCount(*sheet), "1");  // still typing
    }
    // The last pause already used 0.5 s: 0.5 + 0.19 = 0.69 s is still too early, and 0.02 s more
    // makes 0.71 s, past the limit.
    host.advance(0.19);
    EXPECT_EQ(shownCount(*sheet), "1");
    host.advance(0.02);
    EXPECT_EQ(shownCount(*sheet), "4");
    EXPECT_FALSE(sheet->updateDelay());

    // A layout change counts at once; a reload keeps what was typed.
    ASSERT_TRUE(chooseLayout(*sheet, 2));
    // The clock has not moved since the choice, so this count cannot come from the typing delay.
    // The same four lines make two objects in layout 2.
    EXPECT_EQ(shownCount(*sheet), "2");
    sheet->tableView().reloadData();
    host.runUntilIdle();
    EXPECT_EQ(sheet->text(), "One\nTwo\nThree\nFour");
}

TEST_F(InsertSheet, InsertPlacesTheObjectsAsOneStepABlankTextInsertsNothing) {
    open(Idiom::Phone);
    auto sheet = paste("Alpha\nBeta\nGamma");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(chooseLayout(*sheet, 1));
    ASSERT_TRUE(driver::tapBarItem("Insert"));
    host.runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(d->kivObjects().size(), 3u);
    // The inserted objects become the edited set, so the user can go on with all three together.
    ASSERT_TRUE(canvas->editedSet());
    EXPECT_EQ(canvas->editedSet()->kivObjects().size(), 3u);
    EXPECT_EQ(canvas->undoManager()->undoActionName(), "pasting objects");
    // A single undo has to remove all three objects; had each been registered as its own step, two
    // would remain.
    canvas->undoManager()->undo();
    host.runUntilIdle();
    EXPECT_TRUE(d->kivObjects().empty());

    // The new diagram is empty from the start, so the last check below speaks for the blank text
    // alone and not for the undo above.
    open(Idiom::Tablet);
    sheet = paste(" \t  ");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shownCount(*sheet), "0");
    // Insert is called on the sheet itself here. With nothing to place it must still close the
    // popover.
    sheet->insertSet();
    host.runUntilIdle();
    EXPECT_FALSE(canvas->presentPopover());
    EXPECT_TRUE(d->kivObjects().empty());
}
