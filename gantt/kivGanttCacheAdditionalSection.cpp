// The load sections' shared part: the walk over the diagram tree, the placement of heading
// and items over pages, and their drawing.
//
// Walk rules: groups and comments never count; a folder is entered only while nothing above
// it is hidden and it is expanded in the chart; an object with a drill-down is not counted
// itself, its drill-down is (hidden below a collapsed object, so only folders there are passed
// over); any other object counts when it has a current real or plan timing.
//
// Placement: the heading takes 45 points; a section whose heading and first item do not fit
// below the rows starts at the top of the next page; an item that does not fit a page starts
// the next one at position 0, without a repeated heading.
#include "gantt/kivGanttCacheAdditionalSection.h"

#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/GanttChartFrame.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

using platform::Rect;
using platform::gfx::Context;

namespace ganttsection {

constexpr double kHeadingHeight = 45;
constexpr double kPageMargin = 24;

}  // namespace ganttsection

kivGanttCacheAdditionalSection::kivGanttCacheAdditionalSection(GanttChartFrame* cache) : ganttCache_(cache) {}

void kivGanttCacheAdditionalSection::clear() {
    items_.clear();
    itemIndex_.clear();
}

void kivGanttCacheAdditionalSection::loadDiagram(const std::shared_ptr<kivDiagramm>&, bool) {}

double kivGanttCacheAdditionalSection::height() const {
    if (items_.empty()) return 0;
    double h = ganttsection::kHeadingHeight;
    for (const auto& item : items_) h += item->height();
    return h;
}

// ---- the walk ----

void kivGanttCacheAdditionalSection::walkDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) {
    if (!d) return;
    // Walks a copy, so loading a drill-down on the way cannot disturb it.
    const auto objects = d->kivObjects();
    for (const auto& obj : objects) {
        if (!obj) continue;
        const int32_t type = obj->kivType();
        if (type == ObjectTypeGroup || type == ObjectTypeComment) continue;
        if (type == ObjectTypeFolder) {
            if (!hide && obj->isExpandedInGantt() && obj->haveDrillDown()) walkDiagram(obj->drillDown(), false);
            continue;
        }
        if (!obj->realTiming() && !obj->planTiming()) continue;
        if (obj->haveDrillDown()) {
            walkDiagram(obj->drillDown(), hide || !obj->isExpandedInGantt());
            continue;
        }
        if (type == ObjectTypeLogisticsProcess && skipsLogistics()) continue;
        collectObject(obj);
    }
}

void kivGanttCacheAdditionalSection::setupItems() {
    for (const auto& item : items_) item->setupItem();
}

std::optional<kivGanttCacheAdditionalSection::CountedRun> kivGanttCacheAdditionalSection::countedRun(
    kivObject& obj, const kivTiming& t, double& interval) {
    if (t.progress() == 0 || !t.start()) return std::nullopt;
    CountedRun run{*t.start(), t.end()};
    if (!run.end) {
        if (std::isnan(interval)) interval = obj.bestTimingInterval();
        if (interval != -1) run.end = obj.dateByAddingTo(run.start, interval * t.progress());
    }
    return run;
}

// ---- pages ----

template <class Visit>
void kivGanttCacheAdditionalSection::placeItems(double usable, Visit visit) const {
    int64_t page = startPage_;
    double position = startPosition_ + ganttsection::kHeadingHeight;
    for (const auto& item : items_) {
        double top = position;
        position += item->height();
        if (position > usable) {
            ++page;
            top = 0;
            position = item->height();
        }
        if (!visit(*item, page, top)) return;
    }
}

void kivGanttCacheAdditionalSection::layout() {
    const double pageHeight = ganttCache_ ? ganttCache_->pageSize().height : 0;
    if (pageHeight == 0 || items_.empty()) {
        endPage_ = startPage_;
        endPosition_ = startPosition_ + height();
        return;
    }
    const double usable = pageHeight - ganttsection::kPageMargin - (ganttCache_ ? ganttCache_->ganttHeaderHeight() : 0);
    if (usable - startPosition_ < ganttsection::kHeadingHeight + items_.front()->height()) {
        startPage_ += 1;
        startPosition_ = 0;
    }
    endPage_ = startPage_;
    endPosition_ = startPosition_ + ganttsection::kHeadingHeight;
    placeItems(usable, [this](const kivGanttCacheAdditionalItem& item, int64_t page, double top) {
        endPage_ = page;
        endPosition_ = top + item.height();
        return true;
    });
}

void kivGanttCacheAdditionalSection::drawNames(Context& ctx, int64_t page, double bandTop, double bandBottom) {
    if (items_.empty() || !ganttCache_) return;
    auto& cache = *ganttCache_;
    const double usable = cache.ganttDiagHeight() - cache.ganttHeaderHeight() - ganttsection::kPageMargin;
    const double n = cache.namesWidth();
    ctx.save();
    if (page == startPage_) {
        const double y = startPosition_ + ganttsection::kHeadingHeight;
        ctx.drawText(name_, Rect{19, y - 20, n - 28, 18}, platform::gfx::Font::boldSystemFont(13),
                     kivObject::getColor(ctBase).color, platform::gfx::TextAlignment::Left,
                     platform::gfx::LineBreakMode::TruncateTail);
        ctx.setLineDash(0, {});
        ctx.setLineWidth(1.5);
        kivObject::setStrokeColor(ctFrame, ctx);
        ctx.beginPath();
        ctx.moveTo(12, y);
        ctx.lineTo(n - 0.75, y);
        ctx.stroke();
    }
    placeItems(usable, [&](kivGanttCacheAdditionalItem& item, int64_t itemPage, double top) {
        if (itemPage > page) return false;
        if (itemPage == page && top + item.height() >= bandTop && top <= bandBottom) {
            ctx.save();
            item.drawName(ctx, top, cache);
            ctx.restore();
        }
        return true;
    });
    ctx.restore();
}

void kivGanttCacheAdditionalSection::drawGraph(Context& ctx, int64_t page, double bandTop, double bandBottom) {
    if (items_.empty() || !ganttCache_) return;
    auto& cache = *ganttCache_;
    const double usable = cache.ganttDiagHeight() - cache.ganttHeaderHeight() - ganttsection::kPageMargin;
    ctx.save();
    if (page == startPage_) {
        const double y = startPosition_ + ganttsection::kHeadingHeight;
        ctx.setLineDash(0, {});
        ctx.setLineWidth(1.5);
        kivObject::setStrokeColor(ctFrame, ctx);
        ctx.beginPath();
        ctx.moveTo(0, y);
        ctx.lineTo(cache.scaleWidth() - 12.75, y);
        ctx.stroke();
    }
    placeItems(usable, [&](kivGanttCacheAdditionalItem& item, int64_t itemPage, double top) {
        if (itemPage > page) return false;
        if (itemPage == page && top + item.height() >= bandTop && top <= bandBottom) {
            ctx.save();
            item.drawGraph(ctx, top, cache);
            ctx.restore();
        }
        return true;
    });
    ctx.restore();
}
