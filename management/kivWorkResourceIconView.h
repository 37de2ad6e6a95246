#pragma once
// A transparent view drawing a work resource's sign or image.
#include <memory>

#include "platform/ui/views/View.h"

class kivWorkResource;

class kivWorkResourceIconView : public platform::ui::View {
public:
    // initWithResource:frame:
    kivWorkResourceIconView(std::shared_ptr<kivWorkResource> resource, const platform::Rect& frame);

    const std::shared_ptr<kivWorkResource>& workResource() const { return resource_; }
    void setWorkResource(std::shared_ptr<kivWorkResource> resource);
    void setIsGhostSign(bool v) { isGhostSign_ = v; }
    void setIsLightContent(bool v) { isLightContent_ = v; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivWorkResource> resource_;
    bool isGhostSign_ = false;
    bool isLightContent_ = false;
};
