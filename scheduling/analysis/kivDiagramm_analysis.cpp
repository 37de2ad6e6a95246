// Project analysis of a diagram: the expected-time check, the critical chain, buffer sizes and
// hints, expected and late starts, the plan along the chain (milestone shifts live in
// kivDiagramm_milestones.cpp).
//
// Every walk keeps the stored order of objects and links, and that order decides all ties.
// The analysis starts from a clean slate, so running it twice gives the same marks.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <unordered_map>

#include "core/AppDelegate_Base.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivCompleteManager.h"
#include "execution/kivTiming.h"
#include "platform/foundation/log/Log.h"
#include "scheduling/analysis/ChainGraphs.h"
#include "scheduling/analysis/DiagramFlow.h"

namespace {

constexpr double kUndefined = -1.0;

bool isBuffer(const kivObject& o) { return o.kivType() == ObjectTypeTimeBuffer; }
bool isDocument(const kivObject& o) { return kivObject::kivTypeSection(o.kivType()) == ObjectSectionResource; }

void warnIfCut(const LongestChain& search, const char* what) {
    if (search.exhausted())
        platform::log::warning(std::string("Project analysis: the ") + what +
                               " search through cycles was cut short; the chain found so far is used.");
}

std::vector<std::shared_ptr<kivObject>> objectsOf(const ChainGraph& g, const std::vector<int>& nodes) {
    std::vector<std::shared_ptr<kivObject>> out;
    out.reserve(nodes.size());
    for (int n : nodes) out.push_back(g.object(n)->shared_from_this());
    return out;
}

std::vector<int> nodesOf(const ChainGraph& g, const kivDiagramm::ObjectList& objects) {
    std::vector<int> out;
    for (const auto& o : objects) {
        const int n = g.nodeOf(o.get());
        if (n >= 0) out.push_back(n);
    }
    return out;
}

// The critical chain through a forward graph, as step by step from every start object.
std::optional<kivDiagramm::ObjectList> findChain(const ChainGraph& g, LongestChain& search) {
    std::optional<std::vector<int>> best;
    double bestLength = kUndefined;
    bool qualified = false;
    const DiagramFlow& flow = *g.flow;
    for (int i = 0; i < g.size(); ++i) {
        if (flow.isSkip(i) || flow.numInputs(i) != 0) continue;
        qualified = true;
        std::vector<int> chain;
        const double length = search.extend(i, chain);
        if (length > bestLength) {
            bestLength = length;
            best = std::move(chain);
        }
    }
    if (!qualified) {
        // Every object has inputs (a cycle): the first one starts the chain.
        for (int i = 0; i < g.size(); ++i) {
            if (flow.isSkip(i)) continue;
            std::vector<int> chain;
            search.extend(i, chain);
            best = std::move(chain);
            break;
        }
    }
    warnIfCut(search, "critical chain");
    if (!best) return std::nullopt;
    return objectsOf(g, *best);
}

// Sizes the buffers of a feeding chain (X first, farthest predecessor last): each buffer takes
// the buffer shares of the objects between it and the previous buffer farther back.
void sizeFeedingChain(const kivDiagramm::ObjectList& chain, int32_t diagramUnit) {
    double sum = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& o = **it;
        if (isBuffer(o)) {
            o.setExpectedTimeDirect(o.workTimeFor(sum));
            sum = 0;
            if (o.timeUnitType() == TimeUnitNone) o.setTimeUnitType(diagramUnit);
            o.setIsNeedSave(true);
        } else {
            sum += o.nativeTimeFor(o.bufferTime());
        }
    }
}

// A start object whose link into the chain wants a feeding buffer.
bool isFeeder(kivObject* from) { return from && !from->isTOCCriticalPath() && !from->isSkipClass() && !isBuffer(*from); }

// The analysis marks of links: each link that had some before the analysis, with them, and
// each link the walks set a mark on. The walks clear and set marks freely; only a link whose
// marks end up different needs its row written again, so only that one is marked for a save.
// Both lists hold the few links of chains, not every link of the diagram.
struct LinkMarks {
    std::vector<std::pair<kivLink*, uint8_t>> before;  // by address, once each
    std::vector<kivLink*> set;
};

bool byLink(const std::pair<kivLink*, uint8_t>& a, const std::pair<kivLink*, uint8_t>& b) {
    return std::less<const kivLink*>{}(a.first, b.first);
}

uint8_t marksOf(const kivLink& l) { return static_cast<uint8_t>((l.isTOCCriticalPath() ? 1 : 0) | (l.isTOCNeedBuffer() ? 2 : 0)); }

// 1. A clean slate: no marks, no starts. The links' marks are cleared where the analysis first
// reads the links (clearLinkMarks); nothing reads a link's marks before.
void clearMarks(kivObject& o) {
    o.setIsTOCCriticalPath(false);
    o.setIsTOCNeedBuffer(false);
    o.setExpectedStartTime(kUndefined);
    o.setLateStartTime(0.0);
    o.setIsNeedSave(true);
}

// Whether the object's estimate is checked: a buffer's is sized by the analysis.
bool needsEstimate(kivObject& o) { return !o.isSkipClass() && !isBuffer(o); }

// Whether checking the object's estimate analyses its drill-down first.
bool analysesDrillDown(kivObject& o) { return needsEstimate(o) && o.haveDrillDown(); }

// 2, 3. Every object needs an estimate: one made from a finished run, else a warning on the
// object and the diagram. A drill-down is analysed first and carries its estimates up.
void checkEstimate(kivDiagramm& d, kivObject& o) {
    if (!needsEstimate(o)) return;
    if (o.haveDrillDown()) {
        if (auto inner = o.drillDown()) inner->tocAnalyseAsProjectAs(true);
    }
    o.reverseExpectedTime();
    if (!o.isHaveExpectedTime()) {
        o.setIsTOCNoETWarn(true);
        d.setIsTOCNoETWarn(true);
    } else {
        o.setIsTOCNoETWarn(false);
    }
    o.setIsNeedSave(true);
}

// 1-3 in one walk, as the clean slate of every object and then the check of every object would
// give them: an object's check reads nothing but the object, so it may follow its own clearing
// at once. The analysis of a drill-down does read other objects (links may leave a diagram), so
// from the first object that has one on, the checks wait until every object is clear.
void clearAndCheck(kivDiagramm& d) {
    d.setIsTOCNoETWarn(false);
    size_t checked = 0;
    bool waiting = false;
    d.kivObjects().walk([&](kivObject& o) {
        clearMarks(o);
        if (waiting) return;
        if (analysesDrillDown(o)) {
            waiting = true;
            return;
        }
        checkEstimate(d, o);
        ++checked;
    });
    if (!waiting) return;
    size_t place = 0;
    d.kivObjects().walk([&](kivObject& o) {
        if (place++ >= checked) checkEstimate(d, o);
    });
}

// Clears the marks of `links` (pointers or shared pointers to links), answering what they were.
template <class Links>
LinkMarks clearLinkMarks(const Links& links) {
    LinkMarks marks;
    for (const auto& l : links) {
        const uint8_t m = marksOf(*l);
        if (m == 0) continue;
        marks.before.emplace_back(&*l, m);
        l->setIsTOCCriticalPath(false);
        l->setIsTOCNeedBuffer(false);
    }
    std::sort(marks.before.begin(), marks.before.end(), byLink);
    return marks;
}

void markChangedLinks(const LinkMarks& marks) {
    for (const auto& [l, m] : marks.before)
        if (marksOf(*l) != m) l->setIsNeedSave(true);
    for (kivLink* l : marks.set) {
        auto it = std::lower_bound(marks.before.begin(), marks.before.end(), std::make_pair(l, uint8_t{0}), byLink);
        const bool had = it != marks.before.end() && it->first == l;
        if (!had && marksOf(*l) != 0) l->setIsNeedSave(true);
    }
}

// The links from feeders into a chain object want a feeding buffer.
void markFeedingLinks(kivDiagramm& d, const kivObject* o, LinkMarks& marks) {
    for (const auto& l : d.linksTo(o)) {
        if (l->isEmergencyLink() || l->forsedLink() || !isFeeder(l->from().get())) continue;
        l->setIsTOCNeedBuffer(true);
        marks.set.push_back(l.get());
    }
}

// What the walk of the chain adds up: the three-point estimates and the project's length.
struct ChainSums {
    double expected = 0, optimistic = 0, pessimistic = 0, mostLikely = 0;
    double length = 0;
};

// 5. Walk of the chain: starts, sums, buffer sizes and hints.
ChainSums walkChain(kivDiagramm& d, const kivDiagramm::ObjectList& chain, bool nested, LinkMarks& marks) {
    ChainSums sums;
    double start = 0, buffered = 0;
    bool hintOnLink = false;
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto& o = chain[i];
        o->setIsTOCCriticalPath(true);
        o->setExpectedStartTime(start);
        double length;
        if (isBuffer(*o)) {
            if (o->timeUnitType() == TimeUnitNone) o->setTimeUnitType(d.timeUnitType());
            o->setExpectedTimeDirect(o->workTimeFor(buffered));
            length = buffered;
            buffered = 0;
        } else {
            sums.expected += o->expectedTimeRT();
            sums.optimistic += o->optimisticTimeRT();
            sums.pessimistic += o->pessimisticTimeRT();
            sums.mostLikely += o->mostLikelyTimeRT();
            buffered += o->bufferTimeRT();
            length = o->expectedTimeRT();
        }
        o->setIsNeedSave(true);
        if (i + 1 == chain.size()) {
            if (!hintOnLink && !isBuffer(*o) && !nested) o->setIsTOCNeedBuffer(true);
        } else {
            const auto& next = chain[i + 1];
            bool hint = false;
            if (i + 2 == chain.size() && !nested && isDocument(*next) && next->numInputs() == 1) {
                // A closing document: the project buffer belongs on the link into it.
                hint = !isBuffer(*o);
                hintOnLink = true;
            }
            for (const auto& l : d.linksFrom(o.get())) {
                if (l->isEmergencyLink() || l->to() != next) continue;
                l->setIsTOCCriticalPath(true);
                l->setIsTOCNeedBuffer(hint);
                marks.set.push_back(l.get());
            }
        }
        markFeedingLinks(d, o.get(), marks);
        start += length;
    }
    sums.length = start;
    return sums;
}

// 6. The diagram's estimates, and its parent's.
void setEstimates(kivDiagramm& d, const std::shared_ptr<kivObject>& parentObject, const ChainSums& sums) {
    d.setExpectedTimeDirect(d.workTimeFor(sums.expected));
    d.setOptimisticTimeDirect(d.workTimeFor(sums.optimistic));
    d.setPessimisticTimeDirect(d.workTimeFor(sums.pessimistic));
    d.setMostLikelyTimeDirect(d.workTimeFor(sums.mostLikely));
    if (!parentObject) return;
    if (parentObject->timeUnitType() == TimeUnitNone) parentObject->setTimeUnitType(d.timeUnitType());
    parentObject->setOptimisticTimeDirectT(sums.optimistic);
    parentObject->setPessimisticTimeDirectT(sums.pessimistic);
    parentObject->setMostLikelyTimeDirectT(sums.mostLikely);
    parentObject->setExpectedTimeDirectT(sums.expected);
}

// 7. Feeding buffers, each with the buffers behind it.
void sizeFeedingBuffers(kivDiagramm& d, const std::shared_ptr<const DiagramFlow>& flow, const std::vector<char>& onChain,
                        std::vector<double> length) {
    ChainGraph feeding = feedingChainGraph(flow, onChain, std::move(length));
    LongestChain feedingSearch(std::move(feeding.graph), LongestChain::Search::Fast);
    for (int i = 0; i < feeding.size(); ++i) {
        if (flow->type(i) != ObjectTypeTimeBuffer || onChain[static_cast<size_t>(flow->firstOf(i))]) continue;
        std::vector<int> nodes;
        feedingSearch.extend(i, nodes);
        sizeFeedingChain(objectsOf(feeding, nodes), d.timeUnitType());
    }
    warnIfCut(feedingSearch, "feeding chain");
}

// Successors before predecessors, over the links the reverse wave follows; nothing when they
// run in a cycle. Each object counts once (at its first node), its predecessors in link order.
std::optional<std::vector<int>> successorsFirst(const DiagramFlow& flow, const std::vector<char>& onChain) {
    const auto n = static_cast<size_t>(flow.size());
    // A link is followed from a source in the diagram that is neither on the chain nor
    // skip-class, and not from an object to itself.
    auto followed = [&flow, &onChain](int to, const DiagramFlow::End& e) {
        return !e.emergency && e.other && e.other != flow.object(to) && e.node >= 0 &&
               !onChain[static_cast<size_t>(e.node)] && !flow.isSkip(e.node);
    };
    std::vector<int> pending(n, 0);
    for (int t = 0; t < flow.size(); ++t) {
        if (flow.firstOf(t) != t) continue;
        for (const DiagramFlow::End& e : flow.linksTo(t))
            if (followed(t, e)) ++pending[static_cast<size_t>(e.node)];
    }

    std::vector<int> ready, order;
    order.reserve(n);
    for (int i = 0; i < flow.size(); ++i) {
        const int first = flow.firstOf(i);
        if (pending[static_cast<size_t>(first)] == 0) ready.push_back(first);
    }
    while (!ready.empty()) {
        const int t = ready.back();
        ready.pop_back();
        order.push_back(t);
        for (const DiagramFlow::End& e : flow.linksTo(t)) {
            if (followed(t, e) && --pending[static_cast<size_t>(e.node)] == 0) ready.push_back(e.node);
        }
    }
    if (order.size() != n) return std::nullopt;
    return order;
}

// The expected starts of the walks below, by first node, kept apart from the objects until the
// late starts write them back: the walks then read two arrays instead of the records of every
// predecessor. Only the analysis reads an object's expected start.
struct Starts {
    std::vector<double> start;
    const std::vector<double>& length;  // the forward graph's: expectedTimeRPT of each node

    // What expectedTimeRT answers for a node that is not skip-class: a buffer's sized estimate,
    // else its length (the two agree for every other kind of object).
    double rt(const DiagramFlow& flow, int node) const {
        return flow.type(node) == ObjectTypeTimeBuffer ? flow.object(node)->expectedTimeRT()
                                                       : length[static_cast<size_t>(node)];
    }
    // Into the objects not on the chain (the walk of the chain set those on it), or back.
    void write(const DiagramFlow& flow, const std::vector<char>& onChain) const {
        for (int i = 0; i < flow.size(); ++i)
            if (flow.firstOf(i) == i && !onChain[static_cast<size_t>(i)]) flow.object(i)->setExpectedStartTime(start[static_cast<size_t>(i)]);
    }
    void read(const DiagramFlow& flow) {
        for (int i = 0; i < flow.size(); ++i)
            if (flow.firstOf(i) == i) start[static_cast<size_t>(i)] = flow.object(i)->expectedStartTime();
    }
};

// 8. As late as possible: what has no start yet ends with the project. Before, only the chain's
// objects have one (the clean slate cleared every start, the walk of the chain set theirs).
Starts asLateAsPossible(const DiagramFlow& flow, const std::vector<char>& onChain, const std::vector<double>& length,
                        double projectLength) {
    Starts s{std::vector<double>(static_cast<size_t>(flow.size()), kUndefined), length};
    for (int i = 0; i < flow.size(); ++i) {
        if (flow.firstOf(i) != i) continue;
        const auto at = static_cast<size_t>(i);
        if (onChain[at]) {
            kivObject* o = flow.object(i);
            if (o->expectedStartTime() == kUndefined) o->setExpectedStartTime(projectLength - o->expectedTimeRPT());
            s.start[at] = o->expectedStartTime();
        } else {
            // The forward graph did not ask a skip-class object for its length.
            s.start[at] = projectLength - (flow.isSkip(i) ? flow.object(i)->expectedTimeRPT() : length[at]);
        }
    }
    return s;
}

// 9. Reverse wave: non-critical predecessors start early enough for their successors.
void reverseWave(kivDiagramm& d, const DiagramFlow& flow, const std::vector<char>& onChain, Starts& starts,
                 kivDiagramm::ObjectSet& visited) {
    const auto order = successorsFirst(flow, onChain);
    if (!order) {
        starts.write(flow, onChain);
        for (const auto& o : d.kivObjects()) d.reverseWaveFromObject(o, &visited);
        starts.read(flow);
        return;
    }
    // Each object is final when its turn comes, so one relaxation per link reaches what the
    // recursive wave reaches.
    std::vector<double>& start = starts.start;
    for (int node : *order) {
        const kivObject* t = flow.object(node);
        const double tStart = start[static_cast<size_t>(node)];
        for (const DiagramFlow::End& e : flow.linksTo(node)) {
            kivObject* f = e.other;
            if (e.emergency || !f || f == t || (e.node >= 0 ? onChain[static_cast<size_t>(e.node)] != 0 : f->isTOCCriticalPath()) ||
                (e.node >= 0 ? flow.isSkip(e.node) : f->isSkipClass()))
                continue;
            if (e.node < 0) {
                // A predecessor outside the diagram keeps its start in its record.
                const double candidate = std::max(tStart - f->expectedTimeRT(), 0.0);
                if (candidate < f->expectedStartTime()) f->setExpectedStartTime(candidate);
                continue;
            }
            const double candidate = std::max(tStart - starts.rt(flow, e.node), 0.0);
            double& fStart = start[static_cast<size_t>(e.node)];
            if (candidate < fStart) fStart = candidate;
        }
    }
}

// 11. Late starts of objects that hang only on the critical chain; one with no input at all
// starts its plan with the project.
// Each object not on the chain takes its expected start back first.
void setLateStarts(const DiagramFlow& flow, const std::vector<char>& onChain, const Starts& starts,
                   const OptDate& projectStart) {
    auto critical = [&](const DiagramFlow::End& e) {
        return e.node >= 0 ? onChain[static_cast<size_t>(e.node)] != 0 : e.other->isTOCCriticalPath();
    };
    for (int i = 0; i < flow.size(); ++i) {
        kivObject* o = flow.object(i);
        const int first = flow.firstOf(i);
        if (first == i && !onChain[static_cast<size_t>(i)]) o->setExpectedStartTime(starts.start[static_cast<size_t>(i)]);
        if (onChain[static_cast<size_t>(first)] || flow.isSkip(i)) continue;
        double latestEnd = 0;
        bool offChain = false;
        for (const DiagramFlow::End& e : flow.linksTo(i)) {
            kivObject* f = e.other;
            if (e.emergency || !f || e.otherSkip) continue;
            if (!critical(e)) {
                offChain = true;
                break;
            }
            latestEnd = std::max(latestEnd, f->expectedStartTime() + f->expectedTimeRT());
        }
        if (offChain) continue;
        if (latestEnd == 0) {
            o->setLateStartTime(0);
            auto plan = o->stdPlanTiming();
            if (projectStart && plan && plan->start() != projectStart)
                o->setStartDate(projectStart, true, kivTiming::kPlan, std::nullopt);
        }
        const double slack = std::max(o->expectedStartTime() - latestEnd, 0.0);
        if (slack != o->lateStartTime()) o->setLateStartTime(o->workTimeFor(slack));
    }
}

}  // namespace

// ---- entry points ----

void kivDiagramm::tocAnalyseAsProject() {
    // The rows the analysis writes go in one transaction, as autosave's do: one flush to disk
    // instead of one per row. One that does not commit hands every record its earlier id and
    // its need to be saved back, so the next save writes them.
    std::optional<SaveJournal> journal;
    if (platform::Database* db = rowsupport::database()) journal.emplace(*db);
    tocAnalyseAsProjectAs(false);
    kivCompleteManager::sharedManager().clearDiagramms();
    if (journal) {
        if (auto r = journal->commit(); !r)
            AppDelegate_Base::reportShared(AppDelegate_Base::unsavedMessage(r));
    }
}

void kivDiagramm::tocAnalyseAsProjectAs(bool nested) {
    clearAndCheck(*this);
    auto parentObject = parent();
    if (isTOCNoETWarn()) {
        if (parentObject) {
            parentObject->setOptimisticTimeDirect(kUndefined);
            parentObject->setPessimisticTimeDirect(kUndefined);
            parentObject->setMostLikelyTimeDirect(kUndefined);
            parentObject->setExpectedTimeDirect(kUndefined);
        }
        markChangedLinks(clearLinkMarks(kivLinks_));
        shiftToMilestones(nested, {});
        return;
    }

    // 4. The chain.
    setIsSyncPlan(false);
    setIsTOCCriticalPath(true);
    setIsNeedSave(true);
    // The links as the walks below read them, taken once.
    const auto flow = std::make_shared<const DiagramFlow>(*this);
    LinkMarks linkMarks = clearLinkMarks(flow->markedLinks());
    ChainGraph forward = forwardChainGraph(flow);
    LongestChain forwardSearch(std::move(forward.graph), LongestChain::Search::Fast);
    const std::optional<ObjectList> found = findChain(forward, forwardSearch);
    const ObjectList chain = found ? *found : ObjectList{};
    if (timeUnitType_ == TimeUnitNone) setTimeUnitType(TimeUnitDay);
    // What the chain's marks say from here on, by the objects' first nodes.
    std::vector<char> onChain(static_cast<size_t>(flow->size()), 0);
    for (const auto& o : chain) {
        o->setIsTOCCriticalPath(true);
        onChain[static_cast<size_t>(flow->nodeOf(o.get()))] = 1;
    }

    const ChainSums sums = walkChain(*this, chain, nested, linkMarks);
    setEstimates(*this, parentObject, sums);
    sizeFeedingBuffers(*this, flow, onChain, forwardSearch.graph().length);

    Starts starts = asLateAsPossible(*flow, onChain, forwardSearch.graph().length, sums.length);
    ObjectSet visited;
    visited.reserve(10);
    reverseWave(*this, *flow, onChain, starts, visited);

    // 10. The project start.
    OptDate projectStart;
    if (!chain.empty()) {
        if (auto plan = chain.front()->stdPlanTiming()) projectStart = plan->start();
    }
    setLateStarts(*flow, onChain, starts, projectStart);

    // 12, 13. The plan along the chain, then the milestones.
    visited.clear();
    if (!nested) runAllPlanWithCrtPath(chain, &visited);
    setIsSyncPlan(true);
    markChangedLinks(linkMarks);
    shiftToMilestones(nested, chain);
}

// ---- expected-time check ----

void kivDiagramm::tocCheckET() {
    setIsTOCNoETWarn(false);
    kivObjects_.walk([this](kivObject& o) { checkEstimate(*this, o); });
}

// ---- chains ----

std::optional<kivDiagramm::ObjectList> kivDiagramm::tocFindCriticalPath() {
    ChainGraph forward = forwardChainGraph(*this);
    LongestChain search(std::move(forward.graph), LongestChain::Search::Fast);
    return findChain(forward, search);
}

double kivDiagramm::tocAddCriticalPathFrom(const std::shared_ptr<kivObject>& obj, ObjectList& path) {
    ChainGraph forward = forwardChainGraph(*this);
    const int start = forward.nodeOf(obj.get());
    if (start < 0) return kUndefined;
    LongestChain search(std::move(forward.graph), LongestChain::Search::Fast);
    std::vector<int> nodes = nodesOf(forward, path);
    const size_t given = nodes.size();
    const double length = search.extend(start, nodes);
    warnIfCut(search, "critical chain");
    for (size_t i = given; i < nodes.size(); ++i) path.push_back(forward.object(nodes[i])->shared_from_this());
    return length;
}

double kivDiagramm::tocAddReverseLocalCriticalPathFrom(const std::shared_ptr<kivObject>& obj, ObjectList& path) {
    ChainGraph feeding = feedingChainGraph(*this);
    const int start = feeding.nodeOf(obj.get());
    if (start < 0) return kUndefined;
    LongestChain search(std::move(feeding.graph), LongestChain::Search::Fast);
    std::vector<int> nodes = nodesOf(feeding, path);
    const size_t given = nodes.size();
    const double length = search.extend(start, nodes);
    warnIfCut(search, "feeding chain");
    for (size_t i = given; i < nodes.size(); ++i) path.push_back(feeding.object(nodes[i])->shared_from_this());
    return length;
}

std::optional<kivDiagramm::ObjectList> kivDiagramm::tocCollectCriticalPathFrom(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !obj->isTOCCriticalPath()) return std::nullopt;
    ObjectList chain{obj};
    ObjectSet seen{obj.get()};
    for (auto current = obj;;) {
        std::shared_ptr<kivObject> previous;
        for (const auto& l : linksTo(current.get())) {
            if (l->isEmergencyLink() || !l->from() || !l->from()->isTOCCriticalPath()) continue;
            previous = l->from();
            break;
        }
        // A critical cycle would lead back round for ever.
        if (!previous || !seen.insert(previous.get()).second) break;
        chain.insert(chain.begin(), previous);
        current = previous;
    }
    return chain;
}

// ---- reverse wave ----

void kivDiagramm::reverseWaveFromObject(const std::shared_ptr<kivObject>& obj, ObjectSet* exclude) {
    if (exclude) exclude->insert(obj.get());
    const LinkList incoming = linksTo(obj.get());
    for (const auto& l : incoming) {
        const auto& f = l->from();
        if (l->isEmergencyLink() || !f || f->isTOCCriticalPath() || (exclude && exclude->count(f.get())) ||
            f->isSkipClass())
            continue;
        const double candidate = std::max(obj->expectedStartTime() - f->expectedTimeRT(), 0.0);
        if (candidate < f->expectedStartTime()) {
            f->setExpectedStartTime(candidate);
            reverseWaveFromObject(f, exclude);
        }
    }
    if (exclude) exclude->erase(obj.get());
}

// ---- plan along the chain ----

void kivDiagramm::runAllPlanWithCrtPath(const std::optional<ObjectList>& givenChain, ObjectSet* ex) {
    const ObjectList chain = givenChain ? *givenChain : tocFindCriticalPath().value_or(ObjectList{});
    ObjectSet own;
    ObjectSet& done = ex ? *ex : own;
    std::unordered_map<const kivObject*, size_t> onChain;
    for (size_t i = 0; i < chain.size(); ++i) onChain.emplace(chain[i].get(), i);
    const int32_t plan = kivTiming::kPlan;
    for (bool completed = true; completed;) {
        completed = false;
        kivObjects_.walk([&](kivObject& o) {
            const int32_t type = o.kivType();
            if (o.isSkipClass() || type == ObjectTypeProxy || (type == ObjectTypeTrigger && o.altCount() != 1) ||
                done.count(&o))
                return;
            auto t = o.timingFor(std::nullopt, plan);
            if (isBuffer(o)) {
                if (!t || !t->start()) return;
                o.setEndDate(o.dateByAddingTo(*t->start(), o.expectedTimeR()), plan, std::nullopt);
                o.setObjectDate(t->end());
                o.setIsNeedSave(true);
                waveFromObject(o.shared_from_this(), nullptr, plan, std::nullopt);
                done.insert(&o);
                return;
            }
            if (!t || t->isStopped()) return;
            const double duration = o.expectedTimeR();
            int64_t port = t->outPort();
            if (auto it = onChain.find(&o); it != onChain.end() && it->second + 1 < chain.size()) {
                const auto& next = chain[it->second + 1];
                for (const auto& l : linksFrom(&o)) {
                    if (l->to() != next) continue;
                    port = static_cast<int64_t>(l->outPort());
                    break;
                }
            }
            if (o.haveDrillDown()) {
                if (auto d = o.drillDown()) d->runAllPlanWithCrtPath(std::nullopt, &done);
            } else if (t->end()) {
                if (t->timingInterval() != duration || t->outPort() != port) {
                    t->setOutPort(port);
                    if (t->start()) o.setEndDate(o.dateByAddingTo(*t->start(), duration), plan, std::nullopt);
                    waveFromObject(o.shared_from_this(), nullptr, plan, std::nullopt);
                }
            } else {
                t->setOutPort(port);
                OptDate end;
                if (t->start()) end = o.dateByAddingTo(*t->start(), duration);
                o.setProgress(1.0f, end, plan, std::nullopt);
                completed = true;
                waveFromObject(o.shared_from_this(), nullptr, plan, std::nullopt);
            }
            done.insert(&o);
        });
    }
}

// ---- marks ----

bool kivDiagramm::isHaveTOCMark() {
    return std::any_of(kivObjects().begin(), kivObjects().end(), [](const auto& o) { return o->isHaveTOCMark(); }) ||
           std::any_of(kivLinks().begin(), kivLinks().end(), [](const auto& l) { return l->isHaveTOCMark(); });
}

void kivDiagramm::clearTOCMarks() {
    // The diagram's buffer flag is its materials mark, which must outlive the analysis marks.
    for (bool* mark : {&isTOCNoETWarn_, &isTOCCriticalPath_}) {
        if (!*mark) continue;
        *mark = false;
        parmChanged();
    }
    for (const auto& o : kivObjects_) o->clearTOCMarks();
    for (const auto& l : kivLinks_) l->clearTOCMarks();
}
