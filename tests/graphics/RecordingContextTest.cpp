// The recording context keeps operations exactly; kept paths replay into any context.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/CurrentContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"

using namespace platform;
using namespace platform::gfx;

// Each operation carries the transform and fill colour in force when it was recorded, so it can be
// checked by itself without replaying the ones before it.
TEST(RecordingContext, KeepsOperationsWithTheirTransformAndColours) {
    RecordingContext rec;
    rec.save();
    rec.translate(10, 20);
    rec.scale(2, 2);
    rec.setFillColor(Color::rgba(1, 0, 0, 0.5));
    rec.moveTo(1, 2);
    rec.addArc(5, 5, 3, 0, M_PI, 1);
    rec.addRoundedRect(Rect{0, 0, 40, 20}, 6);
    rec.fill(FillRule::EvenOdd);
    rec.restore();
    // This leaves no operation of its own name: it is recorded as beginPath, addRect and fill, the
    // last three names expected below.
    rec.fillRect(Rect{1, 2, 3, 4});

    std::vector<std::string> names;
    for (const RecordedOp& op : rec.ops()) names.push_back(op.name);
    EXPECT_EQ(names, (std::vector<std::string>{"save", "translate", "scale", "setFillColor", "moveTo", "addArc",
                                               "addRoundedRect", "fill", "restore", "beginPath", "addRect", "fill"}));
    // Values stay as the caller passed them, with the transform kept beside them. The centre (5,
    // 5) is recorded unchanged although it lies at (10 + 2 * 5, 20 + 2 * 5) = (20, 30). Using at
    // makes a missing operation throw instead of reading past the end.
    RecordedOp arc = rec.ops("addArc").at(0);
    EXPECT_EQ(arc.values, (std::vector<double>{5, 5, 3, 0, M_PI, 1}));
    EXPECT_EQ(arc.transform, AffineTransform().translated(10, 20).scaled(2, 2));
    EXPECT_EQ(rec.ops("addRoundedRect")[0].values, (std::vector<double>{0, 0, 40, 20, 6}));
    auto fills = rec.ops("fill");
    EXPECT_EQ(fills[0].values, std::vector<double>{double(FillRule::EvenOdd)});
    EXPECT_EQ(fills[0].fillColor, Color::rgba(1, 0, 0, 0.5));
    EXPECT_EQ(fills[1].fillColor, Color::black()) << "restore brings the colour back";
    EXPECT_TRUE(fills[1].transform.isIdentity());
    EXPECT_EQ(rec.ops("addRect")[0].values, (std::vector<double>{1, 2, 3, 4}));
}

TEST(RecordingContext, RecordsTextImagesLinksAndSettings) {
    RecordingContext rec;
    rec.setLineDash(2, {4, 6});
    rec.setShadow(Size{1, 2}, 3, Color::black().withAlpha(0.4));
    rec.drawLinearGradient(Gradient{{{0, Color::white(1)}, {1, Color::black()}}}, Point{0, 0}, Point{10, 0});
    Size used = rec.drawText("Label", Rect{5, 6, 100, 20}, Font::systemFont(12), Color::rgba(0, 0, 1),
                             TextAlignment::Center, LineBreakMode::TruncateTail);
    rec.addLinkToURL(Rect{1, 1, 5, 5}, "https://example.com/");
    rec.addDestination("top", Point{0, 3});

    EXPECT_EQ(rec.ops("setLineDash")[0].values, (std::vector<double>{2, 4, 6}));
    // Offset and blur come first, then the four colour channels with alpha last.
    EXPECT_EQ(rec.ops("setShadow")[0].values, (std::vector<double>{1, 2, 3, 0, 0, 0, 0.4}));
    // Two points give 4 numbers, and each stop adds its position and four channels: 4 + 2 * 5 =
    // 14.
    EXPECT_EQ(rec.ops("drawLinearGradient")[0].values.size(), 4u + 2 * 5);
    RecordedOp text = rec.ops("drawText").at(0);
    EXPECT_EQ(text.text, "Label");
    // Only the first eight values are compared: the box, font size, alignment, line break mode and
    // the width used.
    EXPECT_EQ(std::vector<double>(text.values.begin(), text.values.begin() + 8),
              (std::vector<double>{5, 6, 100, 20, 12, double(TextAlignment::Center),
                                   double(LineBreakMode::TruncateTail), used.width}));
    EXPECT_EQ(used, measureText("Label", Font::systemFont(12), Size{100, 20}, LineBreakMode::TruncateTail));
    EXPECT_EQ(rec.ops("addLinkToURL")[0].text, "https://example.com/");
    EXPECT_EQ(rec.ops("addDestination")[0].values, (std::vector<double>{0, 3}));
}

TEST(Path, KeptPathsReplayIntoAnyContext) {
    Path path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.quadCurveTo(10, 10, 0, 10);
    path.close();
    path.addEllipse(Rect{20, 20, 10, 10});

    RecordingContext rec;
    rec.addPath(path);
    // One operation for each call on the path. The quadratic curve stays one and is not turned
    // into a cubic.
    ASSERT_EQ(rec.ops().size(), 5u);
    EXPECT_EQ(rec.ops()[2].name, "quadCurveTo");
    EXPECT_EQ(rec.ops()[2].values, (std::vector<double>{10, 10, 0, 10}));
    EXPECT_EQ(rec.ops()[4].name, "addEllipse");

    ImageContext ctx(Size{40, 40});
    ctx.addPath(path);
    ctx.fill();
    // The two filled pixels lie in the curved shape and in the ellipse. Pixel (15, 15) falls
    // between them and keeps alpha 0, as this image starts out transparent.
    EXPECT_GT(ctx.pixel(3, 5).a, 200);
    EXPECT_GT(ctx.pixel(25, 25).a, 200);
    EXPECT_EQ(ctx.pixel(15, 15).a, 0);

    EXPECT_TRUE(path.contains(Point{25, 25}));
    EXPECT_FALSE(path.contains(Point{15, 15}));
    Rect bounds = path.bounds();
    EXPECT_NEAR(bounds.x, 0, 1e-6);
    EXPECT_NEAR(bounds.maxX(), 30, 1e-6);
    EXPECT_NEAR(bounds.maxY(), 30, 1e-6);
    EXPECT_EQ(Path().bounds(), Rect{});
}

TEST(Path, ArcsAndRoundedRectsInHitTests) {
    Path arc;
    arc.moveTo(50, 50);
    arc.addArc(50, 50, 20, 0, M_PI / 2, 0);  // a quarter pie, lower right (y down)
    arc.close();
    // This point is about 11.3 from the centre, within the radius of 20. The other two are its
    // mirror images at the same distance, so only the angle rules them out.
    EXPECT_TRUE(arc.contains(Point{58, 58}));
    EXPECT_FALSE(arc.contains(Point{42, 58}));
    EXPECT_FALSE(arc.contains(Point{58, 42}));

    Path rounded;
    // The radius of 100 is cut to half the side, 20. Point (2, 2) is then about 25.5 from the
    // centre (20, 20) and outside, while (20, 1) is 19 away and inside.
    rounded.addRoundedRect(Rect{0, 0, 40, 40}, 100);  // radius clamps to a circle
    EXPECT_FALSE(rounded.contains(Point{2, 2}));
    EXPECT_TRUE(rounded.contains(Point{20, 1}));

    Path twice;
    twice.addRect(Rect{0, 0, 10, 10});
    twice.addRect(Rect{2, 2, 6, 6});
    // Both rectangles run the same way round, so the winding number here is 2: not zero, hence
    // inside, but even, hence outside under the other rule.
    EXPECT_TRUE(twice.contains(Point{5, 5}, FillRule::NonZero));
    EXPECT_FALSE(twice.contains(Point{5, 5}, FillRule::EvenOdd));
}

TEST(CurrentContext, IsAPerThreadStack) {
    RecordingContext a, b;
    EXPECT_EQ(currentContext(), nullptr);
    {
        ContextScope outer(a);
        EXPECT_EQ(currentContext(), &a);
        {
            ContextScope inner(b);
            EXPECT_EQ(currentContext(), &b);
            // Starts as a non-null pointer, so the null seen after the join must have been written
            // by the thread, whose own stack is empty.
            Context* other = &a;
            std::thread([&] { other = currentContext(); }).join();
            EXPECT_EQ(other, nullptr);
        }
        EXPECT_EQ(currentContext(), &a);
    }
    EXPECT_EQ(currentContext(), nullptr);
}

// A context left pushed (a drawing that threw before its pop) must not reach the next test.
TEST(CurrentContext, TheResetEmptiesTheStack) {
    // Held by pointer so that its end can be chosen: the stack is emptied first and the context
    // destroyed after, which leaves no moment when the stack points at a dead object.
    auto left = std::make_unique<RecordingContext>();
    pushContext(*left);
    platform::resetProcessState();
    left.reset();
    EXPECT_EQ(currentContext(), nullptr);
}
