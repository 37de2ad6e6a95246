// Pixel checks of what the Cairo context draws, on small images with tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "tests/graphics/GraphicsTestSupport.h"

using namespace platform;
using namespace platform::gfx;
using gfxtest::describe;
using gfxtest::near;

namespace {

// Meant for contexts with a transparent background, where alpha tells drawn from empty.
// Coordinates are cut to whole pixels, and a pixel about half covered or less counts as not
// painted.
bool painted(ImageContext& ctx, double x, double y) { return ctx.pixel(int(x), int(y)).a > 128; }

// The two colours meet at x 5, so a mirrored drawing can be told from a plain one by looking at
// one side.
Image halves(Color left, Color right) {
    ImageContext ctx(Size{10, 10}, 1);
    ctx.setFillColor(left);
    ctx.fillRect(Rect{0, 0, 5, 10});
    ctx.setFillColor(right);
    ctx.fillRect(Rect{5, 0, 5, 10});
    return ctx.image();
}

}  // namespace

TEST(ContextPixels, ArcDirectionFollowsTheFlagAndJoinsTheCurrentPoint) {
    // Flag 0 runs towards growing angles: 0 -> pi/2 is the lower-right quarter (y down).
    // Flag 1 runs the other way round: the three other quarters.
    const double cx = 50, cy = 50, r = 30;
    // y grows downwards, so a positive angle lies below the centre: pi/4 gives about (71, 71).
    auto at = [&](double angle) { return Point{cx + r * std::cos(angle), cy + r * std::sin(angle)}; };
    for (int flag : {0, 1}) {
        ImageContext ctx(Size{100, 100});
        ctx.setStrokeColor(Color::black());
        ctx.setLineWidth(4);
        // The arc starts at (80, 50), so joining it to this point draws a line along y 50. At 4
        // wide it covers y 48 to 52 and stays away from the four points checked on the circle.
        ctx.moveTo(5, 50);
        ctx.addArc(cx, cy, r, 0, M_PI / 2, flag);
        ctx.stroke();
        SCOPED_TRACE(flag);
        EXPECT_TRUE(painted(ctx, 40, 50)) << "line from the current point to the arc's start";
        Point lowerRight = at(M_PI / 4), upperRight = at(-M_PI / 4), upperLeft = at(-3 * M_PI / 4),
              lowerLeft = at(3 * M_PI / 4);
        // The two flags cover complementary parts of the circle, so exactly one of them paints
        // each of these points.
        EXPECT_EQ(painted(ctx, lowerRight.x, lowerRight.y), flag == 0);
        EXPECT_EQ(painted(ctx, upperRight.x, upperRight.y), flag == 1);
        EXPECT_EQ(painted(ctx, upperLeft.x, upperLeft.y), flag == 1);
        EXPECT_EQ(painted(ctx, lowerLeft.x, lowerLeft.y), flag == 1);
    }
}

TEST(ContextPixels, RoundedRectangleCutsItsCorners) {
    ImageContext ctx(Size{100, 80});
    ctx.setFillColor(Color::rgba(0, 0, 1));
    ctx.beginPath();
    ctx.addRoundedRect(Rect{10, 10, 80, 60}, 20);
    ctx.fill();
    struct Case { double x, y; bool inside; };
    const Case cases[] = {
        {50, 40, true},   {30, 11, true},  {11, 30, true},   // edges next to the corner
        {13, 13, false},  {87, 13, false}, {13, 67, false}, {87, 67, false},  // the cut corners
        {22, 22, true},   {9, 40, false},  {91, 40, false},
    };
    // The upper left corner is a circle around (30, 30) of radius 20. (13, 13) is about 24 away
    // from it and so cut off, while (22, 22) is about 11 away and filled.
    for (const Case& c : cases) EXPECT_EQ(painted(ctx, c.x, c.y), c.inside) << c.x << "," << c.y;
    // Tolerance 0 is possible because the middle is far from the smoothed edges.
    EXPECT_TRUE(near(ctx.pixel(50, 40), 0, 0, 255, 255, 0));
}

TEST(ContextPixels, DashedStrokeFollowsPatternAndPhase) {
    struct Case { double phase; std::vector<double> on, off; };
    const Case cases[] = {
        {0, {2, 25, 45}, {15, 35, 55}},
        {5, {2, 20, 40}, {12, 30, 50}},  // the pattern starts 5 points in
    };
    // With phase 0 the dashes cover 0-10, 20-30 and 40-50. Starting 5 points in, the first dash is
    // only 0-5 and the next ones are 15-25 and 35-45. The checked points keep away from the ends,
    // where smoothing blurs the result.
    for (const Case& c : cases) {
        ImageContext ctx(Size{100, 20});
        ctx.setStrokeColor(Color::black());
        ctx.setLineWidth(4);
        ctx.setLineDash(c.phase, {10, 10});
        ctx.moveTo(0, 10);
        ctx.lineTo(100, 10);
        ctx.stroke();
        for (double x : c.on) EXPECT_TRUE(painted(ctx, x, 10)) << "phase " << c.phase << " x " << x;
        for (double x : c.off) EXPECT_FALSE(painted(ctx, x, 10)) << "phase " << c.phase << " x " << x;
    }
    ImageContext solid(Size{100, 20});
    solid.setLineWidth(4);
    solid.setLineDash(3, {10, 10});
    // An empty pattern must bring back the solid line. With the pattern set just before, the
    // dashes would be 0-7 and 17-27, so x 15 would fall in a gap.
    solid.setLineDash(0, {});
    solid.moveTo(0, 10);
    solid.lineTo(100, 10);
    solid.stroke();
    EXPECT_TRUE(painted(solid, 15, 10));
}

TEST(ContextPixels, EvenOddLeavesTheInnerSquareEmpty) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        ImageContext ctx(Size{100, 100});
        ctx.addRect(Rect{10, 10, 80, 80});
        ctx.addRect(Rect{30, 30, 40, 40});
        // Both squares are in one path here. The middle is wound around twice in the same
        // direction, so non-zero fills it, while even-odd counts two crossings and leaves it
        // empty.
        ctx.fill(rule);
        EXPECT_TRUE(painted(ctx, 20, 20));
        EXPECT_EQ(painted(ctx, 50, 50), rule == FillRule::NonZero);
    }
}

TEST(ContextPixels, GradientPaintsOnlyBetweenItsEndsAndWithinTheClip) {
    ImageContext ctx(Size{100, 20});
    ctx.save();
    ctx.clipToRect(Rect{0, 0, 70, 20});
    Gradient g{{{0, Color::rgba(1, 0, 0)}, {1, Color::rgba(0, 0, 1)}}};
    // The colour at x is (x - 20) / 40 of the way from red to blue. Pixel 21, taken at its centre
    // 21.5, is about 0.04 along: red near 245 and blue near 10, within the tolerance of 12.
    ctx.drawLinearGradient(g, Point{20, 0}, Point{60, 0});
    ctx.restore();
    EXPECT_EQ(ctx.pixel(10, 10).a, 0) << "before the start";
    EXPECT_EQ(ctx.pixel(19, 10).a, 0);
    EXPECT_TRUE(near(ctx.pixel(21, 10), 250, 0, 6, 255, 12)) << describe(ctx.pixel(21, 10));
    EXPECT_TRUE(near(ctx.pixel(40, 10), 128, 0, 128, 255, 12)) << describe(ctx.pixel(40, 10));
    EXPECT_TRUE(near(ctx.pixel(58, 10), 6, 0, 250, 255, 12)) << describe(ctx.pixel(58, 10));
    // The clip reaches to 70, so x 62 is empty because the gradient stops at 60 and not because of
    // the clip.
    EXPECT_EQ(ctx.pixel(62, 10).a, 0) << "past the end";
    EXPECT_EQ(ctx.pixel(90, 10).a, 0);

    // The clip cuts the gradient, and restore lifts the clip.
    ImageContext cut(Size{100, 20});
    cut.save();
    cut.clipToRect(Rect{0, 0, 40, 20});
    cut.drawLinearGradient(g, Point{20, 0}, Point{60, 0});
    cut.restore();
    EXPECT_GT(cut.pixel(30, 10).a, 200);
    // x 50 lies inside the gradient but outside the clip at 40, so here it is the clip that keeps
    // it empty.
    EXPECT_EQ(cut.pixel(50, 10).a, 0);
    // The same call without the clip now paints x 50, which shows that the state was really
    // restored.
    cut.drawLinearGradient(g, Point{20, 0}, Point{60, 0});
    EXPECT_GT(cut.pixel(50, 10).a, 200);
}

TEST(ContextPixels, ShadowDarkensPixelsAtTheOffset) {
    // The third argument gives an opaque white background, so a shadow is read from how dark the
    // colour is and not from alpha.
    ImageContext ctx(Size{100, 100}, 1, true);
    ctx.setShadow(Size{10, 10}, 4, Color::black().withAlpha(1));
    ctx.setFillColor(Color::rgba(1, 0, 0));
    ctx.fillRect(Rect{20, 20, 40, 40});
    // The square covers 20 to 60 and its shadow 30 to 70. (40, 40) lies in both, so red there
    // shows that the shape is drawn on top.
    EXPECT_TRUE(near(ctx.pixel(40, 40), 255, 0, 0, 255, 2)) << "the shape itself over its shadow";
    EXPECT_LT(ctx.pixel(65, 65).r, 40) << describe(ctx.pixel(65, 65));  // shadow only
    EXPECT_LT(ctx.pixel(50, 65).g, 40);
    EXPECT_TRUE(near(ctx.pixel(15, 15), 255, 255, 255, 255, 2)) << "no shadow against the offset";
    EXPECT_TRUE(near(ctx.pixel(80, 80), 255, 255, 255, 255, 2)) << "the blur fades out";
    // The blur softens the edge: half way at the edge of the offset shape.
    int edge = ctx.pixel(70, 45).r;
    // A sharp edge would give nearly 0 or 255, so a value in between shows that the blur was
    // applied.
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);

    // Cleared, nothing more is shadowed; a stroke casts one too.
    ImageContext more(Size{100, 100}, 1, true);
    more.setShadow(Size{0, 10}, 0, Color::black());
    more.setStrokeColor(Color::rgba(0, 0, 1));
    more.setLineWidth(4);
    more.moveTo(10, 20);
    more.lineTo(90, 20);
    // The line covers y 18 to 22, so with an offset of 10 and no blur its shadow covers 28 to 32.
    more.stroke();
    // Without this the second line would cast a shadow at y 68 to 72, where the last check expects
    // white.
    more.clearShadow();
    more.moveTo(10, 60);
    more.lineTo(90, 60);
    more.stroke();
    EXPECT_LT(more.pixel(50, 30).r, 20) << describe(more.pixel(50, 30));
    EXPECT_TRUE(near(more.pixel(50, 70), 255, 255, 255, 255, 2));
}

TEST(ContextPixels, PatternColourTilesFromTheOrigin) {
    ImageContext tileCtx(Size{2, 2});
    tileCtx.setFillColor(Color::rgba(0, 0, 1));
    tileCtx.fillRect(Rect{0, 0, 2, 2});
    tileCtx.setFillColor(Color::rgba(1, 0, 0));
    tileCtx.fillRect(Rect{0, 0, 1, 1});
    // Red on one diagonal and blue on the other makes the smallest checkerboard, so a tile shifted
    // by one pixel swaps the colours.
    tileCtx.fillRect(Rect{1, 1, 1, 1});
    Image tile = tileCtx.image();

    ImageContext ctx(Size{10, 10});
    ctx.setFillPattern(tile);
    ctx.fillRect(Rect{0, 0, 10, 10});
    // Steps of 3 visit rows 0, 3, 6 and 9, both even and odd ones.
    for (int y = 0; y < 10; y += 3)
        for (int x = 0; x < 10; ++x) {
            // Holds only when the tiles start at (0, 0): pixel (3, 0) is odd and blue, (3, 3) is
            // even and red.
            bool red = (x + y) % 2 == 0;
            EXPECT_TRUE(near(ctx.pixel(x, y), red ? 255 : 0, 0, red ? 0 : 255, 255, 2)) << x << "," << y;
        }
    // A colour replaces the pattern.
    ctx.setFillColor(Color::rgba(0, 1, 0));
    ctx.fillRect(Rect{0, 0, 10, 10});
    EXPECT_TRUE(near(ctx.pixel(0, 0), 0, 255, 0, 255, 0));
}

TEST(ContextPixels, ImagesFitFillAndMirror) {
    Image image = halves(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1));
    struct Case { ImageFit fit; bool mirrored; int x; bool clear; bool red; };
    // Drawn into (0, 0, 40, 20): fit puts the 20x20 image at x 10..30; fill covers 40x40 cut to 20 high.
    const Case cases[] = {
        {ImageFit::Stretch, false, 5, false, true},   {ImageFit::Stretch, false, 35, false, false},
        {ImageFit::Stretch, true, 5, false, false},   {ImageFit::Stretch, true, 35, false, true},
        {ImageFit::AspectFit, false, 5, true, false}, {ImageFit::AspectFit, false, 12, false, true},
        {ImageFit::AspectFit, false, 28, false, false}, {ImageFit::AspectFit, true, 12, false, false},
        {ImageFit::AspectFit, false, 35, true, false}, {ImageFit::AspectFill, false, 2, false, true},
        {ImageFit::AspectFill, true, 2, false, false},
    };
    // The source is 10x10. Stretch makes each half 20 wide; fit scales by 2, with the colours
    // meeting at x 20; fill scales by 4, and its halves meet at x 20 too. Mirroring swaps the
    // colours but not the area covered.
    for (const Case& c : cases) {
        ImageContext ctx(Size{40, 40});
        ctx.drawImage(image, Rect{0, 0, 40, 20}, c.fit, c.mirrored);
        Rgba8 p = ctx.pixel(c.x, 10);
        SCOPED_TRACE(std::to_string(int(c.fit)) + (c.mirrored ? " mirrored x " : " x ") + std::to_string(c.x));
        if (c.clear)
            EXPECT_EQ(p.a, 0) << describe(p);
        else
            EXPECT_TRUE(near(p, c.red ? 255 : 0, 0, c.red ? 0 : 255, 255, 8)) << describe(p);
        EXPECT_EQ(ctx.pixel(20, 30).a, 0) << "nothing below the rectangle";
    }
}

TEST(ContextPixels, TemplateImageIsTintedThroughItsAlpha) {
    ImageContext shape(Size{10, 10});
    shape.setFillColor(Color::black().withAlpha(1));
    shape.fillRect(Rect{0, 0, 5, 10});
    ImageContext ctx(Size{20, 20});
    // The 10 point shape is drawn twice as large, so its opaque half covers x 0 to 10. The shape
    // is black and the result red: only its alpha counts, not its colour.
    ctx.drawTintedImage(shape.image(), Rect{0, 0, 20, 20}, Color::rgba(1, 0, 0));
    EXPECT_TRUE(near(ctx.pixel(4, 10), 255, 0, 0, 255, 2)) << describe(ctx.pixel(4, 10));
    EXPECT_EQ(ctx.pixel(15, 10).a, 0);
}

TEST(ContextPixels, AlphaTransformAndScaleApply) {
    ImageContext ctx(Size{20, 20}, 2);
    // The size is given in points, while pixelWidth() and pixel() work in device pixels: 20 points
    // at scale 2 are 40 pixels.
    EXPECT_EQ(ctx.pixelWidth(), 40);
    ctx.save();
    ctx.translate(10, 0);
    ctx.setAlpha(0.5);
    ctx.setFillColor(Color::rgba(0, 0, 1));
    ctx.fillRect(Rect{0, 0, 5, 5});
    ctx.restore();
    ctx.fillRect(Rect{0, 10, 5, 5});  // black again at full alpha after restore
    // Points 10 to 15 become pixels 20 to 30, so 21 is inside while 19 and 30 are just outside.
    // Half alpha gives about 128 of 255.
    EXPECT_NEAR(ctx.pixel(21, 1).a, 128, 2);
    EXPECT_EQ(ctx.pixel(19, 1).a, 0);
    EXPECT_EQ(ctx.pixel(30, 1).a, 0);
    EXPECT_TRUE(near(ctx.pixel(1, 21), 0, 0, 0, 255, 0));
    // The second square covers pixels 0 to 9 across and 20 to 29 down. This is its last pixel, and
    // (10, 30) is the first one beyond the corner.
    EXPECT_TRUE(near(ctx.pixel(9, 29), 0, 0, 0, 255, 0));
    EXPECT_EQ(ctx.pixel(10, 30).a, 0);
}

TEST(ContextPixels, ClipToPathAndFillStroke) {
    ImageContext ctx(Size{100, 100});
    ctx.beginPath();
    ctx.addEllipse(Rect{0, 0, 100, 100});
    ctx.clip();
    ctx.setFillColor(Color::rgba(0, 1, 0));
    ctx.setStrokeColor(Color::rgba(1, 0, 0));
    ctx.setLineWidth(10);
    ctx.addRect(Rect{0, 0, 100, 100});
    // The stroke is centred on the rectangle's border, so 5 of its 10 points fall inside and cover
    // y 0 to 5 at the top. The clip cuts both the fill and the stroke.
    ctx.fillStroke();
    EXPECT_EQ(ctx.pixel(3, 3).a, 0) << "outside the ellipse";
    EXPECT_TRUE(near(ctx.pixel(50, 50), 0, 255, 0, 255, 0));
    EXPECT_TRUE(near(ctx.pixel(50, 2), 255, 0, 0, 255, 0)) << "the stroke over the fill";
}

TEST(ContextPixels, TransparencyLayerCompositesOverlapsOnce) {
    // Two overlapping opaque squares at half alpha: drawn one by one the overlap is darker;
    // in a layer the group is composited once, so the overlap matches the rest.
    for (bool layered : {false, true}) {
        ImageContext ctx(Size{60, 40});
        ctx.setAlpha(0.5);
        // The alpha is set before the layer begins, so it applies to the finished group and not to
        // each square.
        if (layered) ctx.beginTransparencyLayer();
        ctx.fillRect(Rect{0, 0, 40, 40});
        ctx.fillRect(Rect{20, 0, 40, 40});
        if (layered) {
            ctx.restore();  // unbalanced inside the layer: ignored
            ctx.endTransparencyLayer();
        }
        SCOPED_TRACE(layered);
        EXPECT_NEAR(ctx.pixel(10, 20).a, 128, 2);
        // The squares overlap from x 20 to 40. Drawn one by one, a quarter of the background is
        // left there: 255 * (1 - 0.5 * 0.5) is about 191.
        EXPECT_NEAR(ctx.pixel(30, 20).a, layered ? 128 : 191, 2);
    }
    ImageContext shadowed(Size{60, 60}, 1, true);
    shadowed.setShadow(Size{10, 10}, 0, Color::black());
    shadowed.beginTransparencyLayer();
    shadowed.setFillColor(Color::rgba(1, 0, 0));
    shadowed.fillRect(Rect{0, 0, 20, 20});
    shadowed.fillRect(Rect{10, 0, 20, 20});
    shadowed.endTransparencyLayer();
    EXPECT_TRUE(near(shadowed.pixel(5, 5), 255, 0, 0, 255, 0));
    // Together the squares cover x 0 to 30 and y 0 to 20, so the group's shadow covers x 10 to 40
    // and y 10 to 30. This point lies in the shadow and outside both squares.
    EXPECT_TRUE(near(shadowed.pixel(35, 25), 0, 0, 0, 255, 2)) << "one shadow for the layer";
    EXPECT_TRUE(near(shadowed.pixel(45, 45), 255, 255, 255, 255, 0));
}

TEST(ContextPixels, StretchableImageKeepsItsCaps) {
    // 10x10: a red 3-point frame around a blue middle.
    ImageContext src(Size{10, 10});
    src.setFillColor(Color::rgba(1, 0, 0));
    src.fillRect(Rect{0, 0, 10, 10});
    src.setFillColor(Color::rgba(0, 0, 1));
    src.fillRect(Rect{3, 3, 4, 4});
    ImageContext ctx(Size{60, 30});
    // The caps stay 3 points wide and only the middle grows, so blue covers x 3 to 57 and y 3 to
    // 27.
    ctx.drawStretchableImage(src.image(), Rect{0, 0, 60, 30}, EdgeInsets{3, 3, 3, 3});
    struct Case { int x, y; bool red; };
    const Case cases[] = {{1, 1, true}, {58, 28, true}, {30, 1, true}, {1, 15, true}, {58, 15, true},
                          {4, 4, false}, {30, 15, false}, {55, 25, false}};
    // (4, 4) is the telling point: scaling the whole picture would make the left part of the frame
    // 18 points wide and paint it red there. (55, 25) shows the same at the far corner.
    for (const Case& c : cases)
        EXPECT_TRUE(near(ctx.pixel(c.x, c.y), c.red ? 255 : 0, 0, c.red ? 0 : 255, 255, 8))
            << c.x << "," << c.y << " " << describe(ctx.pixel(c.x, c.y));
}

TEST(ContextPixels, ShadowOffsetIsInPointsWhateverTheTransform) {
    // A user-space scale does not stretch the offset; a backing scale of 2 doubles its pixels.
    ImageContext ctx(Size{100, 100}, 2, true);
    // Doubles the user space on top of the backing scale of 2, so the rectangle below spans 40
    // points and 80 pixels a side.
    ctx.scale(2, 2);
    ctx.setShadow(Size{10, 10}, 0, Color::black());
    ctx.setFillColor(Color::rgba(1, 0, 0));
    ctx.fillRect(Rect{10, 10, 20, 20});  // points 20..60
    // Lets the checks be written in points; pixel() needs device pixels, twice as many.
    auto at = [&](int x, int y) { return ctx.pixel(2 * x, 2 * y); };
    EXPECT_TRUE(near(at(40, 40), 255, 0, 0, 255, 0));
    EXPECT_TRUE(near(at(65, 65), 0, 0, 0, 255, 2)) << describe(at(65, 65));
    // The shadow covers 30 to 70 points. Had the user scale doubled the offset, it would cover 40
    // to 80 and this point would be black.
    EXPECT_TRUE(near(at(75, 75), 255, 255, 255, 255, 0)) << describe(at(75, 75));
    EXPECT_TRUE(near(at(25, 65), 255, 255, 255, 255, 0));
}

// A blur far wider than the picture (a damaged style) spreads the shadow to nothing, quickly
// and without overflowing the blur's window.
TEST(ContextPixels, HugeShadowBlurSpreadsToNothing) {
    // 3e9 is beyond a signed 32-bit integer, and 1.5e9 still fits but its double does not, so the
    // sizes test both the value and sums made from it.
    for (double blur : {1.5e9, 3e9, 2e7}) {
        ImageContext ctx(Size{20, 20}, 1, true);
        ctx.setShadow(Size{0, 0}, blur, Color::black());
        ctx.setFillColor(Color::rgba(1, 0, 0));
        ctx.fillRect(Rect{5, 5, 10, 10});
        EXPECT_TRUE(near(ctx.pixel(10, 10), 255, 0, 0, 255, 2)) << blur;
        // The shadow's darkness is spread so thin that the white background may change by 2 at
        // most.
        EXPECT_TRUE(near(ctx.pixel(2, 2), 255, 255, 255, 255, 2)) << blur << " " << describe(ctx.pixel(2, 2));
    }
}

// A transform that cannot be drawn with (infinite or NaN, as a zoom to fit an empty extent
// gives) is ignored like a singular one: cairo would otherwise fail the whole context and drop
// everything drawn after it.
TEST(ContextPixels, ANonFiniteTransformDoesNotStopLaterDrawing) {
    const double inf = INFINITY, nan = NAN;
    // Each entry puts a bad number in through a different call or matrix field. std::function
    // gives the lambdas one common type, so they fit in one array.
    const std::function<void(ImageContext&)> steps[] = {
        [&](ImageContext& c) { c.scale(inf, inf); },
        [&](ImageContext& c) { c.scale(1, nan); },
        [&](ImageContext& c) { c.translate(nan, 0); },
        [&](ImageContext& c) { c.rotate(inf); },
        [&](ImageContext& c) { c.concat(AffineTransform{nan, 0, 0, 1, 0, 0}); },
        [&](ImageContext& c) { c.concat(AffineTransform{1, 0, 0, 1, inf, 0}); },
    };
    int i = 0;
    for (const auto& step : steps) {
        // A fresh context for each step keeps one failure from spoiling the next.
        ImageContext ctx(Size{20, 20}, 1, true);
        ctx.setFillColor(Color::black());
        ctx.save();
        step(ctx);
        // Draws while the bad transform was just requested. What this paints is left open; it is
        // here because an error in the context could show up on drawing.
        ctx.fillRect(Rect{0, 0, 5, 5});
        ctx.restore();
        ctx.setFillColor(Color::rgba(1, 0, 0));
        ctx.fillRect(Rect{10, 10, 10, 10});
        // The red square is drawn after restore(), so it appears only if the context still works.
        // The step's index in the message tells which entry failed.
        EXPECT_TRUE(near(ctx.pixel(15, 15), 255, 0, 0, 255, 2)) << "step " << i << ": " << describe(ctx.pixel(15, 15));
        ++i;
    }
}

// Rectangles decoded from documents may hold NaN or infinities: an image, a tinted image, an
// ellipse or a stored PDF page in such a rectangle draws nothing, and later drawing goes on.
TEST(ContextPixels, ShapesAndImagesInANonFiniteRectangleDoNotStopLaterDrawing) {
    const double inf = INFINITY, nan = NAN;
    Image image = halves(Color::black(), Color::black());
    // Makes a one-page empty PDF in memory, so the test needs no file. The context is finished
    // before its data is read back as a document.
    PdfContext pdf(Rect{0, 0, 10, 10});
    pdf.beginPage();
    pdf.endPage();
    auto doc = PdfDocument::fromData(pdf.finish());
    // The last step uses `doc` through a reference, so the test stops here if the data could not
    // be read.
    ASSERT_TRUE(doc);
    // The bad value is in the width for four steps and in the origin for the PDF page. The lambdas
    // hold `image` and `doc` by reference, so both must live until the loop ends.
    const std::function<void(ImageContext&)> steps[] = {
        [&](ImageContext& c) { c.drawImage(image, Rect{0, 0, nan, 5}, ImageFit::AspectFit, false); },
        [&](ImageContext& c) { c.drawImage(image, Rect{0, 0, inf, 5}, ImageFit::Stretch, true); },
        [&](ImageContext& c) { c.drawTintedImage(image, Rect{0, 0, nan, 5}, Color::black()); },
        [&](ImageContext& c) { c.fillEllipse(Rect{0, 0, nan, 5}); },
        [&](ImageContext& c) { doc->drawPage(0, c, Rect{nan, 0, 5, 5}); },
    };
    int i = 0;
    for (const auto& step : steps) {
        ImageContext ctx(Size{20, 20}, 1, true);
        // The pair around the step keeps any state it changes out of the red square that follows.
        ctx.save();
        step(ctx);
        ctx.restore();
        ctx.setFillColor(Color::rgba(1, 0, 0));
        ctx.fillRect(Rect{10, 10, 10, 10});
        // Only the later square is checked: a context left in an error state would keep the white
        // background here.
        EXPECT_TRUE(near(ctx.pixel(15, 15), 255, 0, 0, 255, 2)) << "step " << i << ": " << describe(ctx.pixel(15, 15));
        ++i;
    }
}
