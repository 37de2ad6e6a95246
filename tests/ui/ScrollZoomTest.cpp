// Scroll views: zooming by pinch and by Ctrl and the wheel, the lock to one direction, and an
// overriding offset setter that sees the user's moves.
#include <gtest/gtest.h>

#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Offers `content` as the view to zoom and records what the scroll view reports. `zoomed` counts
// single steps, while `ended` gets one scale per finished gesture, so the tests can tell the two
// apart. The test itself must add `content` to the scroll view.
class Zooms : public ScrollViewDelegate {
public:
    View* viewForZooming(ScrollView&) override { return content.get(); }
    void scrollViewDidZoom(ScrollView&) override { ++zoomed; }
    void scrollViewDidEndZooming(ScrollView&, View* v, double scale) override {
        ended.push_back(scale);
        EXPECT_EQ(v, content.get());
    }
    std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 400, 300});
    int zoomed = 0;
    std::vector<double> ended;
};

// Mirrors its offset onto a partner, as linked views do.
class Linked : public ScrollView {
public:
    using ScrollView::ScrollView;
    // The base setter runs first and the offset is read back afterwards, so the partner gets the
    // position the view really took, not the one asked for. Only y is mirrored; the partner keeps
    // its own x. The qualified call skips any override on the partner, so two views linked to each
    // other would not call back and forth without end.
    void setContentOffset(Point offset, bool animated = false) override {
        ScrollView::setContentOffset(offset, animated);
        ++calls;
        if (partner != nullptr) partner->ScrollView::setContentOffset({partner->contentOffset().x, contentOffset().y});
    }
    // Not owned: the partner must stay alive for as long as this view's offset can change.
    ScrollView* partner = nullptr;
    int calls = 0;
};

}  // namespace

TEST(ScrollZoom, APinchZoomsWithinTheLimitsKeepingThePointBetweenTheFingers) {
    auto window = uitest::keyWindow(400, 300);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 400, 300});
    auto zooms = std::make_shared<Zooms>();
    scroll->setDelegate(zooms);
    scroll->addSubview(zooms->content);
    scroll->setContentSize({400, 300});
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);
    window->addSubview(scroll);

    // A simulated pinch ends only near the factor asked for, hence the wide tolerance on the
    // scale. The content size is then held against the scale actually reached, where it has to fit
    // exactly.
    ASSERT_TRUE(driver::pinch(*scroll, 2));
    EXPECT_NEAR(scroll->zoomScale(), 2, 0.15);
    EXPECT_NEAR(scroll->contentSize().width, 400 * scroll->zoomScale(), 1e-6);
    EXPECT_EQ(zooms->ended.size(), 1u);
    EXPECT_GT(zooms->zoomed, 1);
    // The centre stayed at the centre.
    Point centreInContent = scroll->convertPoint(scroll->convertFromWindow({200, 150}), zooms->content.get());
    // The converted point is in the content's own unscaled coordinates, so (200, 150) stays the
    // expected answer at any scale. At scale 2 that point lies at (400, 300) in the enlarged
    // content, so the view must have scrolled by about (200, 150).
    EXPECT_NEAR(centreInContent.x, 200, 2);
    EXPECT_NEAR(centreInContent.y, 150, 2);

    // From about 2, a pinch by 4 would reach 8; the scale stops at the maximum of 3.
    driver::pinch(*scroll, 4);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    scroll->setZoomScale(0.1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
    EXPECT_EQ(zooms->ended.size(), 2u);  // code zooms do not end a gesture
}

TEST(ScrollZoom, CtrlAndTheWheelZoomAboutThePointer) {
    auto window = uitest::keyWindow(400, 300);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 400, 300});
    auto zooms = std::make_shared<Zooms>();
    scroll->setDelegate(zooms);
    scroll->addSubview(zooms->content);
    scroll->setContentSize({400, 300});
    window->addSubview(scroll);
    // No zooming range: the wheel's zoom goes nowhere.
    EXPECT_FALSE(window->sendMagnify({100, 100}, 1.1));
    // Raising the maximum alone opens a range above the current scale of 1. The same kind of event
    // that was refused before is now taken, which the return value tells.
    scroll->setMaximumZoomScale(4);
    EXPECT_TRUE(window->sendMagnify({100, 100}, 2));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    Point under = scroll->convertPoint(scroll->convertFromWindow({100, 100}), zooms->content.get());
    EXPECT_NEAR(under.x, 100, 1e-6);
    EXPECT_NEAR(under.y, 100, 1e-6);
    // A 50 by 50 rectangle would fill the 400 by 300 view at a scale of 6, the smaller of 400/50
    // and 300/50, so the maximum of 4 decides. Being a zoom made by code, it adds nothing to
    // `ended`.
    scroll->zoomToRect({300, 200, 50, 50});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
    EXPECT_EQ(zooms->ended.size(), 1u);
}

TEST(ScrollZoom, ALockedDragStaysOnItsAxisAndAnOverridingSetterSeesIt) {
    auto window = uitest::keyWindow(400, 300);
    auto scroll = std::make_shared<Linked>(Rect{0, 0, 200, 300});
    auto partner = std::make_shared<ScrollView>(Rect{200, 0, 200, 300});
    scroll->partner = partner.get();
    // The cast gives both list elements one pointer type, as a braced list in a range-for needs.
    for (auto* s : {static_cast<ScrollView*>(scroll.get()), partner.get()}) {
        s->setContentSize({1000, 2000});
        window->addSubview(s->shared_from_this());
    }
    scroll->setDirectionalLockEnabled(true);
    // The finger moves 10 points sideways and 200 up. With the lock the sideways part is dropped
    // entirely, so x stays exactly 0 while y follows.
    ASSERT_TRUE(driver::dragIn(*scroll, {100, 250}, {90, 50}));  // mostly upwards
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_GT(scroll->contentOffset().y, 150);
    // More than three calls means that the drag goes through the virtual setter step by step, so
    // an override can follow it as it happens.
    EXPECT_GT(scroll->calls, 3);
    EXPECT_EQ(partner->contentOffset().y, scroll->contentOffset().y);
    driver::scrollWheel(*scroll, 40);
    EXPECT_EQ(partner->contentOffset().y, scroll->contentOffset().y);
}

// A rectangle scrolled into view lands between the content insets (what a bar covers is not
// shown), moving as little as it can; one too large shows its top-left corner.
TEST(ScrollZoom, ARectangleScrolledIntoViewLandsBetweenTheInsets) {
    // The expected offsets follow from a 300 by 400 view with insets of 64 top, 10 left, 20 bottom
    // and 5 right. At offset (0, 0) that shows x from 10 to 295 and y from 64 to 380. A rectangle
    // ending at y 540 therefore needs 540 - 380 = 160, and one ending at x 640 needs 640 - 295 =
    // 345.
    struct Case {
        const char* name;
        Point from;
        Rect rect;
        Point expected;
    } cases[] = {
        {"already shown", {0, 0}, {50, 100, 40, 40}, {0, 0}},
        {"above: its top meets the top inset", {0, 300}, {50, 100, 40, 40}, {0, 36}},
        {"the very top of the content", {0, 300}, {0, 0, 10, 10}, {-10, -64}},
        {"below: its bottom meets the bottom inset", {0, 0}, {50, 500, 40, 40}, {0, 160}},
        {"taller than what shows: its top", {0, 0}, {50, 500, 40, 600}, {0, 436}},
        {"right: its right edge meets the right inset", {0, 0}, {600, 100, 40, 40}, {345, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, in no window: the offset can be read straight after the call.
        ScrollView scroll(Rect{0, 0, 300, 400});
        scroll.setContentSize({1000, 1000});
        scroll.setContentInset(platform::ui::EdgeInsets{64, 10, 20, 5});
        scroll.setContentOffset(c.from);
        scroll.scrollRectToVisible(c.rect);
        EXPECT_EQ(scroll.contentOffset(), c.expected);
    }
}
