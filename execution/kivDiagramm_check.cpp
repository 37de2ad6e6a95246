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

// Where the object's run starts, as the ports decide it.
struct Start {
    int64_t port = kNoPort;
    OptDate date, failureDate;
    bool failure = false;
};

// One check of one object, its steps in the order checkObject runs them. It holds the object
// for the whole check: the waves it sends may edit the lists it came from.
class ObjectCheck {
public:
    ObjectCheck(kivDiagramm& diagram, const std::shared_ptr<kivObject>& object, kivDiagramm::ExclusionMap* ex,
                int32_t mode, const OptString& context)
        : d_(diagram), ex_(ex), obj_(object), mode_(mode), context_(context), plan_(mode == kivTiming::kPlan),
          late_(object->lateStartTime()), modal_(object->isModalFlow()),
          parentContext_(modal_ ? kivTiming::parentContextFor(context) : OptString()) {}

    // Input links: from objects that take part in runs, in link-list order.
    void readInputs() {
        for (const auto& l : d_.linksTo(obj_.get())) {
            if (l->from() && !l->from()->isSkipClass()) inputs_.push_back(l);
        }
        for (const auto& l : inputs_) {
            ++inputCount_;
            if (!inPortRange(l->port())) continue;
            PortState& port = ports_[l->port()];
            port.hasInput = true;
            if (modal_) readModalInput(port, *l);
            else readInput(port, *l);
        }
    }

    // Iterator ports: judged by the previous iteration, starting the next one.
    void judgeIteratorPorts() {
        if (!sawIterator_) return;
        const OptString previous = kivTiming::previousContextFor(context_);
        const bool same = kivTiming::isContextEqual(context_, previous);
        keepReadinessHere(previous, same);
        if (!same) readPreviousIteration(previous);
        placeNextIterations();
    }

    // Modal flow: one run per parent context, in its child context.
    void keepOneModalRun() {
        if (!modal_) return;
        const auto timings = obj_->timingsForParentContext(parentContext_, mode_);
        context_ = kivTiming::childContextFor(parentContext_);
        for (const auto& t : timings) {
            if (kivTiming::isContextEqual(t->context(), context_)) continue;
            const OptString other = t->context();
            obj_->removeTiming(mode_, other);
            wave(obj_, other, mode_);
        }
    }

    // The object's own run moves, starts, fails, comes back or goes.
    void settle() {
        const auto t = obj_->timingFor(context_, mode_);
        const OptDate ranAt = t && t->runCount() != 0 ? t->start() : OptDate();
        Start start = chooseStart(t);
        adjustStart(start, t, ranAt);
        settleRun(start, t);
    }

private:
    void wave(const std::shared_ptr<kivObject>& from, const OptString& c, int32_t m) {
        d_.waveFromObject(from, ex_, m, c);
    }

    // A non-critical time buffer in front of a critical-chain object lends its start in the
    // plan: the object need not wait for the buffer's end.
    bool lendsStart(const std::shared_ptr<kivObject>& source) const {
        return plan_ && obj_->isTOCCriticalPath() && source->kivType() == ObjectTypeTimeBuffer &&
               !source->isTOCCriticalPath();
    }

    void addBuffer(const std::shared_ptr<kivObject>& b) {
        if (std::find(buffers_.begin(), buffers_.end(), b) == buffers_.end()) buffers_.push_back(b);
    }

    // The lending buffers end where the object starts in context c.
    void cutBuffers(const OptString& c, const OptDate& start) {
        if (!plan_ || !start) return;
        for (const auto& b : buffers_) {
            auto bt = b->timingFor(c, kivTiming::kPlan);
            if (bt && bt->end() && *start < *bt->end()) {
                bt->setEnd(start);
                wave(b, c, kivTiming::kPlan);
            }
        }
    }

    static int32_t wantedState(const kivLink& l) {
        return l.isEmergencyLink() ? TimingStateFailed : TimingStateDone;
    }

    // A modal object reads every run of the source under its parent context.
    void readModalInput(PortState& port, const kivLink& l) {
        const auto& source = l.from();
        const bool emergency = l.isEmergencyLink();
        const int32_t wanted = wantedState(l);
        const auto outPort = static_cast<int64_t>(l.outPort());
        const auto timings = source->timingsForParentContext(parentContext_, mode_);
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
    }

    // Any other object reads the source's run in its own context.
    void readInput(PortState& port, const kivLink& l) {
        const auto& source = l.from();
        if (l.forsedLink()) {
            port.iterator = true;
            sawIterator_ = true;
        }
        const int32_t s = source->timingStateForPort(static_cast<int64_t>(l.outPort()), mode_, context_);
        if (s == wantedState(l) && !port.failed) {
            auto t = source->timingFor(context_, mode_);
            OptDate candidate = t ? t->end() : OptDate();
            if (lendsStart(source)) {
                candidate = t ? t->start() : OptDate();
                addBuffer(source);
            }
            keepLater(port.date, candidate);
        } else if (s == TimingStateFailed && !l.isEmergencyLink()) {
            auto t = source->timingFor(context_, mode_);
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

    // What an iterator port found in this context is kept for the next iteration; the port
    // is ready only in the context entered through it from the previous one.
    void keepReadinessHere(const OptString& previous, bool same) {
        for (int64_t p = 0; p < kPorts; ++p) {
            PortState& port = ports_[p];
            if (!port.iterator) continue;
            if (port.ready) {
                port.readyHere = true;
                port.savedDate = port.date;
            }
            port.date.reset();
            port.ready = !same && kivTiming::isContextEqual(context_, kivTiming::add(kivTiming::portLetter(p), previous));
        }
    }

    void readPreviousIteration(const OptString& previous) {
        for (const auto& l : inputs_) {
            if (!inPortRange(l->port())) continue;
            PortState& port = ports_[l->port()];
            if (!port.ready || !port.iterator) continue;
            const auto& source = l->from();
            if (source->timingStateForPort(static_cast<int64_t>(l->outPort()), mode_, previous) != wantedState(*l)) {
                port.ready = false;
                continue;
            }
            OptDate candidate;
            if (lendsStart(source)) {
                if (auto current = source->timing(kivTiming::kPlan)) candidate = current->start();
                addBuffer(source);
            } else if (auto t = source->timingFor(previous, mode_)) {
                candidate = t->end();
            }
            keepLater(port.date, candidate);
        }
    }

    // Each iterator port starts, moves or removes the run of the next iteration.
    void placeNextIterations() {
        for (int64_t p = 0; p < kPorts; ++p) {
            const PortState& port = ports_[p];
            if (!port.iterator) continue;
            const OptString next = kivTiming::add(kivTiming::portLetter(p), context_);
            auto tn = obj_->timingFor(next, mode_);
            if (!port.savedDate || !port.readyHere) {
                if (tn) {
                    obj_->removeTiming(mode_, next);
                    wave(obj_, next, mode_);
                }
                continue;
            }
            OptDate d = port.savedDate;
            if (!tn) {
                obj_->runWithPort(p, d, mode_, next);
                d_.setLastRun(obj_);
            } else if (!(tn->port() == p && obj_->timeIntervalFrom(d, tn->start()) == late_)) {
                tn->setPort(p);
                if (late_ != 0) d = obj_->dateByAddingTo(*d, late_);
                obj_->setStartDate(d, false, mode_, next);
                wave(obj_, next, mode_);
            }
            if (obj_->haveDrillDown()) {
                if (auto dd = obj_->drillDown()) dd->checkPortTriggers(mode_, context_);
            }
            cutBuffers(next, d);
        }
    }

    // Start date and port: without inputs the diagram decides; otherwise the earliest ready
    // port, and a failure only while no port with inputs is still open.
    Start chooseStart(const std::shared_ptr<kivTiming>& t) {
        Start start;
        if (inputCount_ == 0) {
            if (d_.isNotFolder() || !t) {
                start.date = d_.isNeedRunNewObjectOnContext(mode_, context_);
            } else {
                // Taken back by the late start, which the start adds again.
                start.date = t->start();
                if (start.date && late_ != 0) start.date = obj_->dateByAddingTo(*start.date, -late_);
            }
            start.port = start.date ? 0 : kNoPort;
            return start;
        }
        bool failureAllowed = true;
        for (int64_t p = 0; p < kPorts; ++p) {
            const PortState& q = ports_[p];
            if (q.date && q.ready) {
                if (!start.date || *q.date < *start.date) {
                    start.date = q.date;
                    start.port = p;
                }
            } else if (q.failed && !q.iterator && failureAllowed) {
                keepLater(start.failureDate, q.date);
                start.failure = true;
            }
            // A port that is still open keeps the object from failing.
            if (q.hasInput && !q.iterator && !q.failed) {
                start.failureDate.reset();
                start.failure = false;
                failureAllowed = false;
            }
        }
        return start;
    }

    // Proxies may hold the start back; it never comes before a run that happened.
    void adjustStart(Start& start, const std::shared_ptr<kivTiming>& t, const OptDate& ranAt) {
        OptDate& date = start.date;
        if (!kivTiming::trueContext(context_) && date && obj_->isHaveProxy()) {
            const bool free = inputCount_ == 0 && !d_.isNotFolder();
            if (auto* watch = kivProxyWatch::proxyWatch()) date = watch->checkObject(obj_, date, free, mode_);
        }
        if (date) {
            if (ranAt && *date < *ranAt) date = ranAt;
            if (t && (obj_->isStartDateFixed() || t->runCount() != 0) && t->start() && *date < *t->start())
                date = t->start();
        }
        if (!date) start.port = kNoPort;
    }

    OptDate startFor(const OptDate& d) const {
        return obj_->actualCalendar() && !obj_->haveDrillDown() ? obj_->validateAsStart(d) : d;
    }

    void settleRun(const Start& start, const std::shared_ptr<kivTiming>& t) {
        const int64_t port = start.port;
        if (start.failure) {
            settleFailure(start, t);
            return;
        }
        if (t && t->isFailed()) {
            if (port == kNoPort) {
                obj_->removeTiming(mode_, context_);
                wave(obj_, context_, mode_);
            }
            return;
        }
        if (t && t->isStopped() && t->end()) {
            obj_->restoredOnMode(mode_, context_);
            return;
        }
        if (port == kNoPort) {
            // Skipped: no port of the object can start any more.
            if (t) {
                obj_->removeTiming(mode_, context_);
                wave(obj_, context_, mode_);
            }
            return;
        }
        OptDate date = start.date;
        if (!t) {
            obj_->runWithPort(port, date, mode_, context_);
            d_.setLastRun(obj_);
        } else {
            if (late_ != 0) date = obj_->dateByAddingTo(*date, late_);
            date = startFor(date);
            if (t->port() != port || t->start() != date) {
                t->setPort(port);
                obj_->setStartDate(date, false, mode_, context_);
                wave(obj_, context_, mode_);
            }
        }
        if (obj_->haveDrillDown()) {
            if (auto dd = obj_->drillDown()) dd->checkPortTriggers(mode_, context_);
        }
        cutBuffers(context_, date);
    }

    void settleFailure(const Start& start, const std::shared_ptr<kivTiming>& t) {
        OptDate f = start.failureDate;
        if (t) {
            const OptDate s = startFor(f);
            if (t->port() != start.port || t->start() != s) {
                t->setPort(start.port);
                obj_->setStartDate(s, false, mode_, context_);
                wave(obj_, context_, mode_);
            }
            // A failure the user marked keeps its own end.
            if (t->end() && t->isFailed()) f.reset();
        }
        obj_->failedOn(f, mode_, context_);
    }

    kivDiagramm& d_;
    kivDiagramm::ExclusionMap* ex_;
    const std::shared_ptr<kivObject> obj_;
    const int32_t mode_;
    OptString context_;
    const bool plan_;
    const double late_;
    const bool modal_;
    const OptString parentContext_;
    std::array<PortState, kPorts> ports_;
    std::vector<std::shared_ptr<kivObject>> buffers_;
    kivDiagramm::LinkList inputs_;
    int64_t inputCount_ = 0;
    bool sawIterator_ = false;
};

}  // namespace

namespace {
uint64_t checksRun = 0;
}  // namespace

uint64_t kivDiagramm::objectChecks() { return checksRun; }

void kivDiagramm::checkObject(const std::shared_ptr<kivObject>& object, ExclusionMap* ex, int32_t mode,
                              const OptString& checkContext) {
    if (!object) return;
    if (ex) {
        auto it = ex->find(kivTiming::safeContext(checkContext));
        if (it != ex->end() && it->second.count(object.get())) return;
    }
    if (object->isSkipClass()) return;
    ++checksRun;
    ObjectCheck check(*this, object, ex, mode, checkContext);
    check.readInputs();
    check.judgeIteratorPorts();
    check.keepOneModalRun();
    check.settle();
}
