#pragma once
// What no save has written yet: the records of the cached diagrams that need a save (new
// ones, changed ones, links, layers, and the records hanging on objects: runs, assignments,
// allocations, material usages, folder versions) and the row deletes owed to a later write
// (RowDeleteBatch). Counted when a save fails, so the user learns how many changes quitting
// would lose, and listed in the log when the process ends without them.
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
    // With `withLines`: one line per diagram holding unsaved records (its name and id, the
    // counts, the names of the objects owing their row or a record on it), then one for the
    // owed deletes and one naming the deleted objects whose rows the file still holds (they
    // come back at the next start).
    std::vector<std::string> lines;

    int64_t total() const { return newObjects + changedObjects + links + layers + records + deletes; }
    static UnsavedChanges collect(bool withLines = false);
};
