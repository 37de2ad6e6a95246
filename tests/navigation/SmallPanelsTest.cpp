// The small panels: the units picker's wheels and minimum, the roll-up chain and its picks, and
// the picture viewer's way out of the canvas and back. Driven through the UI kit's test access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "navigation/kivRollUpController.h"
#include "navigation/kivRollUpNavController.h"
#include "navigation/kivShowImageView.h"
#include "navigation/kivUnitsController.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace {

namespace driver = platform::ui::driver;
using platform::ui::Idiom;

// ---- units picker ----

class RecordingUnits : public kivUnitsDelegate {
public:
    // The picker reads its start value from here and hands changes to setUnits(), so this one
    // object is both the source and the record of a test.
    int64_t units() override { return value; }
    // Besides storing the value it logs each call, so a test can check the intermediate reports
    // and not just the last one.
    void setUnits(int64_t v) override {
        value = v;
        reported.push_back(v);
    }
    int64_t minUnits() override { return minimum; }
    std::string unitsTitle() override { return "Assignment units"; }
    std::string unitsName() override { return "Work units, %"; }
    int64_t value = 0, minimum = 0;
    std::vector<int64_t> reported;
};

class UnitsPicker : public coretest::CoreTest {
protected:
    // The owner gets its value and minimum before the picker is made from it. A test may call this
    // repeatedly; the owner is kept, so its list of reports carries on from one call to the next.
    kivUnitsController& open(int64_t value, int64_t minimum, Idiom idiom = Idiom::Tablet) {
        owner->value = value;
        owner->minimum = minimum;
        screen = std::make_unique<uitest::Screen>(idiom, true);
        picker = kivUnitsController::initWithDelegate(owner);
        screen->show(picker);
        return *picker;
    }
    // The selected rows read as hundreds, tens and ones: 205 gives {2, 0, 5}.
    std::vector<long> wheels() {
        auto& p = *picker->unitsPicker();
        return {p.selectedRow(0), p.selectedRow(1), p.selectedRow(2)};
    }
    // Releases the picker, then the screen, before the base class tears down. Left to the
    // fixture's destructor, both would outlive CoreTest::TearDown().
    void TearDown() override {
        picker.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<RecordingUnits> owner = std::make_shared<RecordingUnits>();
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<kivUnitsController> picker;
};

TEST_F(UnitsPicker, ShowsTheValueAndReportsEveryTurn) {
    open(205, 0);
    EXPECT_EQ(picker->title(), "Assignment units");
    EXPECT_EQ(picker->preferredContentSize(), (platform::Size{200, 216}));
    EXPECT_EQ(wheels(), (std::vector<long>{2, 0, 5}));
    ASSERT_EQ(picker->unitsPicker()->numberOfComponents(), 3);
    EXPECT_EQ(picker->unitsPicker()->numberOfRows(0), 10);
    EXPECT_TRUE(owner->reported.empty());  // showing the value reports nothing
    // The driver turns the wheel in strokes of two rows: each settles and reports.
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 3, 1));
    // From 205 the tens wheel goes to 2 and then to 3, which gives 225 and 235.
    EXPECT_EQ(owner->reported, (std::vector<int64_t>{225, 235}));
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 9, 0));
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 9, 1));
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 9, 2));
    // Only the last report is compared, since the three turns to 9 pass through other values on
    // the way.
    EXPECT_EQ(owner->reported.back(), 999);
    // The label is for the phone only.
    EXPECT_TRUE(picker->label()->isHidden());
}

// The floor that is enforced is the smaller of the minimum and 9, because only the ones wheel is
// moved to reach it. From 108, clearing the hundreds leaves 8, which is raised to 9; from 215 it
// leaves 15, which stays although the minimum is 20.
TEST_F(UnitsPicker, TheMinimumTurnsTheOnesWheelUpToNineAtMost) {
    struct Case {
        int64_t start, minimum;
        long component;  // turned to 0
        int64_t reported;
        long ones;
    } cases[] = {
        {5, 5, 2, 5, 5},       // all zero: snaps to the minimum
        {10, 0, 1, 0, 0},      // no minimum: 0 is reported
        {10, 5, 1, 5, 5},      // 0 from the tens wheel: the ones wheel turns
        {108, 20, 0, 9, 9},    // a minimum above 9 enforces 9 only
        {215, 20, 0, 15, 5},   // 15 is above 9: reported as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Each case gets a new screen and picker, but the reports of earlier cases remain in the
        // owner, so the check looks at the last entry.
        open(c.start, c.minimum);
        ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 0, c.component));
        ASSERT_FALSE(owner->reported.empty());
        EXPECT_EQ(owner->reported.back(), c.reported);
        // The wheel is checked as well as the report, so that what is shown agrees with what the
        // owner was told.
        EXPECT_EQ(picker->unitsPicker()->selectedRow(2), c.ones);
    }
}

TEST_F(UnitsPicker, ThePhoneShowsTheLabelAboveTheWheels) {
    open(40, 0, Idiom::Phone);
    ASSERT_FALSE(picker->label()->isHidden());
    EXPECT_EQ(driver::textOf(*picker->label()), std::optional<std::string>("Work units, %"));
    // Positions are measured from the top layout guide, so the check does not depend on the height
    // of the bars above.
    const double top = picker->topLayoutGuideLength();
    EXPECT_EQ(picker->label()->frame().y, top + 30);
    EXPECT_EQ(picker->unitsPicker()->frame().y, top + 60);
    uitest::compareWithReference("units-picker-phone.png");
}

// A null owner is refused at creation: the result is a null pointer, not a picker without a
// source.
TEST_F(UnitsPicker, WithoutAnOwnerThereIsNoPicker) { EXPECT_FALSE(kivUnitsController::initWithDelegate(nullptr)); }

// ---- roll-up picker ----

class RecordingRollUp : public kivRollUpDelegate {
public:
    // Returns whatever diagram the test has put in open. The list's chain starts from it, so a
    // test sets it before making the list.
    std::shared_ptr<kivDiagramm> openDiagramm() override { return open; }
    void rollUp() override { calls.push_back("rollUp"); }
    // The id goes into the logged text, so a test can tell which diagram was asked for, as in
    // "show 501".
    void showDiagramm(uint64_t id) override { calls.push_back("show " + std::to_string(id)); }
    void dismissRollUpList() override { calls.push_back("dismiss"); }
    std::shared_ptr<kivDiagramm> open;
    std::vector<std::string> calls;
};

class RollUp : public coretest::CoreTest {
protected:
    // root > folder (opens "Plan") > task (opens "Detail").
    void SetUp() override {
        CoreTest::SetUp();
        root = modeltest::diagram("Desktop");
        // Fixed ids let a test name the expected diagram without saving anything to the store.
        root->setKivID(501);
        auto folder = modeltest::add(root, ObjectTypeFolder, "Plan");
        plan = modeltest::nest(folder);
        plan->setKivID(502);
        auto task = modeltest::add(plan, ObjectTypeCommonProcess, "Detail");
        detail = modeltest::nest(task);
    }
    std::vector<std::string> names(const kivRollUpController& list) {
        std::vector<std::string> out;
        // An unnamed diagram becomes an empty string, so each level of the chain still has its
        // place in the result.
        for (const auto& d : list.hierarhyList()) out.push_back(d->name().value_or(""));
        return out;
    }
    std::shared_ptr<RecordingRollUp> host = std::make_shared<RecordingRollUp>();
    std::shared_ptr<kivDiagramm> root, plan, detail;
};

TEST_F(RollUp, TheChainRunsFromTheOpenDiagramToTheRoot) {
    uitest::Screen screen(Idiom::Tablet);
    host->open = detail;
    auto list = kivRollUpController::initWithDelegateRoolUp(host);
    ASSERT_TRUE(list);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Detail", "Plan", "Desktop"}));
    // Three rows of 45 each.
    EXPECT_EQ(list->preferredContentSize().height, 135);
    EXPECT_EQ(list->title(), "");
    screen.show(list);
    auto model = driver::tableModel(list->tableView());
    ASSERT_EQ(model.size(), 1u);
    ASSERT_EQ(model[0].rows.size(), 3u);
    // The checkmark marks the diagram that is already open; the root, which can be moved to, has a
    // disclosure arrow.
    EXPECT_EQ(model[0].rows[0].accessory, platform::ui::AccessoryType::Checkmark);
    EXPECT_EQ(model[0].rows[2].accessory, platform::ui::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(model[0].rows[1].text, "Plan");
    EXPECT_EQ(model[0].rows[1].height, 45);
    EXPECT_EQ(model[0].rows[1].fontSize, 19);

    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 0}));
    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 1}));
    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 2}));
    // The open diagram's row only dismisses. Its direct parent goes through rollUp(), and a level
    // further up is opened by id, here the root's 501. Each pick ends with a dismiss.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"dismiss", "rollUp", "dismiss", "show 501", "dismiss"}));
}

TEST_F(RollUp, OnTheRootOneRowAndNoneWithoutADiagram) {
    host->open = root;
    auto list = kivRollUpController::initWithDelegateRoolUp(host);
    ASSERT_EQ(list->hierarhyList().size(), 1u);
    EXPECT_EQ(list->preferredContentSize().height, 45);
    host->open = nullptr;
    // The list is made again because the open diagram has changed. With none open it has no rows
    // and a height of 0.
    list = kivRollUpController::initWithDelegateRoolUp(host);
    EXPECT_TRUE(list->hierarhyList().empty());
    EXPECT_EQ(list->preferredContentSize(), (platform::Size{60, 0}));
}

TEST_F(RollUp, LongChainsAndNamesAreCappedAt700) {
    auto d = detail;
    // Each pass nests one more diagram, so 16 passes on top of the three existing levels give 19.
    // One name of 200 letters is put in to push the width past its limit.
    for (int i = 0; i < 16; ++i) d = modeltest::nest(modeltest::add(d, ObjectTypeCommonProcess, std::string(i == 9 ? 200 : 3, 'W')));
    host->open = d;
    auto list = kivRollUpController::initWithDelegateRoolUp(host);
    EXPECT_EQ(list->hierarhyList().size(), 19u);
    // 19 rows would need 19 * 45 = 855, so the height is cut to 700 as well as the width.
    EXPECT_EQ(list->preferredContentSize(), (platform::Size{700, 700}));
}

TEST_F(RollUp, ThePhoneListHasATitleAndCancelInItsContainer) {
    uitest::Screen screen(Idiom::Phone, true);
    host->open = plan;
    auto nav = kivRollUpNavController::initWithDelegateRoolUp(host);
    ASSERT_TRUE(nav);
    auto list = std::dynamic_pointer_cast<kivRollUpController>(nav->topViewController());
    ASSERT_TRUE(list);
    // The title is read before the list is shown, so the phone screen has to be set up above. On
    // the tablet the same title is empty.
    EXPECT_EQ(list->title(), "Select diagram");
    EXPECT_EQ(nav->preferredContentSize(), list->preferredContentSize());
    screen.show(nav);
    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    // Cancel reports a dismiss and nothing else, so the open diagram stays as it is.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"dismiss"}));
    uitest::compareWithReference("roll-up-phone.png");
}

// ---- picture viewer ----

std::shared_ptr<platform::Image> pictureOfSize(double w, double h) {
    platform::gfx::ImageContext ctx(platform::Size{w, h});
    ctx.setFillColor(platform::gfx::Color::rgba(0.2, 0.4, 0.8, 1));
    ctx.fillRect(platform::Rect{0, 0, w, h});
    return std::make_shared<platform::Image>(ctx.image());
}

TEST(PictureViewer, GrowsToFitWithoutEnlarging) {
    const platform::Rect screen{0, 0, 1024, 768};
    // A picture that fits keeps its size and is only centred: (1024 - 200) / 2 = 412 and (768 -
    // 100) / 2 = 334.
    EXPECT_EQ(kivShowImageView::targetFrame(screen, {200, 100}), (platform::Rect{412, 334, 200, 100}));
    // A margin of 30 on each side leaves 964 by 708. The width decides here: the scale is 964 /
    // 2000 = 0.482, the height becomes 482, and y is (768 - 482) / 2 = 143.
    const platform::Rect big = kivShowImageView::targetFrame(screen, {2000, 1000});
    EXPECT_NEAR(big.width, 964, 1e-9);
    EXPECT_NEAR(big.height, 482, 1e-9);
    EXPECT_NEAR(big.x, 30, 1e-9);
    EXPECT_NEAR(big.y, 143, 1e-9);
    // Tall pictures are bound by the height.
    EXPECT_NEAR(kivShowImageView::targetFrame(screen, {100, 1416}).height, 708, 1e-9);
}

TEST(PictureViewer, OpensOutOfTheCanvasAndClosesBackOnATouch) {
    uitest::Screen screen(Idiom::Tablet);
    auto host = std::make_shared<platform::ui::ViewController>();
    screen.show(host);
    const platform::Rect from{100, 120, 40, 20};
    auto viewer = kivShowImageView::make(host->view()->bounds(), pictureOfSize(200, 100), from);
    ASSERT_TRUE(viewer);
    host->view()->addSubview(viewer);
    // Lets the opening animation finish, so that the frame and the reference image show the viewer
    // at rest.
    driver::settle();
    const platform::Rect b = host->view()->bounds();
    // Worked out from the host's actual bounds rather than from fixed screen numbers.
    EXPECT_EQ(viewer->imageView()->frame(), (platform::Rect{(b.width - 200) / 2, (b.height - 100) / 2, 200, 100}));
    EXPECT_EQ(viewer->backgroundColor(), (platform::gfx::Color{0, 0, 0, 0.6}));
    EXPECT_FALSE(viewer->isClosing());
    uitest::compareWithReference("picture-viewer-tablet.png");

    // The touch lands near the bottom left corner, well outside the picture: the whole viewer
    // reacts, not just the image.
    ASSERT_TRUE(driver::tapAt({5, b.height - 5}));
    EXPECT_TRUE(viewer->isClosing());
    // The frame already holds its final value while the closing animation still runs; the viewer
    // leaves its superview only after the settle below.
    EXPECT_EQ(viewer->imageView()->frame(), from);
    driver::settle();
    EXPECT_EQ(viewer->superview(), nullptr);
    // Without a picture no viewer is made.
    EXPECT_FALSE(kivShowImageView::make(b, nullptr, from));
}

TEST(PictureViewer, ASecondTouchWhileClosingDoesNothing) {
    uitest::Screen screen(Idiom::Phone, true);
    auto host = std::make_shared<platform::ui::ViewController>();
    screen.show(host);
    auto viewer = kivShowImageView::make(host->view()->bounds(), pictureOfSize(2000, 1000), {10, 10, 20, 10});
    host->view()->addSubview(viewer);
    driver::settle();
    uitest::compareWithReference("picture-viewer-phone.png");
    viewer->close();
    // Closing turns touches off at once, before the animation ends. The direct second close() then
    // checks that a repeated call does no harm either.
    EXPECT_FALSE(viewer->isUserInteractionEnabled());
    viewer->close();  // what a second touch would do, had it reached the viewer
    driver::settle();
    // The test's own pointer keeps the viewer alive after its removal, so its superview can still
    // be asked for.
    EXPECT_EQ(viewer->superview(), nullptr);
}

}  // namespace
