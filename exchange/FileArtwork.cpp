/*
 * Draws a small fixed set of icons in code and hands them out as images by name. A table maps each
 * name to a square canvas size and a drawing function; the lookup strips a ".png" ending, prepares
 * a context with shared stroke settings, runs the drawing and keeps the result. The cache key
 * includes the device scale, so a change of scale leads to a new drawing instead of a reused
 * image.
 */
#include "exchange/FileArtwork.h"

#include <functional>
#include <map>

#include "objects/PathPainting.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"

namespace fileartwork {

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;

struct Glyph {
    // The canvas is a square of this side, and the coordinates in `draw` are laid out for it:
    // changing one means changing the other.
    double side;
    // Starts with a black stroke 1.5 wide with round caps and joins, set by fileArtwork. No fill
    // colour is set there, so a drawing that fills sets its own first.
    std::function<void(Context&)> draw;
};

// A cube seen from above-left, its faces in the colour at three strengths.
void cube(Context& c, const Color& tint) {
    // Scales the three colour channels and keeps the face opaque: blue 0.95 at strength 0.6
    // becomes 0.57.
    auto face = [&](std::initializer_list<platform::Point> points, double strength) {
        c.setFillColor(Color::rgba(tint.r * strength, tint.g * strength, tint.b * strength, 1));
        c.beginPath();
        addPolyline(c, points, true);
        c.fill();
    };
    // The three faces meet at (15, 14) and share their edges' end points; moving a corner means
    // moving it in each face that names it.
    face({{15, 2}, {28, 8}, {15, 14}, {2, 8}}, 1.0);
    face({{2, 8}, {15, 14}, {15, 28}, {2, 22}}, 0.8);
    face({{15, 14}, {28, 8}, {28, 22}, {15, 28}}, 0.6);
}

const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> table{
        {"PlenvioCube", {30, [](Context& c) { cube(c, Color::rgba(0.20, 0.50, 0.95)); }}},
        {"reportsCube", {30, [](Context& c) { cube(c, Color::rgba(0.90, 0.35, 0.25)); }}},
        {"ganttCube", {30, [](Context& c) { cube(c, Color::rgba(0.30, 0.70, 0.35)); }}},
        {"blankCube", {30, [](Context& c) { cube(c, Color::white(0.75)); }}},
        {"lntFile",
         {30,
          [](Context& c) {
              // A page with a folded corner and a zipper down its middle.
              c.setFillColor(Color::white(1));
              c.setStrokeColor(Color::rgba(0.45, 0.35, 0.75));
              c.setLineWidth(1.5);
              c.beginPath();
              addPolyline(c, {{6, 2}, {19, 2}, {25, 8}, {25, 28}, {6, 28}}, true);
              c.fillStroke();
              c.beginPath();
              // An open line, stroked only: the fold shows as two edges over the white page.
              addPolyline(c, {{19, 2}, {19, 8}, {25, 8}});
              c.stroke();
              // The fill was white for the page; the zipper needs the outline's colour.
              c.setFillColor(Color::rgba(0.45, 0.35, 0.75));
              for (double y = 6; y < 24; y += 4) c.fillRect(Rect{y / 4 == 2 ? 13.0 : 12.0, y, 3, 2});
              c.fillRect(Rect{11, 22, 5, 4});
          }}},
        {"actShare",
         {22,
          [](Context& c) {
              // The tray, the shaft and the arrow head go into one path, so a single stroke draws
              // them in the caller's line style.
              c.beginPath();
              addPolyline(c, {{7, 9}, {4, 9}, {4, 20}, {18, 20}, {18, 9}, {15, 9}});
              addPolyline(c, {{11, 14}, {11, 2}});
              addPolyline(c, {{7, 6}, {11, 2}, {15, 6}});
              c.stroke();
          }}},
        {"dveMinus",
         {22,
          [](Context& c) {
              c.beginPath();
              c.addEllipse(Rect{3, 3, 16, 16});
              addPolyline(c, {{7, 11}, {15, 11}});
              c.stroke();
          }}},
        {"dveDrillDown",
         {22,
          [](Context& c) {
              c.beginPath();
              c.addRect(Rect{3, 3, 16, 16});
              addPolyline(c, {{11, 6}, {11, 15}});
              addPolyline(c, {{7, 11}, {11, 15}, {15, 11}});
              c.stroke();
          }}},
    };
    return table;
}

}  // namespace fileartwork

std::optional<platform::Image> fileArtwork(const std::string& name) {
    // Drawn once per name and scale (tests and hosts change the scale).
    static std::map<std::pair<std::string, double>, std::optional<platform::Image>> cache;
    // "lntFile.png" and "lntFile" share one entry. The ending is matched in lower case only, and a
    // bare ".png" stays as it is.
    const std::string stem = name.size() > 4 && name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    const double scale = platform::ui::Device::scale();
    // A hit may hold an empty optional: a name without a drawing is remembered too.
    if (auto it = cache.find({stem, scale}); it != cache.end()) return it->second;
    std::optional<platform::Image> image;
    if (auto it = fileartwork::glyphs().find(stem); it != fileartwork::glyphs().end()) {
        const double side = it->second.side;
        platform::gfx::ImageContext ctx({side, side}, scale);
        ctx.setStrokeColor(platform::gfx::Color::black());
        ctx.setLineWidth(1.5);
        ctx.setLineCap(platform::gfx::LineCap::Round);
        ctx.setLineJoin(platform::gfx::LineJoin::Round);
        it->second.draw(ctx);
        image = ctx.image();
    }
    cache.emplace(std::pair{stem, scale}, image);
    return image;
}
