#pragma once
// The outline's tree flattening (kivListItem::addItem) for a whole load at once. Each new row
// is placed exactly where a walk of the display order from the top would place it, but the
// walk only visits what can decide the place: the rows of the new row's diagram and the rows
// that open it (kept per diagram, in display order), and, once its parent is found, the
// parent's rows up to the new row's place. A diagram's rows sit in blocks with a summary of
// their sibling order, so blocks that hold no later sibling of the new row are passed whole.
// Re-homing the rows of a diagram whose opener arrives late moves whole runs of a linked list.
// A block that cannot be passed is walked by groups of 16 rows with summaries of their own.
// A row costs about k/1024 block checks and a few dozen row checks in a diagram of k rows
// (the sibling order is no total order, so no search can replace the walk), plus O(log n)
// amortised for its label.
//
// Invariant: `next` from the head visits every row once, in display order, and the labels
// strictly increase along it. The blocks of a diagram hold exactly its rows, ordered by label
// across the blocks, none empty; each block's summary covers its rows, and its `gaps` is 0
// only when neighbouring rows of the block are neighbours in the list too (it may count a
// gap that a move has closed). Levels live in the nodes while building; `take` writes them.
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include "navigation/ListSiblingSummary.h"
#include "navigation/kivListItem.h"

class ListFlattener {
public:
    ListFlattener();
    // Starts from rows already in display order, keeping their levels.
    explicit ListFlattener(const kivListItem::List& ordered);
    ListFlattener(const ListFlattener&) = delete;
    ListFlattener& operator=(const ListFlattener&) = delete;

    // Places `row` (its level is set by the flattening).
    void add(const kivListItem::Item& row);
    // The rows in display order with their levels; the flattener is empty afterwards.
    kivListItem::List take();
    size_t size() const { return nodes_.size(); }

private:
    struct Block;
    struct Node {
        kivListItem::Item item;
        Node* prev = nullptr;
        Node* next = nullptr;
        uint64_t label = 0;
        int64_t level = 0;
        uint64_t diagramm = 0;
        uint64_t drillDown = 0;
        Block* block = nullptr;  // in its diagram's blocks; none for diagram 0
    };
    using Nodes = std::vector<Node*>;
    struct Block {
        Nodes rows;
        ListSiblingSummary summary;
        int gaps = 0;
        int ownOpeners = 0;  // rows that open their own diagram
        // Runs of neighbouring rows in turn, each with a summary, covering the rows before
        // `groupedRows`; the rows after them (added at the end) are grouped when a walk asks. A
        // row that joins inside the covered rows joins the run it lands in.
        struct Group {
            ListSiblingSummary summary;
            size_t rows = 0;
        };
        std::vector<Group> groups;
        size_t groupedRows = 0;
        void refresh();
        void added(size_t at);  // rows[at] has just joined, linked into the list
        // No row of the block can decide where `row` goes: none sorts after it, none opens its diagram.
        bool passes(const Node& row) const { return ownOpeners == 0 && !summary.mayFollow(*row.item); }
        // From row `at`, when a group starts there, passes the groups none of whose rows can
        // decide either. Answers the row reached and where the group after it starts (npos
        // when no group starts later).
        std::pair<size_t, size_t> passGroups(size_t at, const Node& row);

    private:
        bool groupMore();  // groups the next rows after `groupedRows`; false when none are left
    };
    static constexpr size_t kGroupRows = 16;
    using Blocks = std::vector<std::unique_ptr<Block>>;

    Node* makeNode(const kivListItem::Item& row, int64_t level);
    // Walks on from `from` (exclusive) with the parent level found so far, and places `row`.
    void walkAndPlace(Node* from, Node* row, int64_t level);
    void placeBefore(Node* at, Node* row, int64_t level);
    void placeAtEnd(Node* row, int64_t level);
    void rehomeOpenedRows(Node* parent);

    // ---- order of the linked list ----
    void linkAfter(Node* at, Node* node);
    void linkChainAfter(Node* at, Node* first, Node* last, uint64_t count);
    void unlinkRun(Node* first, Node* last);
    void relabelAround(Node* at, uint64_t room);

    // ---- rows per diagram and per opened diagram, in display order ----
    static size_t insertByLabel(Nodes& nodes, Node* node);
    static void insertByLabel(Blocks& blocks, Node* node);
    static void rebuild(Blocks& blocks);
    void index(Node* node);
    void resort(std::vector<uint64_t>& diagramms, std::vector<uint64_t>& openers);

    Node head_;
    Node* tail_ = &head_;
    std::deque<Node> nodes_;
    std::unordered_map<uint64_t, Blocks> byDiagramm_;
    std::unordered_map<uint64_t, Nodes> byDrillDown_;
};
