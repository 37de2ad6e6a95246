#pragma once
// A view that shows a movable window onto a larger content area. As on the platform, the
// content offset is the bounds origin: subviews sit in content coordinates, and scrolling
// moves the bounds. The offset is kept within [-inset.top, contentHeight + inset.bottom -
// height] (the same sideways); a drag beyond that stops at the edge.
//
// Input: a pan recognizer drags the content (the view under the finger gets touchesCancelled
// once the drag starts, so a drag never selects); the mouse wheel scrolls. With animations on
// (the windowed host) a released drag carries on with momentum, decelerating on a timer; with
// them off (headless) it stops where the finger left it.
//
// Zooming: where the delegate names a view for zooming and maximumZoomScale exceeds
// minimumZoomScale, a pinch (or Ctrl and the wheel on the desktop) scales that view about
// the fingers' centre. The zoomed view's frame sits at the content's origin and the content
// size follows it, so the point under the fingers stays put.
//
// Every change of the offset, the user's too, goes through the virtual setContentOffset, so a
// subclass that overrides it (linked views scrolling together) sees drags and the wheel.
#include <functional>
#include <memory>

#include "platform/ui/views/EdgeInsets.h"
#include "platform/ui/views/View.h"

namespace platform {
class Timer;
}

namespace platform::ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// All optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual View* viewForZooming(ScrollView& scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}
};

class ScrollView : public View {
public:
    // Momentum: the speed falls by this factor per second; it stops below kStopSpeed (pt/s).
    static constexpr double kDecelerationPerSecond = 0.135;
    static constexpr double kStopSpeed = 20;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin(); }
    // Moves the content (clamped); animated moves ease over 0.3 s where animations are on.
    virtual void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    // The offsets the content can take.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates) between the content insets.
    void scrollRectToVisible(const Rect& rect, bool animated = false);

    // Where the scroll indicators run, inset from the edges.
    const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    // A drag that starts mostly along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }

    // --- zooming ---
    double zoomScale() const { return zoomScale_; }
    // Clamped to [minimumZoomScale, maximumZoomScale]; about the visible centre. From code it
    // tells the delegate didZoom but not didEndZooming (the user's gesture does both).
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double scale);
    // Zooms so `rect` (in the zoomed view's coordinates) fills the view as far as the scales allow.
    void zoomToRect(const Rect& rect, bool animated = false);
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }
    PinchGestureRecognizer& pinchGestureRecognizer() { return *pinch_; }
    // Ctrl and the wheel: scale by `factor` about `location` (window coordinates).
    bool magnify(Point location, double factor) override;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerationTimer_ != nullptr; }
    // Stops momentum or an animated scroll where it is.
    void stopScrolling();

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return scrollDelegate_.lock(); }
    PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

    bool scrollWheel(Point location, double dx, double dy) override;

protected:
    // Called after every change of the offset (before the delegate hears of it).
    virtual void contentOffsetChanged() {}
    Point clampOffset(Point offset) const;

private:
    void applyOffset(Point offset);
    void panned();
    void pinched();
    View* zoomView();
    // Scales the zoomed view to `scale`, keeping `anchor` (in this view's bounds) where it is.
    void zoomAbout(double scale, Point anchor);
    void startDeceleration(Point velocity);
    void step(double dt);

    Size contentSize_;
    EdgeInsets contentInset_;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    EdgeInsets indicatorInsets_;
    double zoomScale_ = 1;
    double minZoom_ = 1;
    double maxZoom_ = 1;
    double pinchStartScale_ = 1;
    int lockedAxis_ = 0;  // while dragging with the lock on: 1 sideways, 2 up and down
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool directionalLock_ = false;
    bool zooming_ = false;
    bool internalMove_ = false;
    std::shared_ptr<Timer> decelerationTimer_;
    Point velocity_;
    Point animationTarget_;
    double animationLeft_ = 0;
    Point panStartOffset_;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool animatingTo_ = false;
};

}  // namespace platform::ui
