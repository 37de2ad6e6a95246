#pragma once
// Saves that reach their own record again through other records return at once.
//
// A diagram saves its parent (a new one first, and again to store the diagram's new id), a
// folder saves its versions, a version saves its diagram: a cycle. While the rows are
// written, each save ends the walk by giving its records ids; when the store refuses them
// (its disk full, another program holding it, the store read-only) no id comes and the walk
// would go round for ever. Invariant: on a thread, the save of one record is under way at most
// once. A save met again returns; the one under way writes the record, and a record whose row
// is refused stays marked, owed to the next save.
#include <vector>

class SaveUnderWay {
public:
    explicit SaveUnderWay(const void* record);
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

    // NO when the record's save was under way already: the caller returns.
    explicit operator bool() const { return entered_; }

private:
    // The records whose saves are under way on this thread, innermost last: a few at most.
    static std::vector<const void*>& underWay();

    bool entered_;
};
