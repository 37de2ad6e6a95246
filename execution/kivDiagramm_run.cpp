// A diagram's run: the entry points the screens and objects call, the start of a run under
// a parent context, and the date and context questions the engine, the timing card and the
// Gantt chart ask. The diagram keeps no run state of its own.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/CutShort.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "platform/foundation/time/Clock.h"
#include "execution/LatestDate.h"

namespace {

// Calls f with each context of the list as a true context, or once with none for no list.
template <class F>
void forEachContextOrNone(const std::vector<std::string>& contexts, F f) {
    if (contexts.empty()) {
        f(OptString());
        return;
    }
    for (const auto& c : contexts) f(kivTiming::trueContext(c));
}

// True only for a folder that takes no part in timing; null gives false, and an object of folder
// type that turns out not to be a kivFolder counts as untimed.
bool isUntimedFolder(const std::shared_ptr<kivObject>& p) {
    if (!p || p->kivType() != ObjectTypeFolder) return false;
    auto folder = std::dynamic_pointer_cast<kivFolder>(p);
    return !folder || !folder->isUseTiming();
}

// The proxy watch's answer for a proposed start, or the proposal without a watch.
OptDate proxyAnswer(const std::shared_ptr<kivObject>& obj, const OptDate& date, int32_t mode) {
    if (auto* watch = kivProxyWatch::proxyWatch()) return watch->checkObject(obj, date, false, mode);
    return date;
}

}  // namespace

// ---- entry points ----

void kivDiagramm::checkObject(const std::shared_ptr<kivObject>& obj, ExclusionMap*) {
    checkObject(obj, nullptr, timingMode());
}

void kivDiagramm::checkObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode) {
    // The list is built once, before the first check, so a context that appears while these checks
    // run is not visited here.
    for (const auto& c : contextsListFor(obj, mode)) checkObject(obj, ex, mode, kivTiming::trueContext(c));
}

void kivDiagramm::checkObjectFull(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex) {
    checkObject(obj, ex, kivTiming::kReal);
    checkObject(obj, ex, kivTiming::kPlan);
}

void kivDiagramm::waveFromObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode) {
    for (const auto& c : contextsListFor(obj, mode)) waveFromObject(obj, ex, mode, kivTiming::trueContext(c));
}

void kivDiagramm::checkCompleteStatus(int32_t mode) {
    if (!isNeedCheckStatus_) return;
    forEachContextOrNone(parentContextsFor(mode), [&](const OptString& c) {
        // Raised again before each context, so that every check begins with the flag up whatever
        // the previous one left in it.
        isNeedCheckStatus_ = true;
        checkCompleteStatus(mode, c);
    });
}

void kivDiagramm::checkCompleteStatusFull() {
    if (!isNeedCheckStatus_) return;
    checkCompleteStatus(kivTiming::kReal);
    // The call below returns at once when the flag is down, so without this line a real pass that
    // lowered it would also cancel the plan pass.
    isNeedCheckStatus_ = true;
    checkCompleteStatus(kivTiming::kPlan);
}

void kivDiagramm::diagrammRun(int32_t mode) {
    // Timings go first because runStartObjects, under a folder, passes over objects that already
    // have one in the context; left in place, they would keep those objects from starting again.
    diagrammRollback(mode);
    forEachContextOrNone(parentContextsFor(mode), [&](const OptString& c) { diagrammRun(mode, c); });
}

void kivDiagramm::diagrammRollback(int32_t mode) {
    // A copy of the list, so the loop does not depend on the list staying unchanged while timings
    // are removed.
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& o : objects) {
        if (o->kivType() != ObjectTypeFolder) o->removeAllTimings(mode);
    }
}

void kivDiagramm::forceSyncPlan() {
    kivObjects_.walk([](kivObject& o) {
        if (!o.isSkipClass()) o.syncTimings();
    });
}

bool kivDiagramm::isHaveTimings() {
    for (const auto& o : kivObjects_) {
        if (!o->isSkipClass() && (o->realTiming() || o->planTiming())) return true;
    }
    return false;
}

bool kivDiagramm::isNotFolder() {
    // True needs a parent that is not a folder: a diagram without a parent answers false, just
    // like one in a folder, and so does the diagram with ID 1 whatever its parent.
    if (kivID_ == 1) return false;
    auto p = parent();
    if (!p) return false;
    return p->kivType() != ObjectTypeFolder;
}

// ---- run start and contexts ----

std::vector<std::string> kivDiagramm::parentContextsFor(int32_t mode) {
    // An empty list and a list holding one empty string differ. An untimed folder gives the empty
    // list, from which contextsListFor adds nothing, though forEachContextOrNone still makes one
    // call with no context. No parent, or a timed folder, gives the single empty string. Any other
    // parent answers with its own contexts.
    auto p = parent();
    if (!p) return {""};
    if (p->kivType() == ObjectTypeFolder) {
        if (isUntimedFolder(p)) return {};
        return {""};
    }
    return p->contextsFor(mode);
}

std::vector<std::string> kivDiagramm::contextsListFor(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    // Gathers the object's own contexts, then those of its sources, keeping the first occurrence
    // of each: own {A} with sources {A, B} and {B, C} gives A, B, C. The order matters, since
    // callers check in it.
    std::vector<std::string> out;
    out.reserve(5);
    auto add = [&](const std::vector<std::string>& contexts) {
        for (const auto& c : contexts) {
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
    };
    if (!obj) return out;
    add(obj->contextsFor(mode));
    bool hasInput = false;
    // The links into the object, in list order, from the index rather than from every link.
    for (const auto& link : linksTo(obj.get())) {
        const auto& from = link->from();
        if (!from || from->isSkipClass()) continue;
        // Set even if the source has no contexts yet: an object that waits for an input must not
        // fall back on the parent's contexts below.
        hasInput = true;
        add(from->contextsFor(mode));
    }
    if (!hasInput) {
        for (const auto& pc : parentContextsFor(mode))
            add({kivTiming::safeContext(kivTiming::childContextFor(kivTiming::trueContext(pc)))});
    }
    return out;
}

void kivDiagramm::diagrammRun(int32_t mode, const OptString& parentContext) {
    // The work may be queued and run after this call has returned, so it holds the diagram by
    // shared pointer and copies the mode and context.
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    runNested([self, mode, parentContext] { self->runStartObjects(mode, parentContext); });
}

void kivDiagramm::runStartObjects(int32_t mode, const OptString& parentContext) {
    auto p = parent();
    OptDate start;
    if (p) {
        // Without a parent, or without a parent timing in this context, the start stays empty and
        // is handed to runOn that way.
        if (auto t = p->timingFor(parentContext, mode)) start = t->start();
    }
    const OptString context = kivTiming::childContextFor(parentContext);
    const bool underFolder = p && p->kivType() == ObjectTypeFolder;
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& o : objects) {
        if (cutshort::isCut()) return;
        // Only objects without inputs are started here; the others are reached by waves along
        // their links.
        if (o->isSkipClass() || o->numInputs() != 0) continue;
        // Under a folder, another run leaves existing timings alone and starts only the objects
        // that have none in this context.
        if (underFolder && o->timingFor(context, mode)) continue;
        o->runOn(start, mode, context);
    }
}

OptDate kivDiagramm::isNeedRunNewObjectOnParentContext(int32_t mode, const OptString& parentContext) {
    auto p = parent();
    if (p) {
        // The parent's timing decides even when its start is empty; the current time below is not
        // used in its place.
        if (auto t = p->timingFor(parentContext, mode)) return t->start();
    }
    // Reached when the parent has no timing here. No parent or a timed folder gives the current
    // time, while an untimed folder or any other parent gives no date.
    if (!isNotFolder()) {
        if (isUntimedFolder(p)) return std::nullopt;
        return platform::Clock::now();
    }
    return std::nullopt;
}

OptDate kivDiagramm::isNeedRunNewObjectOnContext(int32_t mode, const OptString& context) {
    return isNeedRunNewObjectOnParentContext(mode, kivTiming::parentContextFor(context));
}

OptDate kivDiagramm::runDateFor(const std::shared_ptr<kivObject>& obj, int64_t port, int32_t mode,
                                const OptString& context) {
    if (!obj || (obj->isSkipClass() && obj->kivType() != ObjectTypeFolder)) return std::nullopt;
    // Every source on the port must be done, and the latest end wins: ends on 3 and 5 May give 5
    // May, but one unfinished source gives no date. A port without links also gives no date.
    OptDate latest;
    for (const auto& link : linksTo(obj.get())) {
        const auto& from = link->from();
        if (static_cast<int64_t>(link->port()) != port || !from || from->isSkipClass()) continue;
        if (from->timingStateForPort(static_cast<int64_t>(link->outPort()), mode, context) != TimingStateDone)
            return std::nullopt;
        if (auto t = from->timingFor(context, mode)) keepLater(latest, t->end());
    }
    return latest;
}

OptDate kivDiagramm::runDateFor(const std::shared_ptr<kivObject>& obj, int64_t port, int32_t mode) {
    if (!obj) return std::nullopt;
    return runDateFor(obj, port, mode, obj->timingContext(mode));
}

OptDate kivDiagramm::minStartDateForObject(const std::shared_ptr<kivObject>& obj) {
    return minStartDateForObject(obj, timingMode());
}

OptDate kivDiagramm::minStartDateForObject(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    if (!obj) return std::nullopt;
    return minStartDateForObject(obj, mode, obj->timingContext(mode));
}

OptDate kivDiagramm::minStartDateForObject(const std::shared_ptr<kivObject>& obj, int32_t mode,
                                           const OptString& context) {
    if (!obj || obj->isSkipClass()) return std::nullopt;
    const auto own = obj->timingFor(context, mode);
    // The port that the existing run came in by selects the links to read; before a run exists,
    // port 0 is used.
    const uint64_t port = own ? static_cast<uint64_t>(own->port()) : 0;
    std::vector<std::shared_ptr<kivObject>> sources;
    bool iterated = false;
    for (const auto& link : linksTo(obj.get())) {
        const auto& from = link->from();
        if (link->port() != port || !from || from->isSkipClass()) continue;
        sources.push_back(from);
        // One iterator link is enough to move the lookup to the previous context for all the
        // sources collected.
        if (link->forsedLink()) iterated = true;
    }
    // Through an iterator link the object waits for its source's previous iteration.
    const OptString sourceContext = iterated ? kivTiming::previousContextFor(context) : context;
    OptDate latest;
    for (const auto& from : sources) {
        // Unlike runDateFor, this does not ask whether a source is done; a source with no timing
        // is passed over.
        if (auto t = from->timingFor(sourceContext, mode)) keepLater(latest, t->end());
    }
    const bool topLevel = !kivTiming::trueContext(context);
    // Once there are sources, the answer rests on them: if none has an end, the result is empty
    // and the parent is not consulted.
    if (!sources.empty()) {
        if (topLevel && latest && obj->isHaveProxy()) return proxyAnswer(obj, latest, mode);
        return latest;
    }
    if (isNotFolder()) {
        OptDate date = isNeedRunNewObjectOnContext(mode, context);
        if (topLevel && date && obj->isHaveProxy()) return proxyAnswer(obj, date, mode);
        return date;
    }
    // The watch is asked even with no date to propose, so it alone can supply one here.
    if (topLevel && obj->isHaveProxy()) return proxyAnswer(obj, std::nullopt, mode);
    return std::nullopt;
}

OptDate kivDiagramm::maxEndDateForMode(int32_t mode) { return maxEndDateForMode(mode, std::nullopt); }

OptDate kivDiagramm::maxEndDateForMode(int32_t mode, const OptString& parentContext) {
    OptDate latest;
    for (const auto& o : kivObjects_) {
        if (o->isSkipClass()) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) {
            if (!t->start()) continue;
            // A run still open counts by its start: one that ended on 4 May and one open since 6
            // May give 6 May.
            keepLater(latest, t->end() ? t->end() : t->start());
        }
    }
    return latest;
}
