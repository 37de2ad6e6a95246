/*
 * Shows a content controller in an arrowed panel added straight to a window, above a full-window
 * view that catches outside taps. Presenting records the anchor in window coordinates, adds both
 * views, builds the content and then computes the panel's place, which is worked out again when
 * the size or content changes. A shared list owns the visible popovers, so one stays alive on
 * screen even if its creator lets go. Content callbacks may dismiss or present again midway, so a
 * generation counter tells an interrupted showing that it is out of date. Dismissal clears the
 * popover's state at once and leaves the fading views to the transition.
 */
#include "platform/ui/controllers/PopoverController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/Context.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/Transition.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

// Holds strong references from present until dismiss. The list itself lives on the heap and is not
// destroyed at exit, so late callers still find it.
std::vector<std::shared_ptr<PopoverController>>& visibleList() {
    static auto* list = [] {
        auto* made = new std::vector<std::shared_ptr<PopoverController>>();
        registerReset("platform.ui.PopoverController", [made] {
            // The popovers are moved out first and released when this function returns, so code
            // run by their destruction finds an empty list rather than one being cleared.
            auto old = std::move(*made);
            made->clear();
        });
        return made;
    }();
    return *list;
}

// The controller a view belongs to: the first controller up its responder chain.
const void* openerOf(View* view) {
    // The result serves purely as an identity to compare. Two views of the same controller give
    // the same opener, so presenting from the second replaces the popover of the first; a view
    // with no controller above it stands for itself.
    for (Responder* r = view; r != nullptr; r = r->nextResponder())
        if (auto* vc = dynamic_cast<ViewController*>(r)) return vc;
    return view;
}

}  // namespace

// Catches taps outside the panel; lets those on pass-through views through.
class PopoverController::OutsideView : public View {
public:
    OutsideView(PopoverController* owner, const Rect& frame) : View(frame), owner_(owner) {}
    View* hitTest(Point p) override {
        if (owner_ == nullptr || !pointInside(p)) return nullptr;
        // The pass-through rectangles are in window coordinates. They can be compared with p
        // because this view is added directly to the window with the window's bounds as its frame.
        // Views that are gone or in another window are skipped.
        for (auto& weak : owner_->passthroughViews)
            if (auto v = weak.lock(); v && v->window() == window() && v->convertRect(v->bounds(), nullptr).contains(p))
                return nullptr;
        return this;
    }
    void touchesBegan(const TouchSet&, const Event&) override {
        if (owner_ == nullptr) return;
        // Dismissing takes the popover off the list that may hold its last reference, so it is
        // kept alive for the whole call.
        auto keep = owner_->shared_from_this();
        keep->dismissFromOutside();
    }
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}
    // Not owning. Both dismiss and the destructor clear it, since the window may keep this view
    // longer than the popover lives; with null the view takes no touches.
    PopoverController* owner_;
};

// The panel: a white rounded rectangle with its arrow and a soft shadow; the content sits in
// `content`, clipped to it.
class PopoverController::FrameView : public View {
public:
    explicit FrameView(const Rect& frame) : View(frame) {
        content = std::make_shared<View>();
        content->setClipsToBounds(true);
        addSubview(content);
    }
    // Takes the body in window coordinates and widens the frame on the arrow's side. With an arrow
    // length of 10, an ArrowUp body at y 100 and 200 high gives a frame at y 90, 210 high, with
    // the content at y 10 inside it.
    void place(const Rect& body, ArrowDirection dir, double arrowAt) {
        dir_ = dir;
        arrowAt_ = arrowAt;
        Rect all = body;
        const double a = look::kPopoverArrowLength;
        switch (dir) {
            case ArrowUp: all = {body.x, body.y - a, body.width, body.height + a}; break;
            case ArrowDown: all = {body.x, body.y, body.width, body.height + a}; break;
            case ArrowLeft: all = {body.x - a, body.y, body.width + a, body.height}; break;
            case ArrowRight: all = {body.x, body.y, body.width + a, body.height}; break;
            default: break;
        }
        setFrame(all);
        Rect local{body.x - all.x, body.y - all.y, body.width, body.height};
        content->setFrame(local);
        setNeedsDisplay();
    }
    // Fills the body, then the arrow as a separate triangle. The triangle's base lies one unit
    // inside the body so that no seam shows between them, and its tip touches the outer edge of
    // this view.
    void drawRect(gfx::Context& ctx, const Rect&) override {
        Rect body = content->frame();
        const double a = look::kPopoverArrowLength, half = look::kPopoverArrowBase / 2;
        ctx.save();
        ctx.setShadow({0, 2}, 12, gfx::Color::black().withAlpha(0.25));
        ctx.setFillColor(look::plainBackground());
        ctx.beginPath();
        ctx.addRoundedRect(body, look::kPopoverCorner);
        ctx.fill();
        ctx.beginPath();
        double t = arrowAt_;
        switch (dir_) {
            case ArrowUp:
                ctx.moveTo(t - half, body.minY() + 1); ctx.lineTo(t, body.minY() - a); ctx.lineTo(t + half, body.minY() + 1);
                break;
            case ArrowDown:
                ctx.moveTo(t - half, body.maxY() - 1); ctx.lineTo(t, body.maxY() + a); ctx.lineTo(t + half, body.maxY() - 1);
                break;
            case ArrowLeft:
                ctx.moveTo(body.minX() + 1, t - half); ctx.lineTo(body.minX() - a, t); ctx.lineTo(body.minX() + 1, t + half);
                break;
            case ArrowRight:
                ctx.moveTo(body.maxX() - 1, t - half); ctx.lineTo(body.maxX() + a, t); ctx.lineTo(body.maxX() - 1, t + half);
                break;
            default: break;
        }
        ctx.closePath();
        ctx.fill();
        ctx.restore();
    }
    std::shared_ptr<View> content;
    ArrowDirection dir_ = ArrowUnknown;
    double arrowAt_ = 0;  // along the edge, in this view's coordinates
};

// The methods here call shared_from_this, which needs a shared_ptr to own the object already, so
// popovers are made through this function.
std::shared_ptr<PopoverController> PopoverController::create(std::shared_ptr<ViewController> content) {
    return std::shared_ptr<PopoverController>(new PopoverController(std::move(content)));
}

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

// A dismissed popover has given up both views already. This matters for one released while still
// showing, as when the reset empties the list: the window would otherwise keep its views.
PopoverController::~PopoverController() {
    if (outside_) {
        outside_->owner_ = nullptr;
        outside_->removeFromSuperview();
    }
    if (frame_) frame_->removeFromSuperview();
}

// While hidden this merely swaps the pointer. While visible the old content goes through a full
// disappearance before the new one appears in the same panel; null leaves the panel empty.
void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool animated) {
    if (content == content_) return;
    if (!visible_) {
        content_ = std::move(content);
        return;
    }
    auto keep = shared_from_this();
    auto old = content_;
    content_ = std::move(content);
    if (old) {
        old->beginAppearanceTransition(false, false);
        // loadedView avoids building a view just to remove it.
        if (View* v = old->loadedView()) v->removeFromSuperview();
        old->setInPanel(false);
        old->endAppearanceTransition();
    }
    if (content_) {
        content_->setInPanel(true);
        content_->beginAppearanceTransition(true, false);
        // The view must be in the panel before place runs, because place sizes it only when the
        // panel is its superview.
        frame_->content->addSubview(content_->view());
        place();
        content_->endAppearanceTransition();
    }
}

// The size set by the caller wins, then the content's own, then the default. A size counts only
// when both sides are positive: 300 by 0 is passed over as a whole, not completed from the next
// source.
Size PopoverController::popoverContentSize() const {
    if (contentSize_.width > 0 && contentSize_.height > 0) return contentSize_;
    Size s = content_ ? content_->panelContentSize() : Size{};
    if (s.width > 0 && s.height > 0) return s;
    return {kDefaultWidth, kDefaultHeight};
}

void PopoverController::setPopoverContentSize(Size size, bool animated) {
    contentSize_ = size;
    if (visible_) place();
}

void PopoverController::presentFromRect(const Rect& rect, View* view, unsigned arrows, bool animated) {
    if (view == nullptr || view->window() == nullptr) return;
    present(view->convertRect(rect, nullptr), view->window(), openerOf(view), arrows, animated);
}

// The item itself is the opener, so popovers from two buttons of one bar do not count as having
// the same opener. Nothing happens while the item has no view in a window.
void PopoverController::presentFromBarButtonItem(const BarButtonItem& item, unsigned arrows, bool animated) {
    auto shown = item.shownView();
    if (!shown || shown->window() == nullptr) return;
    present(shown->convertRect(shown->bounds(), nullptr), shown->window(), &item, arrows, animated);
}

void PopoverController::present(const Rect& anchor, Window* window, const void* opener, unsigned arrows, bool animated) {
    auto keep = shared_from_this();
    anchor_ = anchor;
    arrows_ = arrows == 0 ? ArrowAny : arrows;
    // The views, the content and its appearance state stay as they are; only the anchor, the
    // allowed arrows and the opener change.
    if (visible_ && window_.lock().get() == window) {
        // Shown already: it moves to the new anchor.
        opener_ = opener;
        place();
        return;
    }
    if (visible_) dismiss(false);
    // The edit menu belongs to what the popover comes over.
    MenuController::shared().setMenuVisible(false);
    // One popover per opener.
    for (auto& other : visiblePopovers())
        if (other.get() != this && other->opener_ == opener) other->dismiss(false);

    // Both present and dismiss raise the counter. If this showing gets 5 and a callback dismisses
    // it, the counter becomes 6 and the checks below stop this call from touching state that is no
    // longer its own.
    std::uint64_t generation = ++generation_;
    opener_ = opener;
    visible_ = true;
    window_ = std::static_pointer_cast<Window>(window->shared_from_this());
    visibleList().push_back(keep);
    outside_ = std::make_shared<OutsideView>(this, window->bounds());
    outside_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    frame_ = std::make_shared<FrameView>(Rect{});
    // The panel goes in after the catcher and so lies above it; touches on the panel do not count
    // as outside.
    window->addSubview(outside_);
    window->addSubview(frame_);
    if (!content_) return;
    auto content = content_;
    content->setInPanel(true);
    // Building the content may dismiss this very popover (or present it elsewhere).
    std::shared_ptr<View> view = content->view();
    if (generation != generation_ || !visible_ || !frame_ || !view || content != content_) {
        // When the popover is still visible, a newer showing or a content change has taken over
        // and looks after the mark itself.
        if (!visible_) content->setInPanel(false);
        return;
    }
    content_->beginAppearanceTransition(true, animated);
    // The appearance callbacks can dismiss or present again too, so the check is repeated before
    // the panel is used.
    if (generation != generation_ || !visible_ || !frame_) return;
    frame_->content->addSubview(view);
    place();
    if (animated) frame_->setAlpha(0);
    // The fade may finish after the popover is gone or dismissed. A weak reference and the
    // generation keep this completion from ending an appearance that dismiss has already turned
    // into a disappearance.
    std::weak_ptr<PopoverController> weak = keep;
    runTransition(
        animated, look::kPopoverFadeDuration, [&] { frame_->setAlpha(1); },
        [weak, generation] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation || !self->content_) return;
            self->content_->endAppearanceTransition();
        });
}

// Chooses a side of the anchor, shrinks the wanted size to what fits there, slides the body into
// the room and hands the result to the frame view. It starts from the stored anchor each time, so
// it can be repeated whenever the size changes.
void PopoverController::place() {
    auto window = window_.lock();
    if (!window || !frame_) return;
    Rect screen = window->bounds();
    double top = screen.y + look::kStatusBarHeight + kScreenMargin;
    Rect room{screen.x + kScreenMargin, top, screen.width - 2 * kScreenMargin, screen.maxY() - kScreenMargin - top};
    const Size want = popoverContentSize();
    const double a = look::kPopoverArrowLength;
    // The anchor as far as it is inside the room: a panel pointing at a part off screen
    // would be placed off screen too.
    Rect anchor = anchor_;
    {
        // With a room starting at x 10, an anchor from -50 to 30 becomes 10 to 30. One wholly
        // outside shrinks to zero width on the nearest edge.
        const double x0 = std::clamp(anchor.minX(), room.minX(), room.maxX());
        const double x1 = std::clamp(anchor.maxX(), room.minX(), room.maxX());
        const double y0 = std::clamp(anchor.minY(), room.minY(), room.maxY());
        const double y1 = std::clamp(anchor.maxY(), room.minY(), room.maxY());
        anchor = {x0, y0, x1 - x0, y1 - y0};
    }
    // The arrow keeps clear of the panel's rounded corners.
    const double corner = look::kPopoverCorner + look::kPopoverArrowBase / 2;
    struct Option {
        ArrowDirection dir;
        double space;  // along the arrow's axis
        double need;
        bool reaches;  // the arrow can point at the anchor from this side
    };
    // ArrowUp means the panel lies below the anchor, so its space runs from the anchor's bottom to
    // the room's, less the arrow. With a room from 30 to 758, an anchor from 380 to 400 and an
    // arrow of 10, there are 348 units below and 340 above; a height of 345 goes below. Returns
    // false, leaving chosen untouched, when the mask allows none of the four sides.
    auto choose = [&](const Rect& at, Option& chosen) {
        // The panel stays in the room and its arrow stays clear of the corners, so the tip cannot
        // come nearer than corner to the room's ends. An anchor entirely within that strip is out
        // of reach.
        const bool alongX = at.maxX() >= room.minX() + corner && at.minX() <= room.maxX() - corner;
        const bool alongY = at.maxY() >= room.minY() + corner && at.minY() <= room.maxY() - corner;
        const Option options[] = {
            {ArrowUp, room.maxY() - at.maxY() - a, want.height, alongX},
            {ArrowDown, at.minY() - room.minY() - a, want.height, alongX},
            {ArrowLeft, room.maxX() - at.maxX() - a, want.width, alongY},
            {ArrowRight, at.minX() - room.minX() - a, want.width, alongY},
        };
        const Option* pick = nullptr;
        // The first side with room and reach; else the most room with reach; else the most room.
        for (const auto& o : options)
            if ((arrows_ & o.dir) && o.reaches && o.space >= o.need) {
                pick = &o;
                break;
            }
        // The second pass drops the reach condition and runs only if the first found nothing. The
        // strict comparison lets the earlier side win a tie.
        for (bool reach : {true, false}) {
            if (pick != nullptr) break;
            for (const auto& o : options)
                if ((arrows_ & o.dir) && (o.reaches || !reach) && (pick == nullptr || o.space > pick->space)) pick = &o;
        }
        if (pick != nullptr) chosen = *pick;
        return pick != nullptr;
    };
    Option pick{};
    if (!choose(anchor, pick)) return;
    // An anchor that leaves too little room on every side (a large object seen close up): the
    // panel points at its middle and lies over it.
    if (pick.space < std::min(pick.need, kLeastRoom)) {
        // In a room from 0 to 700 with an arrow of 10, an anchor from 20 to 680 leaves 10 units on
        // either side; from its middle at 350 there are 340.
        anchor = {anchor.midX(), anchor.midY(), 0, 0};
        choose(anchor, pick);
    }
    arrow_ = pick.dir;
    Size size = want;
    bool vertical = arrow_ == ArrowUp || arrow_ == ArrowDown;
    // The space can be negative, for instance when the anchor touches the room's edge and the
    // arrow's length is still taken off, hence the floor of zero.
    if (vertical) size.height = std::max(0.0, std::min(size.height, pick.space));
    else size.width = std::max(0.0, std::min(size.width, pick.space));
    // These caps also keep the upper bounds of the clamps below from falling under the lower ones,
    // which std::clamp requires.
    size.width = std::min(size.width, room.width);
    size.height = std::min(size.height, room.height);
    Rect body;
    double arrowAt;
    // Where along the panel's edge (from `from`, `length` long) the arrow points at `target`.
    auto along = [corner](double target, double from, double length) {
        // On an edge shorter than two corners both limits meet in the middle. With a corner of 20,
        // an edge from 100 to 300 moves a target of 105 to 120, while an edge 30 long puts the
        // arrow at 15.
        const double lo = from + std::min(corner, length / 2), hi = from + length - std::min(corner, length / 2);
        return std::clamp(target, lo, hi);
    };
    // The panel slides along its edge to stay in the room; the arrow moves with the anchor.
    if (vertical) {
        // With a room starting at x 10, a width of 320 and an anchor centred on 60, centring gives
        // -100 and the clamp moves the panel to 10; the arrow still aims at 60.
        double x = std::clamp(anchor.midX() - size.width / 2, room.minX(), room.maxX() - size.width);
        double y = arrow_ == ArrowUp ? anchor.maxY() + a : anchor.minY() - a - size.height;
        body = {x, y, size.width, size.height};
        arrowAt = along(anchor.midX(), x, size.width);
    } else {
        double y = std::clamp(anchor.midY() - size.height / 2, room.minY(), room.maxY() - size.height);
        double x = arrow_ == ArrowLeft ? anchor.maxX() + a : anchor.minX() - a - size.width;
        body = {x, y, size.width, size.height};
        arrowAt = along(anchor.midY(), y, size.height);
    }
    // The arrow offset below is taken from the rounded origin, so the tip keeps its place: a body
    // at 100.4 moves to 100, and an arrow at 150.4 gets the offset 50.4.
    body = {std::round(body.x), std::round(body.y), std::round(body.width), std::round(body.height)};
    // The arrow's position along its edge, in the frame view's coordinates.
    frame_->place(body, arrow_, arrowAt - (vertical ? body.x : body.y));
    // Content whose view is not built or not yet in this panel is left alone, so placing does not
    // force it to load.
    if (content_)
        if (View* v = content_->loadedView(); v != nullptr && v->superview() == frame_->content.get())
            v->setFrame(frame_->content->bounds());
    if (content_) content_->adjustScrollInsets();
}

void PopoverController::relayout() { place(); }

Rect PopoverController::frameInWindow() const { return frame_ ? frame_->frame() : Rect{}; }

// The frame includes the arrow, so the tip lies on the frame's edge on the arrow's side. Without a
// panel the result is the zero point.
Point PopoverController::arrowTipInWindow() const {
    if (!frame_) return {};
    const Rect f = frame_->frame();
    switch (arrow_) {
        case ArrowUp: return {f.x + frame_->arrowAt_, f.minY()};
        case ArrowDown: return {f.x + frame_->arrowAt_, f.maxY()};
        case ArrowLeft: return {f.minX(), f.y + frame_->arrowAt_};
        case ArrowRight: return {f.maxX(), f.y + frame_->arrowAt_};
        default: return {};
    }
}

Rect PopoverController::contentFrameInWindow() const {
    return frame_ ? frame_->content->convertRect(frame_->content->bounds(), nullptr) : Rect{};
}

// The path for outside taps: shouldDismiss can refuse, and didDismiss is told afterwards, possibly
// while the panel is still fading. Calling dismiss directly consults neither.
void PopoverController::dismissFromOutside() {
    if (!visible_) return;
    auto keep = shared_from_this();
    if (shouldDismiss && !shouldDismiss(*this)) return;
    dismiss(true);
    if (didDismiss) didDismiss(*this);
}

// The popover counts as hidden before the content's callbacks run, so a nested dismiss returns at
// once and a nested present starts a new showing.
void PopoverController::dismiss(bool animated) {
    if (!visible_) return;
    // Erasing the list entry may drop the last other reference to this object.
    auto keep = shared_from_this();
    visible_ = false;
    std::uint64_t generation = ++generation_;
    auto& list = visibleList();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (outside_) outside_->owner_ = nullptr;
    auto content = content_;
    // Content whose appearance never began, because the popover was dismissed while its view was
    // being built, gets no disappearance calls either.
    bool appeared = content && content->appearanceState() != AppearanceState::Disappeared;
    if (appeared) content->beginAppearanceTransition(false, animated);
    // The views move to locals, so the popover can be presented again with new ones while the old
    // panel fades. The completion holds the frame and content itself and does not need the
    // popover.
    auto outside = std::move(outside_);
    auto frame = std::move(frame_);
    outside_.reset();
    frame_.reset();
    arrow_ = ArrowUnknown;
    if (outside) outside->removeFromSuperview();
    runTransition(
        animated && frame, look::kPopoverFadeDuration,
        [&] {
            if (frame) frame->setAlpha(0);
        },
        [frame, content, appeared, generation] {
            if (frame) frame->removeFromSuperview();
            if (content) {
                // By the end of the fade the content's view may sit in another panel; it is
                // removed only if it is still in this one.
                if (View* v = content->loadedView(); v != nullptr && frame && v->superview() == frame->content.get())
                    v->removeFromSuperview();
                content->setInPanel(false);
                if (appeared) content->endAppearanceTransition();
            }
        });
}

// Returns a copy, which lets present dismiss popovers while looping over the result even though
// dismiss erases from the list.
std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() { return visibleList(); }

// Walks up the parents, so a screen inside a navigation controller finds the popover whose content
// is that navigation controller. Null when no visible popover holds the controller or an ancestor.
std::shared_ptr<PopoverController> PopoverController::popoverShowing(const ViewController* controller) {
    for (auto& p : visibleList()) {
        for (const ViewController* c = controller; c != nullptr; c = c->parentViewController())
            if (p->content_.get() == c) return p;
    }
    return nullptr;
}

// Placing asks for the size again, so a size set on the popover still outranks the content's new
// one. Controllers outside a visible popover are ignored.
void PopoverController::contentSizeChanged(const ViewController* controller) {
    if (auto p = popoverShowing(controller)) p->place();
}

}  // namespace platform::ui
