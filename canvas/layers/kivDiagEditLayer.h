#pragma once
// Draws what the canvas is editing: the moving copy of the edited object, link or selection.
#include "canvas/layers/CanvasLayer.h"

class kivDiagEditLayer : public CanvasLayer<kivDiagEditLayer> {
public:
    using CanvasLayer::CanvasLayer;

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    // Whether this layer draws the edited objects (the moving copy); while it does not, the
    // object layer draws them in place, so an object being edited never disappears.
    bool drawsEditedObjects() const;
};
