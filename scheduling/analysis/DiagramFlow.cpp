#include "scheduling/analysis/DiagramFlow.h"

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

DiagramFlow::DiagramFlow(kivDiagramm& d) {
    const auto& objects = d.kivObjects();
    const size_t n = objects.size();
    objects_.reserve(n);
    index_.reserve(n);
    first_.reserve(n);
    skip_.reserve(n);
    type_.reserve(n);
    for (const auto& o : objects) {
        first_.push_back(index_.try_emplace(o.get(), static_cast<int>(objects_.size())).first->second);
        objects_.push_back(o.get());
        skip_.push_back(o->isSkipClass() ? 1 : 0);
        type_.push_back(o->kivType());
    }

    // One read of each link: its ends' nodes and its flag, then the ends counted per node.
    struct Link {
        kivObject* from;
        kivObject* to;
        int fromNode, toNode;
        bool emergency;
    };
    std::vector<Link> links;
    links.reserve(d.kivLinks().size());
    firstIn_.assign(n + 1, 0);
    firstOut_.assign(n + 1, 0);
    for (const auto& l : d.kivLinks()) {
        kivObject* from = l->from().get();
        kivObject* to = l->to().get();
        const int f = from ? nodeOf(from) : -1, t = to ? nodeOf(to) : -1;
        links.push_back(Link{from, to, f, t, l->isEmergencyLink()});
        if (f >= 0) ++firstOut_[static_cast<size_t>(f) + 1];
        if (t >= 0) ++firstIn_[static_cast<size_t>(t) + 1];
    }
    for (size_t i = 1; i <= n; ++i) {
        firstIn_[i] += firstIn_[i - 1];
        firstOut_[i] += firstOut_[i - 1];
    }
    ins_.resize(static_cast<size_t>(firstIn_[n]));
    outs_.resize(static_cast<size_t>(firstOut_[n]));
    std::vector<int> nextIn(firstIn_.begin(), firstIn_.end() - 1), nextOut(firstOut_.begin(), firstOut_.end() - 1);
    auto end = [this](kivObject* other, int node, bool emergency) {
        const bool otherSkip = other != nullptr && (node >= 0 ? isSkip(node) : other->isSkipClass());
        return End{other, node, emergency, otherSkip};
    };
    for (const Link& l : links) {
        if (l.toNode >= 0) ins_[static_cast<size_t>(nextIn[static_cast<size_t>(l.toNode)]++)] = end(l.from, l.fromNode, l.emergency);
        if (l.fromNode >= 0) outs_[static_cast<size_t>(nextOut[static_cast<size_t>(l.fromNode)]++)] = end(l.to, l.toNode, l.emergency);
    }
}

int DiagramFlow::numInputs(int node) const {
    int n = 0;
    for (const End& e : linksTo(node)) n += isFlow(node, e) ? 1 : 0;
    return n;
}
