// The list-order pickers: the wheel's rows, a pick given through the diagram at once, the
// tablet controller and the phone overlay (its strip, its closing touch, its fade).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "navigation/kivListOrderController.h"
#include "navigation/kivListOrderView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace {

namespace driver = platform::ui::driver;

// Stands in for the screen that owns the picker: it answers with fixed measures and only counts
// the callbacks. Since item and cache stay null, the pickers run without a focus row.
class RecordingListOrderHost : public kivListOrderDelegate {
public:
    std::shared_ptr<kivObject> object() override { return obj; }
    const std::shared_ptr<kivGanttCacheItem>& focusItem() const override { return item; }
    const std::shared_ptr<kivGanttCache>& ganttCache() const override { return cache; }
    double headerOffset() const override { return 42; }
    double toolbarHeight() const override { return 44; }
    void updateListOrder() override { ++updates; }
    // Counting is all that happens here, so an overlay stays in place after asking to be dismissed
    // until a test closes it.
    void dismissListOrder() override { ++dismissals; }
    std::shared_ptr<kivObject> obj;
    std::shared_ptr<kivGanttCacheItem> item;
    std::shared_ptr<kivGanttCache> cache;
    int updates = 0, dismissals = 0;
};

class ListOrderPickers : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = modeltest::diagram("Rows");
        for (int i = 0; i < 5; ++i) {
            objects.push_back(modeltest::add(d, ObjectTypeCommonProcess, std::to_string(i)));
            // Numbers run from 1 to 5 in creation order.
            objects.back()->setListOrderDirect(i + 1);
        }
        // The edited object has number 2, which is the row the wheels must start on.
        host->obj = objects[1];
    }
    // Listed by creation order, not sorted, so each slot follows one object through a renumbering.
    std::vector<int64_t> numbers() const {
        std::vector<int64_t> out;
        for (const auto& o : objects) out.push_back(o->listOrder());
        return out;
    }
    // A row without a view and a view without text both give an empty string.
    std::string rowText(platform::ui::PickerView& p, long row) {
        auto v = p.viewForRow(row, 0);
        return v ? driver::textOf(*v).value_or("") : "";
    }
    std::shared_ptr<RecordingListOrderHost> host = std::make_shared<RecordingListOrderHost>();
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
};

TEST_F(ListOrderPickers, TheTabletWheelPicksAtOnce) {
    uitest::Screen screen(platform::ui::Idiom::Tablet);
    auto picker = kivListOrderController::initWithDelegate(host);
    EXPECT_EQ(picker->preferredContentSize(), (platform::Size{160, 226}));
    screen.show(picker);
    auto& wheel = *picker->listOrderPicker();
    // Five objects plus the None row at index 0, so a row's index equals the number it stands for.
    ASSERT_EQ(wheel.numberOfRows(0), 6);
    EXPECT_EQ(wheel.selectedRow(0), 2);
    EXPECT_EQ(rowText(wheel, 2), "2");
    // A taken number: the object moves, those between shift.
    ASSERT_TRUE(driver::selectPickerRow(wheel, 4, 0));
    // The edited object goes from 2 to 4, and the objects that held 3 and 4 each move down by one
    // to close the gap.
    EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 4, 2, 3, 5}));
    EXPECT_GE(host->updates, 1);
    // Back to 2 (one stroke of two rows), then None: only its own number goes.
    ASSERT_TRUE(driver::selectPickerRow(wheel, 2, 0));
    EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(driver::selectPickerRow(wheel, 0, 0));
    // Zero means no number. The others are not renumbered, so 2 is left free.
    EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 0, 3, 4, 5}));
    EXPECT_EQ(rowText(wheel, 0), platform::localized("None #"));
}

TEST_F(ListOrderPickers, WithoutADiagramTheWheelHasTenRowsAndPicksNothing) {
    uitest::Screen screen(platform::ui::Idiom::Tablet);
    // This object is created by type alone and not added to a diagram, so there are no siblings to
    // count or shift.
    host->obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    auto picker = kivListOrderController::initWithDelegate(host);
    screen.show(picker);
    EXPECT_EQ(picker->listOrderPicker()->numberOfRows(0), 10);
    // The driver can still turn the wheel, so the call succeeds; the two checks after it show that
    // the pick changed nothing and the host was not told.
    ASSERT_TRUE(driver::selectPickerRow(*picker->listOrderPicker(), 3, 0));
    EXPECT_EQ(host->updates, 0);
    EXPECT_EQ(host->obj->listOrder(), 0);
}

TEST_F(ListOrderPickers, ThePhoneOverlay) {
    uitest::Screen screen(platform::ui::Idiom::Phone, true);
    auto page = std::make_shared<platform::ui::ViewController>();
    screen.show(page);
    auto overlay = kivListOrderView::make(page->view()->bounds(), host);
    page->view()->addSubview(overlay);
    driver::settle();
    const platform::Rect b = overlay->bounds();
    auto& wheel = *overlay->listOrderPicker();
    // The wheel sits at the right edge, centred vertically: with a height of 416 it would start at
    // y 100.
    EXPECT_EQ(wheel.frame(), (platform::Rect{b.width - 100, (b.height - 216) / 2, 100, 216}));
    EXPECT_EQ(wheel.selectedRow(0), 2);
    EXPECT_FALSE(overlay->arrowTop());  // no focus row: the strip alone
    // Drawing into a recording context lets the strip be checked as exact operations, apart from
    // the image comparison below.
    platform::gfx::RecordingContext rec;
    overlay->drawRect(rec, b);
    const auto rects = rec.ops("addRect");
    ASSERT_EQ(rects.size(), 1u);
    // The strip is as wide as the wheel, starts below the host's toolbar height of 44 and reaches
    // the bottom edge.
    EXPECT_EQ(rects[0].values, (std::vector<double>{b.width - 100, 44, 100, b.height - 44}));
    EXPECT_TRUE(rec.ops("lineTo").empty());
    EXPECT_EQ(rects[0].fillColor, (platform::gfx::Color{0.7, 0.7, 0.7, 0.7}));
    // Compared before the pick, so the reference shows the wheel on row 2.
    uitest::compareWithReference("list-order-overlay-phone.png");

    ASSERT_TRUE(driver::selectPickerRow(wheel, 1, 0));
    // Moving from 2 to 1 pushes the first object to 2; the rest lie outside the range and keep
    // their numbers.
    EXPECT_EQ(numbers(), (std::vector<int64_t>{2, 1, 3, 4, 5}));
    // The point lies near the left edge, away from the strip and the wheel, so the touch counts as
    // closing.
    ASSERT_TRUE(driver::tapAt({10, b.height / 2}));
    EXPECT_EQ(host->dismissals, 1);
    // The host only counted the request, so the test closes the overlay itself. The fade has to
    // settle before the overlay is expected to be gone from its parent with alpha 0.
    overlay->close();
    driver::settle();
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(overlay->alpha(), 0);
}

}  // namespace
