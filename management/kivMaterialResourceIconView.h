#pragma once
// The badge of a material resource: the resource's picture, or its type sign filled in a
// state colour. Outside edit state taps do nothing. Holds the resource it shows.
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

class kivMaterialResource;

// Told about a tap on the badge in edit state (the material resource card).
class kivMaterialResourceIconReceiver {
public:
    virtual ~kivMaterialResourceIconReceiver() = default;
    virtual void editMaterialResourceIcon() = 0;
};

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

    bool isEdit() const { return isEdit_; }
    // Edit state shows an "Edit" band and lets taps reach the receiver; redraws.
    void setIsEdit(bool edit);
    std::shared_ptr<kivMaterialResourceIconReceiver> receiver() const { return receiver_.lock(); }
    void setReceiver(std::weak_ptr<kivMaterialResourceIconReceiver> r) { receiver_ = std::move(r); }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::shared_ptr<kivMaterialResource> mtResource_;
    std::optional<platform::gfx::Color> color_;
    bool isEdit_ = false;
    std::weak_ptr<kivMaterialResourceIconReceiver> receiver_;
};
