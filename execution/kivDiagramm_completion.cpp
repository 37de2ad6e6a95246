// A diagram's completion in a parent context, reported to its parent object, and the
// parent's start, stop, resume and removal carried down into the diagram.
//
// Completion weights: objects with a fixed weight keep it; the end objects (no outputs, no
// fixed weight) share what the fixed weights leave of 100, the first ones in list order
// taking the remainder; every other object weighs 0. A diagram is done when the done
// weights reach 100. Each run under the parent context counts on its own.
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "execution/CompletionIndex.h"
#include "execution/kivCompleteManager.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "execution/LatestDate.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/Reset.h"

namespace completion_check {

// What the weighed runs add up to in one parent context.
struct Tally {
    int64_t done = 0, failed = 0, lost = 0;
    OptDate last;
};

// A fixed weight `w`: its done and failed runs count.
void tallyFixed(kivObject& o, int64_t w, int32_t mode, const OptString& parentContext, Tally& tally) {
    for (const auto& t : o.timingsForParentContext(parentContext, mode)) {
        const int32_t s = kivObject::timingState(t);
        if (s == TimingStateFailed) {
            tally.failed += w;
        } else if (s == TimingStateDone) {
            tally.done += w;
        } else {
            continue;
        }
        keepLater(tally.last, t->end());
    }
}

// Everything a running object among `objects` can still reach.
template <class Range>
std::unordered_set<const kivObject*> influenceOf(const Range& objects, int32_t mode, const OptString& parentContext) {
    RecordSet<kivObject> reached;
    for (const auto& r : objects) {
        if (r->isSkipClass()) continue;
        bool running = false;
        for (const auto& t : r->timingsForParentContext(parentContext, mode)) {
            if (kivObject::timingState(t) == TimingStateRunning) running = true;
        }
        if (running) reached = r->localInfluenceList(std::move(reached));
    }
    std::unordered_set<const kivObject*> out;
    if (reached) {
        out.reserve(reached->size());
        for (const auto& r : *reached) out.insert(r.get());
    }
    return out;
}

// A sharing end object of weight `w`: done counts, and failed before it started is lost when
// no running object can still reach it. `influence` is made by `reach` when first needed.
template <class Reach>
void tallyShare(kivObject& o, int64_t w, int32_t mode, const OptString& parentContext, Tally& tally,
                std::optional<std::unordered_set<const kivObject*>>& influence, Reach reach) {
    const auto timings = o.timingsForParentContext(parentContext, mode);
    if (timings.empty()) return;
    bool started = false, isDone = false, isFailed = false;
    OptDate failedAt;
    for (const auto& t : timings) {
        switch (kivObject::timingState(t)) {
            case TimingStateRunning: started = true; break;
            case TimingStateDone:
                started = isDone = true;
                keepLater(tally.last, t->end());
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
        tally.done += w;
        return;
    }
    if (!isFailed || started) return;
    if (!influence) influence.emplace(reach());
    if (!influence->count(&o)) {
        tally.lost += w;
        keepLater(tally.last, failedAt);
    }
}

// A folder's run starts with the first run inside it.
template <class Range>
void startFolderRun(kivDiagramm& d, const Range& objects, int32_t mode, const OptString& parentContext) {
    auto p = d.parent();
    if (d.isNotFolder() || !p) return;
    auto pt = p->timingFor(parentContext, mode);
    if (!pt) return;
    OptDate earliest;
    for (const auto& o : objects) {
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
            if (t->start() && (!earliest || *t->start() < *earliest)) earliest = t->start();
        }
    }
    if (earliest) pt->setStart(earliest);
}

}  // namespace completion_check

bool kivDiagramm::isUseCompletionIndex() {
    static bool& on = platform::resettableSwitch("kivDiagramm.completionIndex", true);
    return on;
}
void kivDiagramm::setUseCompletionIndex(bool v) { platform::resettableSwitch("kivDiagramm.completionIndex", true) = v; }

void kivDiagramm::memberCompletionChanged(kivObject& obj) {
    if (completion_) completion_->touched(&obj);
}

void kivDiagramm::memberTimingsAdded(kivObject& obj) {
    if (completion_) completion_->timingsAdded(&obj);
}

void kivDiagramm::memberRunStateChanged(const kivObject& obj) {
    if (completion_) completion_->runStateChanged(&obj);
}

std::shared_ptr<kivObject> kivDiagramm::firstOpenRealRun(const kivObject* except) {
    if (isUseCompletionIndex()) {
        if (!completion_) completion_ = std::make_shared<CompletionIndex>();
        if (completion_->isBuilt() || completion_->build(kivObjects_)) {
            kivObject* found = completion_->firstOpenRealRun(except);
            return found ? found->shared_from_this() : nullptr;
        }
    }
    for (const auto& o : kivObjects_) {
        if (o.get() != except && CompletionIndex::isOpenRealRun(*o)) return o;
    }
    return nullptr;
}

// The kept index answers what the walk below answers: the weights come from the kinds it keeps,
// and the runs from its tally of this parent context and mode, which looks again only at the
// members whose runs or kind changed since its last check. The sharing members' weights are
// only of the first (at most 100) of them; what the others add is their runs' latest end,
// which the tally keeps. So a check costs what changed, whatever the size of the plan; only an
// end object that failed before it started makes it ask what the running objects still reach.
void kivDiagramm::checkCompleteStatus(int32_t mode, const OptString& parentContext) {
    using namespace completion_check;
    if (!isNeedCheckStatus_) return;
    if (!isUseCompletionIndex()) return checkCompleteStatusScan(mode, parentContext);
    if (!completion_) completion_ = std::make_shared<CompletionIndex>();
    CompletionIndex& index = *completion_;
    if (!index.isBuilt() && !index.build(kivObjects_)) return checkCompleteStatusScan(mode, parentContext);
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    index.refresh(*this);
    if (isCheapToVerify()) PV_CHECK_INVARIANT(index.verify(*this));
    const RunTally& runs = index.runsUnder(mode, parentContext);
    auto p = parent();
    auto parentTiming = [&] { return p ? p->timingFor(parentContext, mode) : nullptr; };

    // A folder's run starts with the first run inside it.
    if (!isNotFolder() && p) {
        if (auto pt = p->timingFor(parentContext, mode)) {
            if (auto earliest = runs.earliestStart()) pt->setStart(earliest);
        }
    }

    Tally tally;
    tally.done = runs.fixedDone();
    tally.failed = runs.fixedFailed();
    tally.last = runs.lastFixedEnd();
    if (tally.failed >= 100 && tally.done <= 99) {
        if (parentTiming()) {
            index.clearShares();
            p->failedOn(tally.last, mode, parentContext);
            return;
        }
    }
    if (index.sharingCount() == 0) {
        setDiagrammProgress(static_cast<float>(tally.done) / 100.0f, tally.last, mode, parentContext);
        return;
    }

    const int64_t fixed = index.fixedSum();
    const int64_t pending = std::max<int64_t>(fixed - tally.done - tally.failed, 0);
    const auto free = std::max<int64_t>(static_cast<int64_t>(100.0 - static_cast<double>(fixed)), 0);
    index.assignShares(free);
    for (kivObject* o : index.sharedHead()) {
        const RunTally::Share* share = runs.share(o);
        if (share && share->doneRuns > 0) tally.done += o->completeBonus();
    }
    keepLater(tally.last, runs.lastSharedDone());
    if (!runs.failedUnstarted().empty()) {
        const auto influence = influenceOf(runs.running(), mode, parentContext);
        for (kivObject* o : runs.failedUnstarted()) {
            if (influence.count(o)) continue;
            tally.lost += o->completeBonus();
            keepLater(tally.last, runs.share(o)->lastFailed);
        }
    }

    if (tally.done + pending > 99 || tally.lost < 1) {
        setDiagrammProgress(static_cast<float>(tally.done) / 100.0f, tally.last, mode, parentContext);
    } else if (parentTiming()) {
        p->failedOn(tally.last, mode, parentContext);
    }
}

void kivDiagramm::checkCompleteStatusScan(int32_t mode, const OptString& parentContext) {
    using namespace completion_check;
    if (!isNeedCheckStatus_) return;
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    const ObjectList objects = kivObjects_.toVector();
    auto p = parent();
    auto parentTiming = [&] { return p ? p->timingFor(parentContext, mode) : nullptr; };

    startFolderRun(*this, objects, mode, parentContext);

    Tally tally;
    int64_t fixed = 0;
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
        tallyFixed(*o, w, mode, parentContext, tally);
    }

    if (tally.failed >= 100 && tally.done <= 99) {
        if (parentTiming()) {
            p->failedOn(tally.last, mode, parentContext);
            return;
        }
    }
    if (sharing.empty()) {
        setDiagrammProgress(static_cast<float>(tally.done) / 100.0f, tally.last, mode, parentContext);
        return;
    }

    const int64_t pending = std::max<int64_t>(fixed - tally.done - tally.failed, 0);
    const auto free = std::max<int64_t>(static_cast<int64_t>(100.0 - static_cast<double>(fixed)), 0);
    const auto n = static_cast<int64_t>(sharing.size());
    std::optional<std::unordered_set<const kivObject*>> influence;
    for (int64_t i = 0; i < n; ++i) {
        const auto& o = sharing[static_cast<size_t>(i)];
        const int64_t w = free / n + (i < free % n ? 1 : 0);
        o->setCompleteBonus(w);
        tallyShare(*o, w, mode, parentContext, tally, influence,
                   [&] { return influenceOf(objects, mode, parentContext); });
    }

    if (tally.done + pending > 99 || tally.lost < 1) {
        setDiagrammProgress(static_cast<float>(tally.done) / 100.0f, tally.last, mode, parentContext);
    } else if (parentTiming()) {
        p->failedOn(tally.last, mode, parentContext);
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
        const ObjectList objects = kivObjects_.toVector();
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
    const ObjectList objects = kivObjects_.toVector();
    stopRuns(objects, mode, parentContext);
    kivCompleteManager::sharedManager().addDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()), mode);
}

void kivDiagramm::diagrammFailed(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_.toVector();
    stopRuns(objects, mode, parentContext);
    kivCompleteManager::sharedManager().addFailedDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()),
                                                          mode);
}

void kivDiagramm::diagrammResume(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_.toVector();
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
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& o : objects) {
        if (o->kivType() == ObjectTypeFolder) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) o->removeTiming(t);
    }
}

void kivDiagramm::forceSyncPlan(const OptString& parentContext) {
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& o : objects) {
        if (o->isSkipClass()) continue;
        for (const auto& c : o->contextsForParentContext(parentContext, kivTiming::kBothModes))
            o->syncTimings(kivTiming::trueContext(c));
    }
}
