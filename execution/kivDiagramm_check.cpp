// The object check: what becomes of one object's run in one mode and context, judged from
// the runs of the objects that feed it.
//
// Ports 0-4 are alternatives: within one port every input link must be satisfied (done on
// the link's option, or failed for an emergency link); the earliest ready port wins and the
// lower port wins a tie. The object fails only when no port with inputs is still open.
// Every move or removal of the run is followed by a wave from the object; a new start sends
// none, its successors waiting for its completion.
#include <algorithm>
#include <array>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "execution/LatestDate.h"

namespace {

constexpr int64_t kPorts = 5;
constexpr int64_t kNoPort = -1;

struct PortState {
    bool ready = true;
    bool readyHere = false;  // ready in the check's own context (iterator ports)
    OptDate savedDate;       // the date it had then
    bool iterator = false;
    bool failed = false;
    bool hasInput = false;
    OptDate date;  // latest satisfying end, or latest failure end when failed
};

bool inPortRange(uint64_t port) { return port < static_cast<uint64_t>(kPorts); }

}  // namespace

void kivDiagramm::checkObject(const std::shared_ptr<kivObject>& object, ExclusionMap* ex, int32_t mode,
                              const OptString& checkContext) {
    if (!object) return;
    if (ex) {
        auto it = ex->find(kivTiming::safeContext(checkContext));
        if (it != ex->end() && it->second.count(object.get())) return;
    }
    if (object->isSkipClass()) return;
    // Held for the whole check: the waves it sends may edit the lists it came from.
    const std::shared_ptr<kivObject> obj = object;
    OptString context = checkContext;
    const bool plan = mode == kivTiming::kPlan;
    const double late = obj->lateStartTime();

    std::array<PortState, kPorts> ports;
    std::vector<std::shared_ptr<kivObject>> buffers;
    int64_t inputCount = 0;
    bool sawIterator = false;
    const bool modal = obj->isModalFlow();
    const OptString parentContext = modal ? kivTiming::parentContextFor(context) : OptString();

    auto wave = [&](const std::shared_ptr<kivObject>& from, const OptString& c, int32_t m) {
        waveFromObject(from, ex, m, c);
    };
    // A non-critical time buffer in front of a critical-chain object lends its start in the
    // plan: the object need not wait for the buffer's end.
    auto lendsStart = [&](const std::shared_ptr<kivObject>& source) {
        return plan && obj->isTOCCriticalPath() && source->kivType() == ObjectTypeTimeBuffer &&
               !source->isTOCCriticalPath();
    };
    auto addBuffer = [&](const std::shared_ptr<kivObject>& b) {
        if (std::find(buffers.begin(), buffers.end(), b) == buffers.end()) buffers.push_back(b);
    };
    // The lending buffers end where the object starts in context c.
    auto cutBuffers = [&](const OptString& c, const OptDate& start) {
        if (!plan || !start) return;
        for (const auto& b : buffers) {
            auto bt = b->timingFor(c, kivTiming::kPlan);
            if (bt && bt->end() && *start < *bt->end()) {
                bt->setEnd(start);
                wave(b, c, kivTiming::kPlan);
            }
        }
    };

    // Input links: from objects that take part in runs, in link-list order.
    LinkList inputs;
    for (const auto& l : linksTo(obj.get())) {
        if (l->from() && !l->from()->isSkipClass()) inputs.push_back(l);
    }

    // ---- first pass over the inputs ----
    for (const auto& l : inputs) {
        ++inputCount;
        if (!inPortRange(l->port())) continue;
        PortState& port = ports[l->port()];
        port.hasInput = true;
        const auto& source = l->from();
        const bool emergency = l->isEmergencyLink();
        const int32_t wanted = emergency ? TimingStateFailed : TimingStateDone;
        const auto outPort = static_cast<int64_t>(l->outPort());

        if (modal) {
            const auto timings = source->timingsForParentContext(parentContext, mode);
            OptDate failure = port.failed ? port.date : OptDate();
            bool satisfied = false, failedLink = false;
            for (const auto& t : timings) {
                const int32_t s = kivObject::timingState(t, outPort);
                if (s == wanted && !port.failed) {
                    OptDate candidate = t->end();
                    if (lendsStart(source)) {
                        candidate = t->start();
                        addBuffer(source);
                    }
                    keepLater(port.date, candidate);
                    satisfied = true;
                } else if (s == TimingStateFailed && !emergency) {
                    keepLater(failure, t->end());
                    failedLink = true;
                }
            }
            if (!satisfied) port.ready = false;
            if (failedLink && timings.size() < 2) {
                port.ready = false;
                port.failed = true;
                port.date = failure;
            }
            continue;
        }

        if (l->forsedLink()) {
            port.iterator = true;
            sawIterator = true;
        }
        const int32_t s = source->timingStateForPort(outPort, mode, context);
        if (s == wanted && !port.failed) {
            auto t = source->timingFor(context, mode);
            OptDate candidate = t ? t->end() : OptDate();
            if (lendsStart(source)) {
                candidate = t ? t->start() : OptDate();
                addBuffer(source);
            }
            keepLater(port.date, candidate);
        } else if (s == TimingStateFailed && !emergency) {
            auto t = source->timingFor(context, mode);
            const OptDate failureEnd = t ? t->end() : OptDate();
            if (port.failed && port.date) {
                keepLater(port.date, failureEnd);
            } else {
                port.date = failureEnd;
            }
            port.ready = false;
            port.failed = true;
        } else {
            port.ready = false;
        }
    }

    // ---- iterator ports: judged by the previous iteration, starting the next one ----
    if (sawIterator) {
        const OptString previous = kivTiming::previousContextFor(context);
        const bool same = kivTiming::isContextEqual(context, previous);
        for (int64_t p = 0; p < kPorts; ++p) {
            PortState& port = ports[p];
            if (!port.iterator) continue;
            if (port.ready) {
                port.readyHere = true;
                port.savedDate = port.date;
            }
            port.date.reset();
            // Ready only in the context entered through this port from the previous one.
            port.ready = !same && kivTiming::isContextEqual(context, kivTiming::add(kivTiming::portLetter(p), previous));
        }
        if (!same) {
            for (const auto& l : inputs) {
                if (!inPortRange(l->port())) continue;
                PortState& port = ports[l->port()];
                if (!port.ready || !port.iterator) continue;
                const auto& source = l->from();
                const int32_t wanted = l->isEmergencyLink() ? TimingStateFailed : TimingStateDone;
                if (source->timingStateForPort(static_cast<int64_t>(l->outPort()), mode, previous) != wanted) {
                    port.ready = false;
                    continue;
                }
                OptDate candidate;
                if (lendsStart(source)) {
                    if (auto current = source->timing(kivTiming::kPlan)) candidate = current->start();
                    addBuffer(source);
                } else if (auto t = source->timingFor(previous, mode)) {
                    candidate = t->end();
                }
                keepLater(port.date, candidate);
            }
        }
        for (int64_t p = 0; p < kPorts; ++p) {
            const PortState& port = ports[p];
            if (!port.iterator) continue;
            const OptString next = kivTiming::add(kivTiming::portLetter(p), context);
            auto tn = obj->timingFor(next, mode);
            if (!port.savedDate || !port.readyHere) {
                if (tn) {
                    obj->removeTiming(mode, next);
                    wave(obj, next, mode);
                }
                continue;
            }
            OptDate d = port.savedDate;
            if (!tn) {
                obj->runWithPort(p, d, mode, next);
                setLastRun(obj);
            } else if (!(tn->port() == p && obj->timeIntervalFrom(d, tn->start()) == late)) {
                tn->setPort(p);
                if (late != 0) d = obj->dateByAddingTo(*d, late);
                obj->setStartDate(d, false, mode, next);
                wave(obj, next, mode);
            }
            if (obj->haveDrillDown()) {
                if (auto dd = obj->drillDown()) dd->checkPortTriggers(mode, context);
            }
            cutBuffers(next, d);
        }
    }

    // ---- modal flow: one run per parent context, in its child context ----
    if (modal) {
        const auto timings = obj->timingsForParentContext(parentContext, mode);
        context = kivTiming::childContextFor(parentContext);
        for (const auto& t : timings) {
            if (kivTiming::isContextEqual(t->context(), context)) continue;
            const OptString other = t->context();
            obj->removeTiming(mode, other);
            wave(obj, other, mode);
        }
    }

    // ---- the object's own run ----
    const auto t = obj->timingFor(context, mode);
    const OptDate ranAt = t && t->runCount() != 0 ? t->start() : OptDate();

    // ---- start date and port ----
    int64_t port = kNoPort;
    OptDate date, failureDate;
    bool failure = false;
    if (inputCount == 0) {
        if (isNotFolder() || !t) {
            date = isNeedRunNewObjectOnContext(mode, context);
        } else {
            // Taken back by the late start, which the start adds again.
            date = t->start();
            if (date && late != 0) date = obj->dateByAddingTo(*date, -late);
        }
        port = date ? 0 : kNoPort;
    } else {
        bool failureAllowed = true;
        for (int64_t p = 0; p < kPorts; ++p) {
            const PortState& q = ports[p];
            if (q.date && q.ready) {
                if (!date || *q.date < *date) {
                    date = q.date;
                    port = p;
                }
            } else if (q.failed && !q.iterator && failureAllowed) {
                keepLater(failureDate, q.date);
                failure = true;
            }
            // A port that is still open keeps the object from failing.
            if (q.hasInput && !q.iterator && !q.failed) {
                failureDate.reset();
                failure = false;
                failureAllowed = false;
            }
        }
    }

    // ---- proxies ----
    if (!kivTiming::trueContext(context) && date && obj->isHaveProxy()) {
        const bool free = inputCount == 0 && !isNotFolder();
        if (auto* watch = kivProxyWatch::proxyWatch()) date = watch->checkObject(obj, date, free, mode);
    }

    // ---- never before a run that happened ----
    if (date) {
        if (ranAt && *date < *ranAt) date = ranAt;
        if (t && (obj->isStartDateFixed() || t->runCount() != 0) && t->start() && *date < *t->start())
            date = t->start();
    }
    if (!date) port = kNoPort;

    // ---- outcome ----
    auto startFor = [&](const OptDate& d) {
        return obj->actualCalendar() && !obj->haveDrillDown() ? obj->validateAsStart(d) : d;
    };
    if (failure) {
        OptDate f = failureDate;
        if (t) {
            const OptDate s = startFor(f);
            if (t->port() != port || t->start() != s) {
                t->setPort(port);
                obj->setStartDate(s, false, mode, context);
                wave(obj, context, mode);
            }
            // A failure the user marked keeps its own end.
            if (t->end() && t->isFailed()) f.reset();
        }
        obj->failedOn(f, mode, context);
        return;
    }
    if (t && t->isFailed()) {
        if (port == kNoPort) {
            obj->removeTiming(mode, context);
            wave(obj, context, mode);
        }
        return;
    }
    if (t && t->isStopped() && t->end()) {
        obj->restoredOnMode(mode, context);
        return;
    }
    if (port == kNoPort) {
        // Skipped: no port of the object can start any more.
        if (t) {
            obj->removeTiming(mode, context);
            wave(obj, context, mode);
        }
        return;
    }
    if (!t) {
        obj->runWithPort(port, date, mode, context);
        setLastRun(obj);
    } else {
        if (late != 0) date = obj->dateByAddingTo(*date, late);
        date = startFor(date);
        if (t->port() != port || t->start() != date) {
            t->setPort(port);
            obj->setStartDate(date, false, mode, context);
            wave(obj, context, mode);
        }
    }
    if (obj->haveDrillDown()) {
        if (auto dd = obj->drillDown()) dd->checkPortTriggers(mode, context);
    }
    cutBuffers(context, date);
}
