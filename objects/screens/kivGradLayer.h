#pragma once
// The thin grey strip between the colour screen's header and its palette.
#include "platform/ui/views/View.h"

class kivGradLayer : public platform::ui::View {
public:
    explicit kivGradLayer(const platform::Rect& frame = {});
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
};
