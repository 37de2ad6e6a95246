/*
 * Finds the longest simple chain by combining stored answers with a backtracking search. A first
 * pass settles the nodes from which no cycle of two or more nodes can be reached, storing for each
 * its length and next node. A fast search starting with an empty chain reads a settled start
 * straight from these tables and otherwise enumerates, using the tables wherever a branch reaches
 * a settled node. With a chain already given, the tables are left aside, since they know nothing
 * of the nodes it blocks.
 */
#include "scheduling/analysis/LongestChain.h"

#include <algorithm>
#include <utility>

namespace {
// Below zero, so that a continuation of length 0 still beats having none.
constexpr double kNone = -1.0;
}  // namespace

LongestChain::LongestChain(Graph graph, Search search, uint64_t budget)
    : graph_(std::move(graph)), search_(search), budget_(budget) {}

void LongestChain::prepare() {
    if (prepared_) return;
    prepared_ = true;
    const int n = graph_.size();
    clean_.assign(n, 0);
    memoLength_.assign(n, 0);
    memoNext_.assign(n, -1);
    // Tarjan's components, iteratively: a component is closed only after every component
    // it reaches, so each node's successors are settled before the node.
    std::vector<int> index(n, -1), low(n, 0), stack;
    std::vector<char> onStack(n, 0);
    std::vector<std::pair<int, size_t>> calls;
    std::vector<int> members;
    int counter = 0;
    for (int root = 0; root < n; ++root) {
        if (index[root] != -1) continue;
        calls.emplace_back(root, 0);
        while (!calls.empty()) {
            // These are references into the call stack. Pushing a successor may reallocate it, so
            // the loop continues right after the push, and the node is copied before the pop.
            auto& [v, edge] = calls.back();
            if (edge == 0 && index[v] == -1) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = 1;
            }
            const auto next = graph_.next(v);
            if (edge < next.size()) {
                const int w = next[edge++];
                if (index[w] == -1) {
                    calls.emplace_back(w, 0);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            const int node = v;
            calls.pop_back();
            // Does the work of a recursive return: the parent learns the earliest node its child
            // could reach.
            if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[node]);
            if (low[node] != index[node]) continue;
            // The component rooted at node.
            members.clear();
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = 0;
                members.push_back(w);
            } while (w != node);
            if (members.size() != 1) continue;  // a cycle: its nodes stay unsettled
            bool clean = true;
            double best = kNone;
            int bestNext = -1;
            for (int c : graph_.next(node)) {
                if (c == node) continue;  // a node already on the path is never entered
                // An unsettled successor lies on a cycle or leads to one, so this node's best
                // chain may depend on the path taken to it.
                if (!clean_[c]) {
                    clean = false;
                    break;
                }
                // Strictly greater, so the first edge wins a tie. With successors of stored length
                // 3, 5 and 5, the second is kept, and a node of length 2 stores 7.
                if (memoLength_[c] > best) {
                    best = memoLength_[c];
                    bestNext = c;
                }
            }
            if (!clean) continue;
            clean_[node] = 1;
            memoNext_[node] = bestNext;
            memoLength_[node] = bestNext >= 0 ? best + graph_.length[node] : graph_.length[node];
        }
    }
}

// Meant for settled nodes only: their next links cannot form a cycle, so the walk ends at −1.
void LongestChain::appendMemoChain(int node, std::vector<int>& out) const {
    for (int v = node; v >= 0; v = memoNext_[v]) out.push_back(v);
}

double LongestChain::extend(int start, std::vector<int>& chain) {
    // The stored continuations hold only while no node of the given path can be reached.
    const bool useMemo = search_ == Search::Fast && chain.empty();
    if (useMemo) {
        prepare();
        if (clean_[start]) {
            appendMemoChain(start, chain);
            return memoLength_[start];
        }
    }
    std::vector<int> found;
    const double length = enumerate(start, chain, found, useMemo);
    chain.insert(chain.end(), found.begin(), found.end());
    return length;
}

// Depth-first search with its own stack, so long chains do not deepen the call stack. Each frame
// keeps the best continuation found so far. With lengths A 1, B 2, C 3 and edges A to B, A to C, B
// to C and C to A, B returns 5, the direct branch to C gives only 3, and A answers 6.
double LongestChain::enumerate(int start, const std::vector<int>& prefix, std::vector<int>& out, bool useMemo) {
    struct Frame {
        int node = 0;
        size_t edge = 0;
        double bestLength = kNone;
        bool hasBest = false;
        std::vector<int> best;
    };
    std::vector<char> onPath(static_cast<size_t>(graph_.size()), 0);
    for (int v : prefix) onPath[v] = 1;
    std::vector<Frame> frames;
    auto enter = [&](int v) {
        // Counted over the object's lifetime, so repeated calls to extend draw on one budget.
        ++steps_;
        onPath[v] = 1;
        Frame frame;
        frame.node = v;
        frames.push_back(std::move(frame));
    };
    enter(start);
    for (;;) {
        Frame& f = frames.back();
        const auto next = graph_.next(f.node);
        if (f.edge < next.size()) {
            const int c = next[f.edge++];
            if (onPath[c]) continue;
            if (useMemo && clean_[c]) {
                if (memoLength_[c] > f.bestLength) {
                    f.bestLength = memoLength_[c];
                    f.hasBest = true;
                    f.best.clear();
                    appendMemoChain(c, f.best);
                }
                continue;
            }
            // Past the budget, open frames still finish with the best they have, and stored
            // continuations are still considered. The start is entered without this test, so the
            // answer holds at least that node.
            if (steps_ >= budget_) {
                exhausted_ = true;
                continue;
            }
            enter(c);
            continue;
        }
        const double length = f.hasBest ? f.bestLength + graph_.length[f.node] : graph_.length[f.node];
        std::vector<int> chain;
        chain.reserve(f.best.size() + 1);
        chain.push_back(f.node);
        chain.insert(chain.end(), f.best.begin(), f.best.end());
        // Freed on the way back, so that sibling branches can pass through this node.
        onPath[f.node] = 0;
        frames.pop_back();
        if (frames.empty()) {
            out = std::move(chain);
            return length;
        }
        Frame& parent = frames.back();
        if (length > parent.bestLength) {
            parent.bestLength = length;
            parent.hasBest = true;
            parent.best = std::move(chain);
        }
    }
}
