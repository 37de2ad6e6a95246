#pragma once
// The members and links of one diagram that may hold something the store has not got, so
// that a save writes those instead of asking every record of the diagram.
//
// How a change of a record is marked. Every kind of record that a save writes keeps a
// need-save flag, and its setIsNeedSave(true) sets it; what else the mark does depends on the
// kind, as the table says:
//   set      the record joins its diagram's save set (below), so the diagram's next save
//            writes it without asking every record; the kinds without one are written by a
//            save that asks each record of their list;
//   edit     the edit count goes up (runstate::edited), so a run check repeated after it runs;
//   stamp    the record's change time is renewed (where two copies meet, the newer wins);
//   diagram  the record's diagram is marked changed (kivDiagramm::objectChanged, which also
//            lets a blocked sync run again);
//   cloud    the diagram's next save hands the diagram to the cloud coordinator.
//
//   kind                      set  edit  stamp  diagram  cloud  what a screen calls for an edit
//   kivObject, first mark      +    +     +      +        +     setIsNeedSave(true) (1)
//   kivObject, marked already  -    -     -      -        -     (it is in the set already)
//   kivLink                    +    -     -      -        -     linkChanged or setIsNeedSave (2)
//   kivObjectLink              +    -     -      -        -     the record's setters (3)
//   kivTiming                  +    -     -      -        -     the owner's run operations (4)
//   RegistryEntry              -    -     +      -        -     setIsNeedSave(true)
//   kivCalendar                -    -     -      -        -     setIsNeedSave(true) (5)
//   kivStylesManager           -    -     -      -        -     stylesDidChanged
//   kivReportDescription       -    -     -      -        -     setIsNeedSave(true)
//
// (1) after a plain setter; a setter that records calls objectChanged, parmChanged or
//     timingChanged itself, and the name and the description go through editText. A screen
//     then calls its card delegate's objectChanged, which redraws and marks nothing. A
//     model operation that repeats within one gesture marks with setIsNeedSave(true) too (a
//     drag through kivDiagramm::sizeObject), so only the first move counts and stamps.
// (2) a route or its ends change through the route operations, which call linkChanged
//     (the mark, the diagram's link indexes told, the diagram's objectChanged); a port or a
//     flag set on a card is marked with setIsNeedSave(true).
// (3) the setters of an assignment, an allocation or a material usage mark the record with
//     setIsNeedSave(true); an assignment's mark also tells its owner that its assignments
//     changed.
// (4) kivObject::setStartDate, setEndDate, setProgress: the timing's setters mark it with
//     markUnsaved, and the owner's timingChanged stamps the owner and tells the diagram.
// (5) its mark also drops its icon and has what uses it (work resources, objects) take the
//     change at the save.
//
// The other names, each meaning one thing wherever it is defined:
//   objectChanged     kivObject: set, edit, stamp, diagram and cloud at every call;
//   parmChanged       recordChange and the parameter stamp;
//   timingChanged     recordChange (not for a folder's own row) and the timing stamp;
//   recordChange      kivObject (protected): objectChanged's work, without a diagram's unblocking;
//   linkChanged       kivLink: see (2);
//   markUnsaved       kivObject, kivTiming (not public): set and edit, no stamp, the diagram not
//                     told: for a change whose caller stamps and tells, or that needs neither
//                     (a timing's setters under the owner's run operations, a diagram's own
//                     fields, which each of its saves writes);
//   noteUnsaved       kivObject: the save set alone, the flag untouched (a timing's or an object
//                     link's mark reaches it through the owner);
//   markKeepingStamp  RegistryEntry (protected): the flag alone, the stamp kept (fields taken
//                     with another copy's stamp, a calendar setting).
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
//      (distrustAll). Marks in an untrusted set are not kept: the walk will find them;
//    - a move about to mark most records of a large diagram lets its set go
//      (kivDiagramm::willMoveMany): one walk costs less than noting each record.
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
