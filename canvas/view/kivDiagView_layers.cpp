// The diagram's layers on the canvas: the active layer in the object view, and up to three
// neighbours as faint offset sheets - the layer before it over the object view, the next two
// below it - which slide into their new places when the active layer changes.
//
// Rules that hold:
// - Each of the four object views shows a different layer; a view exists only while its
//   layer does. At rest: over (-d, alpha 0.07), object view (0, 1), sub (d, 0.3), second sub
//   (2d, 0.1), d being the diagram's layer offset.
// - A slide reuses every view that already shows one of the new four layers; only missing
//   views are made, and only views no longer needed are removed (when the slide ends).
// - While the sheets slide the object views draw the edited items too and the edit view is
//   invisible.
#include <cstdlib>

#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/ui/views/Animations.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace canvas_layers {

Rect at(double offset, const Rect& b) { return Rect{offset, offset, b.width, b.height}; }

void removeView(std::shared_ptr<kivDiagObjectLayer>& view) {
    if (!view) return;
    view->setParent(nullptr);
    view->removeFromSuperview();
    view.reset();
}

}  // namespace canvas_layers

std::shared_ptr<kivDiagObjectLayer> kivDiagView::makeLayerView(int64_t layer, const Rect& frame, double alpha) {
    auto view = kivDiagObjectLayer::initWithParent(this, frame);
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view->setUserInteractionEnabled(false);
    view->setAlpha(alpha);
    view->setActiveLayer(layer);
    view->setNeedsDisplay();
    return view;
}

kivDiagObjectLayer* kivDiagView::layerViewForLayer(int64_t layer) const {
    for (const auto& v : {objectLayer_, objectOverLayer_, objectSubLayer_, objectSub2Layer_}) {
        if (v && v->activeLayer() == layer) return v.get();
    }
    return nullptr;
}

void kivDiagView::layersDidChanged(bool animated) {
    if (!diagramm_ || !objectLayer_) return;
    const auto& layers = diagramm_->kivLayers();
    if (!layers) {
        canvas_layers::removeView(objectOverLayer_);
        canvas_layers::removeView(objectSubLayer_);
        canvas_layers::removeView(objectSub2Layer_);
        objectLayer_->setActiveLayer(0);
        return;
    }
    const int64_t L = diagramm_->activeLayer();
    const int64_t O = objectLayer_->activeLayer();
    const int64_t N = static_cast<int64_t>(layers->size());
    const Rect b = bounds();
    const double d = kivDiagramm::layerOffset().x;
    if ((editedObject_ && editedObject_ != diagramm_ && !editedObject_->isInLayer(L)) ||
        (editedLink_ && static_cast<int64_t>(editedLink_->layer()) != L)) {
        cancelCurrentMode();
    }
    if (!animated || L == O) {
        placeLayersAtRest(L, N, b, d);
        updateObjectsLayers();
        return;
    }
    slideLayers(L, O, N, b, d);
}

void kivDiagView::placeLayersAtRest(int64_t L, int64_t N, const Rect& b, double d) {
    using canvas_layers::at;
    objectLayer_->setActiveLayer(L);
    // Over the object view, then below it, then below the sub view.
    struct Neighbour {
        std::shared_ptr<kivDiagObjectLayer>& view;
        int64_t layer;
        bool exists;
        double offset, alpha;
    };
    Neighbour neighbours[] = {
        {objectOverLayer_, L - 1, L >= 1, -d, kOverLayerAlpha},
        {objectSubLayer_, L + 1, L + 1 < N, d, kSubLayerAlpha},
        {objectSub2Layer_, L + 2, L + 2 < N, 2 * d, kSub2LayerAlpha},
    };
    for (auto& n : neighbours) {
        if (!n.exists) {
            canvas_layers::removeView(n.view);
            continue;
        }
        if (!n.view) {
            n.view = makeLayerView(n.layer, at(n.offset, b), n.alpha);
            if (&n.view == &objectOverLayer_) {
                insertSubviewAbove(n.view, objectLayer_.get());
            } else if (&n.view == &objectSubLayer_) {
                insertSubviewBelow(n.view, objectLayer_.get());
            } else {
                insertSubviewBelow(n.view, objectSubLayer_ ? objectSubLayer_.get() : objectLayer_.get());
            }
        } else {
            n.view->setFrame(at(n.offset, b));
            n.view->setAlpha(n.alpha);
            n.view->setActiveLayer(n.layer);
        }
    }
}

// The slide: k layers on, the sheets move by s.
void kivDiagView::slideLayers(int64_t L, int64_t O, int64_t N, const Rect& b, double d) {
    const int64_t k = L - O;
    const double s = static_cast<double>(k) * d;
    const LayerSheets old{objectOverLayer_, objectLayer_, objectSubLayer_, objectSub2Layer_};
    bool reusedObject = false;
    const LayerSheets next = sheetsForSlide(old, L, O, N, s, b, d, reusedObject);
    if (!reusedObject) next.object->setNeedsDisplay();
    for (const auto& [view, layer] :
         {std::pair{next.over, L - 1}, std::pair{next.sub, L + 1}, std::pair{next.sub2, L + 2}}) {
        if (!view) continue;
        view->setActiveLayer(layer);
        view->setNeedsDisplay();
    }
    if (reusedObject) next.object->setActiveLayer(L);

    // The old views that are not reused, with where they slide to.
    std::vector<std::pair<std::shared_ptr<kivDiagObjectLayer>, double>> apart;
    for (const auto& [view, place] : {std::pair{old.over, -d - s}, std::pair{old.object, -s},
                                      std::pair{old.sub, d - s}, std::pair{old.sub2, 2 * d - s}}) {
        if (!view || view == next.object || view == next.over || view == next.sub || view == next.sub2) continue;
        apart.emplace_back(view, place);
    }
    objectLayer_ = next.object;
    objectOverLayer_ = next.over;
    objectSubLayer_ = next.sub;
    objectSub2Layer_ = next.sub2;
    isDrawEdited_ = true;
    editLayer_->setAlpha(0);
    animateSlide(std::llabs(k), std::move(apart), b, d);
}

kivDiagView::LayerSheets kivDiagView::sheetsForSlide(const LayerSheets& old, int64_t L, int64_t O, int64_t N,
                                                     double s, const Rect& b, double d, bool& reusedObject) {
    using canvas_layers::at;
    auto reuse = [&](int64_t layer) -> std::shared_ptr<kivDiagObjectLayer> {
        for (const auto& v : {old.object, old.over, old.sub, old.sub2})
            if (v && v->activeLayer() == layer) return v;
        return nullptr;
    };
    LayerSheets next;
    next.object = reuse(L);
    reusedObject = next.object != nullptr;
    if (!next.object) {
        next.object = makeLayerView(L, at(s, b), 0);
        if (L > O) {
            const View* below = old.sub2 ? old.sub2.get() : old.sub ? old.sub.get() : old.object.get();
            insertSubviewBelow(next.object, below);
        } else {
            const View* above = old.over ? old.over.get() : old.object.get();
            insertSubviewAbove(next.object, above);
        }
    }
    if (L >= 1) {
        next.over = reuse(L - 1);
        if (!next.over) {
            next.over = makeLayerView(L - 1, at(s - d, b), 0);
            insertSubviewAbove(next.over, next.object.get());
        }
    }
    if (L + 1 < N) {
        next.sub = reuse(L + 1);
        if (!next.sub) {
            next.sub = makeLayerView(L + 1, at(s + d, b), 0);
            insertSubviewBelow(next.sub, next.object.get());
        }
    }
    if (L + 2 < N) {
        next.sub2 = reuse(L + 2);
        if (!next.sub2) {
            next.sub2 = makeLayerView(L + 2, at(s + 2 * d, b), 0);
            insertSubviewBelow(next.sub2, next.sub ? next.sub.get() : next.object.get());
        }
    }
    return next;
}

// The sheets move to their places at rest while the old ones slide apart and fade; the old
// ones go when the slide ends.
void kivDiagView::animateSlide(int64_t steps, std::vector<std::pair<std::shared_ptr<kivDiagObjectLayer>, double>> apart,
                               const Rect& b, double d) {
    using canvas_layers::at;
    AnimationOptions options;
    options.curve = AnimationCurve::Linear;
    Animations::animate(
        kLayerSlideDuration * static_cast<double>(steps),
        [&] {
            for (const auto& [view, place] : apart) {
                view->setFrame(at(place, b));
                view->setAlpha(0);
            }
            objectLayer_->setFrame(Rect{b.x, b.y, b.width, b.height});
            objectLayer_->setAlpha(1);
            if (objectOverLayer_) {
                objectOverLayer_->setFrame(at(-d, b));
                objectOverLayer_->setAlpha(kOverLayerAlpha);
            }
            if (objectSubLayer_) {
                objectSubLayer_->setFrame(at(d, b));
                objectSubLayer_->setAlpha(kSubLayerAlpha);
            }
            if (objectSub2Layer_) {
                objectSub2Layer_->setFrame(at(2 * d, b));
                objectSub2Layer_->setAlpha(kSub2LayerAlpha);
            }
        },
        [weak = weak_from_this(), apart](bool) {
            for (const auto& entry : apart) {
                entry.first->setParent(nullptr);
                entry.first->removeFromSuperview();
            }
            auto self = std::static_pointer_cast<kivDiagView>(weak.lock());
            if (!self) return;
            self->isDrawEdited_ = false;
            self->editLayer_->setAlpha(1);
            self->objectLayer_->setNeedsDisplay();
        },
        options);
}

std::shared_ptr<kivObject> kivDiagView::shiftLayerToObjectAt(const Point& p) {
    if (!diagramm_ || !diagramm_->kivLayers()) return nullptr;
    const int64_t L = diagramm_->activeLayer();
    const int64_t N = static_cast<int64_t>(diagramm_->kivLayers()->size());
    for (int64_t layer : {L - 1, L + 1, L + 2}) {
        if (layer < 0 || layer >= N) continue;
        auto obj = diagramm_->objectForPoint(p, layer);
        if (!obj) continue;
        if (editMode_ == EditModeView && obj->isHidden()) continue;
        diagramm_->setActiveLayer(layer);
        layersDidChanged();
        return obj;
    }
    return nullptr;
}
