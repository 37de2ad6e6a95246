#pragma once
// The graphs the chain searches of the project analysis walk, over a diagram's objects in
// stored order: forward along the outputs (critical chain), backward along the inputs from
// objects off the critical chain (feeding chains). Emergency links take no part.
#include <memory>
#include <vector>

#include "scheduling/analysis/DiagramFlow.h"
#include "scheduling/analysis/LongestChain.h"

class kivDiagramm;
class kivObject;

struct ChainGraph {
    LongestChain::Graph graph;
    std::shared_ptr<const DiagramFlow> flow;  // node i is flow->object(i)

    int size() const { return flow->size(); }
    kivObject* object(int node) const { return flow->object(node); }
    int nodeOf(const kivObject* o) const { return flow->nodeOf(o); }
};

// Node lengths are the objects' expectedTimeRPT (skipped objects have no edges and length 0).
ChainGraph forwardChainGraph(kivDiagramm& d);
ChainGraph feedingChainGraph(kivDiagramm& d);
// The same over links already taken; `onChain` marks the nodes of the critical chain (what
// the objects' isTOCCriticalPath says while the analysis runs). The feeding graph takes its
// node lengths from the caller: a feeding chain never enters the critical chain, so the
// lengths of a forward graph taken before the chain's buffers were sized serve.
ChainGraph forwardChainGraph(std::shared_ptr<const DiagramFlow> flow);
ChainGraph feedingChainGraph(std::shared_ptr<const DiagramFlow> flow, const std::vector<char>& onChain,
                             std::vector<double> length);
