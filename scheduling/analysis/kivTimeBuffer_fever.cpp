// The fever-chart series of a time buffer: along the chain that leads to the buffer, each
// late object uses up a share of the buffer (an early one gives some back); the last point is
// the buffer's own consumption.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "scheduling/analysis/kivFeverChartData.h"
#include "scheduling/kivTimeBuffer.h"

namespace {
constexpr double kFeverUndefined = -1.0;
}  // namespace

void kivTimeBuffer::buildFeverChartData() { buildFeverChartData(timingContext()); }

void kivTimeBuffer::buildFeverChartData(const OptString& context) {
    // The series is built once; while it exists, a later call keeps it whatever context it passes.
    if (feverChartData_) return;
    auto own = timingFor(context, kivTiming::kPlan);
    auto d = diagramm();
    // Leaving here stores nothing, so the next call tries again. Further down an empty series is
    // already stored and stays.
    if (!own || !d || !own->end() || expectedTime_ == kFeverUndefined) return;
    auto self = std::static_pointer_cast<kivObject>(shared_from_this());
    kivDiagramm::ObjectList chain;
    if (isTOCCriticalPath_) {
        chain = d->tocCollectCriticalPathFrom(self).value_or(kivDiagramm::ObjectList{});
    } else {
        d->tocAddReverseLocalCriticalPathFrom(self, chain);
        // The local path is collected from the buffer backwards, while the series must run
        // forwards in time.
        std::reverse(chain.begin(), chain.end());
    }
    feverChartData_ = std::make_shared<kivFeverChartData>();
    if (chain.empty()) return;
    const double size = nativeTimeFor(expectedTime_);
    auto firstPlan = chain.front()->timingFor(context, kivTiming::kPlan);
    // Written as a negation so that a NaN size is turned away as well as zero, since size is the
    // divisor below.
    if (!(size > 0) || !firstPlan) return;

    auto first = std::make_shared<kivFeverChartDataItem>();
    first->setDate(firstPlan->start());
    feverChartData_->addItem(first);
    double used = 0;
    for (const auto& o : chain) {
        auto plan = o->timingFor(context, kivTiming::kPlan);
        // The first object without a usable plan ends the series; the points before it remain.
        if (!plan || !plan->end() || o->expectedTime() == kFeverUndefined) break;
        auto item = std::make_shared<kivFeverChartDataItem>();
        item->setDate(plan->end());
        item->setValue(used);
        if (o.get() != this) {
            // With a size of 10, a native overrun of 2 adds 0.2 to the running total; a following
            // object that is 1 early brings it back to 0.1.
            const double overrun = o->timeIntervalFrom(plan->start(), plan->end()) - o->expectedTime();
            if (overrun != 0) {
                const double share = o->nativeTimeFor(overrun) / size;
                item->setValueDiff(share);
                item->setValue(used + share);
                used += share;
            }
        } else {
            // The buffer's own point comes from its use level, not from the running total: a level
            // of 0.3 gives 0.7.
            item->setValue(1.0 - useLevel());
        }
        feverChartData_->addItem(item);
    }
}

std::shared_ptr<kivFeverChartData> kivTimeBuffer::feverChartData() {
    buildFeverChartData();
    return feverChartData_;
}

bool kivTimeBuffer::isHaveFeverDataToDraw() {
    buildFeverChartData();
    return feverChartData_ && feverChartData_->count() > 0;
}
