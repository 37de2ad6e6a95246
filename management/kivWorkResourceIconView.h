#pragma once
// A work resource as a small rounded square: its picture filling the square (centred, the
// overflow cut off), or the sign of its kind. In edit state a dark band with "Edit" across
// the bottom, and a tap asks the receiver to change the picture. Light content draws for a
// dark background; ghost mode draws a person sign when no resource is set.
#include <memory>

#include "platform/ui/views/View.h"

class kivWorkResource;

// Told about a tap on the picture in edit state (the work resource card).
class kivWorkResourceIconReceiver {
public:
    virtual ~kivWorkResourceIconReceiver() = default;
    virtual void editWorkResourceIcon() = 0;
};

class kivWorkResourceIconView : public platform::ui::View {
public:
    // initWithResource:frame:
    kivWorkResourceIconView(std::shared_ptr<kivWorkResource> resource, const platform::Rect& frame);

    const std::shared_ptr<kivWorkResource>& workResource() const { return resource_; }
    void setWorkResource(std::shared_ptr<kivWorkResource> resource);
    bool isEdit() const { return isEdit_; }
    void setIsEdit(bool edit);
    bool isGhostSign() const { return isGhostSign_; }
    void setIsGhostSign(bool v) { isGhostSign_ = v; }
    bool isLightContent() const { return isLightContent_; }
    void setIsLightContent(bool v) { isLightContent_ = v; }
    std::shared_ptr<kivWorkResourceIconReceiver> receiver() const { return receiver_.lock(); }
    void setReceiver(std::weak_ptr<kivWorkResourceIconReceiver> receiver) { receiver_ = std::move(receiver); }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::shared_ptr<kivWorkResource> resource_;
    bool isEdit_ = false;
    bool isGhostSign_ = false;
    bool isLightContent_ = false;
    std::weak_ptr<kivWorkResourceIconReceiver> receiver_;
};
