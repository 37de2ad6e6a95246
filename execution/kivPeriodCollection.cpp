/*
 * Gathers the tasks that fall in a date period by walking every folder diagram and descending into
 * drill-downs, then classes each by its timing. The setters store the period and filter, and
 * buildCollection() turns them into the list and tells the delegate. objectsFrom() later narrows
 * that list to a smaller span, so it sees only what the last build collected. Both steps rest on
 * the same timing test, the build adding the resource filter on top.
 */
#include "execution/kivPeriodCollection.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/ResourceFilter.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"

namespace {

// How long a running or planned task without a known duration is taken to last.
constexpr double kUnknownDuration = 3600;

// The state one timing gives over [from, to): `open` for a timing without an end, `closed`
// for one with an end.
int32_t timingState(kivObject& obj, const kivTiming& t, double from, double to, int32_t open, int32_t closed) {
    const OptDate& start = t.start();
    if (!start || *start >= to) return kivPeriodCollection::kOutside;
    double end = 0;
    int32_t state = open;
    if (t.end()) {
        end = *t.end();
        state = closed;
    } else if (obj.haveDrillDown()) {
        // An unfinished task with a drill-down gets no estimated end, so once started it counts in
        // every later period.
        return open;
    } else {
        const double interval = obj.bestTimingInterval();
        // A negative interval means no estimate. With a start of 1000 the end becomes 4600, so a
        // period from 4600 still includes the task and one from 4601 does not.
        end = interval < 0 ? *start + kUnknownDuration : obj.dateByAddingTo(*start, interval);
    }
    // A task that ends exactly where the period starts is in it.
    return end >= from ? state : kivPeriodCollection::kOutside;
}

}  // namespace

kivPeriodCollection::kivPeriodCollection() { kivObjects_.reserve(10); }

void kivPeriodCollection::setStartDate(const OptDate& date) {
    if (startDate_ && date && *startDate_ == *date) return;
    startDate_ = date;
    isNeedBuild_ = true;
}

void kivPeriodCollection::setEndDate(const OptDate& date) {
    if (endDate_ && date && *endDate_ == *date) return;
    endDate_ = date;
    isNeedBuild_ = true;
}

void kivPeriodCollection::setPeriodFrom(const OptDate& from, const OptDate& to) {
    startDate_ = from;
    endDate_ = to;
    reloadData();
}

void kivPeriodCollection::setFilterResource(const std::shared_ptr<kivWorkResource>& resource) {
    filterResource_ = resource;
    reloadData();
}

void kivPeriodCollection::reloadData() {
    isNeedBuild_ = true;
    buildCollection();
}

void kivPeriodCollection::buildCollection() {
    if (!isNeedBuild_) return;
    // Cleared before the work, so a delegate that calls buildCollection() from its callback
    // returns at once instead of building again.
    isNeedBuild_ = false;
    if (!startDate_ || !endDate_) return;
    kivObjects_.clear();
    for (uint64_t id : kivTaskQueueManager::folderDiagramIDs()) {
        if (auto d = kivDiagramm::loadByID(id)) addPeriodObjectsFrom(d);
    }
    if (auto delegate = periodDelegate_.lock()) delegate->periodCollectionChanged(*this);
}

void kivPeriodCollection::addPeriodObjectsFrom(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    // A copy: loading a drill-down may touch the diagram's list.
    const auto objects = d->kivObjects();
    for (const auto& o : objects) {
        if (!o || o->isSkipClass()) continue;
        if (!o->realTiming() && !o->planTiming()) continue;
        // A task that is outside is not descended into, so its inner tasks are left out whatever
        // their own timings say.
        if (stateForObject(o) == kOutside) continue;
        auto inside = o->haveDrillDown() ? o->drillDown() : nullptr;
        if (inside) {
            addPeriodObjectsFrom(inside);
        } else {
            // Only leaves are listed: a task whose drill-down loads is replaced by its inner
            // tasks, and one whose drill-down comes back null stands for itself.
            kivObjects_.push_back(o);
        }
    }
}

int32_t kivPeriodCollection::stateForObject(const std::shared_ptr<kivObject>& obj) const {
    if (!obj) return kOutside;
    if (filterResource_ && !isAssignedTo(*obj, filterResource_)) return kOutside;
    return stateForObject(obj, startDate_, endDate_);
}

int32_t kivPeriodCollection::stateForObject(const std::shared_ptr<kivObject>& obj, const OptDate& from,
                                            const OptDate& to) {
    if (!obj || !from || !to) return kOutside;
    // A real timing decides alone: if it lies outside the period, the plan is not consulted, even
    // when the plan overlaps.
    if (const auto& real = obj->realTiming()) return timingState(*obj, *real, *from, *to, kRunning, kDone);
    if (const auto& plan = obj->planTiming()) return timingState(*obj, *plan, *from, *to, kPlanned, kPlanned);
    return kOutside;
}

// Neighbouring spans can share a task: one running from 100 to 200 is found in both [100, 200) and
// [200, 300), so counts summed over spans may exceed the number of tasks.
std::optional<kivPeriodCollection::ObjectList> kivPeriodCollection::objectsFrom(double from, double to,
                                                                               std::array<int64_t, 3>* counts) const {
    if (counts) counts->fill(0);
    std::optional<ObjectList> found;
    for (const auto& o : kivObjects_) {
        // Picks the static overload, since the filter was already applied when the list was built.
        const int32_t state = stateForObject(o, from, to);
        if (state == kOutside) continue;
        if (!found) found.emplace();
        found->push_back(o);
        if (!counts) continue;
        if (state == kDone) ++(*counts)[0];
        if (state == kRunning) ++(*counts)[1];
        if (state == kPlanned) ++(*counts)[2];
    }
    return found;
}
