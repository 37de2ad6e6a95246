// The object pad on the diagram screen: its fifteen samples and geometry, a sample dragged out
// by finger past the drop distance making an object (and not one point short of it), the
// side pad never dropping along its strip, a refused drop, and the style change.
#include <gtest/gtest.h>

#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagObjectPadView.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "objects/ColorIdentifiers.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace {

// A first launch, the diagram screen drilled into the empty "My first diagram", which opens
// with the pad shown.
class ObjectPad : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave by a plain return. Idiom and orientation decide
    // which pad a test gets: the portrait phone shows the horizontal one, the landscape tablet the
    // vertical one.
    void open(Idiom idiom, bool portrait) {
        ui = std::make_unique<uitest::Screen>(idiom, portrait);
        // The clock is fixed before the delegate exists, so that whatever the launch reads from it
        // is the same on each run.
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->applicationDidFinishLaunchingBase();
        auto desktop = delegate->rootDiagramm();
        ASSERT_TRUE(desktop);
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(desktop);
        delegate->setWindow(ui->window);
        delegate->setDiagCont(screen);
        ui->show(screen);
        for (const auto& o : desktop->kivObjects())
            if (o->name() == std::optional<std::string>("My first diagram")) folder = o;
        ASSERT_TRUE(folder);
        // The drill-down has to settle before the pad is fetched: the tests drag on its final
        // layout and count objects in the folder's diagram, not the desktop's.
        screen->drillDownTo(folder->drillDown(), folder->rect());
        driver::settle();
        ASSERT_TRUE(screen->isPadViewShown());
        pad = screen->padView();
    }
    // The pad and the screen are let go before the window that showed them.
    void TearDown() override {
        pad.reset();
        screen.reset();
        ui.reset();
    }
    // Asks the screen for its current diagram each time; after open() that is the folder's own,
    // which starts empty.
    size_t objects() const { return screen->diagramm()->kivObjects().size(); }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagViewController> screen;
    std::shared_ptr<kivObject> folder;
    std::shared_ptr<kivDiagObjectPadView> pad;
};

}  // namespace

TEST_F(ObjectPad, FifteenSamplesInTheirSlots) {
    open(Idiom::Phone, true);
    ASSERT_FALSE(pad->isVertical());
    ASSERT_EQ(pad->samples().size(), 15u);
    // Slot order, not numeric order: 303 stands before 302.
    const std::vector<int32_t> types{100, 101, 102, 200, 201, 202, 203, 204, 301, 303, 302, 400, 401, 501, 502};
    for (size_t i = 0; i < types.size(); ++i) {
        ASSERT_TRUE(pad->samples()[i]->object());
        EXPECT_EQ(pad->samples()[i]->object()->kivType(), types[i]);
        EXPECT_EQ(pad->samples()[i]->center(), pad->centerForSample(static_cast<int64_t>(i)));
        EXPECT_EQ(pad->samples()[i]->label()->text(), kivObject::kivTypeDescription(types[i]));
    }
    // The numbers fit a pitch of 154 points: the first touch area is centred at x 16 + 56 = 72,
    // the third sample at 72 + 2 × 154 = 380, and fifteen slots make the 2310 of the fore view.
    // The content is 14 shorter.
    EXPECT_EQ(pad->contentSize(), (platform::Size{2296, 143}));
    EXPECT_EQ(pad->centerForSample(2), (Point{380, 79}));
    EXPECT_EQ(pad->touchRectForSample(0), (Rect{16, 9, 112, 112}));
    EXPECT_EQ(pad->fore()->frame(), (Rect{0, 7, 2310, 143}));
    // These samples differ in size, yet each is centred on x 70: 15 + 110 / 2 and 10 + 120 / 2.
    EXPECT_EQ(pad->samples()[12]->object()->rect(), (Rect{15, 10, 110, 90}));
    EXPECT_EQ(pad->samples()[2]->object()->rect(), (Rect{15, 5, 110, 95}));
    EXPECT_EQ(pad->samples()[11]->object()->rect(), (Rect{10, 10, 120, 90}));
    // Turning the pad lays it out again at once: the long side becomes the height, and the fore
    // view loses its 7-point offset.
    pad->setIsVertical(true);
    EXPECT_EQ(pad->centerForSample(1), (Point{72, 228}));
    EXPECT_EQ(pad->fore()->frame(), (Rect{0, 0, 143, 2310}));
    EXPECT_EQ(pad->contentSize().height, 2296);
}

TEST_F(ObjectPad, ASampleLifted100PointsBecomesAnObject99GoesBackHome) {
    open(Idiom::Phone, true);
    const Point home = pad->centerForSample(1);
    // A true result from dragIn says nothing about a drop: here it is true and no object is made.
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x, home.y - 99}));
    EXPECT_EQ(objects(), 0u);
    EXPECT_EQ(pad->samples()[1]->center(), home);
    // -1 means that no sample is being dragged. This state and the scrolling must be restored, as
    // the second drag starts from the same pad.
    EXPECT_EQ(pad->draggedIndex(), -1);
    EXPECT_TRUE(pad->isScrollEnabled());

    // Exactly 100 points is already enough, so the limit is inclusive.
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x, home.y - 100}));
    ASSERT_EQ(objects(), 1u);
    EXPECT_EQ(screen->diagramm()->kivObjects().front()->kivType(), ObjectTypeDataProcess);
    // The drop leaves the sample in the pad: it is back in its slot and fully opaque, ready to be
    // dragged again, while the new object is selected in the diagram.
    EXPECT_EQ(pad->samples()[1]->center(), home);
    EXPECT_EQ(pad->samples()[1]->alpha(), 1);
    EXPECT_EQ(screen->diagView()->editMode(), EditModeObjectSelected);
    EXPECT_TRUE(pad->isScrollEnabled());
}

TEST_F(ObjectPad, TheSidePadDropsOnlyToTheRight) {
    open(Idiom::Tablet, false);
    ASSERT_TRUE(pad->isVertical());
    const Point home = pad->centerForSample(0);
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x, home.y + 300}));
    // About 162 points in a straight line (60 left, 150 down), well over 100, and still no drop:
    // on the side pad the distance alone does not decide. One count after both drags is enough,
    // since a drop by either would show.
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x - 60, home.y + 150}));
    EXPECT_EQ(objects(), 0u);
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x + 300, home.y + 100}));
    EXPECT_EQ(objects(), 1u);
}

TEST_F(ObjectPad, ARefusedDropSlidesTheSampleHome) {
    open(Idiom::Phone, true);
    screen->diagramm()->setIsHiddenOrLocked(true);  // a locked diagram takes no new object
    const Point home = pad->centerForSample(0);
    // 200 points up is twice the drop distance, so only the lock can be what refuses the object.
    ASSERT_TRUE(driver::dragIn(*pad, home, {home.x + 20, home.y - 200}));
    EXPECT_EQ(objects(), 0u);
    EXPECT_EQ(pad->samples()[0]->center(), home);
    EXPECT_EQ(pad->samples()[0]->alpha(), 1);
}

TEST_F(ObjectPad, AStyleChangeRecoloursLabelsAndPad) {
    open(Idiom::Phone, true);
    pad->diagramStyleHasChanged();
    // The expected colours are looked up rather than written out, so the check holds for whichever
    // style is current.
    EXPECT_EQ(pad->backgroundColor(), kivObject::getColor(ctPadColor).color);
    EXPECT_EQ(pad->samples()[4]->label()->textColor(), kivObject::getColor(ctBaseText).color);
}
