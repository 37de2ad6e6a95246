// Waves: a change of one object's run carried to the objects behind it, depth first in link
// order, and the re-examination of a diagram's port-activated triggers.
//
// Invariant: while an object's wave runs, the object is in the exclusion set of its context,
// so a check reached again through a cycle leaves it alone.
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"

void kivDiagramm::waveFromObject(const std::shared_ptr<kivObject>& object, ExclusionMap* ex, int32_t mode,
                                 const OptString& context) {
    if (!object) return;
    const std::shared_ptr<kivObject> obj = object;
    ExclusionMap fresh;
    if (!ex) {
        fresh.reserve(5);
        ex = &fresh;
    }
    const std::string key = kivTiming::safeContext(context);
    (*ex)[key].insert(obj.get());

    // The links leaving and entering the object, merged back into link-list order. Copies:
    // the checks below may change runs, never links, but nothing here relies on that.
    const bool feedsBuffers = mode == kivTiming::kPlan && obj->isTOCCriticalPath();
    const LinkList out = linksFrom(obj.get());
    const LinkList in = feedsBuffers ? linksTo(obj.get()) : LinkList();
    auto orderOf = [&](const std::shared_ptr<kivLink>& l) { return linkEntries_.at(l.get()).order; };
    size_t i = 0, j = 0;
    while (i < out.size() || (feedsBuffers && j < in.size())) {
        const bool takeOut = i < out.size() && (!feedsBuffers || j >= in.size() || orderOf(out[i]) <= orderOf(in[j]));
        if (takeOut) {
            const auto& l = out[i++];
            const auto target = l->to();
            if (!target || target->isSkipClass()) continue;
            // An iterator link moves its target into the next iteration.
            const OptString targetContext =
                l->forsedLink() ? kivTiming::add(kivTiming::portLetter(static_cast<int64_t>(l->port())), context) : context;
            checkObject(target, ex, mode, targetContext);
            continue;
        }
        // An input of a critical-chain object in the plan (a self-link's source is critical).
        const auto buffer = in[j++]->from();
        if (!buffer || buffer->kivType() != ObjectTypeTimeBuffer || buffer->isTOCCriticalPath()) continue;
        // A feeding buffer ends where the first critical-chain object behind it starts.
        auto bt = buffer->timingFor(context, kivTiming::kPlan);
        if (!bt) continue;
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
        if (!end) continue;
        auto current = buffer->planTiming();
        if (current && current->start() && *end < *current->start()) continue;
        if (buffer->timeIntervalFrom(end, bt->end()) == 0) continue;
        buffer->setObjectDate(buffer->validEndDate(end));
        buffer->setEndDate(end, kivTiming::kPlan, context);
    }

    auto it = ex->find(key);
    if (it != ex->end()) it->second.erase(obj.get());
    isNeedCheckStatus_ = true;
}

void kivDiagramm::processCompleted(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    waveFromObject(obj, nullptr, mode, context);
    checkCompleteStatus(mode, kivTiming::parentContextFor(context));
}

void kivDiagramm::processRollback(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    processCompleted(obj, mode, context);
}

void kivDiagramm::checkPortTriggers(int32_t mode, const OptString& parentContext) {
    const ObjectList objects = kivObjects_;
    for (const auto& o : objects) {
        if (o->kivType() != ObjectTypeTrigger) continue;
        auto trigger = std::dynamic_pointer_cast<kivTrigger>(o);
        if (!trigger || trigger->triggerType() != TriggerTypePort) continue;
        for (const auto& t : o->timingsForParentContext(parentContext, mode)) trigger->checkTrigger(mode, t->context());
    }
}
