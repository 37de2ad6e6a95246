// The graphics of one Gantt row: toning, the date diamond of resources and documents, the
// plan and the real bar, and beside them the row's labels (dates, decision answer, assigned
// resources).
//
// Order: toning, diamond, plan bar, plan labels, real bar, real labels, decision answer,
// assignment strip. Plan and real that coincide draw only the real bar, in the middle lane;
// differing ones take the upper (plan) and lower (real) lanes.
//
// A row drawn from the object's current timings (no context) differs only in small points: a
// stopped run is a small cross at its start, predecessors are looked up by their current
// timings, there is no decision answer and the strip's shares are fainter.
//
// Row extents: the bars and labels keep the leftmost and rightmost x they take (unset until
// the first bar); later labels only widen them and use them to find free space. Each step
// sets its own line width, dash, caps and colours; the alpha is left at 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/AppDelegate_Base.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/kivDecisionStep.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"

using platform::Point;
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Font;

namespace {

struct GanttRowExtents {
    std::optional<double> left, right;
    void widenLeft(double v) { left = left ? std::min(*left, v) : v; }
    void widenRight(double v) { right = right ? std::max(*right, v) : v; }
};

// One bar of a row: its timing, mode, ends, lane and colours; `current` for a row drawn from
// the object's current timings instead of a context's.
struct GanttBar {
    std::shared_ptr<kivTiming> timing;
    bool current = false;
    int32_t mode = 0;
    double x0 = 0, x1 = 0, y = 0;
    int32_t barColor = ctGanttBase, summaryColor = ctBase, dateColor = ctBase;
};

void ganttLine(Context& ctx, double x0, double y0, double x1, double y1) {
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
}

void ganttDot(Context& ctx, double x, double y) { ctx.fillEllipse(Rect{x - 2, y + 2, 4, 4}); }

void ganttDiamond(Context& ctx, double cx, double cy, double half) {
    fillPolygon(ctx, {{cx, cy - half}, {cx + half, cy}, {cx, cy + half}, {cx - half, cy}});
}

Color ganttLabelBackground() { return kivObject::getColor(ctBaseFill).color.withAlpha(0.6); }

// ---- one bar ----

void drawGanttBar(kivObject& obj, Context& ctx, kivGanttCache& cache, const GanttBar& bar, GanttRowExtents& ext) {
    const double x0 = bar.x0, x1 = bar.x1, y = bar.y, w = x1 - x0;
    const auto& t = bar.timing;
    if (obj.isTOCCriticalPath()) {
        kivObject::setStrokeColor(ctCriticalPathGantt, ctx);
        ctx.setLineWidth(16);
        ctx.setLineCap(platform::gfx::LineCap::Round);
        ganttLine(ctx, x0, y + 4, x1, y + 4);
        ctx.setLineCap(platform::gfx::LineCap::Butt);
    }
    kivObject::setStrokeColor(bar.barColor, ctx);
    kivObject::setFillColor(bar.barColor, ctx);
    if (obj.lateStartTime() != 0) {
        const double lx = cache.datePosition(obj.dateByAddingTo(*t->start(), -obj.lateStartTime()));
        if (x0 - lx > 5) {
            ctx.fillRect(Rect{lx - 2, y + 1, 1, 6});
            ctx.setLineDash(0, {4, 3});
            ctx.setLineWidth(1);
            ganttLine(ctx, lx, y + 4, x0, y + 4);
            ctx.setLineDash(0, {});
            fillPolygon(ctx, {{lx, y + 1}, {lx + 4, y + 4}, {lx, y + 7}});
        }
        ext.widenLeft(lx - 8);
    }
    if (t->isStopped() && bar.current) {
        // The current timings' form: a small cross at the start (a plan one only when ended).
        if (bar.mode == kivTiming::kReal || t->end()) {
            ctx.setLineWidth(2);
            ganttLine(ctx, x0 - 3, y + 1, x0 + 3, y + 7);
            ganttLine(ctx, x0 - 3, y + 7, x0 + 3, y + 1);
        }
        return;
    }
    if (t->isStopped()) {
        if (!t->end()) {
            ctx.fillRect(Rect{x0 - 3, y + 1, 6, 6});
            return;
        }
        ctx.setLineWidth(2);
        ganttLine(ctx, x1 - 4, y, x1 + 4, y + 8);
        ganttLine(ctx, x1 - 4, y + 8, x1 + 4, y);
        if (w >= 12) {
            ctx.fillEllipse(Rect{x0 - 5, y - 1, 10, 10});
            fillPolygon(ctx, {{x0, y + 2}, {x1 - 6, y + 2}, {x1 - 4, y + 4}, {x1 - 6, y + 6}, {x0, y + 6}});
            if (w >= 25) {
                ctx.setLineWidth(2);
                ganttLine(ctx, x0 + w / 2 + 4, y, x0 + w / 2 - 4, y + 8);
            }
            kivObject::setFillColor(ctBaseFill, ctx);
            if (obj.isStartDateFixed()) {
                ganttDiamond(ctx, x0, y + 4, 3);
            } else {
                ganttDot(ctx, x0, y);
            }
        }
        return;
    }
    const float progress = t->progress();
    if (obj.haveDrillDown()) {
        kivObject::setStrokeColor(bar.summaryColor, ctx);
        kivObject::setFillColor(bar.summaryColor, ctx);
        ctx.fillRect(Rect{x0 - 4, y - 1, w + 8, 6});
        for (double x : {x0, x1}) fillPolygon(ctx, {{x - 4, y + 5}, {x, y + 9}, {x + 4, y + 5}});
        kivObject::setFillColor(ctBaseFill, ctx);
        const double l = w < 4 ? x0 - 2 : x0, r = w < 4 ? x1 + 2 : x1;
        const double xp = l + (r - l) * progress;
        ctx.fillRect(Rect{xp, y + 1, r - xp, 2});
        return;
    }
    ctx.setLineWidth(2);
    if (bar.mode == kivTiming::kPlan && obj.kivType() == ObjectTypeTimeBuffer) {
        const int n = std::max(0, static_cast<int>(w / 4 - 3));
        const double m = (w - 4.0 * n) / 2;
        ctx.beginPath();
        ctx.moveTo(x0, y + 4);
        ctx.lineTo(x0 + m, y + 4);
        for (int i = 0; i < n; ++i) {
            ctx.lineTo(x0 + m + 4 * i + 2, i % 2 == 0 ? y + 2 : y + 6);
            ctx.lineTo(x0 + m + 4 * (i + 1), y + 4);
        }
        ctx.lineTo(x1, y + 4);
        ctx.stroke();
        ctx.fillEllipse(Rect{x0 - 4, y, 8, 8});
        ctx.fillEllipse(Rect{x1 - 4, y, 8, 8});
    } else {
        constexpr double pi = std::numbers::pi;
        ctx.beginPath();
        ctx.moveTo(x1, y + 8);
        ctx.addArc(x0, y + 4, 4, pi / 2, 3 * pi / 2, 0);
        ctx.addArc(x1, y + 4, 4, -pi / 2, pi / 2, 0);
        ctx.closePath();
        if (progress == 1.0f) {
            ctx.fillStroke();
        } else {
            ctx.stroke();
        }
        if (progress > 0 && progress < 1) {
            const double xp = x0 + w * progress;
            ctx.beginPath();
            ctx.moveTo(xp, y + 8);
            ctx.addArc(x0, y + 4, 4, pi / 2, 3 * pi / 2, 0);
            ctx.lineTo(xp, y);
            ctx.closePath();
            ctx.fill();
        }
    }
    if (progress == 0) {
        if (obj.isStartDateFixed()) {
            ganttDiamond(ctx, x0, y + 4, 3);
        } else {
            ganttDot(ctx, x0, y);
        }
    }
    if (progress < 1) {
        ganttDot(ctx, x1, y);
    } else if (progress == 1.0f) {
        kivObject::setFillColor(ctBaseFill, ctx);
        if (obj.isStartDateFixed()) {
            ganttDiamond(ctx, x0, y + 4, 4);
        } else {
            ganttDot(ctx, x0, y);
        }
        ganttDot(ctx, x1, y);
    }
}

// ---- labels ----

// A date label keeps this far from the graph's edges; one wider than the room it is given is
// cut with an ellipsis rather than by the edge.
constexpr double kLabelEdge = 4;

// Draws the label at x, at most `room` wide, on its background (2 points wider on each side);
// answers the width drawn.
double drawGanttDateLabel(Context& ctx, const std::string& text, double x, double y, const platform::Size& size,
                          double room, int32_t color) {
    const bool cut = size.width > room;
    const double width = cut ? std::max(room, 0.0) : size.width;
    ctx.setFillColor(ganttLabelBackground());
    ctx.fillRect(Rect{x - 2, y - 3, width + 4, size.height});
    ctx.drawText(text, Rect{x, y - 3, width, size.height}, Font::systemFont(10), kivObject::getColor(color).color,
                 platform::gfx::TextAlignment::Left,
                 cut ? platform::gfx::LineBreakMode::TruncateTail : platform::gfx::LineBreakMode::WordWrap);
    return width;
}

void drawGanttEndLabel(Context& ctx, kivGanttCache& cache, const GanttBar& bar, GanttRowExtents& ext) {
    if (bar.timing->progress() != 1.0f || !((cache.scaleWidth() - bar.x1) - 12 > 60)) return;
    auto text = cache.dateString(bar.timing->end());
    if (!text) return;
    const auto size = platform::gfx::measureText(*text, Font::systemFont(10));
    const double x = bar.x1 + 9;
    const double width = drawGanttDateLabel(ctx, *text, x, bar.y, size, cache.scaleWidth() - 12 - kLabelEdge - x, bar.dateColor);
    ext.widenRight(x + width + 2);
}

void drawGanttStartLabel(kivObject& obj, Context& ctx, kivGanttCache& cache, const GanttBar& bar,
                         const OptString& context, GanttRowExtents& ext) {
    // Predecessors: their timing in the row's context (a forced link's in the previous one),
    // or their current timing of the mode.
    auto predecessorTiming = [&](const kivLink& link) {
        const auto& from = link.from();
        if (bar.current) return bar.mode == kivTiming::kPlan ? from->planTiming() : from->realTiming();
        return from->timingFor(link.forsedLink() ? kivTiming::previousContextFor(context) : context, bar.mode);
    };
    if (!(bar.x0 > 60) || obj.lateStartTime() != 0) return;
    auto text = cache.dateString(bar.timing->start());
    if (!text) return;
    if (auto holder = obj.diagramm()) {
        for (const auto& link : holder->linksTo(&obj)) {
            if (!link->from()) continue;
            auto p = predecessorTiming(*link);
            if (p && p->end() && *p->end() != *bar.timing->start()) {
                text.reset();
                ext.widenLeft(cache.datePosition(*p->end()) - 4);
            }
        }
    }
    if (!text) return;
    const auto size = platform::gfx::measureText(*text, Font::systemFont(10));
    const double x = std::max(bar.x0 - size.width - 9, kLabelEdge);
    drawGanttDateLabel(ctx, *text, x, bar.y, size, bar.x0 - 9 - x, bar.dateColor);
    ext.widenLeft(x - 2);
}

bool isGanttAnswerTiming(const std::shared_ptr<kivTiming>& t, int32_t mode) {
    return t && mode == GanttBarShown && t->end() && !t->isStopped();
}

void drawGanttDecisionAnswer(kivObject& obj, Context& ctx, kivGanttCache& cache, double top,
                             const kivGanttTimingModeSet& modes, const std::shared_ptr<kivTiming>& real,
                             const std::shared_ptr<kivTiming>& plan, GanttRowExtents& ext) {
    const double sw = cache.scaleWidth();
    if (!ext.right || obj.kivType() != ObjectTypeDecisionPoint || !(*ext.right < sw - 52)) return;
    auto* decision = dynamic_cast<kivDecisionStep*>(&obj);
    if (!decision) return;
    std::shared_ptr<kivTiming> t;
    if (isGanttAnswerTiming(real, modes.realMode)) {
        t = real;
    } else if (isGanttAnswerTiming(plan, modes.planMode)) {
        t = plan;
    }
    if (!t || t->outPort() == -1 || t->outPort() < 0) return;
    const std::string text = decision->altText(static_cast<uint64_t>(t->outPort()));
    if (text.empty()) return;
    const double right = *ext.right;
    const double x = right + 5;
    const Font font = Font::boldSystemFont(13);
    const auto size = platform::gfx::measureText(text, font);
    double tw = size.width;
    if (tw >= sw - 29 - right) tw = sw - 29 - right;
    const double y = top + (30 - size.height) / 2;
    ctx.setFillColor(ganttLabelBackground());
    ctx.fillRect(Rect{x - 3, y, tw + 6, size.height});
    // The text is drawn whole; only its background stops at the graph's edge.
    ctx.drawText(text, Rect{x, y, size.width, size.height}, font, kivObject::getColor(ctBaseText).color);
    ext.right = x + tw + 9;
}

struct GanttStripItem {
    std::shared_ptr<kivAssignment> assignment;
    std::shared_ptr<kivWorkResource> resource;
    std::string name, share;
    double nameWidth = 0, shareWidth = 0;
};

std::string ganttShareText(const kivAssignment& a) {
    std::string mark;
    if (a.subtype() == kivAssignment::kFromParent) mark = platform::localized("[D]");
    if (a.subtype() == kivAssignment::kFromGroup) mark = platform::localized("[G]");
    if (a.units() == kivAssignment::kFullTime) return mark;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%%", a.units());
    return mark.empty() ? std::string(text) : std::string(text) + " " + mark;
}

void drawGanttAssignmentStrip(kivObject& obj, Context& ctx, kivGanttCache& cache, double top, GanttRowExtents& ext,
                              double shareAlpha) {
    const auto& list = obj.assignments();
    if (!list || list->empty()) return;
    const Font nameFont = Font::systemFont(13), shareFont = Font::systemFont(10);
    std::vector<GanttStripItem> items;
    for (const auto& a : *list) {
        auto r = a ? a->resource() : nullptr;
        if (!r) continue;
        GanttStripItem item{a, r, r->shortestName(), ganttShareText(*a)};
        if (!item.name.empty()) item.nameWidth = platform::gfx::measureText(item.name, nameFont).width;
        if (!item.share.empty()) item.shareWidth = platform::gfx::measureText(item.share, shareFont).width;
        items.push_back(std::move(item));
    }
    if (items.empty()) return;

    const double sw = cache.scaleWidth();
    std::optional<double> l, r;
    if (ext.left) l = std::max(*ext.left - 2, 0.0);
    if (ext.right) r = std::min(*ext.right + 2, sw - 22);
    bool leftSide = false;
    double x = 10, room = sw - 32;
    if (l || r) {
        const double leftRoom = (l ? *l : -1) - 10;
        const double rightRoom = (sw - 22) - (r ? *r : -1);
        if (leftRoom > rightRoom) {
            leftSide = true;
            x = 10;
            room = leftRoom;
        } else {
            x = r ? *r : -1;
            room = rightRoom;
        }
    }
    const double yb = top + 5, limit = x + room;

    // Measuring: full items while the rest still fits as signs, then signs, then an ellipsis.
    const size_t n = items.size();
    size_t fullCount = n, lastShown = n - 1;
    bool cut = false;
    double cx = x;
    for (size_t j = 0; j < n; ++j) {
        const auto& it = items[j];
        const double width = 17 + it.nameWidth + 2 + (it.assignment->addMode() != CalendarAddSum ? 14 : 0) + it.shareWidth + 6;
        const double after = static_cast<double>(n - 1 - j);
        if (limit - (cx + width) >= 19 * after) {
            cx += width;
            continue;
        }
        fullCount = j;
        const auto remaining = static_cast<int64_t>(n - j);
        const auto k = static_cast<int64_t>(std::trunc((limit - cx) / 19));
        if (remaining <= k) {
            cx += 19.0 * static_cast<double>(remaining);
        } else {
            int64_t kk = k;
            if (limit - cx - 19.0 * static_cast<double>(k) < 15) --kk;
            kk = std::max<int64_t>(kk, 0);
            const int64_t last = static_cast<int64_t>(j) + kk - 1;
            cut = true;
            lastShown = last < 0 ? SIZE_MAX : static_cast<size_t>(last);
            cx += 19.0 * static_cast<double>(kk) + 15;
        }
        break;
    }

    const double contentEnd = cut ? cx : cx - 6;
    const double slack = std::max(limit - contentEnd, 0.0);
    const double stripWidth = room - slack;
    const double stripX = leftSide ? x + slack : x;
    ctx.setFillColor(ganttLabelBackground());
    ctx.fillRect(Rect{stripX - 2, yb - 2, stripWidth + 4, 24});

    cx = stripX;
    for (size_t j = 0; j < n && !(cut && (lastShown == SIZE_MAX || j > lastShown)); ++j) {
        const auto& it = items[j];
        kivObject::setFillColor(ctBaseText, ctx);
        kivObject::setStrokeColor(ctBaseText, ctx);
        ctx.setAlpha(it.assignment->subtype() != kivAssignment::kOwn ? 0.4 : 1.0);
        it.resource->drawSignInRect(Rect{cx, yb + 1, 17, 17}, ctx);
        if (j >= fullCount) {
            cx += 19;
            continue;
        }
        cx += 17;
        if (!it.name.empty()) ctx.drawText(it.name, Rect{cx, yb + 2, it.nameWidth, 20}, nameFont, ctx.fillColor());
        cx += it.nameWidth + 2;
        const int32_t addMode = it.assignment->addMode();
        if (addMode != CalendarAddSum) {
            ctx.setLineWidth(1);
            if (addMode == CalendarAddExclusive || addMode == CalendarAddMultiply) ctx.strokeEllipse(Rect{cx, yb + 5, 12, 12});
            if (addMode == CalendarAddExclusive) {
                ganttLine(ctx, cx + 6, yb + 8, cx + 6, yb + 14);
                ganttLine(ctx, cx + 3, yb + 11, cx + 9, yb + 11);
            } else if (addMode == CalendarAddMultiply) {
                ctx.fillEllipse(Rect{cx + 4, yb + 9, 4, 4});
            }
            cx += 14;
        }
        ctx.setAlpha(shareAlpha);
        if (!it.share.empty()) ctx.drawText(it.share, Rect{cx, yb + 5, it.shareWidth, 14}, shareFont, ctx.fillColor());
        cx += it.shareWidth + 6;
    }
    ctx.setAlpha(1.0);
    if (cut) {
        kivObject::setFillColor(ctBaseText, ctx);
        ctx.drawText("\u2026", Rect{cx, yb + 2, 20, 20}, nameFont, ctx.fillColor());
    }
}

// A row from a context's timings, or (context null) from the object's current timings.
void drawGanttRow(kivObject& obj, Context& ctx, kivGanttCache& cache, double top, const OptString* rowContext) {
    const bool current = rowContext == nullptr;
    const OptString context = current ? OptString() : *rowContext;
    const double w = cache.scaleWidth() - 12;
    ctx.save();
    ctx.setLineDash(0, {});
    ctx.setLineCap(platform::gfx::LineCap::Butt);
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate && delegate->isGanttDiagramToning()) {
        auto colors = obj.colorsArray();
        if (colors && !colors->empty()) {
            const double n = static_cast<double>(colors->size());
            ctx.setAlpha(0.5);
            for (size_t i = 0; i < colors->size(); ++i) {
                ctx.setFillColor((*colors)[i]);
                ctx.fillRect(Rect{static_cast<double>(i) * w / n, top, w / n, 30});
            }
            ctx.setAlpha(1.0);
        }
    }
    if (kivObject::kivTypeSection(obj.kivType()) == ObjectSectionResource && obj.objectDate()) {
        const double x = cache.datePosition(*obj.objectDate());
        if (x > 0 && x < w) {
            kivObject::setFillColor(ctGanttMilestone, ctx);
            fillPolygon(ctx, {{x, top + 2}, {x + 13, top + 15}, {x, top + 28}, {x - 13, top + 15}});
            ctx.setAlpha(1.0);
        }
    }

    const auto modes = current ? ganttTimingModesFor(obj, cache) : ganttTimingModesFor(obj, cache, context);
    auto plan = current ? obj.planTiming() : obj.timingFor(context, kivTiming::kPlan);
    auto real = current ? obj.realTiming() : obj.timingFor(context, kivTiming::kReal);
    GanttRowExtents ext;
    auto barOf = [&](const std::shared_ptr<kivTiming>& t, int32_t mode) {
        GanttBar bar;
        bar.timing = t;
        bar.current = current;
        bar.mode = mode;
        bar.x0 = cache.datePosition(*t->start());
        const OptDate end = current ? ganttEndDate(obj, mode) : ganttEndDate(obj, mode, context);
        bar.x1 = std::max(end ? cache.datePosition(*end) : bar.x0, bar.x0);
        const bool split = modes.planMode == GanttBarSplit;
        if (mode == kivTiming::kPlan) {
            bar.y = top + (split ? 5 : 11);
            bar.barColor = ctGanttPlanned;
            bar.summaryColor = ctPlanned;
            bar.dateColor = ctPlanned;
        } else {
            bar.y = top + (split ? 17 : 11);
        }
        return bar;
    };
    if (modes.planMode != GanttBarHidden && modes.realMode != GanttBarShown && plan && plan->start()) {
        const GanttBar bar = barOf(plan, kivTiming::kPlan);
        ext.left = bar.x0 - 8;
        ext.right = bar.x1 + 8;
        drawGanttBar(obj, ctx, cache, bar, ext);
        drawGanttEndLabel(ctx, cache, bar, ext);
        drawGanttStartLabel(obj, ctx, cache, bar, context, ext);
    }
    if (modes.realMode != GanttBarHidden && real && real->start()) {
        const GanttBar bar = barOf(real, kivTiming::kReal);
        ext.widenLeft(bar.x0 - 8);
        ext.widenRight(bar.x1 + 8);
        drawGanttBar(obj, ctx, cache, bar, ext);
        drawGanttEndLabel(ctx, cache, bar, ext);
        drawGanttStartLabel(obj, ctx, cache, bar, context, ext);
    }
    if (!current) drawGanttDecisionAnswer(obj, ctx, cache, top, modes, real, plan, ext);
    drawGanttAssignmentStrip(obj, ctx, cache, top, ext, current ? 0.3 : 0.6);
    ctx.restore();
}

}  // namespace

void ganttDrawTiming(kivObject& obj, Context& ctx, kivGanttCache& cache, double top, const OptString& context) {
    drawGanttRow(obj, ctx, cache, top, &context);
}

void ganttDrawTiming(kivObject& obj, Context& ctx, kivGanttCache& cache, double top) {
    drawGanttRow(obj, ctx, cache, top, nullptr);
}
