#pragma once
// A panel with an arrow that shows a screen next to what opened it (tablet idiom). The
// screen underneath stays on screen and does not disappear; only the content appears and
// disappears. A tap outside the panel dismisses it (unless shouldDismiss says no, or the tap
// falls on a pass-through view) and then calls didDismiss; dismiss() from code does not.
//
// Presenting a visible popover again moves it to the new anchor. One popover per opener: an
// opener (the controller owning the anchor view, or the bar item) showing a second popover
// closes its first. Any call is safe at any time, also from the content's own construction
// or viewDidLoad while it is being presented (the presentation then stops where it is).
//
// While visible, a popover is held by the list of visible popovers, so it outlives an opener
// that lets go of it.
//
// Placement: the panel, arrow included, stays inside the window (less a margin, and below the
// status area). It points at the part of its anchor inside the window, on the first side with
// room for it (below, above, right, left among the directions allowed; else the side with the
// most room, the panel made smaller), slides along that side to stay in, and its arrow moves
// along the panel's edge to keep pointing at the anchor.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

enum ArrowDirection : unsigned {
    ArrowUp = 1u << 0,     // the arrow points up: the panel hangs below the anchor
    ArrowDown = 1u << 1,   // the panel stands above the anchor
    ArrowLeft = 1u << 2,   // the panel is to the right of the anchor
    ArrowRight = 1u << 3,  // the panel is to the left of the anchor
    ArrowAny = 15,
    ArrowUnknown = 0,
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    // Content size used when neither the popover nor its content names one.
    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 480;
    // Least room kept between the panel and the screen's edges.
    static constexpr double kScreenMargin = 10;
    // Least room beside an anchor for the panel; with less on every side (a large anchor) the
    // panel points at the anchor's middle and lies over it.
    static constexpr double kLeastRoom = 100;

    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content);
    ~PopoverController();

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated = false);
    // The content area's size (unset: the content's preferred size).
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size, bool animated = false);

    // `rect` in `view`'s coordinates.
    void presentFromRect(const Rect& rect, View* view, unsigned arrows, bool animated);
    void presentFromBarButtonItem(const BarButtonItem& item, unsigned arrows, bool animated);
    void dismiss(bool animated);
    bool isPopoverVisible() const { return visible_; }
    // The arrow's direction as placed (ArrowUnknown while hidden).
    ArrowDirection arrowDirection() const { return arrow_; }
    // The panel (arrow included) in window coordinates.
    Rect frameInWindow() const;
    // The content area in window coordinates.
    Rect contentFrameInWindow() const;
    // The tip of the arrow in window coordinates (the origin while hidden).
    Point arrowTipInWindow() const;

    std::vector<std::weak_ptr<View>> passthroughViews;
    std::function<bool(PopoverController&)> shouldDismiss;
    std::function<void(PopoverController&)> didDismiss;

    // A tap outside (or Escape): dismisses as the user would, with the callbacks.
    void dismissFromOutside();
    // Lays the panel out again (content size or window size changed).
    void relayout();

    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();
    // The popover whose content is (or contains) `controller`, if visible.
    static std::shared_ptr<PopoverController> popoverShowing(const ViewController* controller);
    // A content controller's preferred size changed.
    static void contentSizeChanged(const ViewController* controller);

private:
    class OutsideView;
    class FrameView;
    explicit PopoverController(std::shared_ptr<ViewController> content);
    void present(const Rect& anchorInWindow, Window* window, const void* opener, unsigned arrows, bool animated);
    void place();
    void tearDown();

    std::shared_ptr<ViewController> content_;
    Size contentSize_;
    std::shared_ptr<OutsideView> outside_;
    std::shared_ptr<FrameView> frame_;
    std::weak_ptr<Window> window_;
    Rect anchor_;
    unsigned arrows_ = ArrowAny;
    ArrowDirection arrow_ = ArrowUnknown;
    const void* opener_ = nullptr;
    bool visible_ = false;
    std::uint64_t generation_ = 0;  // bumped by every present and dismiss
};

}  // namespace platform::ui
