#pragma once
// The longest simple chain from a node of a directed graph whose nodes carry lengths.
//
// The answer is the one a full enumeration of simple paths gives: at every node the first
// edge (in edge order) whose continuation is strictly longer than those before it wins, and a
// chain's length is summed from its far end (the continuation's length plus the node's own).
// The fast search reaches it without enumerating: a node that cannot reach a cycle has a
// continuation that does not depend on the path that led to it, so it is computed once.
// Only nodes that can reach a cycle are enumerated, and the enumeration is bounded: past the
// budget no further branch is entered, which keeps the answer deterministic.
#include <cstdint>
#include <span>
#include <vector>

class LongestChain {
public:
    // Node v's successors, in edge order, are edges[first[v]] up to edges[first[v + 1]]: the
    // edges of all nodes in one list, so that a graph of many nodes is two allocations.
    struct Graph {
        std::vector<int> first{0};  // one more than the nodes
        std::vector<int> edges;
        std::vector<double> length;  // per node

        int size() const { return static_cast<int>(length.size()); }
        std::span<const int> next(int v) const {
            return {edges.data() + first[static_cast<size_t>(v)], edges.data() + first[static_cast<size_t>(v) + 1]};
        }
    };
    enum class Search {
        Fast,       // computed once per node where no cycle can be reached
        Enumerate,  // every simple path, as the plain recursive search does it
    };
    static constexpr uint64_t kDefaultBudget = 2'000'000;

    LongestChain(Graph graph, Search search, uint64_t budget = kDefaultBudget);

    // Appends to `chain` the longest chain from `start` (start first) that enters no node
    // already in `chain`; answers its length.
    double extend(int start, std::vector<int>& chain);

    // Nodes entered by the enumeration so far, and whether the budget cut it short.
    uint64_t steps() const { return steps_; }
    bool exhausted() const { return exhausted_; }
    const Graph& graph() const { return graph_; }

private:
    void prepare();
    double enumerate(int start, const std::vector<int>& prefix, std::vector<int>& out, bool useMemo);
    void appendMemoChain(int node, std::vector<int>& out) const;

    Graph graph_;
    Search search_;
    uint64_t budget_;
    uint64_t steps_ = 0;
    bool exhausted_ = false;
    bool prepared_ = false;
    // Per node (fast search): no cycle can be reached from it, its chain's length and the
    // next node of its chain (-1 at the end).
    std::vector<char> clean_;
    std::vector<double> memoLength_;
    std::vector<int> memoNext_;
};
