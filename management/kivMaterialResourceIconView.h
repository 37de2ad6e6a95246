#pragma once
// The badge of a material resource: the resource's picture, or its type sign filled in a
// state colour. Not editable: taps do nothing. Holds the resource it shows.
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

class kivMaterialResource;

class kivMaterialResourceIconView : public platform::ui::View {
public:
    // initWithResource:frame: - a clear badge of the resource (or of none), without a colour.
    kivMaterialResourceIconView(std::shared_ptr<kivMaterialResource> resource, const platform::Rect& frame);

    const std::shared_ptr<kivMaterialResource>& mtResource() const { return mtResource_; }
    // Stores the resource and redraws.
    void setMtResource(std::shared_ptr<kivMaterialResource> resource);
    // The colour of the sign at the next drawing, when the resource has no picture of its
    // own; none: the sign's own colours. Asks for no redraw itself.
    const std::optional<platform::gfx::Color>& color() const { return color_; }
    void setColor(std::optional<platform::gfx::Color> color) { color_ = std::move(color); }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivMaterialResource> mtResource_;
    std::optional<platform::gfx::Color> color_;
};
