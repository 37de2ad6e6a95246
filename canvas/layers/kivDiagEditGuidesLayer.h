#pragma once
// Draws the alignment guides of the object being moved or sized.
#include "canvas/layers/CanvasLayer.h"

class kivDiagEditGuidesLayer : public CanvasLayer<kivDiagEditGuidesLayer> {
public:
    using CanvasLayer::CanvasLayer;

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    // Guides through a corner, along a vertical or horizontal line, along a rectangle; off.
    void setPoint(const platform::Point& p);
    void setX(double x);
    void setY(double y);
    void setRect(const platform::Rect& r);
    void guidesOff();
};
