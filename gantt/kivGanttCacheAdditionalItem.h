#pragma once
// One row of a load section: a resource or location with its real and plan graphs, the totals
// written beside its name and the value range that sizes the row. The base keeps the step
// graph algebra every kind uses; the kinds decide what a value means and how it is drawn.
//
// Invariants: both graphs keep ascending dates with at most one point per date; `height` is
// 60 until the kind's `setupItem` sizes the row; `maxPlanValue` and `maxRealValue` never fall
// below 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "execution/kivTiming.h"
#include "gantt/kivGanttCacheGraphValue.h"
#include "platform/foundation/geometry/Geometry.h"

class GanttChartFrame;
class kivCalendar;
namespace platform {
class Image;
}
namespace platform::gfx {
class Context;
}

class kivGanttCacheAdditionalItem {
public:
    kivGanttCacheAdditionalItem() = default;
    virtual ~kivGanttCacheAdditionalItem() = default;

    GanttGraph& realGraph() { return realGraph_; }
    const GanttGraph& realGraph() const { return realGraph_; }
    GanttGraph& planGraph() { return planGraph_; }
    const GanttGraph& planGraph() const { return planGraph_; }
    // The plan timing mode selects the plan graph and amount, any other the real ones.
    GanttGraph& graphFor(int32_t mode) { return mode == kivTiming::kPlan ? planGraph_ : realGraph_; }
    double height() const { return height_; }
    void setHeight(double v) { height_ = v; }
    double realAmount() const { return realAmount_; }
    void setRealAmount(double v) { realAmount_ = v; }
    double planAmount() const { return planAmount_; }
    void setPlanAmount(double v) { planAmount_ = v; }
    double& amountFor(int32_t mode) { return mode == kivTiming::kPlan ? planAmount_ : realAmount_; }
    double maxValue() const { return maxValue_; }
    double minValue() const { return minValue_; }
    double maxPlanValue() const { return maxPlanValue_; }
    double maxRealValue() const { return maxRealValue_; }

    // What a run adds from `from` up to `to` (none: to the end of the scale). Base: nothing.
    virtual void addValue(double value, double from, std::optional<double> to, int32_t mode);
    // Finishes the item after the walk. Base: the value range.
    virtual void setupItem();
    // The name column and the graph with the item's top at y. Base: the separator and the
    // base line only.
    virtual void drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache);
    virtual void drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache);

    // The step graph of the mode rises by v from d on.
    void addStepValue(double v, double d, int32_t mode);
    // Range of both graphs: min and max over them, 0 included.
    void detectValuesRange();
    // Width of one amount column in a names column of width w.
    static double dataItemWidthForWidth(double w);

protected:
    // What the name column shows of the row's record.
    struct RecordLook {
        std::string name;
        std::shared_ptr<platform::Image> icon;
        std::function<void(const platform::Rect&, platform::gfx::Context&)> drawSign;
    };
    template <class Record>
    static RecordLook lookOf(const Record& r) {
        RecordLook look;
        look.name = r.name() && !r.name()->empty() ? *r.name() : r.shortestName();
        look.icon = r.icon();
        look.drawSign = [&r](const platform::Rect& rect, platform::gfx::Context& ctx) { r.drawSignInRect(rect, ctx); };
        return look;
    }
    // The name column shared by the kinds: sign, icon, name, separator and the amount texts
    // (empty texts are left out); with `percentLines` the maxima over 101 % go under them.
    void drawNameColumn(platform::gfx::Context& ctx, double y, GanttChartFrame& cache, const RecordLook& look,
                        const std::string& realText, const std::string& planText, bool percentLines);
    // The percentage graph of the work-resource and location rows, fills at `alpha`.
    void drawPercentageGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache, double alpha);
    // Height of a percentage row for its maximum: `lowest` when the maximum is between 100 and
    // 200 %, 55 + 25 per further hundred above that; 60 up to 100 %.
    double percentageRowHeight(double lowest) const;
    // The text of a period of A seconds, in the calendar's working time when one is given.
    static std::string periodText(double seconds, const kivCalendar* calendar);

private:
    GanttGraph realGraph_, planGraph_;
    double height_ = 60;
    double realAmount_ = 0, planAmount_ = 0;
    double maxValue_ = 0, minValue_ = 0, maxPlanValue_ = 0, maxRealValue_ = 0;
};
