#pragma once
// A layer view of the canvas: it keeps an unowned back-reference to the canvas (which owns
// it) and reads the canvas and its diagram afresh on every redraw. Without a canvas there is
// no layer.
#include <memory>

#include "platform/ui/views/View.h"

class kivDiagView;

template <class Self>
class CanvasLayer : public platform::ui::View {
public:
    static std::shared_ptr<Self> initWithParent(kivDiagView* parent, const platform::Rect& frame) {
        if (parent == nullptr) return nullptr;
        auto layer = std::make_shared<Self>(frame);
        layer->setParent(parent);
        return layer;
    }
    explicit CanvasLayer(const platform::Rect& frame) : View(frame) {}
    ~CanvasLayer() override { parent_ = nullptr; }

    kivDiagView* parent() const { return parent_; }
    void setParent(kivDiagView* parent) { parent_ = parent; }

private:
    kivDiagView* parent_ = nullptr;
};
