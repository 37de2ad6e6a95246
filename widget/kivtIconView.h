#pragma once
// One small stroked glyph leading a line of the widget: 3001 go to the object (an arrow in a
// rounded frame), 3002 a folder; any other code a plain frame. Strokes in `iconColor`, or
// opaque black without one.
#include <cstdint>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

class kivtIconView : public platform::ui::View {
public:
    static constexpr std::int64_t kGoToObjectIcon = 3001;
    static constexpr std::int64_t kFolderIcon = 3002;

    explicit kivtIconView(const platform::Rect& frame = {});

    std::int64_t iconCode() const { return iconCode_; }
    void setIconCode(std::int64_t code);  // redraws
    const std::optional<platform::gfx::Color>& iconColor() const { return iconColor_; }
    void setIconColor(std::optional<platform::gfx::Color> color) { iconColor_ = color; }  // no redraw

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    // Strokes the glyph of `code` in `rect` in the context's current stroke colour; sets line
    // widths only.
    static void drawIcon(std::int64_t code, platform::gfx::Context& ctx, const platform::Rect& rect);

private:
    std::int64_t iconCode_ = 0;
    std::optional<platform::gfx::Color> iconColor_;
};
