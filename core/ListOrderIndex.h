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
//   first in stored order on a tie (bestListOrderForRect), found by a search of the cells
//   of the diagram's index of places around the corner that widens until nothing nearer can
//   be left.
//
// A member is known by its key in the diagram's list (keys increase along the list; the
// diagram hands them over, and lists no member twice while the index lives).
//
// Invariants: rows_ holds every numbered member under (number, key), with the cell of its
// centre as of its last report; irregular_ holds every k from 1 to numbered + 1 that not
// exactly one numbered member holds; nonPositive_ counts numbers below 1; columns_ and
// rowsOfCells_ count the numbered members by the column and row of their centre's cell,
// offGrid_ those whose centre is off the grid.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/KeptList.h"
#include "core/NumberRows.h"
#include "platform/foundation/geometry/Geometry.h"

class kivObject;
class PlacementGrid;

class ListOrderIndex {
public:
    // Describes the members from scratch.
    void build(const KeptList<kivObject>& members);

    // ---- told by the diagram, with the member's key ----
    // A member came, with its number and rect as they are.
    void added(kivObject* obj, uint64_t key);
    // A member left (its number is the one last reported).
    void removed(kivObject* obj, uint64_t key);
    // A member's number changed from `old`.
    void numberChanged(kivObject* obj, uint64_t key, int64_t old);
    // A member's rect changed.
    void moved(kivObject* obj, uint64_t key);
    // Whether a member's rect may change from `before` to `after` untold: its centre stays in
    // its cell (or off the grid), so moved() would change nothing.
    static bool keepsCell(const platform::Rect& before, const platform::Rect& after);

    // ---- questions ----
    std::size_t numberedCount() const { return rows_.size(); }
    bool isTaken(int64_t number) const;
    // The first member in stored order holding `number`, or nullptr.
    kivObject* firstWithNumber(int64_t number) const;
    // The numbered members in list order.
    std::vector<kivObject*> numbered() const;
    // The members numbered from `low` up to below `high`, in list order, with their keys.
    std::vector<std::pair<kivObject*, uint64_t>> numberedWithKeys(int64_t low, int64_t high) const;
    // The members numbered from `low` to `high`, in list order.
    std::vector<kivObject*> numberedBetween(int64_t low, int64_t high) const;
    // The first number from 1 up that the numbers in order leave free (numbered + 1 when none).
    int64_t firstFree() const;
    // Whether nearestAboveLeft can answer for the corner (x, y): NO for a corner, or while a
    // numbered member's centre, off the grid (not finite or out of its range), where only
    // the walk gives the walk's answer.
    bool canSearchPlaces(double x, double y) const;
    // The numbered member nearest to (x, y) whose centre is left of it and above it (or on
    // it), the first in stored order on a tie; nullptr when there is none. `places` is the
    // diagram's index of places (its orders the members' keys), `groups` its groups, which
    // that index keeps outside its cells.
    kivObject* nearestAboveLeft(double x, double y, const PlacementGrid& places,
                                const std::vector<std::shared_ptr<kivObject>>& groups) const;

    // What differs from an index built afresh from `members`, empty when nothing does. For
    // tests and fuzzers, after each change; nothing else calls it.
    std::string verify(const KeptList<kivObject>& members) const;

private:
    // The row a member takes under `number`, with the cell of its centre.
    static NumberRow rowOf(kivObject* obj, uint64_t key, int64_t number);
    void take(const NumberRow& row);
    void drop(int64_t number, uint64_t key);
    void count(const NumberRow& row, int delta);
    // Brings irregular_ up to date for k after a change of the numbered count or of k's holders.
    void refreshFree(int64_t k);
    // How many numbered members hold `number`: 0, 1 or 2 (for two or more).
    int holders(int64_t number) const;

    NumberRows rows_;
    std::set<int64_t> irregular_;
    std::size_t nonPositive_ = 0;
    std::map<int64_t, std::size_t> columns_, rowsOfCells_;
    std::size_t offGrid_ = 0;
};
