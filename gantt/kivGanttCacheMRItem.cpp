// Material rows: the balance as a line graph of ramps, its vertical scale and its drawing.
//
// Scale: the top value (the maximum, 0 for consumption only) lies 20 points below the row's
// top; with a negative minimum the bottom value lies 20 points above the base line, otherwise
// 0 is the base line itself. Rows whose graph moves in small steps relative to the span grow
// taller, 40 points more when the balance goes below 0.
#include "gantt/kivGanttCacheMRItem.h"

#include <algorithm>
#include <cmath>

#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "gantt/GanttChartFrame.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

using platform::Rect;
using platform::gfx::Context;

namespace ganttmritem {

bool earlier(const kivGanttCacheGraphValue& p, double date) { return p.date < date; }

bool hasPointAt(const GanttGraph& graph, double date) {
    auto it = std::lower_bound(graph.begin(), graph.end(), date, earlier);
    return it != graph.end() && it->date == date;
}

// Keeps the dates ascending, which the binary searches here rely on. It does not look for an
// existing point, so callers ask `hasPointAt` first to keep one point per date.
void insertPoint(GanttGraph& graph, double date, double value) {
    graph.insert(std::lower_bound(graph.begin(), graph.end(), date, earlier), kivGanttCacheGraphValue{date, value});
}

}  // namespace ganttmritem

// Finds the first point later than the date and interpolates from the one before it. The early
// return for dates before the first point guarantees that such a predecessor exists. With points
// (0, 0) and (10, 50), date 4 gives 0 + 50 * 4 / 10 = 20.
double kivGanttCacheMRItem::lineValueAt(const GanttGraph& graph, double date) {
    if (graph.empty() || date < graph.front().date) return 0;
    auto next = std::upper_bound(graph.begin(), graph.end(), date,
                                 [](double t, const kivGanttCacheGraphValue& p) { return t < p.date; });
    if (next == graph.end()) return graph.back().value;
    const auto& previous = *std::prev(next);
    if (previous.date == date) return previous.value;
    return previous.value + (next->value - previous.value) * (date - previous.date) / (next->date - previous.date);
}

void kivGanttCacheMRItem::addValue(double v, double a, std::optional<double> b, int32_t mode) {
    addLineValue(v, a, b.value_or(a), mode);
    amountFor(mode) += v;
}

void kivGanttCacheMRItem::addLineValue(double v, double a, double b, int32_t mode) {
    auto& graph = graphFor(mode);
    if (!(b > a)) {
        // No span to spread over: the whole amount at a.
        const double at = lineValueAt(graph, a);
        for (auto& p : graph)
            if (p.date > a || p.date == a) p.value += v;
        // A point already at a was raised by the loop; a new one takes the balance read before the
        // loop, plus v.
        if (!ganttmritem::hasPointAt(graph, a)) ganttmritem::insertPoint(graph, a, at + v);
        return;
    }
    if (graph.empty()) {
        graph.push_back({a, 0});
        graph.push_back({b, v});
        return;
    }
    // Both balances are read before the loop, since afterwards interpolation would already contain
    // part of v. Example: adding 6 from 5 to 15 to the points (0, 0) and (10, 10) reads 5 and 10,
    // raises the point at 10 by 6 * 5 / 10 = 3 to 13, then inserts (5, 5) and (15, 16).
    const double atA = lineValueAt(graph, a), atB = lineValueAt(graph, b);
    for (auto& p : graph) {
        if (!(p.date > a)) continue;
        // Points inside the run get the share reached by their date, points from b on the full v.
        p.value += p.date < b ? v * (p.date - a) / (b - a) : v;
    }
    if (!ganttmritem::hasPointAt(graph, a)) ganttmritem::insertPoint(graph, a, atA);
    if (!ganttmritem::hasPointAt(graph, b)) ganttmritem::insertPoint(graph, b, atB + v);
}

void kivGanttCacheMRItem::setupItem() {
    detectValuesRange();
    // With consumption only the maximum is 0, which then stays the top of the scale.
    topValue_ = maxValue();
    bottomValue_ = minValue();
    const double span = std::fabs(topValue_ - bottomValue_);
    // Smallest step between points as a fraction of the span; 1 means no smaller step was found.
    // Balances 0, 100, 75 give steps 1 and 0.25, so the row becomes 80 points high.
    double smallest = 1;
    if (span > 0) {
        for (const GanttGraph* graph : {&planGraph(), &realGraph()}) {
            if (graph->empty()) continue;
            double reference = graph->front().value;
            for (size_t i = 1; i < graph->size(); ++i) {
                const double d = std::fabs((*graph)[i].value - reference) / span;
                // The reference stays put on a negligible change, so a slow drift is measured as
                // one step once it has grown large enough.
                if (d < 0.0001) continue;
                smallest = std::min(smallest, d);
                reference = (*graph)[i].value;
            }
        }
    }
    // Without a small step the present height is kept and the 40 points below are added to it, so
    // this should run once per item.
    double h = height();
    if (smallest < 0.1) h = 120;
    else if (smallest < 0.2) h = 100;
    else if (smallest < 0.3) h = 80;
    if (bottomValue_ != 0) h += 40;
    setHeight(h);
}

// With a negative bottom, 20 points stay free at both ends: for top 60, bottom -20 and height 120,
// value -20 lies at 20, 0 at 40 and 60 at 100. With bottom 0 only the upper margin remains. A span
// of 0 is replaced by 1 to avoid dividing by zero.
double kivGanttCacheMRItem::yForValue(double x) const {
    double span = topValue_ - bottomValue_;
    if (span == 0) span = 1;
    const double h = height();
    if (bottomValue_ == 0) return (x - bottomValue_) / span * (h - 20);
    return 20 + (x - bottomValue_) / span * (h - 40);
}

void kivGanttCacheMRItem::drawName(Context& ctx, double y, GanttChartFrame& cache) {
    if (!resource_) return kivGanttCacheAdditionalItem::drawName(ctx, y, cache);
    drawNameColumn(ctx, y, cache, lookOf(*resource_), resource_->stringForValue(realAmount()),
                   resource_->stringForValue(planAmount()), false);
}

void kivGanttCacheMRItem::drawGraph(Context& ctx, double y, GanttChartFrame& cache) {
    const double h = height(), b = y + h, r = cache.scaleWidth() - 12;
    // Heights count upwards from the base line b, so they are subtracted to get a drawing y. With
    // bottom 0 this equals b.
    const double zero = b - yForValue(0);
    ctx.save();
    ctx.setAlpha(0.7);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {5, 5});
    kivObject::setStrokeColor(ctGrid, ctx);
    auto line = [&ctx](double x0, double y0, double x1, double y1) {
        ctx.beginPath();
        ctx.moveTo(x0, y0);
        ctx.lineTo(x1, y1);
        ctx.stroke();
    };
    if (bottomValue_ != 0) {
        line(0, b - 20, r, b - 20);
        line(0, zero, r, zero);
    }
    line(0, y + 20, r, y + 20);
    ctx.setLineDash(0, {});
    if (resource_) {
        const auto font = platform::gfx::Font::systemFont(9);
        const auto color = kivObject::getColor(ctBaseText).color;
        ctx.drawText(resource_->stringForValue(topValue_), Rect{0, y + 7, r - 5, 12}, font, color,
                     platform::gfx::TextAlignment::Right, platform::gfx::LineBreakMode::Clip);
        if (bottomValue_ != 0)
            ctx.drawText(resource_->stringForValue(bottomValue_), Rect{0, b - 18, r - 5, 12}, font, color,
                         platform::gfx::TextAlignment::Right, platform::gfx::LineBreakMode::Clip);
    }
    ctx.setAlpha(1);
    auto drawLine = [&](const GanttGraph& graph, int32_t colorId) {
        if (graph.empty()) return;
        const auto color = kivObject::getColor(colorId).color;
        ctx.setStrokeColor(color);
        ctx.setFillColor(color.withAlpha(color.a * 0.2));
        ctx.beginPath();
        // The outline starts on the zero line, follows the points, holds the last balance to the
        // right edge and returns to zero there, so the fill lies between balance and zero line, on
        // either side of it.
        ctx.moveTo(0, zero);
        for (const auto& p : graph) ctx.lineTo(cache.datePosition(p.date), b - yForValue(p.value));
        ctx.lineTo(r, b - yForValue(graph.back().value));
        ctx.lineTo(r, zero);
        ctx.fillStroke();
    };
    // Plan goes first so that the real graph is drawn over it.
    if (cache.isPlanTimingOn()) drawLine(planGraph(), ctGanttPlanned);
    if (cache.isRealTimingOn()) drawLine(realGraph(), ctGanttBase);
    // `drawLine` changed the stroke colour, so the grid colour is set again for the base line.
    kivObject::setStrokeColor(ctGrid, ctx);
    line(0, b, r, b);
    ctx.restore();
}
