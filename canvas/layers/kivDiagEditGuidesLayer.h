#pragma once
// Draws the alignment guides of the object being moved or sized.
#include "canvas/layers/CanvasLayer.h"

class kivDiagEditGuidesLayer : public CanvasLayer<kivDiagEditGuidesLayer> {
public:
    using CanvasLayer::CanvasLayer;

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
};
