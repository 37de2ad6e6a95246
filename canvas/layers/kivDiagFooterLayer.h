#pragma once
// Hosts the diagram's footer band, drawn in diagram coordinates.
#include "canvas/layers/CanvasLayer.h"

class kivDiagFooterLayer : public CanvasLayer<kivDiagFooterLayer> {
public:
    using CanvasLayer::CanvasLayer;

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
};
