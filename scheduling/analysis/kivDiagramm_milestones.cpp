// Milestone shifts of an analysed plan: the deviation of the milestone dates from the planned
// ends, on the critical chain and off it (after the feeding chains' slack is used up), moves
// the starts of the plan.
#include <algorithm>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"

namespace {

constexpr double kNoMilestone = -1.0;
constexpr double kNudge = 60.0;

bool isMilestoneDocument(const kivObject& o) { return kivObject::kivTypeSection(o.kivType()) == ObjectSectionResource; }

// The larger of two deviations, kNoMilestone standing for none.
double larger(double a, double b) {
    if (a == kNoMilestone) return b;
    if (b == kNoMilestone) return a;
    return std::max(a, b);
}

// A milestone's deviation: its date against the end of its plan timing, else of its real one.
double milestoneDeviation(kivObject& o) {
    if (!isMilestoneDocument(o) || !o.objectDate()) return kNoMilestone;
    auto plan = o.stdPlanTiming();
    auto real = o.stdRealTiming();
    OptDate end;
    if (plan && plan->end())
        end = plan->end();
    else if (real && real->end())
        end = real->end();
    if (!end) return kNoMilestone;
    return *o.objectDate() - *end;
}

// The recursion of collectStartSupplayObjectsFor; `visited` keeps a cycle of feeding objects
// from leading round for ever (each predecessor is collected once).
bool collectStarts(kivDiagramm& d, const std::shared_ptr<kivObject>& obj, kivDiagramm::ObjectList& starts,
                   std::unordered_set<const kivObject*>& visited) {
    int predecessors = 0;
    for (const auto& l : d.linksTo(obj.get())) {
        const auto& f = l->from();
        if (l->isEmergencyLink() || !f || f->isSkipClass() || f->isTOCCriticalPath()) continue;
        ++predecessors;
        if (!visited.insert(f.get()).second) continue;
        if (!collectStarts(d, f, starts, visited)) return false;
    }
    if (predecessors > 0) return true;
    if (obj->lateStartTime() == 0) return false;
    if (std::find(starts.begin(), starts.end(), obj) == starts.end()) starts.push_back(obj);
    return true;
}

}  // namespace

void kivDiagramm::shiftToMilestones(bool nested, const ObjectList& chain) {
    if (nested) return;
    const bool topLevel = !isNotFolder();
    double cs = kNoMilestone;
    if (topLevel) {
        cs = criticalPathMilesoneShift(chain);
        if (cs != 0 && cs != kNoMilestone) {
            if (cs < 0) {
                shiftStartFor(cs - kNudge);
                shiftStartFor(kNudge);
            } else {
                shiftStartFor(cs);
            }
        }
    }
    const double ss = supplayPathMilesoneShift();
    if (ss == kNoMilestone || ss == 0 || !topLevel) return;
    if (ss < 0) {
        shiftStartFor(ss - kNudge);
        shiftStartFor(kNudge);
    } else if (cs == kNoMilestone || cs >= 0) {
        shiftStartFor(ss);
    }
}

namespace {

// What a critical object adds to the critical chain's deviation: its drill-down's, and its own.
// The larger of deviations does not depend on their order, nor on meeting one twice.
double criticalDeviation(kivObject& o, double result) {
    if (!o.isTOCCriticalPath() || o.isSkipClass()) return result;
    if (o.haveDrillDown()) {
        if (auto d = o.drillDown()) result = larger(result, d->criticalPathMilesoneShift());
    }
    return larger(result, milestoneDeviation(o));
}

}  // namespace

double kivDiagramm::criticalPathMilesoneShift() {
    double result = kNoMilestone;
    kivObjects_.walk([&result](kivObject& o) { result = criticalDeviation(o, result); });
    return result;
}

double kivDiagramm::criticalPathMilesoneShift(const ObjectList& critical) {
    double result = kNoMilestone;
    for (const auto& o : critical) result = criticalDeviation(*o, result);
    return result;
}

double kivDiagramm::supplayPathMilesoneShift() {
    double result = kNoMilestone;
    ObjectList starts;
    starts.reserve(10);
    kivObjects_.walk([&](kivObject& x) {
        if (x.isSkipClass()) return;
        double v = kNoMilestone;
        if (x.haveDrillDown()) {
            if (auto d = x.drillDown()) v = d->supplayPathMilesoneShift();
            if (x.isTOCCriticalPath() && v != kNoMilestone) result = larger(result, v);
        }
        v = larger(v, milestoneDeviation(x));
        if (v == kNoMilestone) return;
        starts.clear();
        if (v < 0 && collectStartSupplayObjectsFor(x.shared_from_this(), starts) && !starts.empty()) {
            double available = -1;
            for (const auto& s : starts) {
                const double slack = s->nativeTimeFor(s->lateStartTime());
                if (available < 0 || slack < available) available = slack;
            }
            if (available > 0) {
                const double need = -x.nativeTimeFor(v);
                double used;
                if (available < need) {
                    v += available;
                    used = available;
                } else {
                    v = 0;
                    used = need;
                }
                for (const auto& s : starts) s->setLateStartTime(s->lateStartTime() - s->workTimeFor(used));
            }
        }
        result = larger(result, v);
    });
    return result;
}

bool kivDiagramm::collectStartSupplayObjectsFor(const std::shared_ptr<kivObject>& obj, ObjectList& starts) {
    std::unordered_set<const kivObject*> visited{obj.get()};
    return collectStarts(*this, obj, starts, visited);
}

void kivDiagramm::shiftStartFor(double seconds) {
    kivObjects_.walk([&](kivObject& o) {
        if (o.isSkipClass()) return;
        bool hasInput = false;
        for (const auto& l : linksTo(&o)) {
            if (!l->isEmergencyLink() && l->from() && !l->from()->isSkipClass()) {
                hasInput = true;
                break;
            }
        }
        if (hasInput) return;
        const double work = o.workTimeFor(seconds);
        auto plan = o.stdPlanTiming();
        auto real = o.stdRealTiming();
        const bool realOpen = real && real->start() && !real->end();
        if (plan) {
            if (!plan->start()) return;
            const double start = o.dateByAddingTo(*plan->start(), work);
            o.setStartDate(start, true, kivTiming::kPlan, std::nullopt);
            if (realOpen) o.setStartDate(start, true, kivTiming::kReal, std::nullopt);
        } else if (realOpen) {
            o.setStartDate(o.dateByAddingTo(*real->start(), work), true, kivTiming::kReal, std::nullopt);
        }
    });
}
