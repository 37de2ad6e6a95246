// A link drawn as Gantt arrows: from the end of the source's bar to the start of the target's
// bar (or its late-start tick), once for the plan bars and once for the real bars.
//
// Rules: a decision point shows only the arrows of the branch it took (or all, when it
// failed); the target's context follows the run engine (a modal target runs in the child of
// the context's parent, a forced link in the context extended by its port letter); solid
// arrows carried the flow, thin dashed ones did not; forced links get an open chevron before
// the head. An end on an earlier page starts at the page's top edge, one on a later page at
// its bottom edge; both ends beyond the same edge draw nothing. An arrow that leaves the page
// ends at the edge without a head.
#include <cmath>

#include "core/kivLink.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"

using platform::gfx::Context;

namespace {

enum class GanttHeading { Right, Down, Up, None };

void ganttArrowHead(Context& ctx, GanttHeading heading, double hx, double hy, bool forced) {
    if (heading == GanttHeading::None) return;
    if (forced) {
        ctx.setLineWidth(1);
        ctx.beginPath();
        if (heading == GanttHeading::Right) {
            ctx.moveTo(hx + 3, hy - 4);
            ctx.lineTo(hx + 9, hy);
            ctx.lineTo(hx + 3, hy + 4);
        } else {
            const double s = heading == GanttHeading::Down ? 1 : -1;
            ctx.moveTo(hx - 4, hy + 3 * s);
            ctx.lineTo(hx, hy + 9 * s);
            ctx.lineTo(hx + 4, hy + 3 * s);
        }
        ctx.stroke();
    }
    ctx.beginPath();
    if (heading == GanttHeading::Right) {
        ctx.moveTo(hx, hy - 4);
        ctx.lineTo(hx + 6, hy);
        ctx.lineTo(hx, hy + 4);
    } else {
        const double s = heading == GanttHeading::Down ? 1 : -1;
        ctx.moveTo(hx - 4, hy);
        ctx.lineTo(hx, hy + 6 * s);
        ctx.lineTo(hx + 4, hy);
    }
    ctx.closePath();
    ctx.fill();
}

// The y of an arrow end: its row's bar centre, or the page edge its row lies beyond.
double ganttArrowY(kivGanttCache& cache, double top, int32_t rowMode, bool plan) {
    if (top == -2) return 0;
    if (top == -3) return cache.ganttDiagHeight() - cache.ganttHeaderHeight() - 24;
    const double offset = rowMode != GanttBarSplit ? 15 : (plan ? 9 : 21);
    return top + offset;
}

}  // namespace

namespace {

// The context of the target's run that an arrow from the source's run in `rowContext` reaches:
// a modal target runs in the child of the context's parent, a forced link's in the context
// extended by its port letter.
OptString arrowTargetContext(const kivLink& link, const kivObject& dst, const OptString& rowContext) {
    if (dst.isModalFlow()) return kivTiming::childContextFor(kivTiming::parentContextFor(rowContext));
    if (link.forsedLink()) return kivTiming::add(kivTiming::portLetter(static_cast<int64_t>(link.port())), rowContext);
    return rowContext;
}

// The arrows of a link; `context` is the source row's context, or null for the current
// timings (no decision filter, the same context for the target, no chevron, and a dash only
// for a target started through another port).
void drawGanttArrows(const kivLink& link, Context& ctx, kivGanttCache& cache, int64_t page, const OptString* context) {
    const auto& src = link.from();
    const auto& dst = link.to();
    if (!src || !dst) return;
    const bool current = context == nullptr;
    const OptString rowContext = current ? OptString() : *context;
    const auto linkPort = static_cast<int64_t>(link.port());
    auto srcReal = current ? src->realTiming() : src->timingFor(rowContext, kivTiming::kReal);
    auto srcPlan = current ? src->planTiming() : src->timingFor(rowContext, kivTiming::kPlan);
    if (!current && src->kivType() == ObjectTypeDecisionPoint) {
        auto chosen = [&](const std::shared_ptr<kivTiming>& t) {
            return t && (kivObject::timingState(t) == TimingStateFailed ||
                         t->outPort() == static_cast<int64_t>(link.outPort()));
        };
        if (!chosen(srcReal)) srcReal.reset();
        if (!chosen(srcPlan)) srcPlan.reset();
    }
    const OptString targetContext = current ? rowContext : arrowTargetContext(link, *dst, rowContext);
    auto dstReal = current ? dst->realTiming() : dst->timingFor(targetContext, kivTiming::kReal);
    auto dstPlan = current ? dst->planTiming() : dst->timingFor(targetContext, kivTiming::kPlan);
    bool planWanted = dstPlan && dstPlan->start() && srcPlan && srcPlan->end() && cache.isPlanTimingOn();
    const bool realWanted = dstReal && dstReal->start() && srcReal && srcReal->end() && cache.isRealTimingOn();
    if (!planWanted && !realWanted) return;

    const double topFrom = current ? cache.topOfObject(src, page) : cache.topOfObject(src, page, rowContext);
    const double topTo = current ? cache.topOfObject(dst, page) : cache.topOfObject(dst, page, targetContext);
    if (topFrom == -1 || topTo == -1) return;
    if (topFrom < 0 && topFrom == topTo) return;
    auto modesOf = [&](const std::shared_ptr<kivObject>& o, double top, const OptString& c) {
        if (top < 0) return kivGanttTimingModeSet{};
        return current ? ganttTimingModesFor(*o, cache) : ganttTimingModesFor(*o, cache, c);
    };
    const kivGanttTimingModeSet fromModes = modesOf(src, topFrom, rowContext);
    const kivGanttTimingModeSet toModes = modesOf(dst, topTo, targetContext);
    if (planWanted && realWanted && std::fabs(*srcReal->end() - *srcPlan->end()) < 1.5) planWanted = false;

    const bool drilled = src->haveDrillDown();
    const bool forced = !current && link.forsedLink();
    const double s = forced ? 15 : 10;
    auto draw = [&](const std::shared_ptr<kivTiming>& from, const std::shared_ptr<kivTiming>& to, bool plan) {
        const double xFrom = cache.datePosition(*from->end());
        double toStart = *to->start();
        if (dst->lateStartTime() != 0) toStart = dst->dateByAddingTo(toStart, -dst->lateStartTime());
        const double xTo = cache.datePosition(toStart);
        const int32_t color = plan ? (drilled ? ctPlanned : ctGanttPlanned) : (drilled ? ctBase : ctGanttBase);
        kivObject::setStrokeColor(color, ctx);
        kivObject::setFillColor(color, ctx);
        const double xEnd = topTo >= 0 ? xTo : xFrom;
        const double yFrom = ganttArrowY(cache, topFrom, plan ? fromModes.planMode : fromModes.realMode, plan);
        const double yTo = ganttArrowY(cache, topTo, plan ? toModes.planMode : toModes.realMode, plan);
        bool dashed = to->port() != linkPort;
        if (!current && kivObject::timingState(from) == TimingStateFailed && !link.isEmergencyLink()) dashed = true;
        if (dashed) {
            ctx.setLineDash(0, {4, 4});
            ctx.setLineWidth(1);
        } else {
            ctx.setLineDash(0, {});
            ctx.setLineWidth(2);
        }
        GanttHeading heading = GanttHeading::None;
        double hx = 0, hy = 0;
        ctx.beginPath();
        ctx.moveTo(xFrom, yFrom);
        if (xEnd > xFrom && xEnd - xFrom > 12) {
            ctx.lineTo(xFrom, yTo);
            ctx.lineTo(xEnd - s, yTo);
            heading = GanttHeading::Right;
            hx = xEnd - s - 1;
            hy = yTo;
        } else if (topTo >= 0) {
            hx = xFrom;
            if (yFrom < yTo) {
                hy = yTo - s;
                heading = GanttHeading::Down;
            } else {
                hy = yTo + s;
                heading = GanttHeading::Up;
            }
            ctx.lineTo(hx, hy);
        } else {
            ctx.lineTo(xFrom, yTo);
        }
        ctx.stroke();
        ctx.setLineDash(0, {});
        ganttArrowHead(ctx, heading, hx, hy, forced);
    };
    ctx.save();
    ctx.setLineCap(platform::gfx::LineCap::Butt);
    if (planWanted) draw(srcPlan, dstPlan, true);
    if (realWanted) draw(srcReal, dstReal, false);
    ctx.restore();
}

}  // namespace

void ganttDrawTiming(kivLink& link, Context& ctx, kivGanttCache& cache, int64_t page, const OptString& context) {
    drawGanttArrows(link, ctx, cache, page, &context);
}

void ganttDrawTiming(kivLink& link, Context& ctx, kivGanttCache& cache, int64_t page) {
    drawGanttArrows(link, ctx, cache, page, nullptr);
}

GanttArrowRows ganttArrowRows(const kivLink& link, const kivGanttCache& cache, const OptString& context) {
    const auto& src = link.from();
    const auto& dst = link.to();
    if (!src || !dst) return {-1, -1};
    return {cache.positionOfObject(src, context), cache.positionOfObject(dst, arrowTargetContext(link, *dst, context))};
}
