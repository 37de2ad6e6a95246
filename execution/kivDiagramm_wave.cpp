// Waves: a change of one object's run carried to the objects behind it, depth first in link
// order, and the re-examination of a diagram's port-activated triggers.
//
// Invariant: while an object's wave runs, the object is in the exclusion set of its context,
// so a check reached again through a cycle leaves it alone.
//
// Waves started inside other waves nest as calls do, up to kNestedWaves deep: the code around
// a wave reads what the wave changed (a drill-down's parent takes its end from the objects the
// wave moved; the object checked first is the diagram's last run). Deeper, a wave becomes a
// frame of a work queue, run after the step that started it and before the next step of the
// wave below it, frames started by one step in the order they were started: objects are still
// checked in the order nested calls checked them, and a chain of 10,000 steps needs no deeper
// stack than one of kNestedWaves.
#include <functional>
#include <memory>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/CutShort.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"

struct kivDiagramm::WaveFrame {
    std::shared_ptr<kivDiagramm> diagramm;
    std::function<void()> work;  // a step of other work (a diagram's run), in place of a wave
    std::shared_ptr<kivObject> obj;
    ExclusionMap* ex = nullptr;
    std::unique_ptr<ExclusionMap> fresh;  // when the wave was given none
    int32_t mode = 0;
    OptString context;
    bool completes = false;  // a completion's wave: the diagram's status is checked after it
    bool started = false;
    std::string key;
    bool feedsBuffers = false;
    LinkList out, in;
    size_t i = 0, j = 0;
    // The target the previous step checked, when that check changed nothing, and its context.
    const kivObject* unchanged = nullptr;
    OptString unchangedContext;
};

namespace kivDiagramm_wave {

// About 2 KB of stack a level in the sanitizer build.
constexpr int kNestedWaves = 128;

// The frames of this thread's waves: the running one at the back of `stack`; `started` holds
// those the running step has queued, oldest first. `depth` counts the waves running nested.
struct Queue {
    int depth = 0;
    std::vector<std::unique_ptr<kivDiagramm::WaveFrame>> stack;
    std::vector<std::unique_ptr<kivDiagramm::WaveFrame>> started;
};

Queue& queue() {
    thread_local Queue q;
    return q;
}

// One nested run of waves; however it ends, it leaves no frame of its own behind.
struct Nesting {
    Queue& q;
    size_t base;
    Nesting(Queue& queue) : q(queue), base(queue.stack.size()) { ++q.depth; }
    ~Nesting() {
        --q.depth;
        q.stack.resize(base);
        if (q.depth == 0) q.started.clear();
    }
};

}  // namespace kivDiagramm_wave

void kivDiagramm::runWave(std::unique_ptr<WaveFrame> frame) {
    auto& q = kivDiagramm_wave::queue();
    if (q.depth >= kivDiagramm_wave::kNestedWaves) {
        q.started.push_back(std::move(frame));
        return;
    }
    kivDiagramm_wave::Nesting nesting(q);
    q.stack.push_back(std::move(frame));
    while (q.stack.size() > nesting.base) {
        // An import cut short by the quit drops its tree: what is left of its waves is let go.
        if (cutshort::isCut()) return;
        WaveFrame& top = *q.stack.back();
        const auto owner = top.diagramm;
        if (!top.started && top.work) {
            top.started = true;
            const auto work = std::move(top.work);
            work();
        } else if (!top.started) {
            owner->startWave(top);
        } else if (!owner->stepWave(top)) {
            auto done = std::move(q.stack.back());
            q.stack.pop_back();
            owner->endWave(*done);
        }
        // Queued by that step (only at the deepest nesting): the first started runs first.
        while (!q.started.empty()) {
            q.stack.push_back(std::move(q.started.back()));
            q.started.pop_back();
        }
    }
}

void kivDiagramm::runNested(std::function<void()> work) {
    auto frame = std::make_unique<WaveFrame>();
    frame->diagramm = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    frame->work = std::move(work);
    runWave(std::move(frame));
}

void kivDiagramm::waveFromObject(const std::shared_ptr<kivObject>& object, ExclusionMap* ex, int32_t mode,
                                 const OptString& context) {
    if (!object) return;
    auto frame = std::make_unique<WaveFrame>();
    frame->diagramm = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    frame->obj = object;
    frame->ex = ex;
    frame->mode = mode;
    frame->context = context;
    runWave(std::move(frame));
}

void kivDiagramm::startWave(WaveFrame& f) {
    f.started = true;
    if (!f.obj) return;
    if (!f.ex) {
        f.fresh = std::make_unique<ExclusionMap>();
        f.fresh->reserve(5);
        f.ex = f.fresh.get();
    }
    f.key = kivTiming::safeContext(f.context);
    (*f.ex)[f.key].insert(f.obj.get());
    // The links leaving and entering the object, merged back into link-list order. Copies:
    // the checks may change runs, never links, but nothing here relies on that.
    f.feedsBuffers = f.mode == kivTiming::kPlan && f.obj->isTOCCriticalPath();
    f.out = linksFrom(f.obj.get());
    if (f.feedsBuffers) f.in = linksTo(f.obj.get());
}

bool kivDiagramm::stepWave(WaveFrame& f) {
    if (!f.obj) return false;
    const auto& out = f.out;
    const auto& in = f.in;
    const bool feedsBuffers = f.feedsBuffers;
    if (!(f.i < out.size() || (feedsBuffers && f.j < in.size()))) return false;
    const OptString& context = f.context;
    auto orderOf = [&](const std::shared_ptr<kivLink>& l) { return linkEntries_.at(l.get()).order; };
    const bool takeOut =
        f.i < out.size() && (!feedsBuffers || f.j >= in.size() || orderOf(out[f.i]) <= orderOf(in[f.j]));
    if (takeOut) {
        const auto l = out[f.i++];
        const auto target = l->to();
        if (!target || target->isSkipClass()) return true;
        // An iterator link moves its target into the next iteration.
        const OptString targetContext =
            l->forsedLink() ? kivTiming::add(kivTiming::portLetter(static_cast<int64_t>(l->port())), context) : context;
        // The previous step checked this target in this context and changed nothing, and
        // nothing ran since (a step that changes nothing starts no wave): the check reads all
        // the target's inputs, not the link that led here, so it would change nothing again.
        // Many links between the same two objects made each link a read of all of them.
        if (f.unchanged == target.get() && f.unchangedContext == targetContext) return true;
        const uint64_t before = runstate::edits();
        checkObject(target, f.ex, f.mode, targetContext);
        f.unchanged = runstate::edits() == before ? target.get() : nullptr;
        f.unchangedContext = targetContext;
        return true;
    }
    // An input of a critical-chain object in the plan (a self-link's source is critical).
    f.unchanged = nullptr;
    const auto buffer = in[f.j++]->from();
    if (!buffer || buffer->kivType() != ObjectTypeTimeBuffer || buffer->isTOCCriticalPath()) return true;
    // A feeding buffer ends where the first critical-chain object behind it starts.
    auto bt = buffer->timingFor(context, kivTiming::kPlan);
    if (!bt) return true;
    OptDate end;
    for (const auto& next : linksFrom(buffer.get())) {
        const auto& target = next->to();
        if (!target || target->isSkipClass() || !target->isTOCCriticalPath()) continue;
        auto pt = target->timingFor(context, kivTiming::kPlan);
        if (pt && pt->start() && (!end || *pt->start() < *end)) end = pt->start();
    }
    if (isSyncPlan()) {
        auto real = buffer->timingFor(context, kivTiming::kReal);
        if (real && real->end()) end = real->end();
    }
    if (!end) return true;
    auto current = buffer->planTiming();
    if (current && current->start() && *end < *current->start()) return true;
    if (buffer->timeIntervalFrom(end, bt->end()) == 0) return true;
    buffer->setObjectDate(buffer->validEndDate(end));
    buffer->setEndDate(end, kivTiming::kPlan, context);
    return true;
}

void kivDiagramm::endWave(WaveFrame& f) {
    if (f.obj) {
        auto it = f.ex->find(f.key);
        if (it != f.ex->end()) it->second.erase(f.obj.get());
        isNeedCheckStatus_ = true;
    }
    if (f.completes) checkCompleteStatus(f.mode, kivTiming::parentContextFor(f.context));
}

void kivDiagramm::processCompleted(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    waveAndCheckStatus(obj, mode, context);
}

void kivDiagramm::waveAndCheckStatus(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    auto frame = std::make_unique<WaveFrame>();
    frame->diagramm = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    frame->obj = obj;
    frame->mode = mode;
    frame->context = context;
    frame->completes = true;
    runWave(std::move(frame));
}

void kivDiagramm::processRollback(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    processCompleted(obj, mode, context);
}

void kivDiagramm::checkPortTriggers(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& o : objects) {
        if (o->kivType() != ObjectTypeTrigger) continue;
        auto trigger = std::dynamic_pointer_cast<kivTrigger>(o);
        if (!trigger || trigger->triggerType() != TriggerTypePort) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) trigger->checkTrigger(mode, t->context());
    }
}
