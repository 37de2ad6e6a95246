// The base of a load-section row: the step graph algebra, the value range and the drawing
// the kinds share (the name column with its amount columns, the percentage graph).
//
// Percentage graphs put 100 % at 25 points above the row's base line.
#include "gantt/kivGanttCacheAdditionalItem.h"

#include <algorithm>
#include <cmath>

#include "core/kivObject.h"
#include "gantt/GanttChartFrame.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::LineBreakMode;
using platform::gfx::TextAlignment;

namespace ganttitem {

// The same scale is written out as plain numbers elsewhere: percentageRowHeight adds 25 points per
// hundred and the grid of drawPercentageGraph steps by 50, which is 200 %. Change them together.
constexpr double kPercentStep = 25;  // points per 100 %
constexpr const char* kPercentFormat = "%.0f %%";
// The %i needs an int argument, which 100 * k supplies because k is an int in the label loop.
constexpr const char* kPercentLabelFormat = "%i %%";
constexpr const char* kSumMark = "Σ";
constexpr const char* kMaximumMark = "↑";

platform::gfx::Color styleColor(int32_t id) { return kivObject::getColor(id).color; }

// Starts a fresh path so that nothing left in the context is stroked with it; colour, width and
// dash are whatever the caller has set.
void strokeLine(Context& ctx, double x0, double y0, double x1, double y1) {
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
}

}  // namespace ganttitem

void kivGanttCacheAdditionalItem::addValue(double, double, std::optional<double>, int32_t) {}

// percentageRowHeight reads maxValue_, so the range must be detected before a row is sized by it.
void kivGanttCacheAdditionalItem::setupItem() { detectValuesRange(); }

// Keeps a running total per date, so a run is entered as a rise at its start and an equal fall at
// its end. Adding 50 at 10, 30 at 15 and −50 at 20 leaves the values 50, 80 and 30.
void kivGanttCacheAdditionalItem::addStepValue(double v, double d, int32_t mode) {
    auto& graph = graphFor(mode);
    auto at = std::lower_bound(graph.begin(), graph.end(), d,
                               [](const kivGanttCacheGraphValue& p, double date) { return p.date < date; });
    // A date already in the graph reuses its point, which keeps dates unique. A new point first
    // copies the level before it, or 0 at the front, so the loop below can treat it like the later
    // ones.
    if (at == graph.end() || at->date != d) {
        const double previous = at == graph.begin() ? 0 : std::prev(at)->value;
        // The insertion may move the storage, so the iterator is taken anew from its result.
        at = graph.insert(at, kivGanttCacheGraphValue{d, previous});
    }
    // Later points hold totals, not differences, so each of them has to rise as well.
    for (; at != graph.end(); ++at) at->value += v;
}

void kivGanttCacheAdditionalItem::detectValuesRange() {
    // Starting at 0 keeps zero in the range: points of 20 and 50 leave the minimum at 0, while a
    // point of −10 lowers it to −10.
    minValue_ = 0;
    maxValue_ = 0;
    for (const auto& p : planGraph_) {
        maxPlanValue_ = std::max(maxPlanValue_, p.value);
        minValue_ = std::min(minValue_, p.value);
    }
    for (const auto& p : realGraph_) {
        maxRealValue_ = std::max(maxRealValue_, p.value);
        minValue_ = std::min(minValue_, p.value);
    }
    maxValue_ = std::max(maxPlanValue_, maxRealValue_);
}

// Splits what is left of the width between two columns, at most 140 points each: a width of 265
// gives 100, and 345 or more gives 140.
double kivGanttCacheAdditionalItem::dataItemWidthForWidth(double w) { return std::min(std::round((w - 65) / 2), 140.0); }

// Up to 100 % the current height stays. A maximum of 150 gives k = 0 and so `lowest`; 250 gives k
// = 1 and a height of 80.
double kivGanttCacheAdditionalItem::percentageRowHeight(double lowest) const {
    if (!(maxValue_ > 100)) return height_;
    double k = std::trunc((maxValue_ - 100) / 100);
    if (maxValue_ > 100 * k + 200) k += 1;
    return k == 0 ? lowest : 55 + 25 * k;
}

std::string kivGanttCacheAdditionalItem::periodText(double seconds, const kivCalendar* calendar) {
    const int32_t unit = kivObject::bestFitUnitsForInterval(seconds);
    const double ratio = calendar ? calendar->workPeriodRatio(unit) : kivObject::periodRatio(unit);
    // A ratio of 0 cannot be divided by, so the seconds are passed on unconverted.
    if (ratio == 0) return kivObject::stringForPeriod(static_cast<float>(seconds), 1, calendar);
    return kivObject::stringForPeriod(static_cast<float>(seconds / ratio), unit, calendar);
}

// ---- drawing ----

void kivGanttCacheAdditionalItem::drawName(Context& ctx, double y, GanttChartFrame& cache) {
    ctx.setLineDash(0, {});
    ctx.setLineWidth(1);
    kivObject::setStrokeColor(ctGrid, ctx);
    ganttitem::strokeLine(ctx, 12, y + height_, cache.namesWidth(), y + height_);
}

void kivGanttCacheAdditionalItem::drawGraph(Context& ctx, double y, GanttChartFrame& cache) {
    ctx.setLineDash(0, {});
    ctx.setLineWidth(1);
    kivObject::setStrokeColor(ctGrid, ctx);
    ganttitem::strokeLine(ctx, 0, y + height_, cache.scaleWidth() - 12, y + height_);
}

void kivGanttCacheAdditionalItem::drawNameColumn(Context& ctx, double y, GanttChartFrame& cache, const RecordLook& look,
                                                 const std::string& realText, const std::string& planText,
                                                 bool percentLines) {
    const double n = cache.namesWidth();
    ctx.save();
    ctx.setLineDash(0, {});
    kivObject::setStrokeColor(ctBase, ctx);
    kivObject::setFillColor(ctBase, ctx);
    if (look.drawSign) look.drawSign(Rect{17, y + 8, 20, 20}, ctx);
    double x = 47;
    if (look.icon && look.icon->size().width > 0 && look.icon->size().height > 0) {
        // The clip to the rounded box must end with the icon, or the name and amounts would be cut
        // off too.
        ctx.save();
        const Rect box{44, y + 5, 26, 26};
        ctx.beginPath();
        ctx.addRoundedRect(box, 2);
        ctx.clip();
        ctx.drawImage(*look.icon, box, platform::gfx::ImageFit::AspectFill);
        ctx.restore();
        x = 79;
    }
    const auto base = ganttitem::styleColor(ctBase);
    ctx.drawText(look.name, Rect{x, y + 8, n - 12 - x - 16, 20}, Font::systemFont(17), base, TextAlignment::Left,
                 LineBreakMode::TruncateTail);
    ctx.setLineWidth(1);
    kivObject::setStrokeColor(ctGrid, ctx);
    ganttitem::strokeLine(ctx, 12, y + height_, n, y + height_);

    const Font font = Font::systemFont(12);
    const double t = y + 36;
    double w = dataItemWidthForWidth(n - 12);
    double column = 57;
    bool anyAmount = false, anyPercent = false;
    // Draws one amount and moves `column` on for the next. An empty text takes no room, so the
    // plan amount moves to the first column when the real one is left out.
    auto drawColumn = [&](const std::string& text, int32_t colorId, double maximum) {
        if (text.empty()) return;
        const double textWidth = platform::gfx::measureText(text, font).width;
        const double c = std::max(textWidth, w);
        const auto color = ganttitem::styleColor(colorId);
        ctx.drawText(text, Rect{column, t, c, 17}, font, color, TextAlignment::Right, LineBreakMode::Clip);
        if (percentLines && maximum > 101) {
            ctx.drawText(platform::format(ganttitem::kPercentFormat, maximum), Rect{column, t + 19, c, 17}, font, color,
                         TextAlignment::Right, LineBreakMode::Clip);
            anyPercent = true;
        }
        column += c + 10;
        // A text wider than its column takes the excess from the next one. With w = 100 and a text
        // of 120 the next column gets 80, so its right edge stays where it would have been.
        if (textWidth > w) w -= c - w;
        anyAmount = true;
    };
    if (cache.isRealTimingOn()) drawColumn(realText, ctGanttBase, maxRealValue_);
    if (cache.isPlanTimingOn()) drawColumn(planText, ctGanttPlanned, maxPlanValue_);
    if (anyAmount)
        ctx.drawText(ganttitem::kSumMark, Rect{45, t - 1, 40, 20}, font, base, TextAlignment::Left, LineBreakMode::Clip);
    if (anyPercent)
        ctx.drawText(ganttitem::kMaximumMark, Rect{45, t + 17, 40, 20}, font, base, TextAlignment::Left,
                     LineBreakMode::Clip);
    ctx.restore();
}

// Draws guide lines and labels first, then the fills over them, and the base line last.
void kivGanttCacheAdditionalItem::drawPercentageGraph(Context& ctx, double y, GanttChartFrame& cache, double alpha) {
    using ganttitem::kPercentStep;
    const double h = height_, b = y + h, r = cache.scaleWidth() - 12;
    ctx.save();
    ctx.setAlpha(0.7);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {5, 5});
    // Same threshold as in percentageRowHeight; above it the 100 % line turns faint red and
    // further grid lines appear.
    const bool over = maxValue_ > 100;
    if (over) {
        ctx.setAlpha(0.3);
        ctx.setStrokeColor(platform::gfx::Color{1, 0, 0, 1});
    } else {
        kivObject::setStrokeColor(ctGrid, ctx);
    }
    ganttitem::strokeLine(ctx, 0, b - kPercentStep, r, b - kPercentStep);
    ctx.setAlpha(0.7);
    if (over) {
        kivObject::setStrokeColor(ctGrid, ctx);
        // Lines stop 15 points below the row's top: a height of 80 gets just the one at 200 %.
        for (int k = 1; h - 50 * k > 15; ++k) ganttitem::strokeLine(ctx, 0, b - 50 * k, r, b - 50 * k);
    }
    ctx.setLineDash(0, {});
    const auto labelColor = ganttitem::styleColor(ctBaseText);
    // A label needs more than 25 points of row above its level: a height of 60 shows 100 %, a
    // height of 80 also 200 %.
    for (int k = 1; h - kPercentStep * k > 25; ++k)
        ctx.drawText(platform::format(ganttitem::kPercentLabelFormat, 100 * k), Rect{5, b - kPercentStep * k - 12, 40, 15},
                     Font::systemFont(9), labelColor, TextAlignment::Left, LineBreakMode::Clip);

    ctx.setAlpha(alpha);
    // Each point becomes a bar reaching to the next point's date, the last one to the right edge.
    // All bars go into one path, filled once.
    auto fillGraph = [&](const GanttGraph& graph, int32_t colorId) {
        if (graph.empty()) return;
        kivObject::setFillColor(colorId, ctx);
        ctx.beginPath();
        for (size_t i = 0; i < graph.size(); ++i) {
            const double x0 = cache.datePosition(graph[i].date);
            const double x1 = i + 1 < graph.size() ? cache.datePosition(graph[i + 1].date) : r;
            // A graph that ends at 0 has nothing to draw after its last date.
            if (i + 1 == graph.size() && graph[i].value == 0) break;
            // A value of 150 gives a bar of 37.5 points.
            const double top = graph[i].value * kPercentStep / 100;
            ctx.addRect(Rect{x0, b - top, x1 - x0, top});
        }
        ctx.fill();
    };
    // The plan goes first so that the real graph lies on top where both are shown.
    if (cache.isPlanTimingOn()) fillGraph(planGraph_, ctGanttPlanned);
    if (cache.isRealTimingOn()) fillGraph(realGraph_, ctGanttBase);
    ctx.restore();
    // Drawn at full opacity after the fills, so the bars do not cover the base line.
    ctx.save();
    ctx.setAlpha(1);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {});
    kivObject::setStrokeColor(ctGrid, ctx);
    ganttitem::strokeLine(ctx, 0, b, r, b);
    ctx.restore();
}
