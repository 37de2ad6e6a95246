#pragma once
// A location's icon, or its type sign when it has none, on a rounded grey ground; in edit
// state a dark band with "Edit" across the bottom. A tap in edit state asks the receiver to
// edit the icon; otherwise the view ignores touches.
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

class kivLocation;

// The owner asked to replace the icon (the location editor).
class kivLocationIconReceiver {
public:
    virtual ~kivLocationIconReceiver() = default;
    virtual void editLocationIcon() = 0;
};

class kivLocationIconView : public platform::ui::View {
public:
    // initWithLocation:frame:
    kivLocationIconView(std::shared_ptr<kivLocation> location, const platform::Rect& frame);

    const std::shared_ptr<kivLocation>& location() const { return location_; }
    void setLocation(std::shared_ptr<kivLocation> location);
    const std::optional<platform::gfx::Color>& color() const { return color_; }
    void setColor(std::optional<platform::gfx::Color> color);
    bool isEdit() const { return isEdit_; }
    void setIsEdit(bool edit);
    std::shared_ptr<kivLocationIconReceiver> receiver() const { return receiver_.lock(); }
    void setReceiver(std::weak_ptr<kivLocationIconReceiver> receiver) { receiver_ = std::move(receiver); }

    // The corner radius of a view of this height (height × 5 / 60, halves away from zero).
    static double cornerRadius(double height);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::shared_ptr<kivLocation> location_;
    std::optional<platform::gfx::Color> color_;
    bool isEdit_ = false;
    std::weak_ptr<kivLocationIconReceiver> receiver_;
};
