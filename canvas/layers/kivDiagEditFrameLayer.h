#pragma once
// Draws the frames, handles and rubber bands of the edit, and marks a refused place, a drop
// target and the focus.
#include "canvas/layers/CanvasLayer.h"

class kivDiagEditFrameLayer : public CanvasLayer<kivDiagEditFrameLayer> {
public:
    using CanvasLayer::CanvasLayer;

    // The edited rectangle is refused here, the object would drop into another, the focus mark.
    bool isWrong() const { return isWrong_; }
    void setIsWrong(bool v) { isWrong_ = v; }
    bool isDrop() const { return isDrop_; }
    void setIsDrop(bool v) { isDrop_ = v; }
    bool isFocus() const { return isFocus_; }
    void setIsFocus(bool v) { isFocus_ = v; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    bool isWrong_ = false, isDrop_ = false, isFocus_ = false;
};
