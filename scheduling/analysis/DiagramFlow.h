#pragma once
// The links between a diagram's objects as the walks of one analysis read them, taken once so
// that each walk reads two compact lists instead of asking the diagram's link index, and the
// links and objects behind it, again for every object.
//
// Node i is the i-th place of the object list in stored order (an object listed twice has two
// nodes; looking it up gives its first). Each node has every link that ends at its object and
// every link that starts from it, in the order kivDiagramm::linksTo and linksFrom give them
// (the order of the link list), with the other end and the two flags the walks ask of a link.
// Valid while the diagram's objects and links stay as they were; whether an object is
// skip-class and whether a link is an emergency link do not change during an analysis.
//
// It is taken in one pass over the objects and one over the links, both in list order, and
// the ends are sorted into place by counting: the records are read in the order they were
// made, and no per-object look-up of the diagram's link index is made. The links of an
// object listed twice are kept once, under its first node.
//
// The large lists a flow lets go, its index among them, are kept for the next flow taken on
// the same thread: the first touch of fresh memory costs an analysis of a large diagram more
// than its walks. The walks ask for the records, and the index's slots, a few places ahead of
// the one in hand, so that in a diagram larger than the cache their waits for memory overlap.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/PointerMap.h"

class kivDiagramm;
class kivLink;
class kivObject;

class DiagramFlow {
public:
    struct End {
        kivObject* other;  // the link's other end, or null
        int node;          // the other end's node, −1 for none of the diagram's objects
        bool emergency;    // an emergency link
        bool otherSkip;    // the other end is a skip-class object
    };

    explicit DiagramFlow(kivDiagramm& d);
    ~DiagramFlow();
    DiagramFlow(const DiagramFlow&) = delete;
    DiagramFlow& operator=(const DiagramFlow&) = delete;

    int size() const { return static_cast<int>(objects_.size()); }
    kivObject* object(int node) const { return objects_[static_cast<size_t>(node)]; }
    // The object's first node; −1 for none of the diagram's objects.
    int nodeOf(const kivObject* o) const {
        auto it = index_.find(o);
        return it == index_.end() ? -1 : it->second;
    }
    // The node where the node's object stands first (itself, but for an object listed twice).
    int firstOf(int node) const { return first_[static_cast<size_t>(node)]; }
    bool isSkip(int node) const { return skip_[static_cast<size_t>(node)] != 0; }
    int32_t type(int node) const { return type_[static_cast<size_t>(node)]; }
    std::span<const End> linksTo(int node) const { return span(ins_, firstIn_, firstOf(node)); }
    std::span<const End> linksFrom(int node) const { return span(outs_, firstOut_, firstOf(node)); }
    // Whether the node's inputs() or outputs() hold the link: neither end is skip-class.
    bool isFlow(int node, const End& end) const { return !isSkip(node) && !end.otherSkip; }
    // The node's inputs() as counted by numInputs().
    int numInputs(int node) const;
    // The links that carried an analysis mark when the flow was taken, in list order: the walk
    // that reads every link for the flow finds them, so that clearing the marks needs no walk
    // of its own.
    const std::vector<kivLink*>& markedLinks() const { return marked_; }

private:
    static std::span<const End> span(const std::vector<End>& ends, const std::vector<int>& first, int node) {
        const auto at = static_cast<size_t>(node);
        return {ends.data() + first[at], ends.data() + first[at + 1]};
    }

    std::vector<kivObject*> objects_;
    PointerMap<const kivObject*, int> index_;
    std::vector<int> first_;
    std::vector<char> skip_;
    std::vector<int32_t> type_;
    // Node i's links are ins_[firstIn_[i]] up to ins_[firstIn_[i + 1]], and so for outs_; a
    // node that is not its object's first has none of its own.
    std::vector<int> firstIn_, firstOut_;
    std::vector<End> ins_, outs_;
    std::vector<kivLink*> marked_;
};
