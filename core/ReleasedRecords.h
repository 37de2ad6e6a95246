#pragma once
// The records of diagrams the cache let go of (releaseDiagramms) while something else may still
// hold them: a task queue its tasks, a folder version its diagram, a screen what it shows. A
// load of such a row hands out that record again instead of a second one, so there is one live
// record per stored row, and what is done through any holder reaches the store. A kept diagram
// changed before any load (through a member a queue holds, say) joins the cache again then,
// and is no longer kept (kivObject::noteUnsaved, kivDiagramm::addDiagrammToCache).
//
// Invariant: each entry names a live record by the row it had when it was kept (the record
// knows that row, and its destructor takes the entry out); an entry is handed out only while
// its record still has that row (not deleted since: no temporary id) and writes to the store
// (not transient). Records are kept and taken on the thread that owns the model; a record may
// go on any thread, so the table has a lock.
#include <cstdint>
#include <memory>

class kivObject;

namespace releasedrecords {

// Keeps the record (one with a row) for the next load of that row.
void keep(kivObject& record);
// The record kept for the row, taken out when it is a diagram (`diagram`) or a member as asked;
// none when there is none or it no longer stands for the row.
std::shared_ptr<kivObject> take(uint64_t row, bool diagram);
// A kept record goes (its destructor).
void forget(const kivObject& record, uint64_t row);
// Whether any record is kept: the loads ask for each row only then.
bool any();

}  // namespace releasedrecords
