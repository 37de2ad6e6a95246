// Material usages of an object recomputed from its timings: the planned amounts from the plan
// runs, the real amounts from the real runs, and the plan kept in step with the real runs.
#include "core/kivDiagramm.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"

namespace {

// Compared for exact equality with expectedTime_, so another value, zero included, is taken as a
// usable span.
constexpr double kUndefinedTime = -1.0;

}  // namespace

// Recomputes one usage for one mode. A null usage returns at once, while a mode other than kPlan
// or kReal skips both branches and still reaches the sync and the changed flag at the end.
void kivObject::validateMtUsage(const std::shared_ptr<kivMaterialUsage>& usage, int32_t mode) {
    if (!usage) return;
    if (mode == kivTiming::kPlan) {
        const TimingList plan = planTimings();
        if (plan.empty()) {
            usage->setAmountPlanDirect(0);
        } else if (usage->isRate()) {
            // The working time of the finished plan runs; without one, the expected time.
            double span = 0;
            // Kept apart from span so that finished runs adding up to zero length still count as
            // measured and don't fall back to expectedTime_. Intervals of 2 and 3 plus a run
            // without an end give a span of 5.
            bool ended = false;
            for (const auto& t : plan) {
                if (!t->end()) continue;
                span += t->timingInterval();
                ended = true;
            }
            if (!ended) span = expectedTime_;
            if (span != kUndefinedTime) {
                usage->setAmountPlanDirect(usage->amountForPeriod(span, actualCalendar().get()));
            } else {
                // With no usable time, each planned run costs the absolute amount: 4 over three
                // runs gives 12.
                usage->setAmountPlanDirect(usage->absoluteAmount() * static_cast<double>(plan.size()));
            }
        } else {
            // Only a zero amount is filled in from the usage's own amount; one already present is
            // kept. The count of 1 holds just while that amount is set.
            if (usage->amountPlan() == 0) {
                usage->setCountPlanDirect(1);
                usage->setAmountPlanDirect(usage->amount());
            }
            // The count only: the planned total is the one of these runs.
            usage->setCountPlanDirect(static_cast<int64_t>(plan.size()));
        }
    } else if (mode == kivTiming::kReal) {
        const TimingList real = realTimings();
        if (real.empty()) {
            usage->setAmountRealDirect(0);
        } else if (usage->isRate()) {
            // The last finished real run in list order: each run measures the whole use.
            std::shared_ptr<kivTiming> last;
            // There is no break, so a later finished run replaces an earlier one, and an
            // unfinished run at the end of the list doesn't hide it.
            for (const auto& t : real) {
                if (t->end()) last = t;
            }
            if (last) {
                usage->setAmountRealDirect(usage->amountForPeriod(last->timingInterval(), actualCalendar().get()));
            } else if (usage->amountReal() == 0) {
                const TimingList plan = planTimings();
                const double runs = static_cast<double>(real.size());
                if (!plan.empty()) {
                    // The plan's average per run times the real runs: 12 planned over 3 runs with
                    // 2 real ones gives 8. The check above also keeps the divisor from being zero.
                    usage->setAmountRealDirect(usage->amountPlan() / static_cast<double>(plan.size()) * runs);
                } else {
                    usage->setAmountRealDirect(usage->absoluteAmount() * runs);
                }
            }
        } else {
            if (usage->amountReal() == 0) {
                usage->setCountRealDirect(1);
                usage->setAmountRealDirect(planTiming_ ? usage->iterationAmountPlan(true) : usage->amount());
            }
            usage->setCountRealDirect(static_cast<int64_t>(real.size()));
        }
    }
    // Comes last because the sync compares and copies the real amount and counts set above.
    validateSyncOfMtUsage(usage);
    setIsMaterialsChanghed(true);
}

void kivObject::validateUsagesInMode(int32_t mode) {
    if (!materialUsages_) return;
    // A copy, so a change to materialUsages_ during the calls can't invalidate the loop.
    const MaterialUsageList list = *materialUsages_;
    for (const auto& u : list) validateMtUsage(u, mode);
    setIsMaterialsChanghed(true);
}

// With runs left in the mode, the amounts are recomputed from them; with none left, each usage's
// amount for that mode is set to zero.
void kivObject::usagesRollbackInMode(int32_t mode) {
    if (!materialUsages_) return;
    if (mode == kivTiming::kPlan) {
        if (!planTimings().empty()) {
            validateUsagesInMode(mode);
        } else {
            const MaterialUsageList list = *materialUsages_;
            for (const auto& u : list) u->setAmountPlan(0);
        }
    } else if (mode == kivTiming::kReal) {
        if (!realTimings().empty()) {
            validateUsagesInMode(mode);
        } else {
            const MaterialUsageList list = *materialUsages_;
            for (const auto& u : list) u->setAmountReal(0);
        }
    }
    setIsMaterialsChanghed(true);
}

void kivObject::validateSyncOfMtUsage(const std::shared_ptr<kivMaterialUsage>& usage) {
    if (!usage || !realTiming_ || !planTiming_) return;
    auto d = diagramm_.lock();
    // The weak link may be empty or expired although the object has a diagram id; diagramm() is
    // then asked, except for an object that is itself a diagram.
    if (!d && diagrammID_ != 0 && kivType_ != ObjectTypeDiagram) d = diagramm();
    if (!d || !d->isSyncPlan()) return;
    // A real amount stands for the whole plan only when the run counts match: 2 real runs against
    // 3 planned leave the plan alone. The counts being equal, only the amount needs copying.
    if (usage->amountReal() == 0 || usage->countReal() != usage->countPlan()) return;
    usage->setAmountPlanDirect(usage->amountReal());
    setIsMaterialsChanghed(true);
}
