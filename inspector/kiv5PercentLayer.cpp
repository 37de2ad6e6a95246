/*
 * Paints a percentage as a cube that fills with slabs from the bottom up. drawRect derives the
 * cube's size from the view's height, then paints in three passes: hidden edges, slabs, visible
 * edges. Since nothing sorts by depth, this order alone decides what covers what. draw5Percents
 * paints one slab at the point and scale it is given, using whatever alpha the caller has set. A
 * new percentage or a new layout only asks for a redraw; no geometry is kept between draws.
 */
#include "inspector/kiv5PercentLayer.h"

#include "platform/graphics/Context.h"

using platform::Point;

namespace five_percent_layer {

constexpr double kRoot2 = 1.414213562373;
constexpr double kOnePlusRoot2 = 2.414213562373;
// Distances from the cube's bottom and top edges to the view's.
constexpr double kBottomGap = 25;
constexpr double kTop = 30;
constexpr double kSlabStep = 0.2;
constexpr int kLevels = 5;

platform::gfx::Color leftFace() { return platform::gfx::Color::rgba(0.33, 0.62, 0.93); }
platform::gfx::Color rightFace() { return platform::gfx::Color::rgba(0.20, 0.45, 0.78); }
platform::gfx::Color topFace() { return platform::gfx::Color::rgba(0.60, 0.80, 1.0); }
platform::gfx::Color edges() { return platform::gfx::Color::rgba(0.35, 0.35, 0.40); }

void dashed(platform::gfx::Context& ctx) { ctx.setLineDash(0, {5, 5}); }

}  // namespace five_percent_layer

kiv5PercentLayer::kiv5PercentLayer(const platform::Rect& frame) : View(frame) {}

void kiv5PercentLayer::setPercent(int64_t percent) {
    // Stored as given, without a range check: drawRect paints no slab for 0 or less and all 20 for
    // 100 or more.
    percent_ = percent;
    setNeedsDisplay();
}

void kiv5PercentLayer::layoutSubviews() {
    View::layoutSubviews();
    // The whole drawing is scaled from the bounds, so a new size needs a new drawing.
    setNeedsDisplay();
}

void kiv5PercentLayer::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    const double W = bounds().width, H = bounds().height;
    const double r = five_percent_layer::kRoot2;
    // Seen from above a corner, the cube is s * (1 + root 2) high: its top face takes s * root 2
    // and an upright edge s. The 55 is the two gaps, 25 and 30. A view about 296.4 high gives s =
    // 100.
    const double s = static_cast<float>((H - 55) / five_percent_layer::kOnePlusRoot2);
    // Half the height of the top face, which is the rise of each slanted edge; for s = 100 it is
    // about 70.7.
    const double a = s / r;
    const double x0 = (W - 2 * s) / 2;
    const double bottom = H - five_percent_layer::kBottomGap, top = five_percent_layer::kTop;

    ctx.save();
    ctx.setLineWidth(0.5);
    ctx.setStrokeColor(five_percent_layer::edges());
    five_percent_layer::dashed(ctx);
    ctx.beginPath();
    // The three edges that meet at the far bottom corner, which lies 2a above the near one.
    ctx.moveTo(x0, bottom - a);
    ctx.lineTo(x0 + s, bottom - s * r);
    ctx.lineTo(x0 + 2 * s, bottom - a);
    ctx.moveTo(x0 + s, bottom - s * r);
    ctx.lineTo(x0 + s, top);
    ctx.stroke();

    ctx.setLineDash(0, {});
    static constexpr int kPositions[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // back, left, right, front
    // The break leaves only the inner loop; this flag ends the outer one as well.
    bool more = true;
    for (int i = 0; i < five_percent_layer::kLevels && more; ++i) {
        for (const auto& jk : kPositions) {
            // The slab's number from 0 to 19, counted up through the levels. The loop variable
            // must stay a reference into the array for the subtraction to give its index.
            const int64_t m = i * 4 + (&jk - kPositions);
            const int64_t band = 5 * m;
            if (band >= percent_) {
                more = false;
                break;
            }
            const int64_t left = percent_ - band;
            // For 37 percent, slabs 0 to 6 are opaque, the one starting at 35 gets alpha 2 / 5 =
            // 0.4, and the one starting at 40 ends the loop.
            ctx.setAlpha(left >= 5 ? 1.0 : static_cast<double>(left) / 5.0);
            const int j = jk[0], k = jk[1];
            const double x = x0 + s + (j - k) * s / 2;
            // The back slab's near corner is the middle of the floor, the side slabs sit a / 2
            // lower and the front one a lower, at the cube's bottom corner. Each level rises by
            // 0.2 s.
            const double y = bottom - a + (j + k) * (s / 2) / r - five_percent_layer::kSlabStep * s * i;
            draw5Percents(ctx, Point{x, y}, static_cast<float>(s));
        }
    }

    // The last slab may have left a faded alpha, which would also fade the edges.
    ctx.setAlpha(1);
    five_percent_layer::dashed(ctx);
    ctx.beginPath();
    ctx.moveTo(x0 + s, top);
    ctx.lineTo(x0 + 2 * s, top + a);
    ctx.lineTo(x0 + 2 * s, bottom - a);
    ctx.lineTo(x0 + s, bottom);
    ctx.lineTo(x0, bottom - a);
    ctx.lineTo(x0, top + a);
    ctx.lineTo(x0 + s, top);
    ctx.moveTo(x0, top + a);
    ctx.lineTo(x0 + s, top + s * r);
    ctx.lineTo(x0 + 2 * s, top + a);
    ctx.moveTo(x0 + s, top + s * r);
    ctx.lineTo(x0 + s, bottom);
    ctx.stroke();
    ctx.restore();
}

void kiv5PercentLayer::draw5Percents(platform::gfx::Context& ctx, Point p, float height) {
    const double h = height, x = p.x, y = p.y;
    // Half a slab's top is h / (2 r) high; its sides are 0.2 h.
    constexpr double kSideTop = 0.5535533905932974, kSideBottom = 0.3535533905932975;
    // Both are 0.2 + 1 / root 2, the far corner of the slab's top. They differ only from the
    // fourteenth decimal on, so the outline closes with no visible gap.
    constexpr double kTopVertex = 0.9071067811865001, kTopClose = 0.9071067811865949;
    ctx.setFillColor(five_percent_layer::leftFace());
    ctx.beginPath();
    ctx.moveTo(x, y - 0.2 * h);
    ctx.lineTo(x - h / 2, y - kSideTop * h);
    ctx.lineTo(x - h / 2, y - kSideBottom * h);
    ctx.lineTo(x, y);
    ctx.closePath();
    ctx.fill();
    ctx.setFillColor(five_percent_layer::rightFace());
    ctx.beginPath();
    ctx.moveTo(x, y - 0.2 * h);
    ctx.lineTo(x + h / 2, y - kSideTop * h);
    ctx.lineTo(x + h / 2, y - kSideBottom * h);
    ctx.lineTo(x, y);
    ctx.closePath();
    ctx.fill();
    ctx.setFillColor(five_percent_layer::topFace());
    ctx.beginPath();
    ctx.moveTo(x, y - kTopVertex * h);
    ctx.lineTo(x + h / 2, y - kSideTop * h);
    ctx.lineTo(x, y - 0.2 * h);
    ctx.lineTo(x - h / 2, y - kSideTop * h);
    ctx.lineTo(x, y - kTopClose * h);
    ctx.closePath();
    ctx.fill();
}
