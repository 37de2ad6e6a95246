#pragma once
// The completion overlay's panel: a translucent green rounded rectangle inset by 30 points,
// drawn behind the overlay's texts.
#include "platform/ui/views/View.h"

class kivCompleteForeView : public platform::ui::View {
public:
    explicit kivCompleteForeView(const platform::Rect& frame);
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
};
