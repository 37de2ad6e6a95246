/*
 * Turns a diagram's links into the compact successor lists that the longest chain search walks.
 * Both directions share one builder and differ only in the edges they hand it: the forward graph
 * follows outgoing links, the feeding graph incoming ones. Each result keeps the flow it was built
 * from, so node numbers can be turned back into objects.
 */
#include "scheduling/analysis/ChainGraphs.h"

#include <utility>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"

namespace {

std::vector<double> lengthsOf(const DiagramFlow& flow) {
    std::vector<double> length(static_cast<size_t>(flow.size()), 0.0);
    for (int i = 0; i < flow.size(); ++i) {
        // Skipped objects are never reached; asking them for an estimate could only change them.
        if (!flow.isSkip(i)) length[static_cast<size_t>(i)] = flow.object(i)->expectedTimeRPT();
    }
    return length;
}

// The graph over the flow's nodes; `edgesOf(node, add)` gives the node's successors in edge
// order.
template <class Edges>
ChainGraph chainGraph(std::shared_ptr<const DiagramFlow> flow, std::vector<double> length, Edges&& edgesOf) {
    ChainGraph g;
    const int n = flow->size();
    g.graph.length = std::move(length);
    g.graph.edges.reserve(static_cast<size_t>(n));
    g.graph.first.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        // Ends without a node are dropped here, so edge callbacks may pass −1. The list of starts
        // already holds a 0, so pushing the running edge count after each node closes its range:
        // two edges and then none give 0, 2, 2.
        edgesOf(i, [&g](int node) {
            if (node >= 0) g.graph.edges.push_back(node);
        });
        g.graph.first.push_back(static_cast<int>(g.graph.edges.size()));
    }
    g.flow = std::move(flow);
    return g;
}

}  // namespace

ChainGraph forwardChainGraph(std::shared_ptr<const DiagramFlow> flow) {
    // This reference stays valid after the pointer is moved below, because the flow itself does
    // not move and the builder's parameter keeps it alive.
    const DiagramFlow& f = *flow;
    std::vector<double> length = lengthsOf(f);
    return chainGraph(std::move(flow), std::move(length), [&f](int i, const auto& add) {
        for (const DiagramFlow::End& e : f.linksFrom(i)) {
            if (f.isFlow(i, e) && !e.emergency) add(e.node);
        }
    });
}

ChainGraph feedingChainGraph(std::shared_ptr<const DiagramFlow> flow, const std::vector<char>& onChain,
                              std::vector<double> length) {
    const DiagramFlow& f = *flow;
    return chainGraph(std::move(flow), std::move(length), [&f, &onChain](int i, const auto& add) {
        for (const DiagramFlow::End& e : f.linksTo(i)) {
            // A source outside the diagram has no node: no edge, whatever its marks.
            if (!f.isFlow(i, e) || e.emergency || e.node < 0 || onChain[static_cast<size_t>(e.node)]) continue;
            add(e.node);
        }
    });
}

ChainGraph forwardChainGraph(kivDiagramm& d) { return forwardChainGraph(std::make_shared<const DiagramFlow>(d)); }

ChainGraph feedingChainGraph(kivDiagramm& d) {
    auto flow = std::make_shared<const DiagramFlow>(d);
    std::vector<char> onChain(static_cast<size_t>(flow->size()));
    for (int i = 0; i < flow->size(); ++i) onChain[static_cast<size_t>(i)] = flow->object(i)->isTOCCriticalPath() ? 1 : 0;
    std::vector<double> length = lengthsOf(*flow);
    return feedingChainGraph(std::move(flow), onChain, std::move(length));
}
