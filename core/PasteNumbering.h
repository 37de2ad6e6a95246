#pragma once
// The list numbers of a paste, worked out on a copy of the diagram's numbers and written to
// the objects once at the end.
//
// The paste adds its objects one by one and gives each the next number with the diagram's
// setListOrder rule: the object drops its number (closing its gap: numbers above it go down
// by one), and when the new number is taken every number at or above it goes up by one; a
// number that changes to one past the diagram's object count becomes 0. Doing that on the
// objects themselves sorts the whole diagram once per pasted object. Here the numbered
// members are kept sorted by number, and a step only visits the numbers at or above the
// lower of the two thresholds (below both nothing changes): a paste costs its objects plus
// the numbers its steps shift.
//
// Given the diagram's kept numbers, only the numbers from the lowest one a step asks about
// are copied, as steps ask: numbers below every threshold never change, so a paste after the
// last number costs nothing of the diagram's size.
//
// Invariants: `sorted_` holds the entries whose number is not 0, ordered by number; every
// step maps the numbers it changes monotonically, so the order holds without sorting again.
// Every numbered member with a number of at least `loaded_` has an entry, and no entry's
// number is below `loaded_` (a step only looks at numbers at or above its thresholds, which
// are loaded first, and never moves one below the lower of them).
// An entry is `touched` once its number changed at any step: the object records the change
// (and needs a save) even when its final number is the one it started with, as it would
// after the same steps made one by one.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class kivObject;

class PasteNumbering {
public:
    // The numbered objects among `members` (a member listed twice counts once), in the
    // order of the diagram's list.
    explicit PasteNumbering(const std::vector<std::shared_ptr<kivObject>>& members);
    // The numbered members from `low` up to below `high`, in list order (by number, equal
    // numbers in stored order), each with its key in the diagram's list (keys increase along
    // the list).
    using Numbered = std::function<std::vector<std::pair<kivObject*, uint64_t>>(int64_t low, int64_t high)>;
    explicit PasteNumbering(Numbered numbered);

    // Whether a member holds `number` now.
    bool isTaken(int64_t number);
    // The number `obj` holds now: the worked-out one for a member, else its own.
    int64_t numberOf(const kivObject* obj) const;
    // `obj` gives up its number (a member here, any other object at once).
    void clear(kivObject* obj);
    // `obj` became a member with its own number (nothing for an object already counted).
    void joined(kivObject* obj);
    // The setListOrder step: `obj` (a member) takes `number` (not 0) in a diagram of
    // `memberCount` objects.
    void place(kivObject* obj, int64_t number, int64_t memberCount);
    // Writes the numbers that changed to their objects, which record the change; `changed`,
    // when given, gets each member counted at the start whose number is not what it was,
    // with the number it had (in the order of the diagram's list).
    void apply(std::vector<std::pair<std::shared_ptr<kivObject>, int64_t>>* changed);

private:
    struct Entry {
        kivObject* obj;
        int64_t number;
        int64_t initial;
        bool touched;
        uint64_t place;  // where the member stands in the diagram's list
        bool counted;    // a member before the paste
    };
    // Copies the numbered members from `number` up to `loaded_`.
    void load(int64_t number);
    // The first place in sorted_ whose number is at least `number`.
    std::size_t lowerBound(int64_t number) const;
    void insertSorted(uint32_t entry);
    void removeSorted(uint32_t entry);

    std::vector<Entry> entries_;
    Numbered numbered_;
    int64_t loaded_ = INT64_MIN;
    std::unordered_map<const kivObject*, uint32_t> at_;
    std::vector<uint32_t> sorted_;
};
