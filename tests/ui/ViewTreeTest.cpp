/*
 * Checks the view tree by its observable effects: geometry and coordinate conversion, subview
 * order and callbacks, resizing and layout, hit testing, dirty areas, drawing and first
 * responders. Most tests build a small tree, in a window where the behaviour needs one, change one
 * thing at a time and compare the result with figures worked out by hand. Callbacks, layouts and
 * drawing are seen through small subclasses that record each call. Logs and dirty areas collect
 * across steps, so a test clears or drains what its setup left before it measures the next change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/RecordingContext.h"
#include "platform/ui/views/Layer.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Compares with a tolerance because a rotation by pi / 2 goes through a sine and cosine that are
// not exactly 1 and 0. Results of plain sums and halves are compared with EXPECT_EQ instead.
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

void expectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.width, b.width, 1e-9);
    EXPECT_NEAR(a.height, b.height, 1e-9);
}

// Writes each tree callback and layout as one line into a log that several views share, so the
// order between views can be checked too. The log belongs to the test and is held by plain
// pointer: declare it before the views so that it outlives them.
class TreeLog : public View {
public:
    TreeLog(std::vector<std::string>* log, std::string name) : View({0, 0, 10, 10}), log_(log), name_(std::move(name)) {}
    void willMoveToSuperview(View* v) override { log_->push_back(name_ + " willMoveToSuperview " + (v ? "view" : "null")); }
    void didMoveToSuperview() override { log_->push_back(name_ + " didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override { log_->push_back(name_ + " willMoveToWindow " + (w ? "window" : "null")); }
    // This callback gets no argument, so the line shows what window() answers at that moment. It
    // therefore also proves that the view's window is already set, or already cleared, when the
    // callback runs.
    void didMoveToWindow() override { log_->push_back(name_ + " didMoveToWindow " + (window() ? "window" : "null")); }
    void layoutSubviews() override { log_->push_back(name_ + " layout"); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace

TEST(ViewGeometry, FrameBoundsCenterAndTransformAgree) {
    View v({10, 20, 100, 50});
    EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(v.center(), (Point{60, 45}));
    // The centre stays at (60, 45), so a 40 x 20 size puts the frame's origin at (60 - 20, 45 -
    // 10) = (40, 35). The bounds origin (5, 5) has no part in the frame.
    v.setBounds({5, 5, 40, 20});  // origin moves the content, size shrinks about the centre
    EXPECT_EQ(v.frame(), Rect(40, 35, 40, 20));
    // The scale works about the centre: 40 x 20 becomes 80 x 60 around (60, 45), which starts at
    // (20, 15).
    v.setTransform(AffineTransform::scaling(2, 3));
    expectNear(v.frame(), Rect(20, 15, 80, 60));
    v.setCenter({0, 0});
    expectNear(v.frame(), Rect(-40, -30, 80, 60));
    // With a transform, setting the frame moves the centre and keeps the bounds.
    v.setFrame({0, 0, 80, 60});
    // The 80 x 60 frame is the 40 x 20 bounds seen through the scale of (2, 3), so the bounds
    // already fit and only the centre moves, to the middle of the new frame.
    EXPECT_EQ(v.bounds().size(), (Size{40, 20}));
    EXPECT_EQ(v.center(), (Point{40, 30}));
}

TEST(ViewGeometry, ConvertsPointsAndRectsThroughOffsetsBoundsOriginsAndTransforms) {
    auto window = uitest::keyWindow(400, 400);
    auto a = std::make_shared<View>(Rect{50, 50, 200, 200});
    // The size stays 200 x 200, so the frame does not change and only the content shifts. A point
    // p of this view lies at 50 + p.x - 10 and 50 + p.y - 20 in the window, which is p + (40, 30).
    a->setBounds({10, 20, 200, 200});  // scrolled by (10, 20)
    auto b = std::make_shared<View>(Rect{100, 100, 40, 20});
    b->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    window->addSubview(a);
    a->addSubview(b);

    struct Case {
        Point inB;
        Point inWindow;
    } cases[] = {
        // a's points lie at (40, 30) + themselves in the window; b's centre is (120, 110) in a.
        {{20, 10}, {160, 140}},  // b's centre stays put under rotation
        {{0, 0}, {170, 120}},    // (-20, -10) from the centre turned a quarter: (10, -20)
        {{40, 20}, {150, 160}},
    };
    // Each pair is run in both directions and from both ends. For the corner (40, 20) the offset
    // from the centre is (20, 10), a quarter turn makes it (-10, 20), so it lies at (110, 130) in
    // `a` and at (150, 160) in the window.
    for (const auto& c : cases) {
        // A null view stands for the window's coordinates, both as target and as source.
        expectNear(b->convertPoint(c.inB, nullptr), c.inWindow);
        expectNear(b->convertPointFrom(c.inWindow, nullptr), c.inB);
        expectNear(window->convertPoint(c.inWindow, b.get()), c.inB);
        expectNear(b->convertPoint(c.inB, a.get()), a->convertPointFrom(c.inWindow, nullptr));
    }
    // A rectangle's conversion is the bounding box of its corners.
    expectNear(b->convertRect(b->bounds(), a.get()), Rect(110, 90, 20, 40));
    // The 40 x 20 view turned a quarter covers 20 x 40 around its centre (120, 110), hence the
    // origin (110, 90). Asking from the other side must give the same rectangle.
    expectNear(a->convertRectFrom(b->bounds(), b.get()), Rect(110, 90, 20, 40));
}

TEST(ViewTree, OrdersSubviewsAndRefusesCycles) {
    auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    // Spells the subviews from back to front, one letter each. A question mark would show a view
    // that does not belong there.
    auto names = [&] {
        std::string s;
        for (auto& v : root->subviews()) s += v == a ? "a" : v == b ? "b" : v == c ? "c" : "?";
        return s;
    };
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back, so `c` lands before `a` and `b`.
    root->insertSubview(c, 0);
    EXPECT_EQ(names(), "cab");
    // The view is already a child, so it is taken out first and then placed: "cab" becomes "ab",
    // then "abc". It must not appear twice.
    root->insertSubviewAbove(c, b.get());
    EXPECT_EQ(names(), "abc");
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(names(), "cab");
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(names(), "abc");
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(names(), "bac");
    root->addSubview(b);  // adding again moves it to the front
    EXPECT_EQ(names(), "acb");

    // Moving to another parent takes it out of the first; an ancestor cannot become a child.
    a->addSubview(c);
    EXPECT_EQ(names(), "ab");
    EXPECT_EQ(c->superview(), a.get());
    // The chain is now root, `a`, `c`. Taking root as a child of `c` would close a ring, and walks
    // up or down the tree would not end. The call is refused without an error and leaves the tree
    // as it was.
    c->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    c->addSubview(c);
    EXPECT_TRUE(c->subviews().empty());
    // Reaches root through `a`, so it also shows that the two refused calls did not break the
    // existing chain.
    EXPECT_TRUE(c->isDescendantOf(root.get()));

    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_TRUE(a->subviews().empty());
}

TEST(ViewTree, MovesIntoAndOutOfAWindowWithCallbacksInOrder) {
    std::vector<std::string> log;
    auto window = uitest::keyWindow();
    auto parent = std::make_shared<TreeLog>(&log, "parent");
    auto child = std::make_shared<TreeLog>(&log, "child");
    // The child is attached before the log is cleared, so the log below holds just what entering
    // the window causes.
    parent->addSubview(child);
    log.clear();
    // The child gets window callbacks but none for its superview, since its parent stays the same.
    // All the "will" calls come before the first "did" call, and within each kind the parent comes
    // before the child.
    window->addSubview(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent willMoveToSuperview view", "parent willMoveToWindow window",
                                             "child willMoveToWindow window", "parent didMoveToSuperview",
                                             "parent didMoveToWindow window", "child didMoveToWindow window"}));
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"parent willMoveToSuperview null", "parent willMoveToWindow null",
                                             "child willMoveToWindow null", "parent didMoveToSuperview",
                                             "parent didMoveToWindow null", "child didMoveToWindow null"}));
    // Removing the parent clears the window of its whole subtree, while the child stays attached
    // to the parent.
    EXPECT_EQ(child->window(), nullptr);
}

TEST(ViewTree, FindsViewsByTagDepthFirst) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), a1 = std::make_shared<View>(), b = std::make_shared<View>();
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    a1->setTag(7);
    b->setTag(7);
    a->setTag(3);
    // Two views carry tag 7. `a1` is found although `b` is nearer the root, because the search
    // finishes the subtree of `a` before it goes on to `b`.
    EXPECT_EQ(root->viewWithTag(7), a1.get());
    EXPECT_EQ(root->viewWithTag(3), a.get());
    // The root's tag was never set, so it still has the default 0. The search tests the receiver
    // itself before its subviews.
    EXPECT_EQ(root->viewWithTag(0), root.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(ViewLayout, AutoresizingMasksShareTheChangeAmongFlexibleParts) {
    struct Case {
        // Flexible parts share the growth in proportion to their old sizes. Across, the child has
        // 10 to its left, 30 of width and 60 to its right, and the parent grows by 100. With all
        // three flexible they double, giving x 20 and width 60. With just the margins flexible,
        // the left one takes 10/70 of the 100. With width alone flexible, it takes all of it and
        // becomes 130.
        unsigned mask;
        Rect expected;  // child at (10, 20, 30, 40) in 100 x 100, parent grows to 200 x 150
    } cases[] = {
        {AutoresizingNone, {10, 20, 30, 40}},
        {FlexibleWidth, {10, 20, 130, 40}},
        {FlexibleHeight, {10, 20, 30, 90}},
        {FlexibleLeftMargin, {110, 20, 30, 40}},
        {FlexibleRightMargin, {10, 20, 30, 40}},
        {FlexibleTopMargin | FlexibleBottomMargin, {10, 20 + 50 * 20.0 / 60, 30, 40}},
        {FlexibleLeftMargin | FlexibleRightMargin, {10 + 100 * 10.0 / 70, 20, 30, 40}},
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, {20, 20, 60, 40}},
        {FlexibleWidth | FlexibleHeight, {10, 20, 130, 90}},
        {FlexibleAll, {20, 20 + 50 * 20.0 / 100, 60, 40 + 50 * 40.0 / 100}},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
        auto child = std::make_shared<View>(Rect{10, 20, 30, 40});
        child->setAutoresizingMask(c.mask);
        // The child is added while the parent is still 100 x 100, so that is the size its margins
        // are measured against.
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 150});
        SCOPED_TRACE(c.mask);
        // The frame is read straight after the parent's resize, with no layout pass between, so
        // the mask must act within setFrame. Shares such as 20/60 are not exact in floating point,
        // hence the tolerance.
        expectNear(child->frame(), c.expected);
    }
    // Off when the parent does not resize its subviews.
    auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto child = std::make_shared<View>(Rect{10, 20, 30, 40});
    child->setAutoresizingMask(FlexibleWidth);
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 150});
    EXPECT_EQ(child->frame(), Rect(10, 20, 30, 40));
}

TEST(ViewLayout, LaysOutMarkedViewsTopDownOnceAndAfterSizeChanges) {
    std::vector<std::string> log;
    auto parent = std::make_shared<TreeLog>(&log, "parent");
    auto child = std::make_shared<TreeLog>(&log, "child");
    parent->addSubview(child);
    log.clear();
    // New views start out marked for layout, so the first pass visits both, the parent first
    // because its layout may resize the child.
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent layout", "child layout"}));
    log.clear();
    parent->layoutIfNeeded();
    // A pass clears the marks, so a second one finds nothing to do.
    EXPECT_TRUE(log.empty());
    child->setCenter({50, 50});  // a move alone asks for no layout
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    // The size goes from 10 x 10 to 30 x 30, which marks the child but not the parent. The pass
    // started at the parent must still go down through an unmarked view to reach it.
    child->setBounds({0, 0, 30, 30});
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"child layout"}));
}

TEST(ViewHitTest, FindsTheTopmostVisibleInteractiveView) {
    auto window = uitest::keyWindow(200, 200);
    auto back = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto front = std::make_shared<View>(Rect{50, 50, 100, 100});
    auto outside = std::make_shared<View>(Rect{90, 0, 50, 20});  // sticks out of `back`
    auto turned = std::make_shared<View>(Rect{150, 0, 20, 100});
    // The turn is about the centre (160, 50), so the view now covers x from 110 to 210 and y from
    // 40 to 60.
    turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));  // now 100 wide, 20 tall
    window->addSubview(back);
    window->addSubview(front);
    window->addSubview(turned);
    back->addSubview(outside);

    EXPECT_EQ(window->hitTest({10, 10}), back.get());
    // Both `back` and `front` cover this point. The later subview lies on top and wins.
    EXPECT_EQ(window->hitTest({60, 60}), front.get());
    EXPECT_EQ(window->hitTest({95, 5}), outside.get());
    EXPECT_EQ(window->hitTest({120, 5}), window.get());  // outside `back`'s bounds: not reached
    // Chosen to lie in the turned area but just above `front`, which starts at y 50. The next
    // point, (158, 5), is the opposite case: within the untransformed frame but outside the turned
    // one.
    EXPECT_EQ(window->hitTest({115, 48}), turned.get());
    EXPECT_EQ(window->hitTest({158, 5}), window.get());
    EXPECT_EQ(window->hitTest({500, 5}), nullptr);

    front->setHidden(true);
    EXPECT_EQ(window->hitTest({60, 60}), back.get());
    front->setHidden(false);
    front->setAlpha(0);
    EXPECT_EQ(window->hitTest({60, 60}), back.get());
    // Each obstacle is undone before the next is tried, so every check has one cause for `front`
    // being passed over.
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest({60, 60}), back.get());
}

TEST(ViewDisplay, ChangesMarkTheirAreaOfTheWindowDirty) {
    auto window = uitest::keyWindow(300, 300);
    auto a = std::make_shared<View>(Rect{100, 100, 100, 100});
    auto b = std::make_shared<View>(Rect{10, 10, 20, 20});
    window->addSubview(a);
    a->addSubview(b);
    // prepareForDisplay returns the collected dirty area and empties it. The first call drains
    // what building the tree marked, and each later call reports what changed since the one
    // before.
    window->prepareForDisplay();
    EXPECT_TRUE(window->prepareForDisplay().isEmpty());

    // `b` starts at (110, 110) in the window, so its local (1, 2) is reported as (111, 112).
    b->setNeedsDisplayInRect({1, 2, 3, 4});
    EXPECT_EQ(window->prepareForDisplay(), Rect(111, 112, 3, 4));
    // The old place runs from 110 to 130 and the new one from 140 to 160 on both axes. One
    // rectangle around both is 50 x 50 from 110.
    b->setCenter({50, 50});  // old and new places
    EXPECT_EQ(window->prepareForDisplay(), Rect(110, 110, 50, 50));
    a->setBackgroundColor(gfx::Color::black());
    EXPECT_EQ(window->prepareForDisplay(), Rect(100, 100, 100, 100));
    b->removeFromSuperview();
    EXPECT_EQ(window->prepareForDisplay(), Rect(140, 140, 20, 20));
    // The old frame starts at 100 and the new one would end at 350. Their union is cut at the
    // window's edge, 300, which leaves 200 x 200.
    a->setFrame({250, 250, 100, 100});  // clipped to the window
    EXPECT_EQ(window->prepareForDisplay(), Rect(100, 100, 200, 200));
    auto plane = Layer::create({5, 5, 50, 50});
    auto sub = Layer::create({10, 10, 20, 20});
    a->layer().addSublayer(plane);
    plane->addSublayer(sub);
    window->prepareForDisplay();
    // The offsets add up to 250 + 5 + 10 + 1 = 266 on each axis.
    sub->setNeedsDisplayInRect({1, 1, 2, 2});  // through both layers and the view to the window
    EXPECT_EQ(window->prepareForDisplay(), Rect(266, 266, 2, 2));
    // Hiding marks the area the layer leaves. It starts at 255 and would end at 305, so 45 remain
    // inside the window.
    plane->setHidden(true);
    EXPECT_EQ(window->prepareForDisplay(), Rect(255, 255, 45, 45));
    b->setNeedsDisplay();  // not in a window: nothing to redraw
    EXPECT_TRUE(window->prepareForDisplay().isEmpty());
    // The view keeps its own mark even though no window took the area.
    EXPECT_TRUE(b->needsDisplay());
}

namespace {

// Keeps the dirty rectangle of every drawRect call, in the view's own coordinates, so a test can
// tell both whether a view was drawn and which part was asked for.
class Drawn : public View {
public:
    using View::View;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override {
        dirtyRects.push_back(dirty);
        ctx.setFillColor(gfx::Color::rgba(1, 0, 0));
        ctx.fillRect({0, 0, 5, 5});
    }
    std::vector<Rect> dirtyRects;
};

// Draws an ellipse because the views here draw rectangles: an ellipse in the recording can come
// from the layer alone.
class Painter : public LayerDelegate {
public:
    void drawLayer(Layer& layer, gfx::Context& ctx) override {
        ctx.setFillColor(gfx::Color::rgba(0, 1, 0));
        ctx.fillEllipse(layer.bounds());
    }
};

}  // namespace

TEST(ViewDisplay, DrawsBackgroundContentLayersThenSubviewsOnlyWhereDirty) {
    auto window = uitest::keyWindow(200, 200);
    auto parent = std::make_shared<Drawn>(Rect{20, 30, 100, 100});
    parent->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
    parent->setAlpha(0.5);
    auto child = std::make_shared<Drawn>(Rect{10, 10, 20, 20});
    child->setAlpha(0.5);
    auto painter = std::make_shared<Painter>();
    auto layer = Layer::create({40, 40, 10, 10});
    layer->setDelegate(painter);
    parent->layer().addSublayer(layer);
    window->addSubview(parent);
    parent->addSubview(child);

    gfx::RecordingContext ctx;
    window->draw(ctx, window->bounds());
    // The window at 1, the parent at 0.5, its layer, then the child at half of half.
    auto alphas = ctx.ops("setAlpha");
    // Stops the test here if too few were recorded, since the next lines index into the list.
    ASSERT_GE(alphas.size(), 3u);
    EXPECT_DOUBLE_EQ(alphas[1].values[0], 0.5);
    EXPECT_DOUBLE_EQ(alphas.back().values[0], 0.25);
    auto ellipses = ctx.ops("addEllipse");
    ASSERT_EQ(ellipses.size(), 1u);
    // The layer sits at (40, 40) in a parent at (20, 30). The recorded transform must carry both
    // offsets, giving (60, 70).
    EXPECT_EQ(ellipses[0].transform.apply(Point{0, 0}), (Point{60, 70}));  // layer origin in the window
    EXPECT_EQ(parent->dirtyRects, (std::vector<Rect>{{0, 0, 100, 100}}));
    EXPECT_EQ(child->dirtyRects, (std::vector<Rect>{{0, 0, 20, 20}}));
    EXPECT_FALSE(child->needsDisplay());

    // A redraw of a small area reaches only the views under it, with the area in their terms.
    parent->dirtyRects.clear();
    child->dirtyRects.clear();
    gfx::RecordingContext small;
    // Less the parent's origin (20, 30), this area is (2, 2, 6, 6) for the parent. It ends at (28,
    // 38), and the child starts at (30, 40) in the window, so the child is skipped.
    window->draw(small, {22, 32, 6, 6});
    EXPECT_EQ(parent->dirtyRects, (std::vector<Rect>{{2, 2, 6, 6}}));
    EXPECT_TRUE(child->dirtyRects.empty());
}

TEST(ViewResponder, FirstResponderFollowsTheWindowAndLetsGo) {
    // Agrees to become first responder and keeps what it receives, with key presses and typed text
    // apart. Returning true marks the event as handled, which is what sendKey and sendText report
    // back.
    class Field : public View {
    public:
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
        bool keyDown(const KeyEvent& e) override {
            keys += e.character;
            return true;
        }
        bool insertText(const std::string& t) override {
            text += t;
            return true;
        }
        std::string keys, text;
    };
    auto window = uitest::keyWindow();
    auto holder = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto field = std::make_shared<Field>(Rect{0, 0, 50, 20});
    auto plain = std::make_shared<View>(Rect{0, 0, 10, 10});
    EXPECT_FALSE(field->becomeFirstResponder());  // not in a window
    window->addSubview(holder);
    holder->addSubview(field);
    field->addSubview(plain);
    // A plain view does not offer itself as first responder, even inside one that does.
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), field.get());

    EXPECT_TRUE(window->sendText("héllo"));
    EXPECT_TRUE(window->sendKey({Key::Character, 'x'}));
    EXPECT_EQ(field->text, "héllo");
    EXPECT_EQ(field->keys, "x");

    // The holder is removed, not the field, so the resigning must reach a first responder deep
    // inside the departing subtree.
    holder->removeFromSuperview();  // leaving the window resigns
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(window->sendText("lost"));  // nobody takes it: the chain ends at the application

}

TEST(ViewResponder, AFirstResponderThatDiesLeavesNoDanglingPointer) {
    // A responder that is not a view has no tree to find its window through, so it names the
    // window itself.
    class Controller : public Responder {
    public:
        explicit Controller(Window* w) : window_(w) {}
        bool canBecomeFirstResponder() const override { return true; }
        Window* responderWindow() const override { return window_; }

    private:
        Window* window_;
    };
    auto window = uitest::keyWindow();
    {
        // The inner block ends this object's life while it is still first responder. The window
        // must have forgotten it by the closing brace.
        Controller c(window.get());
        EXPECT_TRUE(c.becomeFirstResponder());
        EXPECT_EQ(window->firstResponder(), &c);
    }
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(window->sendKey({Key::Return}));

    // And a window that dies first leaves the responder clean.
    auto other = std::make_shared<Window>(Rect{0, 0, 10, 10});
    Controller c(other.get());
    EXPECT_TRUE(c.becomeFirstResponder());
    other.reset();
    EXPECT_FALSE(c.isFirstResponder());
}

// A view scaled to nothing (the start of a grow-in animation) covers no point: it is neither
// hit nor drawn, subviews and all.
TEST(ViewHitTest, AViewScaledToNothingIsNeitherHitNorDrawn) {
    auto window = uitest::keyWindow(200, 200);
    window->setBackgroundColor(gfx::Color::white(1));
    auto shrunk = std::make_shared<View>(Rect{50, 50, 100, 100});
    shrunk->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    // Fills its parent completely, so if the collapsed parent let a hit through, the answer would
    // be this view and not the window.
    auto inner = std::make_shared<View>(Rect{0, 0, 100, 100});
    shrunk->addSubview(inner);
    window->addSubview(shrunk);
    for (AffineTransform t : {AffineTransform::scaling(0, 0), AffineTransform::scaling(1, 0)}) {
        shrunk->setTransform(t);
        EXPECT_EQ(window->hitTest({10, 10}), window.get());
        // The centre (100, 100) is the telling point, since the collapsed view shrinks onto it.
        EXPECT_EQ(window->hitTest({100, 100}), window.get());
        Image shot = window->snapshot();
        // Three of the points lie in the area the view covers unscaled, one of them its centre,
        // and (10, 10) lies outside. Any trace of the red background would show against the white
        // window.
        for (Point p : {Point{10, 10}, Point{60, 60}, Point{100, 100}, Point{140, 140}})
            EXPECT_EQ(shot.pixel(int(p.x), int(p.y)), (Rgba8{255, 255, 255, 255})) << p.x << "," << p.y;
    }
}

// Reordering among siblings is no move: no superview or window callbacks, as with addSubview.
TEST(ViewTree, ReorderingAboveOrBelowASiblingSendsNoMoveCallbacks) {
    std::vector<std::string> log;
    auto window = uitest::keyWindow();
    auto a = std::make_shared<TreeLog>(&log, "a");
    auto b = std::make_shared<TreeLog>(&log, "b");
    auto c = std::make_shared<TreeLog>(&log, "c");
    for (auto& v : {a, b, c}) window->addSubview(v);
    auto order = [&] {
        std::string s;
        for (const auto& v : window->subviews()) s += v == a ? "a" : v == b ? "b" : "c";
        return s;
    };
    // Adding the three views did send move callbacks. They are dropped here so that the check at
    // the end sees the reorderings alone.
    log.clear();
    window->insertSubviewAbove(a, c.get());
    EXPECT_EQ(order(), "bca");
    window->insertSubviewBelow(a, b.get());
    EXPECT_EQ(order(), "abc");
    window->insertSubviewAbove(a, b.get());
    EXPECT_EQ(order(), "bac");
    window->insertSubviewBelow(c, nullptr);  // no such sibling: to the back
    EXPECT_EQ(order(), "cba");
    window->insertSubviewAbove(c, nullptr);  // to the front
    EXPECT_EQ(order(), "bac");
    window->layoutIfNeeded();
    // Layout lines are allowed in the log, so just those containing "Move" count as a failure.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& s) { return s.find("Move") != std::string::npos; }))
        << log.front();
    EXPECT_EQ(a->superview(), window.get());
}
