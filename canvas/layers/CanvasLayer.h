#pragma once
// A layer view of the canvas: it keeps an unowned back-reference to the canvas (which owns
// it), as the host its layers read (CanvasLayerHost.h), and reads the canvas and its diagram
// afresh on every redraw. Without a canvas there is no layer.
#include <memory>

#include "canvas/layers/CanvasLayerHost.h"
#include "platform/ui/views/View.h"

template <class Self>
class CanvasLayer : public platform::ui::View {
public:
    static std::shared_ptr<Self> initWithParent(CanvasLayerHost* parent, const platform::Rect& frame) {
        if (parent == nullptr) return nullptr;
        auto layer = std::make_shared<Self>(frame);
        layer->setParent(parent);
        return layer;
    }
    explicit CanvasLayer(const platform::Rect& frame) : View(frame) {}
    ~CanvasLayer() override { parent_ = nullptr; }

    CanvasLayerHost* parent() const { return parent_; }
    void setParent(CanvasLayerHost* parent) { parent_ = parent; }

private:
    CanvasLayerHost* parent_ = nullptr;
};
