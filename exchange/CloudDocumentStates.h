#pragma once
// Which state of a shared diagram is current: what each side had seen, never the clocks.
//
// Every version-mode cloud document (a shared folder's diagram, or a version's) carries beside
// its diagram the change counts of the state it holds, under the store's key
// "kivDiagrammStore-changeCounts": for each installation that wrote a state of the diagram,
// how many it wrote, as the text "SIDE=N,SIDE=N" (sides in byte order). Older installations
// ignore the key; a document without it (written by one of them, or stored before) is decided
// by the change dates, as they decide it. The other keys keep their meaning.
//
// Counting: a side that writes a state the user changed counts its own entry up, above any
// count of its own it used for the diagram before; a side that takes over an incoming state
// takes over its counts. So state X has seen state Y exactly when none of X's counts is below
// Y's, and then X has the larger sum.
//
// The rule, the same on every side, so that every side ends with the same current diagram:
//   - The state with the larger sum of counts wins; on equal sums, the one whose counts text
//     sorts later. A state made after seeing another wins over it whatever the clocks say; two
//     states made without seeing each other get the same winner on every side.
//   - A change the user made that no written state counts yet is counted first (one more of
//     this side's own), so the local state takes part as what it will be written as.
//   - The side whose state loses takes the incoming one; when its own state holds a count of
//     its own that the incoming state has not seen, that state stays with it as "My version".
//   - The side whose state wins keeps it, files the incoming one as a cloud version (as
//     before), and writes its own state back: no side keeps a newer state to itself, and a
//     document put back to an older state by some tool gets the newer one again.
//   - Equal counts: the same state, nothing to do.
//
// What each installation keeps, per document GUID, in its user defaults
// ("zendrak.Plenvio:cloud_document_states"): the counts of its current state, a signature of
// that state's content (to tell whether the user changed it since), the fingerprints of the
// document bodies known to hold it (the one it came in, the ones written of it here), the
// highest count of its own it used, and whether a save changed the diagram since its last write (so an edit made while the cloud was off goes up at the
// next start). Its own side name ("zendrak.Plenvio:cloud_side") is made once, at random.
//
// Any thread; the records have their own lock and take no other.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class kivDiagramm;

namespace cloudstates {

inline constexpr const char* kSideKey = "zendrak.Plenvio:cloud_side";
inline constexpr const char* kStatesKey = "zendrak.Plenvio:cloud_document_states";

// Side name -> how many states of the diagram that side wrote.
using Counts = std::map<std::string, int64_t>;

std::string text(const Counts& counts);
// Nothing for a text that is not a list of SIDE=N with positive counts.
std::optional<Counts> parse(const std::string& text);
// Whether `a` has seen every state `b` counts.
bool covers(const Counts& a, const Counts& b);
// Whether `a` wins over `b` (the rule above); never both ways, and not for equal counts.
bool outranks(const Counts& a, const Counts& b);
int64_t countOf(const Counts& counts, const std::string& side);

// This installation's side name.
std::string side();

struct Record {
    Counts counts;          // of the current state
    std::string signature;  // of its content
    std::string bodies;     // fingerprints of document bodies holding it, split by ","

    int64_t ownMax = 0;     // the highest count of this side's own used for the diagram
    bool changed = false;   // a save changed the diagram since its last write
};

std::optional<Record> record(const std::string& guid);
void setRecord(const std::string& guid, const Record& r);
// Whether `body` is one of the record's bodies of its current state.
bool holdsBody(const Record& r, const std::string& body);
// Notes `body` as holding the record's current state (`sameState`: beside those noted before;
// otherwise in their place).
void addBody(Record& r, const std::string& body, bool sameState);

// A save changed the diagram `guid` (kept until its next write).
void markChanged(const std::string& guid);
std::vector<std::string> changedDocuments();

// The content of a document's tree (the diagram and the drill-downs travelling with it): equal
// for the same state, different once the user changed it.
std::string signatureOf(const std::shared_ptr<kivDiagramm>& d);

// The local state as it takes part in a decision or a write: the record's counts, one more of
// this side's own when the content changed since (kept in `r`, so a later write sends the
// same counts). `r` is the record to start from (an empty one for a diagram never exchanged).
Counts currentCounts(Record& r, const std::string& signature);

}  // namespace cloudstates
