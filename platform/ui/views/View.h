#pragma once
// A rectangle on screen that draws itself and takes touches; views form a tree under a window.
//
// Geometry is kept as UIKit keeps it: bounds (the view's own coordinates), center (in the
// superview's) and a transform about the center; frame is derived from them. A point p of the
// view lies at center + transform(p - boundsCenter) in the superview.
//
// Invariants: a view is in at most one superview, which owns it (subviews_ holds it and
// superview_ points back); gesture recognizers belong to one view. Changes that alter what is
// on screen add the area they touch to the window's dirty region; the window redraws only that.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/ui/views/Responder.h"

namespace platform::gfx {
class Context;
}

namespace platform::ui {

class GestureRecognizer;
class Layer;
class Window;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
    FlexibleAll = 63,  // all six
};

// What a bounds change does to the content: Redraw asks for drawRect again; the others keep
// the drawing (we redraw the dirty area anyway, so they differ only in needsDisplay()).
enum class ContentMode { ScaleToFill, Redraw, TopLeft, Center };

// The animatable part of a view's state.
struct ViewGeometry {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    // --- geometry ---
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return geometry_.bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return geometry_.center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return geometry_.transform; }
    void setTransform(const AffineTransform& transform);
    const ViewGeometry& geometry() const { return geometry_; }

    // --- tree ---
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adding a view that is elsewhere moves it; adding an ancestor (or itself) is refused.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;  // true for the view itself
    // The window at the root of the tree, if the tree has one.
    Window* window() const;

    // Tags: viewWithTag looks at this view, then its subtree depth-first in order.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    View* viewWithTag(int tag);
    // A name tests and the test driver find the view by; no effect on screen.
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    // --- appearance ---
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return geometry_.alpha; }
    void setAlpha(double alpha);
    const gfx::Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const gfx::Color& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    // --- interaction ---
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

    // --- autoresizing and layout ---
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view (if marked) and then its subviews, top down; a controller's root view
    // brackets its layoutSubviews with the controller's will/did-layout callbacks.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return bounds().size(); }
    void sizeToFit();

    // --- display ---
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // Draws the view's own content, clipped to its bounds; `dirty` (in the view's coordinates)
    // is the part that must be drawn. The context's alpha is the view's effective alpha.
    virtual void drawRect(gfx::Context& ctx, const Rect& dirty) {}
    // Draws this view and its subtree as seen from its superview: the context is in the
    // superview's coordinates and `dirty` is in them too. Hidden views draw nothing.
    void render(gfx::Context& ctx, const Rect& dirty, double inheritedAlpha = 1);
    // The backing layer: its sublayers are drawn above drawRect and below the subviews.
    Layer& layer();

    // --- coordinates (null view: the window's, i.e. the root's) ---
    Point convertPoint(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRect(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    Point convertToWindow(Point p) const { return transformToWindow().apply(p); }
    Point convertFromWindow(Point p) const { return transformToWindow().inverted().apply(p); }
    // From this view's coordinates to its superview's, and to the window's.
    AffineTransform transformToSuperview() const;
    AffineTransform transformToWindow() const;

    // --- hit testing (point in this view's coordinates) ---
    // The deepest visible, interactive view under `p`, or null. Subviews outside the bounds
    // are not reached, even when the view does not clip.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const;

    // --- gesture recognizers ---
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // --- responder chain: the owning controller, else the superview ---
    Responder* nextResponder() const override;
    Window* responderWindow() const override { return window(); }
    // The view controller whose root view this is (set by the controller layer).
    void setOwningController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
    std::shared_ptr<Responder> owningController() const { return controller_.lock(); }

    // Ends editing in this view's subtree: the first responder inside it resigns, which
    // commits a text input's value. With `force` it resigns even where it would refuse.
    // Answers whether no first responder is left inside.
    bool endEditing(bool force);

    // --- tree callbacks ---
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // The window answers true; it is the root of its tree and its own coordinate space.
    virtual bool isWindow() const { return false; }

    // Adds `rect` (in this view's coordinates) to the window's dirty region without asking
    // for drawRect (the drawing may be cached elsewhere, as in layers).
    void invalidate(const Rect& rect);

private:
    friend class Animations;  // shows its own geometry while an animation runs
    friend class Window;
    void geometryWillChange();
    void geometryChanged(const Rect& oldFrameInSuper, Size oldSize);
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void insertAt(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview(bool notify);
    void notifyWindowChange(Window* newWindow, bool after);
    void invalidateInSuperview(const Rect& rectInSuper);
    void markLayoutPending();
    bool reaches(const Rect& dirty, const AffineTransform& toSuper, const Rect& bounds) const;

    ViewGeometry geometry_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<Responder> controller_;
    std::shared_ptr<Layer> layer_;
    std::string accessibilityIdentifier_;
    gfx::Color backgroundColor_ = gfx::Color::clear();
    int tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingNone;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
};

}  // namespace platform::ui
