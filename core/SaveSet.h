#pragma once
// The members and links of one diagram that may hold something the store has not got, so
// that a save writes those instead of asking every record of the diagram.
//
// Invariants, numbered so that a check's answer can name the one that broke
// (kivDiagramm::verifySaveSet answers "D10 (S1): ..."):
// S1 while the set is trusted, every member and member link of its diagram that a save would
//    write is in it (a record in it may need nothing; that costs one call).
// S2 a record that needs writing enters through its own mark (kivObject::noteUnsaved, the marks
//    of timings, object links and links) and through joining the diagram; it leaves only after
//    a save that found nothing more to write in it. So a member or link marked again while its
//    mark stands is in the set already, and its marks may skip the note.
// S3 where S1 cannot be kept the set is not trusted, and the diagram's next save asks every
//    record, as it would without a set, and starts the set over from what that walk left:
//    - a set starts untrusted (a loaded or decoded diagram was filled without marks);
//    - a mark whose record names no diagram or owner, a group's new row id (assignments name
//      it), a whole new member list, and a save that did not complete make every set untrusted
//      (distrustAll). Marks in an untrusted set are not kept: the walk will find them.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PointerMap.h"

class kivObject;
class kivLink;

class SaveSet {
public:
    bool trusted() const;
    // Starts over, trusted, and empty: the caller is about to ask every record.
    void restart();
    void distrust() { trusted_ = false; }
    // Every set of the process stops being trusted.
    static void distrustAll();

    void add(kivObject& o);
    void add(kivLink& l);
    // Room for that many of each, so that a move marking a large selection at once fills
    // tables sized for it rather than growing them step by step.
    void reserve(std::size_t objects, std::size_t links);
    // Whether the record is in the set (a dead one at the same address is not).
    bool holds(const kivObject& o) const;
    bool holds(const kivLink& l) const;
    // The records still alive, leaving the set empty.
    std::vector<std::shared_ptr<kivObject>> takeObjects();
    std::vector<std::shared_ptr<kivLink>> takeLinks();

private:
    bool trusted_ = false;
    uint64_t epoch_ = 0;
    // Keyed by address; the weak reference tells a record gone (and its address reused).
    // Flat tables: a dragged selection marks every member and link again at every move.
    PointerMap<const kivObject*, std::weak_ptr<kivObject>> objects_;
    PointerMap<const kivLink*, std::weak_ptr<kivLink>> links_;
};
