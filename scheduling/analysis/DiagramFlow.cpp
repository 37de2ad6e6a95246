#include "scheduling/analysis/DiagramFlow.h"

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/Prefetch.h"

namespace {

// Per thread, the lists of the last flow let go (capacity only) and the ends of links as the
// flow reads them.
struct Spare {
    PointerMap<const kivObject*, int> index;
    std::vector<DiagramFlow::End> ins, outs;
    std::vector<int> firstIn, firstOut, first;
    std::vector<kivObject*> objects;
    std::vector<int32_t> type;
};
struct LinkEnds {
    int from, to;
};
struct LinkRead {
    kivObject* from;
    kivObject* to;
    bool emergency;
};
thread_local Spare spare;
thread_local std::vector<LinkEnds> linkEnds;
thread_local std::vector<LinkRead> linkReads;
constexpr size_t kAhead = platform::prefetch::kAhead;

template <class T>
void takeSpare(std::vector<T>& to, std::vector<T>& from) {
    to = std::move(from);
    to.clear();
}

template <class T>
void giveSpare(std::vector<T>& from, std::vector<T>& to) {
    if (from.capacity() > to.capacity()) to = std::move(from);
}

}  // namespace

DiagramFlow::DiagramFlow(kivDiagramm& d) {
    const auto& objects = d.kivObjects();
    const size_t n = objects.size();
    takeSpare(objects_, spare.objects);
    takeSpare(first_, spare.first);
    takeSpare(type_, spare.type);
    index_ = std::move(spare.index);
    index_.clearKeepingRoom();
    objects_.reserve(n);
    index_.reserve(n);
    first_.reserve(n);
    skip_.reserve(n);
    type_.reserve(n);
    objects.walk(
        [this](const kivObject* o) {
            platform::prefetch::record(o, 1);
            index_.prefetch(o);
        },
        [this](kivObject& o) {
            first_.push_back(index_.try_emplace(&o, static_cast<int>(objects_.size())).first->second);
            objects_.push_back(&o);
            skip_.push_back(o.isSkipClass() ? 1 : 0);
            type_.push_back(o.kivType());
        });

    // One read of each link: its ends' nodes and its flag, then the ends counted per node and
    // sorted into place. An end outside the diagram keeps its object aside (seldom any).
    constexpr int kNull = -1, kOutside = -2;
    struct Outside {
        size_t link;
        kivObject* from;
        kivObject* to;
    };
    const size_t linkCount = d.kivLinks().size();
    std::vector<LinkEnds>& ends = linkEnds;
    ends.clear();
    ends.reserve(linkCount);
    std::vector<Outside> outside;
    takeSpare(ins_, spare.ins);
    takeSpare(outs_, spare.outs);
    takeSpare(firstIn_, spare.firstIn);
    takeSpare(firstOut_, spare.firstOut);
    // Counted one place further on than their node's start, so that placing them (below)
    // moves each node's start to its end, which is the next node's start.
    firstIn_.assign(n + 2, 0);
    firstOut_.assign(n + 2, 0);
    auto nodeOrOutside = [this](kivObject* o) {
        if (!o) return kNull;
        const int node = nodeOf(o);
        return node >= 0 ? node : kOutside;
    };
    // The links' ends first, then their nodes: each of the two walks reads ahead of itself
    // (the link records, then the index's slots), which in a diagram larger than the cache
    // overlaps what would be one wait for memory after another.
    std::vector<LinkRead>& reads = linkReads;
    reads.clear();
    reads.reserve(linkCount);
    d.kivLinks().walk(
        [](const kivLink* l) { platform::prefetch::record(l, 1); },
        [this, &reads](kivLink& l) {
            reads.push_back(LinkRead{l.from().get(), l.to().get(), l.isEmergencyLink()});
            if (l.isHaveTOCMark()) marked_.push_back(&l);
        });
    for (size_t i = 0; i < reads.size(); ++i) {
        if (i + kAhead < reads.size()) {
            index_.prefetch(reads[i + kAhead].from);
            index_.prefetch(reads[i + kAhead].to);
        }
        kivObject* from = reads[i].from;
        kivObject* to = reads[i].to;
        const int f = nodeOrOutside(from), t = nodeOrOutside(to);
        if (f == kOutside || t == kOutside) outside.push_back(Outside{ends.size(), from, to});
        ends.push_back(LinkEnds{f, t});
        if (f >= 0) ++firstOut_[static_cast<size_t>(f) + 2];
        if (t >= 0) ++firstIn_[static_cast<size_t>(t) + 2];
    }
    for (size_t i = 2; i <= n + 1; ++i) {
        firstIn_[i] += firstIn_[i - 1];
        firstOut_[i] += firstOut_[i - 1];
    }
    ins_.resize(static_cast<size_t>(firstIn_[n + 1]));
    outs_.resize(static_cast<size_t>(firstOut_[n + 1]));
    auto end = [this](kivObject* aside, int node, bool isEmergency) {
        if (node >= 0) return End{objects_[static_cast<size_t>(node)], node, isEmergency, isSkip(node)};
        return End{aside, -1, isEmergency, aside != nullptr && aside->isSkipClass()};
    };
    auto nextOutside = outside.begin();
    for (size_t i = 0; i < ends.size(); ++i) {
        const auto [f, t] = ends[i];
        kivObject* fromAside = nullptr;
        kivObject* toAside = nullptr;
        if (nextOutside != outside.end() && nextOutside->link == i) {
            fromAside = nextOutside->from;
            toAside = nextOutside->to;
            ++nextOutside;
        }
        if (t >= 0) ins_[static_cast<size_t>(firstIn_[static_cast<size_t>(t) + 1]++)] = end(fromAside, f, reads[i].emergency);
        if (f >= 0) outs_[static_cast<size_t>(firstOut_[static_cast<size_t>(f) + 1]++)] = end(toAside, t, reads[i].emergency);
    }
    firstIn_.pop_back();
    firstOut_.pop_back();
}

DiagramFlow::~DiagramFlow() {
    if (index_.size() >= spare.index.size()) spare.index = std::move(index_);
    giveSpare(ins_, spare.ins);
    giveSpare(outs_, spare.outs);
    giveSpare(firstIn_, spare.firstIn);
    giveSpare(firstOut_, spare.firstOut);
    giveSpare(first_, spare.first);
    giveSpare(objects_, spare.objects);
    giveSpare(type_, spare.type);
}

int DiagramFlow::numInputs(int node) const {
    int n = 0;
    for (const End& e : linksTo(node)) n += isFlow(node, e) ? 1 : 0;
    return n;
}
