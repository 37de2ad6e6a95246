#pragma once
// Hosts the diagram's header band at the top of the canvas and answers whether a touch falls
// on its title area (as wide as the header drawing last reported, the view's width before).
#include "canvas/layers/CanvasLayer.h"

class kivDiagHeaderLayer : public CanvasLayer<kivDiagHeaderLayer> {
public:
    using CanvasLayer::CanvasLayer;

    float hSpan() const { return hSpan_; }

    // (frame x, frame y, hSpan, frame height); hSpan starts as the bounds width.
    platform::Rect headerTouchRect();
    // `p` in the canvas's coordinates.
    bool isHeaderTouch(const platform::Point& p);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    float hSpan_ = 0;
};
