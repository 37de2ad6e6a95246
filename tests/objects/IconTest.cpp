// Object icons: code normalisation, the glyph geometry, glyphs drawn into small images, and
// the icon view's colours.
#include <gtest/gtest.h>

#include <map>

#include "objects/kivIconView.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"

namespace {

// A code with a glyph of its own keeps it, as 303 and 401 do; another code falls back to its
// section's base, so 402 and 499 both give 400. Codes past the known ones, such as 999 or 3008,
// end at 500, and negative ones at 0. The two INT64 limits hold the mapping to this at the ends of
// its range.
TEST(Icons, CodesDrawTheirSectionGlyph) {
    const std::map<int64_t, int64_t> cases = {
        {1, 1},       {100, 100},   {101, 100},   {102, 100},  {0, 0},       {200, 200},  {204, 200},
        {300, 300},   {301, 300},   {302, 302},   {303, 303},  {400, 400},   {401, 401},  {402, 400},
        {499, 400},   {500, 500},   {501, 500},   {502, 500},  {999, 500},   {3001, 3001}, {3002, 3002},
        {3007, 3007}, {3008, 500},  {9999, 500},  {-5, 0},     {INT64_MAX, 500}, {INT64_MIN, 0},
    };
    for (const auto& [code, glyph] : cases) EXPECT_EQ(kivIconView::normalizedIconCode(code), glyph) << code;
}

// The x coordinates of the octagon's first two points give its corner cut.
double octagonCut(const platform::Rect& r) {
    platform::gfx::RecordingContext ctx;
    kivIconView::drawIcon(500, ctx, r);
    auto moves = ctx.ops("moveTo");
    auto lines = ctx.ops("lineTo");
    // EXPECT and not ASSERT, since a gtest ASSERT can only be used in a function returning void.
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(lines.size(), 9u);
    // First point X + c + 1, second X + W - c.
    return moves[0].values[0] - (r.x + 1.5) - 1;
}

TEST(Icons, OctagonCutFollowsTheWidth) {
    // The first point lies at x = 8.5 here: 8.5 - 1.5 - 1 gives a cut of 6, a quarter of the
    // width.
    EXPECT_EQ(octagonCut({0, 0, 24, 24}), 6);
    // The height of 30 plays no part: a quarter of it would be 7.5, while the cut is 25 from the
    // width of 100.
    EXPECT_EQ(octagonCut({10, 10, 100, 30}), 25);
}

TEST(Icons, GlyphSettingsAndDashes) {
    platform::gfx::RecordingContext ctx;
    kivIconView::drawIcon(303, ctx, {0, 0, 24, 24});
    // Dashed frame, dash cleared, then the small box with square caps left on.
    auto dashes = ctx.ops("setLineDash");
    ASSERT_EQ(dashes.size(), 2u);
    // The first value is the phase, the rest are the dash lengths; a phase alone, as in the second
    // call, means a solid line again.
    EXPECT_EQ(dashes[0].values, (std::vector<double>{0, 3, 3}));
    EXPECT_EQ(dashes[1].values, (std::vector<double>{0}));
    auto caps = ctx.ops("setLineCap");
    ASSERT_EQ(caps.size(), 1u);
    auto rects = ctx.ops("addRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].values, (std::vector<double>{4.5, 4.5, 15, 7.5}));

    // The context mark: an open circle from 3π/2 to 5π/4 after a short radius stroke.
    platform::gfx::RecordingContext mark;
    kivIconView::drawIcon(3007, mark, {0, 0, 20, 20});
    auto arcs = mark.ops("addArc");
    ASSERT_EQ(arcs.size(), 1u);
    // Centred in the 20 by 20 square with radius 8; the two end angles lie π/4 apart, which is the
    // gap.
    EXPECT_EQ(arcs[0].values, (std::vector<double>{10, 10, 8, 3 * M_PI / 2, 5 * M_PI / 4, 0}));
    EXPECT_EQ(mark.ops("moveTo")[0].values, (std::vector<double>{10, 9}));
}

// Pixels are stored row by row, so (x, y) is at y * size + x; the size itself is not kept.
struct Raster {
    std::vector<platform::Rgba8> pixels;
    int inked = 0;
};

Raster drawn(int64_t code, int size) {
    platform::gfx::ImageContext ctx({double(size), double(size)});
    ctx.setStrokeColor(platform::gfx::Color::black());
    kivIconView::drawIcon(code, ctx, {0, 0, double(size), double(size)});
    Raster r;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            r.pixels.push_back(ctx.pixel(x, y));
            // Only pixels more than half opaque count, which leaves out faint antialiased edges.
            if (r.pixels.back().a > 128) ++r.inked;
        }
    return r;
}

// Compares alpha only, pixel by pixel, so both rasters must have the same size. A pixel at 200
// against one at 100 does not count; 255 against 0 does.
int difference(const Raster& a, const Raster& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += std::abs(a.pixels[i].a - b.pixels[i].a) > 128;
    return n;
}

TEST(Icons, EveryGlyphDrawsAndKindsDiffer) {
    // Each of these normalises to itself, so no two entries share a glyph through a fallback.
    const int64_t codes[] = {200, 100, 1, 3001, 3002, 303, 300, 400, 302, 401, 500, 3007};
    for (int size : {22, 32}) {
        std::vector<Raster> rasters;
        for (int64_t code : codes) {
            rasters.push_back(drawn(code, size));
            // Some ink, never a filled square.
            EXPECT_GT(rasters.back().inked, size) << code << " at " << size;
            // At size 22 the ink must stay between 22 and 363 pixels.
            EXPECT_LT(rasters.back().inked, size * size * 3 / 4) << code << " at " << size;
        }
        // Each pair is compared once, 66 pairs at each size.
        for (size_t i = 0; i < rasters.size(); ++i)
            for (size_t j = i + 1; j < rasters.size(); ++j)
                EXPECT_GT(difference(rasters[i], rasters[j]), 4) << codes[i] << " vs " << codes[j] << " at " << size;
    }
    // The plain rectangle is a frame: its middle stays empty.
    auto r = drawn(200, 24);
    // Row 12, column 12 is the centre; column 1 of the same row lies on the frame's left side.
    EXPECT_LT(r.pixels[12 * 24 + 12].a, 64);
    EXPECT_GT(r.pixels[12 * 24 + 1].a, 128);
}

TEST(Icons, ViewStrokesInItsColourOrBlack) {
    auto view = std::make_shared<kivIconView>(platform::Rect{0, 0, 24, 24});
    EXPECT_EQ(view->iconCode(), 200);
    EXPECT_EQ(view->backgroundColor(), platform::gfx::Color::clear());

    platform::gfx::RecordingContext plain;
    view->drawRect(plain, view->bounds());
    auto strokes = plain.ops("stroke");
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes[0].strokeColor, platform::gfx::Color::black());

    // A template icon tinted by its colour.
    view->setIconCode(401);
    view->setIconColor(platform::gfx::Color{0, 0.5, 1, 1});
    platform::gfx::ImageContext image({24, 24});
    view->drawRect(image, view->bounds());
    int tinted = 0, other = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            auto p = image.pixel(x, y);
            // Partly covered edge pixels are skipped, as their colour need not match the tint
            // closely.
            if (p.a < 200) continue;
            (p.r < 30 && std::abs(p.g - 128) < 30 && p.b > 225) ? ++tinted : ++other;
        }
    EXPECT_GT(tinted, 20);
    // One opaque pixel left black would fail here, so the tint must reach the whole icon.
    EXPECT_EQ(other, 0);
}

}  // namespace
