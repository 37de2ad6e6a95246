#pragma once
// What no save has written yet: the records of the cached diagrams that need a save (new
// ones, changed ones, links, layers, and the records hanging on objects: runs, assignments,
// allocations, material usages, folder versions) and the row deletes owed to a later write
// (RowDeleteBatch). Counted when a save fails, so the user learns what quitting would lose (the
// diagrams changed, by name: what the user made, never the records), and listed in the log when
// the process ends without them.
#include <cstdint>
#include <string>
#include <vector>

struct UnsavedChanges {
    int64_t newObjects = 0;
    int64_t changedObjects = 0;
    int64_t links = 0;
    int64_t layers = 0;
    int64_t records = 0;  // hanging on objects (kivObject::unsavedRowCount)
    int64_t deletes = 0;
    // The diagrams holding unsaved records, by the names the screens give them, in the cache's order.
    std::vector<std::string> diagrams;
    // With `withLines`: one line per diagram holding unsaved records (its name and id, the
    // counts, the names of the first objects owing their row or a record on it), then one for
    // the owed deletes and one naming the deleted objects whose rows the file still holds (they
    // come back at the next start).
    std::vector<std::string> lines;

    int64_t total() const { return newObjects + changedObjects + links + layers + records + deletes; }
    // What is not saved, in the words of what the user made, to follow "your": "changes to 1
    // diagram (My first diagram)", "changes to 5 diagrams (A, B, C and 2 more)", with "and
    // deletions" when deletes are owed too, "deletions" when only they are, else "changes".
    std::string told() const;
    static UnsavedChanges collect(bool withLines = false);
};
