#pragma once
// The in-place editor of an object's name or description on the canvas.
#include "canvas/layers/CanvasLayer.h"

class kivDiagTextEditLayer : public CanvasLayer<kivDiagTextEditLayer> {
public:
    using CanvasLayer::CanvasLayer;

    bool isEditing() const;
    void endEditing();
    // Starts editing the edited object's name or description, as the canvas's text mode says.
    void startEditing();
};
