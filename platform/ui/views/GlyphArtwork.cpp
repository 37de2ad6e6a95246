/*
 * Finds an image by name, trying the cache, then the bundle, then the caller's glyph drawing. The
 * result is cached even when nothing was found, so a missing name costs one search per family and
 * scale.
 */
#include "platform/ui/views/GlyphArtwork.h"

#include <map>
#include <tuple>

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"

namespace platform::ui {

std::optional<Image> bundleImageOrGlyph(const std::string& family, const std::string& name,
                                        const std::function<std::optional<GlyphDrawing>(const std::string&)>& glyphFor) {
    static std::map<std::tuple<std::string, std::string, double>, std::optional<Image>> cache;
    // "back.png" and "back" share one entry; a name that is just ".png" is left whole, so the stem
    // is not empty.
    const std::string stem = name.size() > 4 && name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    const double scale = Device::scale();
    const auto key = std::tuple{family, stem, scale};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<Image> image;
    if (auto path = Bundle::pathForResource(stem, "png")) image = Image::fromFile(*path);
    if (!image) {
        if (auto glyph = glyphFor(stem)) {
            gfx::ImageContext ctx({glyph->side, glyph->side}, scale);
            // Set before draw runs, so a glyph can override any of these for its own strokes.
            ctx.setStrokeColor(gfx::Color::black());
            ctx.setLineWidth(1.5);
            ctx.setLineCap(gfx::LineCap::Round);
            ctx.setLineJoin(gfx::LineJoin::Round);
            glyph->draw(ctx);
            image = ctx.image();
        }
    }
    cache.emplace(key, image);
    return image;
}

}  // namespace platform::ui
