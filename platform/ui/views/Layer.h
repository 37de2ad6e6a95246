#pragma once
// A drawing layer: a rectangle inside a view whose content a delegate draws (the canvas keeps
// its drawing planes this way). Every view has a backing layer; layers added to it are drawn
// above the view's own drawRect and below its subviews, back to front.
//
// Invariant: a layer is in at most one superlayer, which owns it; the backing layer knows its
// view (and the view owns it), so invalidation finds the window through the view.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Color.h"

namespace platform::gfx {
class Context;
}

namespace platform::ui {

class Layer;
class View;

class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Draws the layer's content in the layer's own coordinates (origin at its top left),
    // clipped to its bounds.
    virtual void drawLayer(Layer& layer, gfx::Context& ctx) = 0;
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create(const Rect& frame = {});

    // Frame in the superlayer's coordinates (for a layer of a view's backing layer: the view's).
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // A view's backing layer shares its background colour with the view.
    gfx::Color backgroundColor() const;
    void setBackgroundColor(const gfx::Color& color);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    // The delegate is not owned.
    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<LayerDelegate> delegate() const { return delegate_.lock(); }

    Layer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    // The view this layer is the backing layer of, or null.
    View* owningView() const { return view_; }
    // The view whose window shows this layer (through its chain of superlayers), or null.
    View* hostView() const;

    void setNeedsDisplay();
    // Only `rect` (in the layer's coordinates) needs drawing again.
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // Stops the owning view's animations (see Animations::removeAll).
    void removeAllAnimations();

    // Draws this layer and its sublayers; the context is in the superlayer's coordinates and
    // `dirty` in them too.
    void render(gfx::Context& ctx, const Rect& dirty, double inheritedAlpha);
    // For a backing layer: draws its sublayers only (the view drew the rest).
    void renderSublayers(gfx::Context& ctx, const Rect& dirty, double alpha);

    ~Layer();

private:
    friend class View;
    static std::shared_ptr<Layer> makeBacking(View* view);
    // Adds `rect` (in this layer's coordinates) to the host window's dirty region.
    void invalidate(const Rect& rect);
    void invalidateInSuperlayer(const Rect& rect);

    Rect frame_;
    bool hidden_ = false;
    double opacity_ = 1;
    gfx::Color backgroundColor_ = gfx::Color::clear();
    bool masksToBounds_ = false;
    bool needsDisplay_ = true;
    std::weak_ptr<LayerDelegate> delegate_;
    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    View* view_ = nullptr;
};

}  // namespace platform::ui
