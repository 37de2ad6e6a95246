#pragma once
// The badge of a material resource (or its picture), in the badge's own colour or in a
// state colour the owner sets.
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

class kivMaterialResource;

class kivMaterialResourceIconView : public platform::ui::View {
public:
    // initWithResource:frame:
    kivMaterialResourceIconView(std::shared_ptr<kivMaterialResource> resource, const platform::Rect& frame);

    const std::shared_ptr<kivMaterialResource>& mtResource() const { return mtResource_; }
    // Shows another resource (redrawn).
    void setMtResource(const std::shared_ptr<kivMaterialResource>& resource);
    const std::optional<platform::gfx::Color>& color() const { return color_; }
    // The state colour; none: the badge's own.
    void setColor(const std::optional<platform::gfx::Color>& color);

private:
    std::shared_ptr<kivMaterialResource> mtResource_;
    std::optional<platform::gfx::Color> color_;
};
