#pragma once
// The sample of the chosen colour over a checkerboard, so a translucent colour shows how
// translucent it is. Setting a component does not redraw; the owner asks for that.
#include "platform/ui/views/View.h"

class kivColorSampleLayer : public platform::ui::View {
public:
    explicit kivColorSampleLayer(const platform::Rect& frame = {});

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    double colorRed() const { return colorRed_; }
    void setColorRed(double v) { colorRed_ = v; }
    double colorGreen() const { return colorGreen_; }
    void setColorGreen(double v) { colorGreen_ = v; }
    double colorBlue() const { return colorBlue_; }
    void setColorBlue(double v) { colorBlue_ = v; }
    double colorAlpha() const { return colorAlpha_; }
    void setColorAlpha(double v) { colorAlpha_ = v; }

private:
    double colorRed_ = 0, colorGreen_ = 0, colorBlue_ = 0, colorAlpha_ = 0;
};
