/*
 * Keeps a tree of views in which the parent owns its children, and turns changes of geometry, look
 * and structure into dirty rectangles on the window at the root. The geometry setters share one
 * path: note the old frame, let Animations see the view, store the new value, then invalidate the
 * old and new areas and resize the subviews if the size changed. Layout and rendering walk the
 * subviews front to back of the list, while hit testing walks backwards so that the view drawn
 * last is hit first. Conversions between views go through the root's coordinates.
 */
#include "platform/ui/views/View.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/controllers/ViewControllerBase.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

// Views this faint are neither drawn nor hit.
constexpr double kInvisibleAlpha = 0.01;

// Visits the subviews in order without copying the list (every frame walks every view). A
// visit that changes the list goes on after the visited view, or at its place when it left.
template <class Visit>
void eachSubview(const std::vector<std::shared_ptr<View>>& list, Visit visit) {
    // The size is read again on each pass because a visit may add or remove subviews.
    for (std::size_t i = 0; i < list.size();) {
        // Holding a reference keeps the subview alive if its own visit removes it from the list.
        std::shared_ptr<View> sub = list[i];
        visit(*sub);
        if (i < list.size() && list[i] == sub) {
            ++i;
            continue;
        }
        // If visiting B in [A, B, C] removes B, it is not found and i stays 1, which is now C. If
        // the visit inserts X at the start, B is found at 2 and i becomes 3, again C.
        auto at = std::find(list.begin(), list.end(), sub);
        if (at != list.end()) i = static_cast<std::size_t>(at - list.begin()) + 1;
    }
}

// Moves the bounds centre to zero, transforms, then moves to the center. With bounds {0, 50, 100,
// 200}, center (50, 100) and no transform, the point (0, 50) lands at (0, 0): a larger bounds
// origin shifts the content up.
AffineTransform localToSuper(const ViewGeometry& g) {
    AffineTransform toCenter = AffineTransform::translation(-g.bounds.midX(), -g.bounds.midY());
    AffineTransform atCenter = AffineTransform::translation(g.center.x, g.center.y);
    return AffineTransform::concat(AffineTransform::concat(toCenter, g.transform), atCenter);
}

// Splits `delta` over the flexible parts in proportion to their sizes (equally when all are 0).
void distribute(double delta, double* parts[3], const bool flexible[3]) {
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            // A negative part counts as 0 so that no share can become negative.
            total += std::max(*parts[i], 0.0);
            ++count;
        }
    // With nothing flexible the parts keep their sizes and the delta is dropped.
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        // A delta of 30 over flexible parts of 10 and 20 adds 10 and 20; over two parts of 0 it
        // adds 15 to each.
        double share = total > 0 ? std::max(*parts[i], 0.0) / total : 1.0 / count;
        *parts[i] += delta * share;
    }
}

// Where `view` goes just above (or below) `sibling`, counted among the subviews other than
// `view` itself, as insertAt counts (a view already there is reordered, not moved). Without
// that sibling: the front (or the back).
std::size_t siblingIndex(const std::vector<std::shared_ptr<View>>& subviews, const View* view, const View* sibling,
                         bool above) {
    std::size_t index = 0;
    for (const auto& v : subviews) {
        // The moved view is skipped because insertAt takes it out before inserting. In [A, B, C],
        // placing A above C counts B as 0 and C as 1 and returns 2, the end of the remaining [B,
        // C].
        if (v.get() == view) continue;
        if (v.get() == sibling) return above ? index + 1 : index;
        ++index;
    }
    return above ? index : 0;
}

}  // namespace

// Writes the geometry directly, since a new view has no superview to redraw and no subviews to
// resize. A frame of {10, 20, 100, 50} gives bounds {0, 0, 100, 50} and center (60, 45).
View::View(const Rect& frame) {
    Rect f = frame.standardized();
    geometry_.bounds = {0, 0, f.width, f.height};
    geometry_.center = f.center();
}

View::~View() {
    Animations::viewDestroyed(this);
    // Others may still hold the subviews, so their raw pointers back to this view must be cleared
    // before it goes.
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& g : recognizers_) g->detachFromView();
}

// --- geometry ---

Rect View::frame() const {
    // Nothing is stored for the frame. The bounds origin cancels out, so scrolling the content
    // does not move it.
    return localToSuper(geometry_).apply(geometry_.bounds);
}

void View::setFrame(const Rect& frame) {
    Rect f = frame.standardized();
    Rect oldFrame = this->frame();
    Size oldSize = geometry_.bounds.size();
    geometryWillChange();
    // Under a transform only the center moves and the bounds keep their size. The bounds origin is
    // kept in either case, so a scrolled view keeps its offset.
    if (geometry_.transform.isIdentity()) geometry_.bounds = {geometry_.bounds.x, geometry_.bounds.y, f.width, f.height};
    geometry_.center = f.center();
    geometryChanged(oldFrame, oldSize);
}

void View::setBounds(const Rect& bounds) {
    Rect oldFrame = frame();
    Size oldSize = geometry_.bounds.size();
    geometryWillChange();
    geometry_.bounds = bounds.standardized();
    geometryChanged(oldFrame, oldSize);
}

void View::setCenter(Point center) {
    Rect oldFrame = frame();
    geometryWillChange();
    geometry_.center = center;
    geometryChanged(oldFrame, geometry_.bounds.size());
}

void View::setTransform(const AffineTransform& transform) {
    Rect oldFrame = frame();
    geometryWillChange();
    geometry_.transform = transform;
    geometryChanged(oldFrame, geometry_.bounds.size());
}

// Must run before geometry_ is written, while Animations can still read the old values.
void View::geometryWillChange() {
    Animations::viewWillChange(*this);
}

void View::geometryChanged(const Rect& oldFrameInSuper, Size oldSize) {
    // Both areas need redrawing: the old one to uncover what lay behind, the new one to show the
    // view.
    invalidateInSuperview(oldFrameInSuper);
    invalidateInSuperview(frame());
    invalidate(geometry_.bounds);  // a bounds origin change moves the content
    // A plain move or scroll leaves the size alone and so costs neither autoresizing nor layout.
    // Autoresizing happens at once, while layoutSubviews runs later and can override its frames.
    if (oldSize != geometry_.bounds.size()) {
        if (autoresizesSubviews_) resizeSubviews(oldSize);
        setNeedsLayout();
        if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
    }
}

void View::resizeSubviews(Size oldSize) {
    Size newSize = geometry_.bounds.size();
    // A subview whose size changes here goes through setFrame and so resizes its own subviews in
    // turn.
    for (auto& sub : subviews_) sub->autoresize(oldSize, newSize);
}

void View::autoresize(Size oldSuper, Size newSuper) {
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone) return;
    Rect f = frame();
    double left = f.x, width = f.width, right = oldSuper.width - f.x - f.width;
    double top = f.y, height = f.height, bottom = oldSuper.height - f.y - f.height;
    double* h[3] = {&left, &width, &right};
    bool hf[3] = {(m & FlexibleLeftMargin) != 0, (m & FlexibleWidth) != 0, (m & FlexibleRightMargin) != 0};
    // With the superview growing from 200 to 260, a view at x 20 and width 120 has a right margin
    // of 60. If width and right margin are flexible, the 60 extra points split 120 to 60: the
    // width becomes 160 and the margin 80.
    distribute(newSuper.width - oldSuper.width, h, hf);
    double* v[3] = {&top, &height, &bottom};
    bool vf[3] = {(m & FlexibleTopMargin) != 0, (m & FlexibleHeight) != 0, (m & FlexibleBottomMargin) != 0};
    distribute(newSuper.height - oldSuper.height, v, vf);
    // The right and bottom margins only take their share of the change; the frame follows from the
    // other four values. Shrinking stops at a size of 0.
    Rect next{left, top, std::max(width, 0.0), std::max(height, 0.0)};
    // Skipping an unchanged frame avoids a needless redraw and a call into Animations.
    if (next != f) setFrame(next);
}

// --- tree ---

void View::addSubview(std::shared_ptr<View> view) {
    std::size_t index = subviews_.size();
    if (view && view->superview_ == this) --index;  // moving to the front
    insertSubview(std::move(view), index);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    // isDescendantOf is also true for the view itself. Letting an ancestor in would close a loop
    // of superview_ pointers, and walks to the root such as window() would never end.
    if (!view || isDescendantOf(view.get())) return;
    insertAt(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    insertSubview(view, siblingIndex(subviews_, view.get(), sibling, true));
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    insertSubview(view, siblingIndex(subviews_, view.get(), sibling, false));
}

void View::insertAt(std::shared_ptr<View> view, std::size_t index) {
    Window* oldWindow = view->window();
    Window* newWindow = window();
    bool sameParent = view->superview_ == this;
    // Reordering within the same parent sends no tree callbacks and asks for no layout; only the
    // drawing order changes.
    if (sameParent) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        invalidateInSuperview(frame());
        invalidate(view->frame());
        return;
    }
    view->willMoveToSuperview(this);
    // Must come before the detach: the old window is found through superview_ and has to hear that
    // the subtree is leaving.
    if (oldWindow != newWindow) view->notifyWindowChange(newWindow, false);
    if (view->superview_ != nullptr) view->detachFromSuperview(true);
    // Clamped only now, since the callbacks and the detach above may have changed the list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    invalidate(view->frame());
    // Marked after superview_ is set, because only then can the request reach the new window's
    // pending flag.
    view->setNeedsLayout();
    view->setNeedsDisplay();
    setNeedsLayout();
    view->didMoveToSuperview();
    if (oldWindow != newWindow) view->notifyWindowChange(newWindow, true);
    didAddSubview(view.get());
}

void View::detachFromSuperview(bool notify) {
    View* parent = superview_;
    if (parent == nullptr) return;
    if (notify) parent->willRemoveSubview(this);
    parent->invalidate(frame());
    // Looked up after willRemoveSubview, which still sees the view in place and may itself change
    // the list.
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [this](const auto& v) { return v.get() == this; });
    std::shared_ptr<View> keep;
    if (it != parent->subviews_.end()) {
        keep = *it;  // alive until the callbacks are done
        parent->subviews_.erase(it);
    }
    superview_ = nullptr;
}

void View::removeFromSuperview() {
    if (superview_ == nullptr) return;
    // The parent may hold the last reference, and the callbacks below still run on this view after
    // the parent lets go. shared_from_this needs an owning shared_ptr, which the parent's list
    // provides.
    std::shared_ptr<View> keep = shared_from_this();
    // Read before the detach, after which window() no longer finds it.
    Window* oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow != nullptr) notifyWindowChange(nullptr, false);
    detachFromSuperview(true);
    didMoveToSuperview();
    if (oldWindow != nullptr) notifyWindowChange(nullptr, true);
}

void View::notifyWindowChange(Window* newWindow, bool after) {
    if (!after) {
        // In the first pass the tree is still linked, so window() gives the window being left, and
        // it is told about each view of the subtree.
        if (Window* w = window()) w->subtreeWillLeave(this);
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
    }
    // Walks a copy because the callbacks may add or remove subviews.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->notifyWindowChange(newWindow, after);
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    // Null or a view that is not a direct subview leaves the order as it is.
    if (it == subviews_.end()) return;
    std::shared_ptr<View> keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    invalidate(keep->frame());
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    std::shared_ptr<View> keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    invalidate(keep->frame());
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v != nullptr; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Climbs to the root on each call instead of caching the window, so moving a subtree leaves no
// stale pointers to update. A tree whose root is a plain view has no window.
Window* View::window() const {
    const View* v = this;
    while (v->superview_ != nullptr) v = v->superview_;
    return v->isWindow() ? static_cast<Window*>(const_cast<View*>(v)) : nullptr;
}

View* View::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 stops at this view unless its tag was changed.
    if (tag_ == tag) return this;
    for (auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// --- appearance ---

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    // The area is invalidated through the superview because hiding uncovers what lies behind.
    invalidateInSuperview(frame());
}

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so setting 1.5 on an opaque view changes nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (geometry_.alpha == alpha) return;
    // Alpha is part of ViewGeometry, so Animations must see the old value here as well.
    geometryWillChange();
    geometry_.alpha = alpha;
    invalidateInSuperview(frame());
}

void View::setBackgroundColor(const gfx::Color& color) {
    if (backgroundColor_ == color) return;
    backgroundColor_ = color;
    invalidate(geometry_.bounds);
}

void View::setClipsToBounds(bool clips) {
    if (clipsToBounds_ == clips) return;
    clipsToBounds_ = clips;
    invalidateInSuperview(frame());
    // Parts of subviews that stick out of the bounds appear or vanish with clipping, so their
    // areas are redrawn too.
    for (auto& sub : subviews_) invalidate(sub->frame());
}

// --- layout ---

void View::setNeedsLayout() {
    needsLayout_ = true;
    markLayoutPending();
}

void View::markLayoutPending() {
    // Outside a window only needsLayout_ remembers the request; insertAt marks the view again when
    // it joins a tree.
    if (Window* w = window()) w->layoutPending_ = true;
}

void View::layoutIfNeeded() {
    // Layout code may remove this view from the tree. Unlike shared_from_this, locking the weak
    // pointer gives null instead of throwing for a view that no shared_ptr owns.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (needsLayout_) {
        // Cleared first, so a setNeedsLayout made during the layout is kept for the next pass.
        needsLayout_ = false;
        auto controller = std::dynamic_pointer_cast<ViewControllerBase>(controller_.lock());
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Runs even when this view was not marked, because a subview deeper down may be.
    eachSubview(subviews_, [](View& sub) { sub.layoutIfNeeded(); });
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size());
    Rect f = frame();
    // Keeps the frame's top left corner, so the view grows or shrinks to the right and downwards.
    setFrame({f.x, f.y, s.width, s.height});
}

// --- display ---

void View::setNeedsDisplay() {
    setNeedsDisplayInRect(geometry_.bounds);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    // This flag is what sets it apart from invalidate; render clears it after calling drawRect.
    needsDisplay_ = true;
    invalidate(rect);
}

void View::invalidate(const Rect& rect) {
    Window* w = window();
    // Without a window there is nothing to redraw; insertAt invalidates the view's frame once it
    // is added.
    if (w == nullptr || rect.isEmpty()) return;
    w->addDirtyRect(transformToWindow().apply(rect));
}

void View::invalidateInSuperview(const Rect& rectInSuper) {
    // A window has no superview to pass the area to, so it redraws all of its own bounds.
    if (isWindow()) {
        invalidate(geometry_.bounds);
        return;
    }
    if (superview_ != nullptr) superview_->invalidate(rectInSuper);
}

Layer& View::layer() {
    // Created on first use. Rendering tests layer_ directly, so drawing a view does not create
    // one.
    if (!layer_) layer_ = Layer::makeBacking(this);
    return *layer_;
}

void View::render(gfx::Context& ctx, const Rect& dirty, double inheritedAlpha) {
    if (hidden_) return;
    // Drawing uses the geometry Animations presents, while layout, conversion and hit testing use
    // the stored one.
    ViewGeometry g = Animations::presentation(*this);
    // Alpha multiplies down the tree: a view at 0.5 inside another at 0.5 is drawn at 0.25.
    double alpha = inheritedAlpha * g.alpha;
    if (alpha < kInvisibleAlpha) return;
    AffineTransform m = isWindow() ? AffineTransform::identity() : localToSuper(g);
    if (m.determinant() == 0) return;  // scaled to nothing: the context cannot follow, nothing shows
    bool hasSublayers = layer_ && !layer_->sublayers().empty();
    if (!reaches(dirty, m, g.bounds)) return;

    std::shared_ptr<View> keep = weak_from_this().lock();
    ctx.save();
    ctx.concat(m);
    // The inverse exists because a determinant of 0 returned above.
    Rect local = m.inverted().apply(dirty);
    ctx.setAlpha(alpha);
    if (backgroundColor_.a > 0) {
        ctx.setFillColor(backgroundColor_);
        ctx.fillRect(g.bounds);
    }
    // Empty when the redraw touches only subviews outside the bounds; drawRect is then skipped but
    // the subviews are still drawn.
    Rect content = local.intersection(g.bounds);
    if (!content.isEmpty()) {
        // The inner save confines this clip to drawRect, so sublayers and subviews can still draw
        // outside the bounds unless clipsToBounds_ is set.
        ctx.save();
        ctx.clipToRect(g.bounds);
        drawRect(ctx, content);
        ctx.restore();
        needsDisplay_ = false;
    }
    if (clipsToBounds_) ctx.clipToRect(g.bounds);
    if (hasSublayers) layer_->renderSublayers(ctx, local, alpha);
    eachSubview(subviews_, [&](View& sub) { sub.render(ctx, local, alpha); });
    ctx.restore();
}

// Whether anything of this subtree can fall in `dirty` (in the superview's coordinates); a
// cheap walk of rectangles that spares the context work for views far from a small redraw.
bool View::reaches(const Rect& dirty, const AffineTransform& toSuper, const Rect& bounds) const {
    if (toSuper.determinant() == 0) return false;  // scaled to nothing
    if (toSuper.apply(bounds).intersects(dirty)) return true;
    if (clipsToBounds_) return false;
    if (layer_ && !layer_->sublayers().empty()) return true;  // layers may lie anywhere
    if (subviews_.empty()) return false;
    // Unclipped subviews can reach beyond the bounds, so the dirty area is carried into local
    // coordinates and each visible subview is asked in turn.
    Rect local = toSuper.inverted().apply(dirty);
    for (const auto& sub : subviews_) {
        if (sub->hidden_) continue;
        ViewGeometry sg = Animations::presentation(*sub);
        if (sub->reaches(local, localToSuper(sg), sg.bounds)) return true;
    }
    return false;
}

// --- coordinates ---

AffineTransform View::transformToSuperview() const {
    return isWindow() ? AffineTransform::identity() : localToSuper(geometry_);
}

AffineTransform View::transformToWindow() const {
    AffineTransform t;
    for (const View* v = this; v != nullptr && !v->isWindow(); v = v->superview_) {
        if (v->superview_ == nullptr) break;  // the root's coordinates are the "window" ones
        // The loop goes from the view upwards, so each superview's transform is applied after
        // those already gathered.
        t = AffineTransform::concat(t, localToSuper(v->geometry_));
    }
    return t;
}

Point View::convertPoint(Point p, const View* to) const {
    // Goes by way of the root, so the result is meaningful only when both views share the same
    // root.
    Point w = convertToWindow(p);
    return to != nullptr ? to->convertFromWindow(w) : w;
}

Point View::convertPointFrom(Point p, const View* from) const {
    Point w = from != nullptr ? from->convertToWindow(p) : p;
    return convertFromWindow(w);
}

Rect View::convertRect(const Rect& r, const View* to) const {
    AffineTransform t = transformToWindow();
    // The transforms are combined before the rectangle is touched. Applied one by one, a rotation
    // that cancels out would still leave the rectangle enlarged to an intermediate bounding box.
    if (to != nullptr) t = AffineTransform::concat(t, to->transformToWindow().inverted());
    return t.apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    AffineTransform t = transformToWindow().inverted();
    if (from != nullptr) t = AffineTransform::concat(from->transformToWindow(), t);
    return t.apply(r);
}

// --- hit testing ---

bool View::pointInside(Point p) const {
    return geometry_.bounds.contains(p);
}

View* View::hitTest(Point p) {
    if (hidden_ || !userInteractionEnabled_ || geometry_.alpha < kInvisibleAlpha) return nullptr;
    // Ends the search before the subviews are asked. An override of pointInside can therefore
    // widen or narrow the area for the whole subtree.
    if (!pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        const ViewGeometry& g = sub->geometry_;
        if (g.transform.determinant() == 0) continue;  // scaled to nothing: covers no point
        // The shortcut spares a matrix inversion in the common case. With center (50, 20) and
        // bounds {0, 30, 100, 40}, the point (10, 5) becomes (10, 35).
        Point q = g.transform.isIdentity()
                      ? Point{p.x - g.center.x + g.bounds.midX(), p.y - g.center.y + g.bounds.midY()}
                      : localToSuper(g).inverted().apply(p);
        if (View* hit = sub->hitTest(q)) return hit;
    }
    // No subview took the point, so it belongs to this view.
    return this;
}

bool View::endEditing(bool force) {
    Window* w = window();
    if (w == nullptr) return true;
    auto* active = dynamic_cast<View*>(w->firstResponder());
    // A first responder that is not a view, or lies outside this subtree, leaves nothing to end
    // here.
    if (active == nullptr || !active->isDescendantOf(this)) return true;
    if (active->resignFirstResponder()) return true;
    if (!force) return false;
    std::shared_ptr<View> keep = active->shared_from_this();
    // The responder refused, so the window drops it directly. didResignFirstResponder is then
    // called by hand, with the view held alive in case the callback removes it.
    w->forgetFirstResponder(active);
    active->didResignFirstResponder();
    return true;
}

// --- gesture recognizers ---

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (View* old = recognizer->view()) {
        if (old == this) return;
        // Taken off the old view first, so a recognizer is never listed by two views.
        old->removeGestureRecognizer(recognizer.get());
    }
    recognizer->attachToView(this);
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const auto& g) { return g.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // The list may hold the last reference, and the recognizer must outlive the erase to be
    // detached.
    std::shared_ptr<GestureRecognizer> keep = *it;
    recognizers_.erase(it);
    keep->detachFromView();
}

// --- responder chain ---

Responder* View::nextResponder() const {
    // A controller that has been destroyed no longer locks, and the chain goes on to the
    // superview.
    if (auto controller = controller_.lock()) return controller.get();
    return superview_;
}

}  // namespace platform::ui
