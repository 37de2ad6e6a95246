#pragma once
// The list numbers of a diagram's members, kept up to date as members come and go, move and
// change their numbers, so that numbering a new or pasted object, giving an object a number
// and building the list order cost what they touch instead of a sort of the whole diagram.
//
// It answers, as the walks over every member answer them:
// - the numbered members in list order: by number, equal numbers in stored order;
// - whether a number is taken, and the members whose number lies in a range;
// - the first free number (firstFreeListOrder's walk over the numbers in order);
// - the numbered member whose centre lies left of and above a corner, nearest to it, the
//   first in stored order on a tie (bestListOrderForRect), found by a search of the grid
//   cells around the corner that widens until nothing nearer can be left.
//
// Invariants (while built): every member has one entry with its key in the diagram's list
// (keys increase along the list), its number and its centre as of its last report;
// byNumber_ holds the numbered entries by (number, key); irregular_ holds every k from 1 to
// numbered + 1 that not exactly one numbered entry holds; nonPositive_ counts numbers below
// 1; a numbered entry with a centre on the grid is in the cell of its centre, the others are
// counted in offGrid_. A member listed twice cannot be described: build() then answers NO.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/KeptList.h"

class kivObject;

class ListOrderIndex {
public:
    // Describes the members from scratch; NO when a member is listed twice.
    bool build(const KeptList<kivObject>& members);

    // ---- told by the diagram ----
    // A member came, with its key in the list (after every other key).
    void added(kivObject* obj, uint64_t key);
    void removed(const kivObject* obj);
    // A member's number or rect changed (an object that is not a member is ignored).
    void numberChanged(kivObject* obj);
    void moved(kivObject* obj);

    // ---- questions ----
    std::size_t numberedCount() const { return byNumber_.size(); }
    bool isTaken(int64_t number) const;
    // The first member in stored order holding `number`, or nullptr.
    kivObject* firstWithNumber(int64_t number) const;
    // The numbered members in list order.
    std::vector<kivObject*> numbered() const;
    // The numbered members in list order with their keys.
    std::vector<std::pair<kivObject*, uint64_t>> numberedWithKeys() const;
    // The members numbered from `low` to `high`, in list order.
    std::vector<kivObject*> numberedBetween(int64_t low, int64_t high) const;
    // The first number from 1 up that the numbers in order leave free (numbered + 1 when none).
    int64_t firstFree() const;
    // Whether nearestAboveLeft can answer for the corner (x, y): NO for a corner, or while a
    // numbered member's centre, off the grid (not finite or out of its range), where only
    // the walk gives the walk's answer.
    bool canSearchPlaces(double x, double y) const;
    // The numbered member nearest to (x, y) whose centre is left of it and above it (or on
    // it), the first in stored order on a tie; nullptr when there is none.
    kivObject* nearestAboveLeft(double x, double y) const;

private:
    struct Entry {
        uint64_t key = 0;
        int64_t number = 0;
        double cx = 0, cy = 0;
        bool onGrid = false;
        int64_t cellX = 0, cellY = 0;
    };
    using NumberKey = std::pair<int64_t, uint64_t>;

    // A numbered entry leaves the numbers (its number becomes 0), or takes `number`.
    void dropNumber(kivObject* obj, Entry& e);
    void takeNumber(kivObject* obj, Entry& e, int64_t number);
    // The entry's centre and cell from the object's rect.
    static void locate(const kivObject& obj, Entry& e);
    void place(kivObject* obj, Entry& e);
    void unplace(kivObject* obj, const Entry& e);
    // Brings irregular_ up to date for k after a change of the numbered count or of k's holders.
    void refreshFree(int64_t k);
    // How many numbered entries hold `number`: 0, 1 or 2 (for two or more).
    int holders(int64_t number) const;
    static uint64_t cellKey(int64_t cx, int64_t cy);

    std::unordered_map<const kivObject*, Entry> entries_;
    std::map<NumberKey, kivObject*> byNumber_;
    std::set<int64_t> irregular_;
    std::size_t nonPositive_ = 0;
    // The numbered members by the grid cell of their centre, and how many each column and
    // row of cells holds (their first ones bound the search).
    std::unordered_map<uint64_t, std::vector<kivObject*>> cells_;
    std::map<int64_t, std::size_t> columns_, rows_;
    std::size_t offGrid_ = 0;
};
