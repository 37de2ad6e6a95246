#include "platform/graphics/Shadow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::gfx {

namespace {

// Largest mask we rasterise; bigger shadows lose resolution instead of memory.
constexpr double kMaxMaskPixels = 4096.0 * 4096.0;

// One box pass of radius r along a line of `n` values `step` apart. The window may be far
// wider than the line (a huge blur): the arithmetic is 64-bit and the first sum only walks
// the part of the window that lies on the line, so the pass stays O(n).
void boxLine(std::uint8_t* line, int n, std::ptrdiff_t step, std::int64_t r, std::vector<std::uint8_t>& tmp) {
    tmp.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) tmp[static_cast<std::size_t>(i)] = line[i * step];
    const std::int64_t window = 2 * r + 1;
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i <= std::min<std::int64_t>(r, n - 1); ++i) sum += tmp[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) {
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        std::int64_t add = i + r + 1, drop = i - r;
        if (add < n) sum += tmp[static_cast<std::size_t>(add)];
        if (drop >= 0) sum -= tmp[static_cast<std::size_t>(drop)];
    }
}

}  // namespace

void blurAlpha(cairo_surface_t* surface, double sigma) {
    if (!(sigma > 0.3)) return;  // also NaN
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    bool a8 = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    if (!data || w <= 0 || h <= 0) return;
    // Three box passes of this radius give the Gaussian's variance.
    // Capped far past any line, so the conversion is defined; a window that wide spreads
    // the line to its mean over the window, as the uncapped one would (to the pixel).
    constexpr double kMaxRadius = 1e12;
    const double radius = std::min(std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2), kMaxRadius);
    const std::int64_t r = std::max<std::int64_t>(1, static_cast<std::int64_t>(radius));
    std::ptrdiff_t px = a8 ? 1 : 4;
    // In ARGB32 only the alpha byte matters for masks (little-endian: byte 3).
    std::ptrdiff_t channel = a8 ? 0 : 3;
    std::vector<std::uint8_t> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxLine(data + std::ptrdiff_t(y) * stride + channel, w, px, r, tmp);
        for (int x = 0; x < w; ++x) boxLine(data + x * px + channel, h, stride, r, tmp);
    }
    cairo_surface_mark_dirty(surface);
}

void paintShadow(cairo_t* cr, const AffineTransform& userToBase, const Rect& shapeBase, const Rect& clipBase,
                 double resolution, const ShadowSpec& spec, const std::function<void(cairo_t*)>& drawShape) {
    double pad = std::ceil(spec.blur * 1.5) + 1;
    Rect area = shapeBase.offset(spec.offset.width, spec.offset.height).inset(-pad, -pad);
    area = area.intersection(clipBase.inset(-1, -1)).integral();
    if (area.isEmpty()) return;
    double res = resolution;
    if (area.width * area.height * res * res > kMaxMaskPixels) res = std::sqrt(kMaxMaskPixels / (area.width * area.height));
    int w = std::max(1, static_cast<int>(std::ceil(area.width * res)));
    int h = std::max(1, static_cast<int>(std::ceil(area.height * res)));

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* mcr = cairo_create(mask);
    // mask pixel = res * (base point + offset - area origin)
    cairo_matrix_t m;
    cairo_matrix_init(&m, userToBase.a * res, userToBase.b * res, userToBase.c * res, userToBase.d * res,
                      (userToBase.tx + spec.offset.width - area.x) * res,
                      (userToBase.ty + spec.offset.height - area.y) * res);
    cairo_set_matrix(mcr, &m);
    drawShape(mcr);
    cairo_destroy(mcr);

    blurAlpha(mask, spec.blur / 2 * res);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_scale(cr, 1 / res, 1 / res);
    cairo_set_source_rgba(cr, spec.color.r, spec.color.g, spec.color.b, spec.color.a);
    cairo_mask_surface(cr, mask, area.x * res, area.y * res);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

}  // namespace platform::gfx
