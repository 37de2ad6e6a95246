#pragma once
// A dashed circle that flashes where a touch lands; invisible and untouchable otherwise.
#include "platform/ui/views/View.h"

class kivDiagFlashLayer : public platform::ui::View {
public:
    static constexpr double kFadeDuration = 0.2;

    explicit kivDiagFlashLayer(const platform::Rect& frame);
    // Shows the flash centred on `p` (canvas coordinates) and fades it out.
    void flashAt(const platform::Point& p);
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
};
