#pragma once
// The stroked line glyphs of object types and marks, drawn by icon code into any rectangle
// in the stroke colour the caller set; also a small view that shows one glyph.
#include <cstdint>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

// Icon codes that stand for themselves (every other code draws its type section's glyph).
enum IconCode : int64_t {
    iconDiagram = 1,            // expanded drill-down: down arrow in a rounded frame
    iconProcess = 100,          // rounded frame
    iconResource = 200,         // plain rectangle
    iconLogic = 300,            // house shape
    iconTimeBuffer = 302,       // rectangle with two inner bars
    iconGroup = 303,            // dashed frame with a small box
    iconTrigger = 400,          // arrow-head pentagon
    iconProxy = 401,            // rounded corner shape with an arrow
    iconSupport = 500,          // octagon
    iconDrillDown = 3001,       // collapsed drill-down: right arrow in a rounded frame
    iconGanttMark = 3002,       // dashed rounded frame
    iconContext = 3007,         // open circle with a radius stroke
};

class kivIconView : public platform::ui::View {
public:
    explicit kivIconView(const platform::Rect& frame = {});

    // The glyph of `code` in (x, y, w, h). Sets line width, caps and dash, no colour.
    static void drawIcon(int64_t code, platform::gfx::Context& ctx, const platform::Rect& rect);
    // The code the glyph is chosen by.
    static int64_t normalizedIconCode(int64_t code);

    int64_t iconCode() const { return iconCode_; }
    void setIconCode(int64_t code);
    const std::optional<platform::gfx::Color>& iconColor() const { return iconColor_; }
    // Takes effect at the next redraw.
    void setIconColor(const std::optional<platform::gfx::Color>& color) { iconColor_ = color; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    int64_t iconCode_ = iconResource;
    std::optional<platform::gfx::Color> iconColor_;
};
