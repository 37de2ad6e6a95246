/*
 * Applies a paint to a context as a plain colour or a repeated tile; strokes use the colour alone,
 * so a pattern paint strokes in its tile's mean.
 */
#include "platform/graphics/Paint.h"

#include "platform/graphics/Context.h"

namespace platform::gfx {

Paint Paint::patternFrom(const Image& tile) {
    double sum[4] = {0, 0, 0, 0};
    const int w = tile.pixelWidth(), h = tile.pixelHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba8 p = tile.pixel(x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            sum[3] += p.a;
        }
    }
    // Channels are averaged separately, not weighted by alpha: reds 255 and 0 give 255 / 510 =
    // 0.5. A tile without pixels gives black.
    const double n = static_cast<double>(w) * h * 255.0;
    Paint paint(n > 0 ? Color{sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n} : Color::black());
    paint.pattern = tile;
    return paint;
}

void Paint::setFill(Context& ctx) const {
    if (pattern) {
        // The plain colour first, so fillColor() answers the tile's mean.
        ctx.setFillColor(color);
        ctx.setFillPattern(*pattern);
    } else {
        ctx.setFillColor(color);
    }
}

void Paint::setStroke(Context& ctx) const { ctx.setStrokeColor(color); }

}  // namespace platform::gfx
