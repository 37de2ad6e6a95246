#pragma once
// The graphs the chain searches of the project analysis walk, over a diagram's objects in
// stored order: forward along the outputs (critical chain), backward along the inputs from
// objects off the critical chain (feeding chains). Emergency links take no part.
#include <memory>
#include <unordered_map>
#include <vector>

#include "scheduling/analysis/LongestChain.h"

class kivDiagramm;
class kivObject;

struct ChainGraph {
    LongestChain::Graph graph;
    std::vector<std::shared_ptr<kivObject>> objects;  // node i is objects[i]
    std::unordered_map<const kivObject*, int> index;

    int nodeOf(const kivObject* o) const {
        auto it = index.find(o);
        return it == index.end() ? -1 : it->second;
    }
};

// Node lengths are the objects' expectedTimeRPT (skipped objects have no edges and length 0).
ChainGraph forwardChainGraph(kivDiagramm& d);
ChainGraph feedingChainGraph(kivDiagramm& d);
