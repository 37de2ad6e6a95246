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
// A diagram's rows are kept in blocks of up to kBlockMost rows; a full block splits in two.
constexpr size_t kBlockMost = 1024;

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
        const Blocks* blocks = rowsAt == byDiagramm_.end() ? nullptr : &rowsAt->second;
        const Nodes* openers = openersAt == byDrillDown_.end() ? nullptr : &openersAt->second;
        size_t bi = 0, ri = 0, j = 0;  // block, row in the block, opener
        size_t nextGroup = 0;          // the row of the block where its next group starts
        bool placed = false;
        while (!placed) {
            // A block whose rows cannot decide is passed whole; the openers keep their turn.
            if (blocks && bi < blocks->size() && ri == 0 && (*blocks)[bi]->passes(*row)) {
                ++bi;
                continue;
            }
            // So is a group of its rows.
            if (blocks && bi < blocks->size() && ri == nextGroup) {
                const auto [to, next] = (*blocks)[bi]->passGroups(ri, *row);
                nextGroup = next;
                if (to == (*blocks)[bi]->rows.size()) {
                    ++bi;
                    ri = nextGroup = 0;
                    continue;
                }
                ri = to;
            }
            Node* b = openers && j < openers->size() ? (*openers)[j] : nullptr;
            Node* a = blocks && bi < blocks->size() ? (*blocks)[bi]->rows[ri] : nullptr;
            if (!a && !b) break;
            Node* o = nullptr;
            if (a && (!b || a->label <= b->label)) {
                o = a;
                if (++ri == (*blocks)[bi]->rows.size()) {
                    ++bi;
                    ri = nextGroup = 0;
                }
                if (a == b) ++j;  // a row that opens its own diagram is among the openers too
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
    const Block* refused = nullptr;  // the block last found unable to pass: asked once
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
        if (o->diagramm != d) continue;
        // Siblings lying together in the list, none of which can decide: pass them whole.
        if (o->block && o->block != refused) {
            if (o->block->gaps == 0 && o->block->passes(*row)) {
                o = o->block->rows.back();
                continue;
            }
            refused = o->block;
        }
        if (o->item->compare(*row->item) == 1) {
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
    const int64_t base = at->second.front()->rows.front()->level;
    const int64_t shift = parent->level + 1 - base;
    std::vector<std::pair<Node*, Node*>> runs;
    for (const auto& block : at->second) {
        for (Node* x : block->rows) {
            if (x->level != base) continue;
            Node* last = x;
            while (last->next && last->next->level > base && last->next != parent) last = last->next;
            runs.emplace_back(x, last);
        }
    }
    // The runs, cut out in order, become one chain linked in after the parent.
    std::vector<uint64_t> diagramms, openers;
    Node* chainFirst = nullptr;
    Node* chainLast = nullptr;
    uint64_t count = 0;
    for (const auto& [first, last] : runs) {
        unlinkRun(first, last);
        for (Node* x = first;; x = x->next) {
            x->level += shift;
            if (x->diagramm != 0) diagramms.push_back(x->diagramm);
            if (x->drillDown != 0) openers.push_back(x->drillDown);
            ++count;
            if (x == last) break;
        }
        if (chainLast) {
            chainLast->next = first;
            first->prev = chainLast;
        } else {
            chainFirst = first;
        }
        chainLast = last;
    }
    // Rows of another diagram part the parent from a neighbour of its block (the parent's
    // own diagram, when it moves too, gets new blocks below).
    if (parent->block && parent->next && parent->next->block == parent->block) ++parent->block->gaps;
    linkChainAfter(parent, chainFirst, chainLast, count);
    // The moved rows have new labels: put the arrays that hold them back in display order.
    resort(diagramms, openers);
}

void ListFlattener::resort(std::vector<uint64_t>& diagramms, std::vector<uint64_t>& openers) {
    for (auto* keys : {&diagramms, &openers}) {
        std::sort(keys->begin(), keys->end());
        keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
    }
    for (uint64_t key : diagramms) {
        if (auto at = byDiagramm_.find(key); at != byDiagramm_.end()) rebuild(at->second);
    }
    for (uint64_t key : openers) {
        if (auto at = byDrillDown_.find(key); at != byDrillDown_.end()) {
            std::sort(at->second.begin(), at->second.end(), [](const Node* a, const Node* b) { return a->label < b->label; });
        }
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
    // A row of another diagram between two neighbouring rows of one block parts them (a row
    // of the same diagram joins the block, which counts again).
    if (at->block && at->next && at->next->block == at->block && node->diagramm != at->diagramm) ++at->block->gaps;
    linkChainAfter(at, node, node, 1);
}

// Links `count` rows, `first` to `last` along `next`, directly after `at`, with labels spread
// evenly over the gap after it (made wide enough first).
void ListFlattener::linkChainAfter(Node* at, Node* first, Node* last, uint64_t count) {
    auto gapAfter = [](const Node* n) { return (n->next ? n->next->label : listflattener::kLabelLimit) - n->label; };
    if (gapAfter(at) / (count + 1) < 2) relabelAround(at, count);
    Node* next = at->next;
    uint64_t step = gapAfter(at) / (count + 1);
    if (!next) step = std::min(step, listflattener::kTailStep);
    uint64_t label = at->label;
    for (Node* x = first;; x = x->next) {
        label += step;
        x->label = label;
        if (x == last) break;
    }
    first->prev = at;
    last->next = next;
    at->next = first;
    if (next) {
        next->prev = last;
    } else {
        tail_ = last;
    }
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
// leaving `room` free slots directly after `at`. The head keeps label 0: it is always first. The
// whole range of 2^62 labels is sparse enough for some 4 billion rows, far more than fit in
// memory, so a range is always found.
void ListFlattener::relabelAround(Node* at, uint64_t room) {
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
        const uint64_t slots = count + room;
        if (static_cast<double>(slots) * allowed > static_cast<double>(size) || size / slots < 2) continue;
        const uint64_t step = size / slots;
        uint64_t label = lo;
        for (Node* x = first;; x = x->next) {
            x->label = label;
            label += x == at ? (room + 1) * step : step;
            if (x == last) break;
        }
        return;
    }
}

size_t ListFlattener::insertByLabel(Nodes& nodes, Node* node) {
    auto at = std::upper_bound(nodes.begin(), nodes.end(), node->label,
                               [](uint64_t label, const Node* n) { return label < n->label; });
    const auto placed = nodes.insert(at, node);  // may move the array: take its start after
    return static_cast<size_t>(placed - nodes.begin());
}

void ListFlattener::insertByLabel(Blocks& blocks, Node* node) {
    if (blocks.empty()) blocks.push_back(std::make_unique<Block>());
    // The first block that ends after the label, else the last.
    auto at = std::upper_bound(blocks.begin(), blocks.end(), node->label,
                               [](uint64_t label, const std::unique_ptr<Block>& b) {
                                   return !b->rows.empty() && label < b->rows.back()->label;
                               });
    if (at == blocks.end()) --at;
    Block& block = **at;
    const size_t place = insertByLabel(block.rows, node);
    node->block = &block;
    if (block.rows.size() <= listflattener::kBlockMost) {
        block.added(place);
        return;
    }
    auto second = std::make_unique<Block>();
    const auto half = block.rows.begin() + static_cast<std::ptrdiff_t>(block.rows.size() / 2);
    second->rows.assign(half, block.rows.end());
    block.rows.erase(half, block.rows.end());
    for (Node* n : second->rows) n->block = second.get();
    block.refresh();
    second->refresh();
    blocks.insert(at + 1, std::move(second));
}

void ListFlattener::rebuild(Blocks& blocks) {
    Nodes all;
    for (const auto& block : blocks) all.insert(all.end(), block->rows.begin(), block->rows.end());
    std::sort(all.begin(), all.end(), [](const Node* a, const Node* b) { return a->label < b->label; });
    blocks.clear();
    const size_t fill = listflattener::kBlockMost / 2;
    for (size_t i = 0; i < all.size(); i += fill) {
        auto block = std::make_unique<Block>();
        block->rows.assign(all.begin() + static_cast<std::ptrdiff_t>(i),
                           all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), i + fill)));
        for (Node* n : block->rows) n->block = block.get();
        block->refresh();
        blocks.push_back(std::move(block));
    }
}

// `node` is linked into the list and has just joined the rows: a summary only grows, and the
// neighbours it parted or joined change the gaps.
void ListFlattener::Block::added(size_t at) {
    const Node* node = rows[at];
    summary.add(*node->item);
    // Inside the grouped rows it joins the group of the row it now stands before; a group grown
    // to twice its size is grouped again in two.
    if (at < groupedRows) {
        size_t start = 0, g = 0;
        while (at >= start + groups[g].rows) start += groups[g++].rows;
        groups[g].summary.add(*node->item);
        ++groupedRows;
        if (++groups[g].rows >= 2 * kGroupRows) {
            Group second;
            const size_t total = groups[g].rows, half = total / 2;
            groups[g] = Group();
            for (size_t i = start; i < start + total; ++i) {
                Group& into = i < start + half ? groups[g] : second;
                into.summary.add(*rows[i]->item);
                ++into.rows;
            }
            groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(g) + 1, std::move(second));
        }
    }
    if (node->drillDown == node->diagramm) ++ownOpeners;
    const Node* before = at > 0 ? rows[at - 1] : nullptr;
    const Node* after = at + 1 < rows.size() ? rows[at + 1] : nullptr;
    // The neighbours were next to each other exactly when the node now sits between them.
    if (before && after && !(node->prev == before && node->next == after)) --gaps;
    if (before && before->next != node) ++gaps;
    if (after && node->next != after) ++gaps;
}

std::pair<size_t, size_t> ListFlattener::Block::passGroups(size_t at, const Node& row) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    if (ownOpeners != 0) return {at, kNone};
    size_t start = 0, g = 0;
    for (; start < at; start += groups[g++].rows) {
        if (g == groups.size() && !groupMore()) return {at, kNone};
    }
    if (start != at) return {at, start};
    for (;; start += groups[g++].rows) {
        if (g == groups.size() && !groupMore()) return {start, kNone};
        if (groups[g].summary.mayFollow(*row.item)) return {start, start + groups[g].rows};
    }
}

bool ListFlattener::Block::groupMore() {
    if (groupedRows == rows.size()) return false;
    Group& group = groups.emplace_back();
    for (; group.rows < kGroupRows && groupedRows < rows.size(); ++group.rows, ++groupedRows) {
        group.summary.add(*rows[groupedRows]->item);
    }
    return true;
}

void ListFlattener::Block::refresh() {
    groups.clear();
    groupedRows = 0;
    summary = ListSiblingSummary();
    gaps = 0;
    ownOpeners = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Node* n = rows[i];
        summary.add(*n->item);
        if (n->drillDown == n->diagramm) ++ownOpeners;
        if (i + 1 < rows.size() && n->next != rows[i + 1]) ++gaps;
    }
}

void ListFlattener::index(Node* node) {
    if (node->diagramm != 0) insertByLabel(byDiagramm_[node->diagramm], node);
    if (node->drillDown != 0) insertByLabel(byDrillDown_[node->drillDown], node);
}
