#include "scheduling/analysis/ChainGraphs.h"

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

namespace {

ChainGraph graphNodesOf(kivDiagramm& d) {
    ChainGraph g;
    const auto& objects = d.kivObjects();
    g.objects.assign(objects.begin(), objects.end());
    g.index.reserve(objects.size());
    g.graph.next.resize(objects.size());
    g.graph.length.assign(objects.size(), 0.0);
    for (size_t i = 0; i < objects.size(); ++i) g.index.emplace(objects[i].get(), static_cast<int>(i));
    for (size_t i = 0; i < objects.size(); ++i) {
        // Skipped objects are never reached; asking them for an estimate could only change them.
        if (!objects[i]->isSkipClass()) g.graph.length[i] = objects[i]->expectedTimeRPT();
    }
    return g;
}

}  // namespace

ChainGraph forwardChainGraph(kivDiagramm& d) {
    ChainGraph g = graphNodesOf(d);
    for (size_t i = 0; i < g.objects.size(); ++i) {
        for (const auto& link : g.objects[i]->outputs()) {
            if (link->isEmergencyLink()) continue;
            const int to = g.nodeOf(link->to().get());
            if (to >= 0) g.graph.next[i].push_back(to);
        }
    }
    return g;
}

ChainGraph feedingChainGraph(kivDiagramm& d) {
    ChainGraph g = graphNodesOf(d);
    for (size_t i = 0; i < g.objects.size(); ++i) {
        for (const auto& link : g.objects[i]->inputs()) {
            if (link->isEmergencyLink() || !link->from() || link->from()->isTOCCriticalPath()) continue;
            const int from = g.nodeOf(link->from().get());
            if (from >= 0) g.graph.next[i].push_back(from);
        }
    }
    return g;
}
