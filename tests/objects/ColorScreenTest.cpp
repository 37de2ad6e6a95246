// The colour screens: the named-colour table and nearest name, the palette's geometry and
// taps, the debounced opacity update (also after the screen closed), the card's colour page,
// and how the screen looks on the tablet and the phone.
#include <gtest/gtest.h>

#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "inspector/kivCardDelegate.h"
#include "objects/ColorDelegateOf.h"
#include "objects/screens/NamedColors.h"
#include "objects/screens/kivCardColorController.h"
#include "objects/screens/kivColorPaletteView.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorSelectionController.h"
#include "objects/screens/kivColorsScrollView.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A colour delegate that counts what it is sent.
class RecordingItem : public kivColorDelegate {
public:
    void setColorRed(double v) override { r = v; }
    void setColorGreen(double v) override { g = v; }
    void setColorBlue(double v) override { b = v; }
    void setColorAlpha(double v) override { a = v; }
    double colorRed() const override { return r; }
    double colorGreen() const override { return g; }
    double colorBlue() const override { return b; }
    double colorAlpha() const override { return a; }
    double maxColorAlpha() override { return maxAlpha; }
    // The setters are not counted, so changes is the number of updates sent, not of components
    // written.
    void colorChanged() override { ++changes; }
    double r = 0, g = 0, b = 0, a = 0, maxAlpha = 1.0;
    int changes = 0;
};

// Only object() and objectChanged() matter to these tests; the other overrides do nothing or
// return an empty answer. The item is null until a test sets it, which gives the case of a card
// without an object.
class Card : public kivCardDelegate {
public:
    std::shared_ptr<kivObject> object() override { return item; }
    void objectChanged() override { ++changes; }
    std::shared_ptr<kivDiagramm> diagramm() override { return nullptr; }
    void dismissCard() override {}
    void needModalCard(bool, int32_t) override {}
    bool isModalCard() override { return false; }
    void selectedObjectType(int32_t) override {}
    void transformObjectType(int32_t) override {}
    void objectChangedWithDelay(double) override {}
    void drillDown() override {}
    void drillDownVersion(int64_t) override {}
    void rollUp() override {}
    void showDiagrammFor(const std::shared_ptr<kivObject>&) override {}
    void update() override {}
    void linkDidAdded(const std::shared_ptr<kivLink>&) override {}
    void linkWillDeleted(const std::shared_ptr<kivLink>&) override {}
    void analyseAsProject() override {}
    void layersDidChanged() override {}
    std::shared_ptr<kivObject> item;
    int changes = 0;
};

// A screen in a navigation controller that opens the colour screen.
class ColorScreens : public coretest::CoreTest {
protected:
    // The idiom decides how the screen appears: in a popover on the tablet, pushed onto the
    // navigation controller on the phone. The screen is taken by value and that copy is gone on
    // return, so the helper does not prolong its life.
    void open(Idiom idiom, std::shared_ptr<kivColorSelectionController> screen) {
        ui = std::make_unique<uitest::Screen>(idiom);
        opener = std::make_shared<ViewController>();
        opener->setTitle("Object");
        nav = std::make_shared<NavigationController>(opener);
        ui->show(nav);
        kivColorSelectionController::show(screen, *opener, {100, 100, 40, 40}, opener->view().get());
        driver::settle();
    }
    // Taps the palette cell of entry `index`.
    static bool tapEntry(kivColorSelectionController& screen, int index) {
        auto* palette = screen.paletteView();
        const auto column = index % palette->columns(), row = index / palette->columns();
        return driver::tapIn(*palette, {(column + 0.5) * palette->cellWidth(), (row + 0.5) * palette->cellHeight()});
    }
    // The fixture lets go of its controllers before the Screen that showed them, and the base
    // class tears down last.
    void TearDown() override {
        nav.reset();
        opener.reset();
        ui.reset();
        CoreTest::TearDown();
    }
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<ViewController> opener;
    std::shared_ptr<NavigationController> nav;
};

}  // namespace

TEST(NamedColorTable, EntriesAndNearestNames) {
    const auto& colors = namedColors();
    const char* firstSix[] = {"white", "lightgrey", "gray", "darkgray", "dimgray", "black"};
    const int greys[] = {255, 211, 169, 128, 105, 0};
    // The greys run from light to dark, and in this table "gray" is 169 while "darkgray" is the
    // darker 128.
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(colors[i].name, firstSix[i]);
        EXPECT_EQ(colors[i].red, greys[i]);
        EXPECT_EQ(colors[i].blue, greys[i]);
    }
    EXPECT_STREQ(colors[139].name, "snow");
    EXPECT_EQ(colors[139].green, 250);
    // On equal distance the earlier entry wins, which settles the twins with identical values. For
    // 0.5 the scaled value is 127.5: 0.5 away from 128 but 41.5 away from 169.
    struct Case {
        double r, g, b;
        const char* name;
    } cases[] = {
        {0, 1, 1, "cyan"},           // before its twin "aqua"
        {1, 0, 1, "magenta"},        // before "fuchsia"
        {0.5, 0.5, 0.5, "darkgray"}, // 128/255 is nearer than 169/255
        {0.9, 0.1, 0.1, "crimson"},  // a colour of no entry gets the nearest one
        {1, 1, 1, "white"},
        {0, 0, 0, "black"},
    };
    for (const auto& c : cases) EXPECT_EQ(kivColorSelectionController::colorName(c.r, c.g, c.b), c.name) << c.name;
}

TEST(ColorPalette, GeometryFollowsTheSize) {
    // Columns are the whole 40s in the width, at least one, and rows are 140 divided by the
    // columns, rounded up. The cells then share out the width, and are 30 high or more if the
    // given height allows: 600 over 14 rows gives about 42.9, while 365 over 14 would give 26 and
    // so stays at 30.
    struct Case {
        double w, h;
        int64_t columns, rows;
        double cellWidth, cellHeight;
    } cases[] = {
        {400, 365, 10, 14, 40, 30},          // exactly 140 cells
        {320, 100, 8, 18, 40, 30},           // 140 = 8 x 17 + 4: four empty cells
        {400, 600, 10, 14, 40, 600.0 / 14},  // rows stretched to the height
        {410, 100, 10, 14, 41, 30},          // columns stretched to the width
        {30, 100, 1, 140, 30, 30},           // too narrow for a column: one
        {0, 0, 1, 140, 0, 30},
    };
    auto owner = std::make_shared<kivColorSelectionController>(nullptr);
    for (const auto& c : cases) {
        auto palette = kivColorPaletteView::create(owner, {c.w, c.h});
        ASSERT_TRUE(palette);
        EXPECT_EQ(palette->columns(), c.columns) << c.w;
        EXPECT_EQ(palette->rows(), c.rows) << c.w;
        EXPECT_DOUBLE_EQ(palette->cellWidth(), c.cellWidth) << c.w;
        EXPECT_DOUBLE_EQ(palette->cellHeight(), c.cellHeight) << c.w;
        // The palette may end up taller than the size asked for: 14 rows of 30 make 420, although
        // 365 was given.
        EXPECT_DOUBLE_EQ(palette->frame().height, c.cellHeight * c.rows);
    }
    // Without an owner no palette is created.
    EXPECT_FALSE(kivColorPaletteView::create({}, {400, 400}));
    auto narrow = kivColorPaletteView::create(owner, {320, 100});
    // The point (319, 481) is in column 7 of row 16, so the index is 16 x 8 + 7 = 135. Two lines
    // down, column 4 of row 17 would be 140, one past the last entry, and gives -1.
    EXPECT_EQ(narrow->indexAt({8 * 40 - 1, 16 * 30 + 1}), 135);
    EXPECT_EQ(narrow->indexAt({3 * 40 + 1, 17 * 30 + 1}), 139);
    EXPECT_EQ(narrow->indexAt({4 * 40 + 1, 17 * 30 + 1}), -1);  // empty
    auto empty = kivColorPaletteView::create(owner, {0, 0});
    // The cells have width 0 here, so no column can be worked out from a point, and the answer
    // must be -1 as for an empty cell.
    EXPECT_EQ(empty->indexAt({0, 0}), -1);
}

TEST_F(ColorScreens, TapAndDebouncedOpacityOnTheTablet) {
    auto item = std::make_shared<RecordingItem>();
    item->r = 0.9, item->g = 0.1, item->b = 0.1, item->a = 0.4;
    auto screen = std::make_shared<kivColorSelectionController>(item);
    open(Idiom::Tablet, screen);
    ASSERT_EQ(driver::popovers().size(), 1u);
    EXPECT_EQ(driver::findController<kivColorSelectionController>(), screen.get());
    EXPECT_EQ(screen->colorName()->text(), "crimson");
    EXPECT_EQ(screen->opacityLabel()->text(), "Opacity");
    EXPECT_DOUBLE_EQ(screen->alphaSlider()->maximumValue(), 1.0);
    EXPECT_DOUBLE_EQ(screen->alphaSlider()->value(), 0.4);
    // Ten columns mean that the palette in the popover is at least 400 and less than 440 wide.
    EXPECT_EQ(screen->paletteView()->columns(), 10);

    // A palette tap sends at once and keeps the alpha.
    ASSERT_TRUE(tapEntry(*screen, 53));  // "blue"
    EXPECT_EQ(item->changes, 1);
    EXPECT_EQ(screen->colorName()->text(), "blue");
    EXPECT_DOUBLE_EQ(item->b, 1.0);
    EXPECT_DOUBLE_EQ(item->r, 0.0);
    EXPECT_DOUBLE_EQ(item->a, 0.4);
    EXPECT_DOUBLE_EQ(screen->sampleLayer()->colorBlue(), 1.0);

    // Three drags, each within 0.3 s of the last move (a drag ends with the finger held
    // still for 0.2 s): one update, with the last value.
    auto& loop = RunLoop::main();
    ASSERT_TRUE(driver::slide(*screen->alphaSlider(), 0.2));
    // The 0.2 s hold and this 0.05 s make 0.25 s since the last move, just under the 0.3 s delay.
    // A longer step would let the timer fire between the drags and send an update too early.
    loop.advance(0.05);
    ASSERT_TRUE(driver::slide(*screen->alphaSlider(), 0.5));
    loop.advance(0.05);
    ASSERT_TRUE(driver::slide(*screen->alphaSlider(), 0.75));
    // The finger lands only near 0.75, so the value really reached is kept and used for the exact
    // comparisons further down.
    const double last = screen->color().alpha;
    EXPECT_NEAR(last, 0.75, 0.02);
    EXPECT_DOUBLE_EQ(screen->sampleLayer()->colorAlpha(), last);
    loop.advance(0.05);
    // The sample already shows the new alpha, but the item still has the count and the 0.4 from
    // the palette tap, as the update is waiting.
    EXPECT_EQ(item->changes, 1);
    EXPECT_DOUBLE_EQ(item->a, 0.4);
    ASSERT_TRUE(screen->updateTimer());

    // A tap while the slider's update waits sends at once, alpha included.
    ASSERT_TRUE(tapEntry(*screen, 8));  // "red"
    // The tap does not cancel the waiting timer. It sends the screen's whole colour at once, so
    // the new alpha arrives with the red, and the timer's own update follows as the third.
    EXPECT_EQ(item->changes, 2);
    EXPECT_DOUBLE_EQ(item->r, 1.0);
    EXPECT_DOUBLE_EQ(item->a, last);
    loop.advance(0.3);
    EXPECT_EQ(item->changes, 3);  // the timer still fires once
    EXPECT_FALSE(screen->updateTimer());
    // A further second without another update shows that the timer does not repeat.
    loop.advance(1);
    EXPECT_EQ(item->changes, 3);
}

TEST_F(ColorScreens, AnUpdatePendingWhenTheScreenClosesArrives) {
    auto resource = kivWorkResource::create();
    // The starting alpha differs from the one chosen below, so it can be seen whether the update
    // has arrived.
    resource->setColorAlpha(1.0);
    auto screen = std::make_shared<kivColorSelectionController>(colorDelegateFor(resource));
    std::weak_ptr<kivColorSelectionController> watch = screen;
    open(Idiom::Phone, screen);
    EXPECT_EQ(nav->topViewController(), screen);  // pushed on the phone
    EXPECT_EQ(screen->opacityLabel()->text(), "Opacity");
    ASSERT_TRUE(driver::slide(*screen->alphaSlider(), 0.3));
    // The value has to be read now, because the test gives up its reference to the screen two
    // lines further on.
    const double chosen = screen->color().alpha;
    ASSERT_TRUE(driver::tapBackButton());
    // With the screen popped and this reference gone, the pending update is what keeps the screen
    // alive. Once it has fired, the alpha is written to the resource and the screen is released,
    // so the weak pointer expires.
    screen.reset();
    EXPECT_FALSE(watch.expired());  // the pending update holds the screen
    EXPECT_DOUBLE_EQ(resource->colorAlpha(), 1.0);
    RunLoop::main().advance(0.3);
    EXPECT_DOUBLE_EQ(resource->colorAlpha(), chosen);
    EXPECT_TRUE(watch.expired());
}

TEST_F(ColorScreens, TheObjectsColourPage) {
    auto card = std::make_shared<Card>();
    card->item = kivObject::createWithName(std::string("Pack"), {0, 0, 100, 60});
    // The flag is cleared so that finding it set later proves that the colour page marked the
    // object as changed.
    card->item->setIsNeedSave(false);
    auto page = std::make_shared<kivCardColorController>(card);
    open(Idiom::Phone, page);
    EXPECT_EQ(page->opacityLabel()->text(), "Opacity (≤50%)");
    EXPECT_DOUBLE_EQ(page->alphaSlider()->maximumValue(), 0.5);
    // The target is a slider value, here the maximum of 0.5. As it is the end of the range, the
    // alpha can be compared exactly below.
    ASSERT_TRUE(driver::slide(*page->alphaSlider(), 0.5));
    ASSERT_TRUE(tapEntry(*page, 21));  // "orange"
    EXPECT_DOUBLE_EQ(card->item->colorGreen(), 165 / 255.0);
    EXPECT_DOUBLE_EQ(card->item->colorAlpha(), 0.5);
    // The tap sends colour and alpha together while the slider's update is still waiting. That
    // update brings the count to 2 after 0.3 s.
    EXPECT_EQ(card->changes, 1);
    EXPECT_TRUE(card->item->isNeedSave());
    RunLoop::main().advance(0.3);
    EXPECT_EQ(card->changes, 2);

    // Without an object the page reads 0 and writes nothing; without a card, 1.0 is the limit.
    auto blank = std::make_shared<Card>();
    kivCardColorController empty(blank);
    EXPECT_DOUBLE_EQ(empty.maxColorAlpha(), 0);
    EXPECT_DOUBLE_EQ(empty.colorRed(), 0);
    empty.setColorRed(1);
    // The card is told of the change even though there is no object to write to, so its count
    // still goes up.
    empty.colorChanged();
    EXPECT_EQ(blank->changes, 1);
    // The braces matter: with parentheses this line would declare a function taking a function
    // parameter, not an object.
    kivCardColorController orphan{std::weak_ptr<kivCardDelegate>()};
    EXPECT_DOUBLE_EQ(orphan.maxColorAlpha(), 1.0);
    EXPECT_DOUBLE_EQ(orphan.maxAlpha(), 1.0);
}

TEST_F(ColorScreens, LooksOnTheTablet) {
    auto item = std::make_shared<RecordingItem>();
    item->r = 0.25, item->g = 0.41, item->b = 0.88, item->a = 0.6;
    open(Idiom::Tablet, std::make_shared<kivColorSelectionController>(item));
    uitest::compareWithReference("colors-tablet.png");
}

TEST_F(ColorScreens, LooksOnThePhone) {
    auto card = std::make_shared<Card>();
    card->item = kivObject::createWithName(std::string("Pack"), {0, 0, 100, 60});
    card->item->setColorRed(0.25);
    card->item->setColorGreen(0.41);
    card->item->setColorBlue(0.88);
    // The alpha stays below the 0.5 limit that the page sets for an object.
    card->item->setColorAlpha(0.3);
    auto page = std::make_shared<kivCardColorController>(card);
    open(Idiom::Phone, page);
    // The phone's narrow palette leaves empty cells at the end: scroll down to them.
    auto* scroll = page->scrollView();
    scroll->setContentOffset(scroll->maximumContentOffset());
    uitest::compareWithReference("colors-phone.png");
}

TEST_F(ColorScreens, ThePaletteFollowsARotation) {
    auto screen = std::make_shared<kivColorSelectionController>(nullptr);
    open(Idiom::Phone, screen);
    auto* palette = screen->paletteView();
    // The count is taken before the rotation, for comparison. The palette pointer is used again
    // afterwards, so the rotation has to lay out the same view anew and not replace it.
    const auto landscapeColumns = palette->columns();
    ViewController::rotateInterface(Orientation::Portrait);
    driver::settle();
    const double width = screen->scrollView()->bounds().width;
    ASSERT_LT(width, 400);
    // Below 400 there is room for fewer than ten columns: a width of 375, for example, gives 9 by
    // integer division.
    EXPECT_EQ(palette->columns(), static_cast<int64_t>(width) / 40);
    EXPECT_NE(palette->columns(), landscapeColumns);
    // The scrollable area has to follow the palette's new size, since fewer columns mean more
    // rows.
    EXPECT_EQ(screen->scrollView()->contentSize(), palette->bounds().size());
    // Without a delegate the screen works on its own colour and sends nothing.
    ASSERT_TRUE(tapEntry(*screen, 139));
    EXPECT_EQ(screen->colorName()->text(), "snow");
    EXPECT_DOUBLE_EQ(screen->color().green, 250 / 255.0);
}
