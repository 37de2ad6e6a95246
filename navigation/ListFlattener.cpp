#include "navigation/ListFlattener.h"

#include <algorithm>

namespace listflattener {

// Labels lie below 2^62, so every aligned label range of up to 2^62 holds whole runs.
constexpr int kLabelBits = 62;
constexpr uint64_t kLabelLimit = uint64_t{1} << kLabelBits;
// Appending at the end leaves this much room per row, so a long load seldom relabels.
constexpr uint64_t kTailStep = uint64_t{1} << 24;
// A label range of 2^i may hold at most 2^i / kDensityGrowth^i rows before it is spread
// wider (order maintenance after Bender et al.): amortised O(log n) relabels per insertion.
constexpr double kDensityGrowth = 1.4;

}  // namespace listflattener

ListFlattener::ListFlattener() = default;

ListFlattener::ListFlattener(const kivListItem::List& ordered) {
    const uint64_t step = listflattener::kLabelLimit / (ordered.size() + 1);
    Node* last = &head_;
    for (const auto& item : ordered) {
        Node* node = makeNode(item, item->indentLevel);
        node->label = last->label + step;
        node->prev = last;
        last->next = node;
        last = node;
        index(node);
    }
    tail_ = last;
}

ListFlattener::Node* ListFlattener::makeNode(const kivListItem::Item& row, int64_t level) {
    Node& node = nodes_.emplace_back();
    node.item = row;
    node.level = level;
    node.diagramm = row->diagrammID;
    node.drillDown = row->drillDownID;
    return &node;
}

void ListFlattener::add(const kivListItem::Item& item) {
    Node* row = makeNode(item, -1);
    const uint64_t d = row->diagramm;
    if (d == 0) {
        // Every row that opens no diagram counts as a parent of diagram 0: walk them all.
        walkAndPlace(&head_, row, -1);
    } else {
        // Until a parent is found only the diagram's own rows and its openers can decide, so
        // visit just those, merged in display order.
        auto rowsAt = byDiagramm_.find(d);
        auto openersAt = byDrillDown_.find(d);
        const Nodes* rows = rowsAt == byDiagramm_.end() ? nullptr : &rowsAt->second;
        const Nodes* openers = openersAt == byDrillDown_.end() ? nullptr : &openersAt->second;
        size_t i = 0, j = 0;
        bool placed = false;
        while (!placed) {
            Node* a = rows && i < rows->size() ? (*rows)[i] : nullptr;
            Node* b = openers && j < openers->size() ? (*openers)[j] : nullptr;
            if (!a && !b) break;
            Node* o = nullptr;
            if (a && (!b || a->label <= b->label)) {
                o = a;
                ++i;
                if (a == b) ++j;  // a row that opens its own diagram is in both arrays
            } else {
                o = b;
                ++j;
            }
            if (o->drillDown == d) {
                walkAndPlace(o, row, o->level + 1);
                placed = true;
            } else if (o->diagramm == d && o->item->compare(*row->item) == 1) {
                placeBefore(o, row, o->level);
                placed = true;
            }
        }
        if (!placed) placeAtEnd(row, 0);
    }
    rehomeOpenedRows(row);
}

void ListFlattener::walkAndPlace(Node* from, Node* row, int64_t level) {
    const uint64_t d = row->diagramm;
    for (Node* o = from->next; o != nullptr; o = o->next) {
        // Past the parent's subtree: the row closes it.
        if (level >= 1 && level >= o->level && o->diagramm != d) {
            placeBefore(o, row, level);
            return;
        }
        if (o->drillDown == d) {
            level = o->level + 1;
            continue;
        }
        if (o->diagramm == d && o->item->compare(*row->item) == 1) {
            placeBefore(o, row, o->level);
            return;
        }
    }
    placeAtEnd(row, std::max<int64_t>(level, 0));
}

void ListFlattener::placeBefore(Node* at, Node* row, int64_t level) {
    row->level = level;
    linkAfter(at->prev, row);
    index(row);
}

void ListFlattener::placeAtEnd(Node* row, int64_t level) {
    row->level = level;
    linkAfter(tail_, row);
    index(row);
}

// Rows of the diagram `parent` opens that arrived before it sit at one level: each of them,
// with the rows nested under it (up to `parent` itself), moves directly after `parent`, one
// level below it, in their order.
void ListFlattener::rehomeOpenedRows(Node* parent) {
    const uint64_t d = parent->drillDown;
    if (d == 0 || d == parent->diagramm) return;
    auto at = byDiagramm_.find(d);
    if (at == byDiagramm_.end() || at->second.empty()) return;
    const Nodes& rowsOfD = at->second;
    const int64_t base = rowsOfD.front()->level;
    const int64_t shift = parent->level + 1 - base;
    std::vector<std::pair<Node*, Node*>> runs;
    for (Node* x : rowsOfD) {
        if (x->level != base) continue;
        Node* last = x;
        while (last->next && last->next->level > base && last->next != parent) last = last->next;
        runs.emplace_back(x, last);
    }
    std::vector<uint64_t> diagramms, openers;
    Node* after = parent;
    for (const auto& [first, last] : runs) {
        unlinkRun(first, last);
        Node* x = first;
        while (true) {
            Node* next = x->next;
            x->level += shift;
            if (x->diagramm != 0) diagramms.push_back(x->diagramm);
            if (x->drillDown != 0) openers.push_back(x->drillDown);
            linkAfter(after, x);
            after = x;
            if (x == last) break;
            x = next;
        }
    }
    // The moved rows have new labels: put the arrays that hold them back in display order.
    resort(byDiagramm_, diagramms);
    resort(byDrillDown_, openers);
}

void ListFlattener::resort(std::unordered_map<uint64_t, Nodes>& arrays, std::vector<uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (uint64_t key : keys) {
        auto at = arrays.find(key);
        if (at == arrays.end()) continue;
        std::sort(at->second.begin(), at->second.end(), [](const Node* a, const Node* b) { return a->label < b->label; });
    }
}

kivListItem::List ListFlattener::take() {
    kivListItem::List out;
    out.reserve(nodes_.size());
    for (Node* x = head_.next; x != nullptr; x = x->next) {
        x->item->indentLevel = x->level;
        out.push_back(std::move(x->item));
    }
    head_.next = nullptr;
    tail_ = &head_;
    nodes_.clear();
    byDiagramm_.clear();
    byDrillDown_.clear();
    return out;
}

void ListFlattener::linkAfter(Node* at, Node* node) {
    auto gapAfter = [this](const Node* n) {
        return (n->next ? n->next->label : listflattener::kLabelLimit) - n->label;
    };
    if (gapAfter(at) < 2) relabelAround(at);
    const uint64_t gap = gapAfter(at);
    node->label = at->label + (at->next ? gap / 2 : std::min(gap / 2, listflattener::kTailStep));
    node->prev = at;
    node->next = at->next;
    if (at->next) {
        at->next->prev = node;
    } else {
        tail_ = node;
    }
    at->next = node;
}

void ListFlattener::unlinkRun(Node* first, Node* last) {
    first->prev->next = last->next;
    if (last->next) {
        last->next->prev = first->prev;
    } else {
        tail_ = first->prev;
    }
    first->prev = nullptr;
    last->next = nullptr;
}

// Spreads the labels of the smallest aligned label range around `at` that is sparse enough,
// leaving a free slot directly after `at`. The head keeps label 0: it is always first.
void ListFlattener::relabelAround(Node* at) {
    Node* first = at;
    Node* last = at;
    uint64_t count = 1;
    double allowed = 1;
    for (int bits = 1; bits <= listflattener::kLabelBits; ++bits) {
        allowed *= listflattener::kDensityGrowth;
        const uint64_t size = uint64_t{1} << bits;
        const uint64_t lo = at->label & ~(size - 1);
        while (first->prev && first->prev->label >= lo) {
            first = first->prev;
            ++count;
        }
        while (last->next && last->next->label - lo < size) {
            last = last->next;
            ++count;
        }
        const uint64_t slots = count + 1;
        if (static_cast<double>(slots) * allowed > static_cast<double>(size) || size / slots < 2) continue;
        const uint64_t step = size / slots;
        uint64_t label = lo;
        for (Node* x = first;; x = x->next) {
            x->label = label;
            label += x == at ? 2 * step : step;
            if (x == last) break;
        }
        return;
    }
}

void ListFlattener::insertByLabel(Nodes& nodes, Node* node) {
    auto at = std::upper_bound(nodes.begin(), nodes.end(), node->label,
                               [](uint64_t label, const Node* n) { return label < n->label; });
    nodes.insert(at, node);
}

void ListFlattener::index(Node* node) {
    if (node->diagramm != 0) insertByLabel(byDiagramm_[node->diagramm], node);
    if (node->drillDown != 0) insertByLabel(byDrillDown_[node->drillDown], node);
}
