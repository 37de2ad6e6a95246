// Work-resource rows: assignment load as a step graph and its calendar masking.
//
// Masking walks local days (a clock-change day is 23 or 25 hours long) from the date of the
// graph's first point up to the day that holds its last point as it stood before masking, so a
// load without end stays on, unmasked, from the next midnight. Interval times are wall-clock
// times of their day.
#include "gantt/kivGanttCacheWRItem.h"

#include <algorithm>

#include "core/kivWorkResource.h"
#include "scheduling/calendars/LocalDay.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivCalendarDay.h"

void kivGanttCacheWRItem::addValue(double units, double from, std::optional<double> to, int32_t mode) {
    addStepValue(units, from, mode);
    if (to) addStepValue(-units, *to, mode);
    double length = 0;
    if (to) {
        auto calendar = resource_ ? resource_->activeCalendar() : nullptr;
        length = calendar ? calendar->workTimeIntervalFrom(from, *to) : *to - from;
    }
    amountFor(mode) += length * units / 100;
}

void kivGanttCacheWRItem::multiplayByCalendar(bool intraday) {
    if (!resource_ || !resource_->calendar()) return;
    multiplayByCalendar(intraday, kivTiming::kPlan);
    multiplayByCalendar(intraday, kivTiming::kReal);
}

void kivGanttCacheWRItem::multiplayByCalendar(bool intraday, int32_t mode) {
    auto calendar = resource_ ? resource_->calendar() : nullptr;
    const auto& graph = graphFor(mode);
    if (!calendar || graph.empty()) return;
    const double last = graph.back().date;
    kivCalendarDay scratch;
    double d = graph.front().date;
    LocalDay day = LocalDay::dayOf(d);
    for (;;) {
        const double m = day.midnight, n = day.end();
        const auto components = day.components();
        const kivCalendarDay* cday = calendar->dayFor(d, &components, &scratch);
        if (!cday || !cday->isWorking()) {
            multiplayValue(0, d, n, mode);
        } else if (intraday) {
            double previous = 0;
            for (const auto& t : cday->times()) {
                const auto from = static_cast<double>(t.from), to = static_cast<double>(t.to);
                if (previous != from) multiplayValue(0, m + day.elapsedFromWall(previous), m + day.elapsedFromWall(from), mode);
                multiplayValue(t.performance / 100.0, m + day.elapsedFromWall(from), m + day.elapsedFromWall(to), mode);
                previous = to;
            }
            if (cday->times().empty() || previous != kivCalendarDay::kDayLength)
                multiplayValue(0, m + day.elapsedFromWall(previous), n, mode);
        }
        if (n > last) break;
        d = n;
        day = LocalDay::next(day);
    }
}

void kivGanttCacheWRItem::multiplayValue(double k, double a, double b, int32_t mode) {
    auto& graph = graphFor(mode);
    if (k == 1 || graph.empty() || !(a < b)) return;
    auto before = [](const kivGanttCacheGraphValue& p, double date) { return p.date < date; };
    // The old value in force at a date: the last point at or before it, 0 before the first.
    auto valueAt = [&graph](double date) {
        auto it = std::upper_bound(graph.begin(), graph.end(), date,
                                   [](double t, const kivGanttCacheGraphValue& p) { return t < p.date; });
        return it == graph.begin() ? 0.0 : std::prev(it)->value;
    };
    const double atA = valueAt(a), atB = valueAt(b);
    auto first = std::lower_bound(graph.begin(), graph.end(), a, before);
    const bool hasA = first != graph.end() && first->date == a;
    auto it = first;
    for (; it != graph.end() && it->date < b; ++it) it->value *= k;
    const bool hasB = it != graph.end() && it->date == b;
    if (!hasB) graph.insert(it, kivGanttCacheGraphValue{b, atB});
    if (!hasA) {
        first = std::lower_bound(graph.begin(), graph.end(), a, before);
        graph.insert(first, kivGanttCacheGraphValue{a, atA * k});
    }
}

void kivGanttCacheWRItem::setupItem() {
    detectValuesRange();
    setHeight(percentageRowHeight(80));
}

void kivGanttCacheWRItem::drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) {
    if (!resource_) return kivGanttCacheAdditionalItem::drawName(ctx, y, cache);
    auto calendar = resource_->activeCalendar();
    drawNameColumn(ctx, y, cache, lookOf(*resource_), periodText(realAmount(), calendar.get()),
                   periodText(planAmount(), calendar.get()), true);
}

void kivGanttCacheWRItem::drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) {
    drawPercentageGraph(ctx, y, cache, 0.7);
}
