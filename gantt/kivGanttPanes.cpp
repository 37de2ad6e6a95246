// The Gantt panes: drawing through the cache, the names pane's tap zones, the graph pane's
// edit frame, and the linked scroll view.
#include "gantt/GanttRows.h"
#include "gantt/kivGanttPanes.h"

#include <algorithm>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttViewController.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Touch.h"

using platform::Point;
using platform::Rect;
using platform::ui::ContentMode;

namespace ganttpanes {

platform::gfx::Color paneBackground() { return kivObject::getColor(ctBaseFill).color; }

// A row with a drill-down that is not expanded on its own object.
bool isCollapsedDrillDown(const kivObject& obj) {
    // The cast is there because haveDrillDown cannot be called on a const object. Both panes use
    // this test, with different results: a tap on the name opens the drill-down diagram, a tap on
    // the bar expands the row in place.
    return const_cast<kivObject&>(obj).haveDrillDown() && !obj.isExpandedInGantt();
}

}  // namespace ganttpanes

// ---- header, names, scale ----

kivGanttHeaderView::kivGanttHeaderView(std::shared_ptr<kivGanttCache> cache)
    : View(Rect{0, 0, cache ? cache->namesWidth() : 0, cache ? cache->ganttHeaderHeight() + 12 : 0}),
      ganttCache_(std::move(cache)) {
    // The base view is built before the cache pointer is moved into the member, so the size above
    // is read from a valid pointer. A null cache gives an empty pane that draws nothing. The size
    // is taken once, here.
    setBackgroundColor(ganttpanes::paneBackground());
    setContentMode(ContentMode::TopLeft);
}

void kivGanttHeaderView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    if (ganttCache_) ganttCache_->drawHeader(ctx);
}

kivGanttNamesView::kivGanttNamesView(std::shared_ptr<kivGanttCache> cache)
    : View(Rect{0, 0, cache ? cache->namesWidth() : 0, cache ? cache->ganttHeight() + 12 : 0}),
      ganttCache_(std::move(cache)) {
    setBackgroundColor(ganttpanes::paneBackground());
    setContentMode(ContentMode::TopLeft);
}

void kivGanttNamesView::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    // The dirty band's top and bottom are handed on as the vertical range to draw.
    if (ganttCache_) ganttCache_->drawNames(ctx, 0, dirty.y, dirty.maxY());
}

void kivGanttNamesView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) tapAt(t->locationInView(this));
}

void kivGanttNamesView::tapAt(const Point& p) {
    // Taps in the left 12 points are ignored, as are those on a place without a row or a row
    // without an object.
    if (!ganttCache_ || !controller_ || p.x <= 12) return;
    auto item = ganttCache_->itemForY(p.y);
    if (!item || !item->obj()) return;
    auto obj = item->obj();
    switch (item->zoneForX(p.x)) {
        case GanttRowZone::Expander:
            if (!obj->haveDrillDown()) return;
            ganttCache_->switchDrillDown(item);
            // The edit frame was placed for the row layout before the switch, so it is hidden
            // before the screen updates.
            if (auto g = controller_->graphView()) g->hideFrame();
            controller_->updateDiagrammView(false);
            return;
        case GanttRowZone::ListNumber: controller_->openListOrderForItem(item); return;
        case GanttRowZone::Name:
            // An expanded row gets the tip like an ordinary one; only a collapsed drill-down opens
            // its own diagram.
            if (ganttpanes::isCollapsedDrillDown(*obj)) controller_->showThisDiagramm(obj->drillDown());
            else controller_->showTipForItem(item);
            return;
        case GanttRowZone::None: return;
    }
}

kivGanttScaleView::kivGanttScaleView(std::shared_ptr<kivGanttCache> cache)
    : View(Rect{0, 0, cache ? cache->scaleWidth() : 0, cache ? cache->ganttHeaderHeight() + 12 : 0}),
      ganttCache_(std::move(cache)) {
    setBackgroundColor(ganttpanes::paneBackground());
}

void kivGanttScaleView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    if (ganttCache_) ganttCache_->drawScale(ctx);
}

// ---- the edit frame ----

kivGanttGraphFrameView::kivGanttGraphFrameView(kivGanttGraphDelegate* delegate) : View(Rect{}), kivDelegate_(delegate) {
    setBackgroundColor(platform::gfx::Color::clear());
    // The frame lies over the graph pane as its subview. Taking touches itself would keep them
    // from the pane, which turns them into setPoint calls.
    setUserInteractionEnabled(false);
    setAlpha(0);
}

// Only the alpha changes. The rectangles keep their last values, and isShown reads the alpha.
void kivGanttGraphFrameView::hideFrame() { setAlpha(0); }

void kivGanttGraphFrameView::setPoint(Point p, bool up, const std::shared_ptr<kivGanttCacheItem>& given) {
    kivGanttCache* cache = kivDelegate_ ? kivDelegate_->ganttCachePtr() : nullptr;
    if (!cache) return;
    auto item = given;
    // One point below the top puts p.y inside the row, so the rounding to rows further down finds
    // it: a top of 90 gives 91 and rounds back to 90.
    if (item) p.y = cache->topOfItem(item) + 1;
    else item = cache->itemForY(p.y);
    if (!item || !item->obj()) {
        hideFrame();
        return;
    }
    auto obj = item->obj();
    const kivGanttTimingModeSet modes = ganttTimingModesFor(*obj, *cache);
    // With neither a plan nor a real bar there is nothing to frame.
    if (modes.planMode == GanttBarHidden && modes.realMode == GanttBarHidden) {
        hideFrame();
        return;
    }
    // Cleared first because a height of 0 later marks a half without a bar.
    topRect_ = bottomRect_ = Rect{};
    // Rows are 30 points high. A touch at y = 100 gives 90, so the plan half covers 90 to 100 and
    // the real half 110 to 120.
    const double rt = std::trunc(p.y / 30) * 30;
    bool hitPlan = false, hitReal = false;
    // Computes one half's rectangle, widened by 10 points on both sides, and whether the touch
    // falls within it horizontally. A bar from 200 to 260 gives x = 190, width 80, and a hit from
    // 190 to 270. Without an end date the bar counts as having no length.
    auto bar = [&](int32_t mode, double y, bool& hit) -> Rect {
        auto timing = obj->timingFor(item->context(), mode);
        const double xs = timing && timing->start() ? cache->datePosition(*timing->start()) : 0;
        const OptDate end = ganttEndDate(*obj, mode, item->context());
        const double xe = end ? cache->datePosition(*end) : xs;
        hit = xs - 10 <= p.x && p.x <= xe + 10;
        return Rect{xs - 10, y, xe - xs + 20, 10};
    };
    if (modes.planMode != GanttBarHidden) topRect_ = bar(kivTiming::kPlan, rt, hitPlan);
    if (modes.realMode != GanttBarHidden) bottomRect_ = bar(kivTiming::kReal, rt + 20, hitReal);
    // A touch beside both bars hides the frame; a given row is framed without any hit.
    if (!given && !hitPlan && !hitReal) {
        hideFrame();
        return;
    }
    // A half without a bar borrows the other's horizontal extent, so the frame still has two
    // parts. One of them is set for certain, since the case with both hidden has returned above.
    if (topRect_.height == 0) topRect_ = Rect{bottomRect_.x, rt, bottomRect_.width, 10};
    if (bottomRect_.height == 0) bottomRect_ = Rect{topRect_.x, rt + 20, topRect_.width, 10};
    const double left = std::min(topRect_.x, bottomRect_.x);
    const double right = std::max(topRect_.maxX(), bottomRect_.maxX());
    const Rect band{left, rt, right - left, 30};
    // Five points more on each side leave room for the 4-point stroke, half of which falls outside
    // the rectangles.
    setFrame(Rect{band.x - 5, band.y - 5, band.width + 10, band.height + 10});
    setAlpha(1);
    // Needed even if the view's frame is unchanged, because the rectangles inside it may differ.
    setNeedsDisplay();
    // While the finger is down, or for a given row, the frame is only placed. What follows runs on
    // release.
    if (given || !up) return;
    if (ganttpanes::isCollapsedDrillDown(*obj)) {
        cache->switchDrillDown(item);
        hideFrame();
        kivDelegate_->updateDiagrammView(false);
    } else {
        // The hit test looks at x alone, so where both bars span the tap, the real timing is
        // opened.
        kivDelegate_->openTimingForItem(item, hitReal ? kivTiming::kReal : kivTiming::kPlan, band);
    }
}

void kivGanttGraphFrameView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    ctx.save();
    // The rectangles are in graph coordinates, so the view's own origin is taken off before
    // drawing.
    ctx.translate(-frame().x, -frame().y);
    ctx.setLineWidth(4);
    ctx.setLineDash(0, {});
    ctx.setStrokeColor(platform::gfx::Color::rgba(0, 0, 0.7, 1));
    ctx.beginPath();
    // The upper half is drawn open at the bottom and the lower half open at the top, like two
    // brackets around the row with a 10-point gap between them.
    ctx.moveTo(topRect_.x, topRect_.maxY());
    ctx.lineTo(topRect_.x, topRect_.y);
    ctx.lineTo(topRect_.maxX(), topRect_.y);
    ctx.lineTo(topRect_.maxX(), topRect_.maxY());
    ctx.moveTo(bottomRect_.x, bottomRect_.y);
    ctx.lineTo(bottomRect_.x, bottomRect_.maxY());
    ctx.lineTo(bottomRect_.maxX(), bottomRect_.maxY());
    ctx.lineTo(bottomRect_.maxX(), bottomRect_.y);
    ctx.stroke();
    ctx.restore();
}

// ---- the graph pane ----

std::shared_ptr<kivGanttGraphView> kivGanttGraphView::initWithDelegate(kivGanttGraphDelegate* delegate) {
    if (!delegate) return nullptr;
    auto view = std::make_shared<kivGanttGraphView>(delegate);
    // The constructor creates the edit frame but does not add it, so a view constructed directly
    // would never show one.
    view->addSubview(view->editFrame_);
    return view;
}

kivGanttGraphView::kivGanttGraphView(kivGanttGraphDelegate* delegate)
    : View(Rect{}), kivDelegate_(delegate), editFrame_(std::make_shared<kivGanttGraphFrameView>(delegate)) {
    if (auto* cache = delegate ? delegate->ganttCachePtr() : nullptr)
        setFrame(Rect{0, 0, cache->scaleWidth(), cache->ganttHeight() + 12});
    setBackgroundColor(ganttpanes::paneBackground());
}

void kivGanttGraphView::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    // The cache is asked of the delegate at each drawing instead of being kept, so the pane
    // follows a change of cache.
    if (auto* cache = kivDelegate_ ? kivDelegate_->ganttCachePtr() : nullptr) cache->drawGraph(ctx, 0, dirty.y, dirty.maxY());
}

void kivGanttGraphView::updateFrameFor(const std::shared_ptr<kivGanttCacheItem>& item) {
    // A hidden frame stays hidden. For a given item the zero point has no effect, as y is taken
    // from the row and hits are not required.
    if (editFrame_->isShown()) editFrame_->setPoint(Point{0, 0}, false, item);
}

void kivGanttGraphView::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    // Touching and dragging only preview: the frame follows the finger from row to row, and
    // nothing opens until touchesEnded passes up as true.
    if (auto t = touches.anyObject()) editFrame_->setPoint(t->locationInView(this));
}

void kivGanttGraphView::touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) editFrame_->setPoint(t->locationInView(this));
}

void kivGanttGraphView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    if (auto t = touches.anyObject()) editFrame_->setPoint(t->locationInView(this), true, nullptr);
}

// A cancelled touch drops the preview without acting on the bar.
void kivGanttGraphView::touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event&) { hideFrame(); }

// ---- linked scrolling ----

void kivLinkedScrollView::setContentOffset(Point offset, bool animated) {
    offset.x = std::max(0.0, offset.x);
    offset.y = std::max(0.0, offset.y);
    ScrollView::setContentOffset(offset, animated);
    // Reports the offset the view holds after the base call, not the one requested, so the other
    // panes follow its actual position.
    if (controller_) controller_->setScrollOffset(contentOffset(), this);
}

// The qualified base call skips the override above, and with it the raising to 0.
void kivLinkedScrollView::setContentOffsetBypass(Point offset) { ScrollView::setContentOffset(offset, false); }
