// A diagram's completion in a parent context, reported to its parent object, and the
// parent's start, stop, resume and removal carried down into the diagram.
//
// Completion weights: objects with a fixed weight keep it; the end objects (no outputs, no
// fixed weight) share what the fixed weights leave of 100, the first ones in list order
// taking the remainder; every other object weighs 0. A diagram is done when the done
// weights reach 100. Each run under the parent context counts on its own.
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "execution/kivCompleteManager.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "execution/LatestDate.h"

void kivDiagramm::checkCompleteStatus(int32_t mode, const OptString& parentContext) {
    if (!isNeedCheckStatus_) return;
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    const ObjectList objects = kivObjects_;
    auto p = parent();
    auto parentTiming = [&] { return p ? p->timingFor(parentContext, mode) : nullptr; };

    // A folder's run starts with the first run inside it.
    if (!isNotFolder() && p) {
        if (auto pt = parentTiming()) {
            OptDate earliest;
            for (const auto& o : objects) {
                for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
                    if (t->start() && (!earliest || *t->start() < *earliest)) earliest = t->start();
                }
            }
            if (earliest) pt->setStart(earliest);
        }
    }

    int64_t done = 0, failed = 0, fixed = 0;
    OptDate last;
    ObjectList sharing;
    sharing.reserve(15);
    for (const auto& o : objects) {
        if (o->isSkipClass()) {
            o->setCompleteBonus(0);
            continue;
        }
        if (!o->isCompleteBonusFixed()) {
            o->setCompleteBonus(0);
            if (o->numOutputs() == 0) sharing.push_back(o);
            continue;
        }
        const int64_t w = o->completeBonus();
        if (w == 0) continue;
        fixed += w;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
            const int32_t s = kivObject::timingState(t);
            if (s == TimingStateFailed) {
                failed += w;
            } else if (s == TimingStateDone) {
                done += w;
            } else {
                continue;
            }
            keepLater(last, t->end());
        }
    }

    if (failed >= 100 && done <= 99) {
        if (parentTiming()) {
            p->failedOn(last, mode, parentContext);
            return;
        }
    }
    if (sharing.empty()) {
        setDiagrammProgress(static_cast<float>(done) / 100.0f, last, mode, parentContext);
        return;
    }

    const int64_t pending = std::max<int64_t>(fixed - done - failed, 0);
    const auto free = std::max<int64_t>(static_cast<int64_t>(100.0 - static_cast<double>(fixed)), 0);
    const auto n = static_cast<int64_t>(sharing.size());
    int64_t lost = 0;
    std::optional<std::unordered_set<const kivObject*>> influence;
    for (int64_t i = 0; i < n; ++i) {
        const auto& o = sharing[static_cast<size_t>(i)];
        const int64_t w = free / n + (i < free % n ? 1 : 0);
        o->setCompleteBonus(w);
        const auto timings = o->timingsForParentContext(parentContext, mode);
        if (timings.empty()) continue;
        bool started = false, isDone = false, isFailed = false;
        OptDate failedAt;
        for (const auto& t : timings) {
            switch (kivObject::timingState(t)) {
                case TimingStateRunning: started = true; break;
                case TimingStateDone:
                    started = isDone = true;
                    keepLater(last, t->end());
                    break;
                case TimingStateFailed:
                    if (!started) {
                        isFailed = true;
                        keepLater(failedAt, t->end());
                    }
                    break;
                default: break;
            }
        }
        if (isDone) {
            done += w;
            continue;
        }
        if (!isFailed || started) continue;
        if (!influence) {
            // Everything a running object can still reach.
            RecordSet<kivObject> reached;
            for (const auto& r : objects) {
                if (r->isSkipClass()) continue;
                bool running = false;
                for (const auto& t : r->timingsForParentContext(parentContext, mode)) {
                    if (kivObject::timingState(t) == TimingStateRunning) running = true;
                }
                if (running) reached = r->localInfluenceList(std::move(reached));
            }
            influence.emplace();
            influence->reserve(objects.size());
            if (reached) {
                for (const auto& r : *reached) influence->insert(r.get());
            }
        }
        if (!influence->count(o.get())) {
            lost += w;
            keepLater(last, failedAt);
        }
    }

    if (done + pending > 99 || lost < 1) {
        setDiagrammProgress(static_cast<float>(done) / 100.0f, last, mode, parentContext);
    } else if (parentTiming()) {
        p->failedOn(last, mode, parentContext);
    }
}

void kivDiagramm::setDiagrammProgress(float progress, const OptDate& date, int32_t mode,
                                      const OptString& parentContext) {
    auto p = parent();
    if (!p) return;
    const int32_t before = p->timingState(mode, parentContext);
    if (before == TimingStateFailed) p->restoredOnMode(mode, parentContext);
    p->setProgress(progress, date, mode, parentContext);
    const int32_t after = p->timingState(mode, parentContext);
    if (before != TimingStateDone && after == TimingStateDone) {
        diagrammCompleted(mode, parentContext);
    } else if (before == TimingStateDone && after != TimingStateDone && after != TimingStateFailed) {
        diagrammResume(mode, parentContext);
    }
}

void kivDiagramm::setDiagrammStart(const OptDate& date, int32_t mode, const OptString& parentContext) {
    if (isNotFolder()) {
        const ObjectList objects = kivObjects_;
        for (const auto& o : objects) {
            if (o->isSkipClass() || o->numInputs() != 0) continue;
            const double late = o->lateStartTime();
            for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
                const OptDate start = date && late != 0 ? OptDate(o->dateByAddingTo(*date, late)) : date;
                o->setStartDate(start, mode, t->context());
            }
        }
    } else if (auto p = parent()) {
        auto t = p->timingFor(parentContext, mode);
        if (t && t->start() && date && *date < *t->start()) t->setStart(date);
    }
    checkPortTriggers(mode, parentContext);
}

namespace {

// Stops every run under the parent context of every object but folders.
void stopRuns(const kivDiagramm::ObjectList& objects, int32_t mode, const OptString& parentContext) {
    for (const auto& o : objects) {
        if (o->kivType() == ObjectTypeFolder) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) o->stopTiming(t);
    }
}

}  // namespace

void kivDiagramm::diagrammCompleted(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    stopRuns(objects, mode, parentContext);
    kivCompleteManager::sharedManager().addDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()), mode);
}

void kivDiagramm::diagrammFailed(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    stopRuns(objects, mode, parentContext);
    kivCompleteManager::sharedManager().addFailedDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()),
                                                          mode);
}

void kivDiagramm::diagrammResume(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    for (const auto& o : objects) {
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
            if (kivObject::timingState(t) == TimingStateStopped) o->resumeTiming(t);
        }
    }
    for (const auto& o : objects) {
        checkObject(o, nullptr, mode);
        if (o->kivType() != ObjectTypeTrigger || o->timingState(mode) != TimingStateRunning) continue;
        if (auto trigger = std::dynamic_pointer_cast<kivTrigger>(o)) {
            for (const auto& t : o->timingsForParentContext(parentContext, mode)) trigger->checkTrigger(mode, t->context());
        }
    }
}

void kivDiagramm::diagrammRollback(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    for (const auto& o : objects) {
        if (o->kivType() == ObjectTypeFolder) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) o->removeTiming(t);
    }
}

void kivDiagramm::forceSyncPlan(const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    for (const auto& o : objects) {
        if (o->isSkipClass()) continue;
        for (const auto& c : o->contextsForParentContext(parentContext, kivTiming::kBothModes))
            o->syncTimings(kivTiming::trueContext(c));
    }
}
