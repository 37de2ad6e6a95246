/*
 * Builds a tree of drawing rectangles, passes changes up it as dirty regions and draws it from the
 * top down. A layer with view_ set is a view's backing layer and hands background, clipping and
 * redraw requests to that view. A change in another layer climbs through invalidate, shifted into
 * each superlayer's coordinates, until it meets a backing layer, and is dropped if there is none.
 * render goes the other way, moving the dirty rectangle into each layer's coordinates and
 * multiplying the opacities.
 */
#include "platform/ui/views/Layer.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

std::shared_ptr<Layer> Layer::create(const Rect& frame) {
    auto layer = std::shared_ptr<Layer>(new Layer());
    layer->frame_ = frame.standardized();
    return layer;
}

std::shared_ptr<Layer> Layer::makeBacking(View* view) {
    auto layer = std::shared_ptr<Layer>(new Layer());
    layer->view_ = view;
    return layer;
}

Layer::~Layer() {
    // Someone else may still hold a sublayer, so its plain pointer to this layer is cleared before
    // it dangles.
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

void Layer::setFrame(const Rect& frame) {
    Rect f = frame.standardized();
    if (f == frame_) return;
    // The old place needs drawing as well as the new one, to uncover what lay beneath.
    invalidateInSuperlayer(frame_);
    frame_ = f;
    invalidateInSuperlayer(frame_);
}

void Layer::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    invalidateInSuperlayer(frame_);
}

void Layer::setOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    invalidateInSuperlayer(frame_);
}

gfx::Color Layer::backgroundColor() const {
    return view_ != nullptr ? view_->backgroundColor() : backgroundColor_;
}

void Layer::setBackgroundColor(const gfx::Color& color) {
    if (view_ != nullptr) {
        view_->setBackgroundColor(color);
        return;
    }
    if (backgroundColor_ == color) return;
    backgroundColor_ = color;
    invalidate(bounds());
}

void Layer::setMasksToBounds(bool masks) {
    if (view_ != nullptr) {
        view_->setClipsToBounds(masks);
        return;
    }
    if (masksToBounds_ == masks) return;
    masksToBounds_ = masks;
    invalidateInSuperlayer(frame_);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    std::size_t index = sublayers_.size();
    // insertSublayer takes the layer out before it applies the index. Adding one of three
    // sublayers again therefore gives 2, the end of the two that remain.
    if (layer && layer->superlayer_ == this) --index;
    insertSublayer(std::move(layer), index);
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer->view_ != nullptr) return;  // backing layers stay with their views
    // Inserting this layer itself or one above it would make a cycle, and the walks up superlayer_
    // would never end.
    for (Layer* l = this; l != nullptr; l = l->superlayer_)
        if (l == layer.get()) return;
    std::shared_ptr<Layer> keep = layer;
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = this;
    invalidate(keep->frame_);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (parent == nullptr) return;
    parent->invalidate(frame_);
    auto it = std::find_if(parent->sublayers_.begin(), parent->sublayers_.end(),
                           [this](const auto& l) { return l.get() == this; });
    superlayer_ = nullptr;
    if (it != parent->sublayers_.end()) {
        // The erased entry may be the last owner. keep puts off the destruction until after the
        // erase, and no member is touched from then on.
        std::shared_ptr<Layer> keep = *it;
        parent->sublayers_.erase(it);
    }
}

View* Layer::hostView() const {
    const Layer* l = this;
    while (l->superlayer_ != nullptr) l = l->superlayer_;
    return l->view_;
}

void Layer::setNeedsDisplay() {
    if (view_ != nullptr) {
        view_->setNeedsDisplay();
        return;
    }
    needsDisplay_ = true;
    invalidate(bounds());
}

void Layer::setNeedsDisplayInRect(const Rect& rect) {
    if (view_ != nullptr) {
        view_->setNeedsDisplayInRect(rect);
        return;
    }
    needsDisplay_ = true;
    invalidate(rect.intersection(bounds()));
}

void Layer::removeAllAnimations() {
    if (view_ != nullptr) Animations::removeAll(*view_);
}

void Layer::invalidate(const Rect& rect) {
    if (view_ != nullptr) {
        view_->invalidate(rect);
        return;
    }
    if (superlayer_ != nullptr) superlayer_->invalidate(rect.offset(frame_.x, frame_.y));
}

void Layer::invalidateInSuperlayer(const Rect& rect) {
    if (view_ != nullptr) {
        view_->invalidate(view_->bounds());
        return;
    }
    if (superlayer_ != nullptr) superlayer_->invalidate(rect);
}

void Layer::render(gfx::Context& ctx, const Rect& dirty, double inheritedAlpha) {
    if (hidden_) return;
    double alpha = inheritedAlpha * opacity_;
    if (alpha <= 0) return;
    // Sublayers may reach outside an unmasked frame, so only a masking layer or one without
    // sublayers can be skipped for missing the dirty rectangle.
    if ((masksToBounds_ || sublayers_.empty()) && !frame_.intersects(dirty)) return;
    std::shared_ptr<Layer> keep = shared_from_this();
    ctx.save();
    ctx.translate(frame_.x, frame_.y);
    ctx.setAlpha(alpha);
    Rect local = dirty.offset(-frame_.x, -frame_.y);
    if (backgroundColor_.a > 0) {
        ctx.setFillColor(backgroundColor_);
        ctx.fillRect(bounds());
    }
    if (auto d = delegate_.lock()) {
        // The inner save and restore keep the delegate's clip off the sublayers, which are clipped
        // only when masksToBounds_ is set.
        ctx.save();
        ctx.clipToRect(bounds());
        d->drawLayer(*this, ctx);
        ctx.restore();
    }
    needsDisplay_ = false;
    if (masksToBounds_) ctx.clipToRect(bounds());
    renderSublayers(ctx, local, alpha);
    ctx.restore();
}

void Layer::renderSublayers(gfx::Context& ctx, const Rect& dirty, double alpha) {
    // Goes through a copy, because a delegate may add or remove sublayers while it draws; the copy
    // also keeps each one alive until its turn.
    for (auto& sub : std::vector<std::shared_ptr<Layer>>(sublayers_)) sub->render(ctx, dirty, alpha);
}

}  // namespace platform::ui
