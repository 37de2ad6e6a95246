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
//   - Equal counts say "the same state" only when the content is the same too (its signature,
//     below). Equal counts with other content are two states that met (a side whose history
//     forked, or a document changed by another program): the one whose signature sorts later
//     wins, and the other is kept as a version, as for two states made without seeing each
//     other.
//   - A change the user made that no written state counts yet is counted first (one more of
//     this side's own), so the local state takes part as what it will be written as.
//   - The side whose state loses takes the incoming one and keeps its own state as a version
//     when the incoming state has not seen it: "My version" when it holds a count of this
//     side's own that the incoming state has not seen, else a cloud version.
//   - The side whose state wins keeps it, files the incoming one as a cloud version (as
//     before), and writes its own state back: no side keeps a newer state to itself, and a
//     document put back to an older state by some tool gets the newer one again.
//
// Counts are bounded: a count above kMaxCount, more than kMaxSides sides or a side name that is
// not a short word of letters, digits, "-" and "_" is refused (outOfBounds says why), so no sum
// of counts can overflow. A writer never writes what a reader refuses, whatever the history:
//   - Folding. A state whose counts would name more than kFoldAbove sides is written with every
//     side but the writer's own folded into one entry: its name is kFoldPrefix and a hash of
//     the folded counts, its count their sum (at most kMaxCount). Sums stay as they were, and a
//     state has one written form that every side reads, so every side still picks the same
//     winner (the written counts decide it), and a state made after seeing another still has
//     the larger sum. Beside the written counts the document carries the counts they fold
//     ("kivDiagrammStore-seenCounts", up to kMaxSides sides), which older installations pass
//     over: what a state has seen is decided on those ("seen counts"), taken only when folding
//     them gives the written counts. So "has seen" stays exact through a fold, a side whose
//     count is folded finds it there (it keeps no version of a state the current one holds),
//     and its next count follows the one folded, never counting one write twice. Past kMaxSides
//     the seen counts fold too, and a document of an older installation carries none: there a
//     folded entry is taken as not having seen what it hides, which can cost a kept version,
//     never a state.
//   - A side's own count never passes kMaxCount: it takes a new name first.
//
// A side never uses a count of its own twice for two states. Its history forks when its data
// is put back from a backup or copied to another installation: both would count on from the
// same number. So a side takes a new name (and counts from 1 under it) when
//   - its name file beside the user defaults is not the one it made (a copy, or a file put back
//     from a backup, is another file), or names another side;
//   - a document carries a count of its name higher than any it used for that diagram;
//   - a document carries its name on a state of the counts it holds, with other content;
//   - a document it never exchanged carries its name, or a GUID its store made: the store gave
//     that GUID again (kivCloudCoordinator_states.cpp);
//   - at a start, the cloud folder says that its store published identities it no longer holds,
//     and its user defaults were put back with it (CloudPublishedMark.h).
// With the new name the store takes a new base GUID (AppDelegate_Base::renewBaseGUID): two
// copies of one store never make records of one GUID, and records made before keep theirs.
// The defaults keep the base the side took ("zendrak.Plenvio:cloud_side_identity"); a store
// found at a start with another base (a store put in place from elsewhere, or one that could
// not take the new base) takes a new one.
//
// A kill never parts the name file, the defaults and the store's base (the defaults are
// otherwise written at the end of a turn): a new name file is written beside the name file
// ("cloud-side.next"); the defaults take the new name, that file's place, the new base as owed
// and as the one being taken ("zendrak.Plenvio:cloud_side_identity_taken"), and are written at
// once; then the new file takes the name file's place, and the store takes the base. A start
// after a kill finds either everything as before the fork (and a new file beside the name file
// that the defaults do not name, which goes), or the defaults naming the new file, in its place
// or still beside it (put in place then: this side's own write, cut short), and the store with
// its old base (owed: taken now) or the one being taken (kept). A store that did not move keeps
// its name and its base; a copy's files are other files, so a copy made at any moment forks.
//
// A data folder whose files get a new number at every start (a mount without stable file
// numbers, a machine identifier made anew at each boot) would fork at every start: after
// kMovesUnstable starts in a row that find the name file naming this side under another
// number, the number is no longer asked ("zendrak.Plenvio:cloud_side_moves"). A copy or a restore that keeps the name file as it is
// (cp -a or tar over the folder, a copying tool that leaves an unchanged file alone) is found at
// the start by the cloud folder's note of the identities published (the last rule), and where
// that note went back too (a cloud folder inside the data folder), by the documents: at the
// first merge of one this side wrote or made after the backup.
//
// What each installation keeps, per document GUID, in its user defaults
// ("zendrak.Plenvio:cloud_document_states"): the counts of its current state, a signature of
// that state's content (to tell whether the user changed it since), the fingerprints of the
// document bodies known to hold it (the one it came in, the ones written of it here), the
// highest count of its own it used, and whether a save changed the diagram since its last
// write (so an edit made while the cloud was off goes up at the next start); beside them, the
// seen counts of those whose counts fold ("zendrak.Plenvio:cloud_document_seen": a list of its
// own, so that the records keep the form older installations read). Its own side name
// ("zendrak.Plenvio:cloud_side") is made at random; the name file "cloud-side" beside the user
// defaults holds it too, and the defaults keep where that file is ("zendrak.Plenvio:cloud_side_place":
// the machine's identifier and the file's number). The records hold for one container: the
// identity of the container they were kept with ("zendrak.Plenvio:cloud_states_container"). A
// side also keeps the documents it took out of the container on purpose (a shared folder
// deleted or no longer shared here: "zendrak.Plenvio:cloud_withdrawn", the newest kWithdrawnKept),
// and those whose folder stopped sharing here only, the document gone
// ("zendrak.Plenvio:cloud_stopped_here").
//
// Any thread; the records have their own lock and take no other.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class kivDiagramm;
class kivObject;

namespace cloudstates {

inline constexpr const char* kSideKey = "zendrak.Plenvio:cloud_side";
inline constexpr const char* kSidePlaceKey = "zendrak.Plenvio:cloud_side_place";
inline constexpr const char* kStatesKey = "zendrak.Plenvio:cloud_document_states";
// The seen counts of records whose written counts fold: "GUID\tCOUNTS" each.
inline constexpr const char* kSeenKey = "zendrak.Plenvio:cloud_document_seen";
inline constexpr const char* kStatesContainerKey = "zendrak.Plenvio:cloud_states_container";
inline constexpr const char* kWithdrawnKey = "zendrak.Plenvio:cloud_withdrawn";
inline constexpr const char* kStoppedHereKey = "zendrak.Plenvio:cloud_stopped_here";
inline constexpr const char* kSideIdentityKey = "zendrak.Plenvio:cloud_side_identity";
inline constexpr const char* kSideMovesKey = "zendrak.Plenvio:cloud_side_moves";
// The place kept once the name file's number is found to change at every start.
inline constexpr const char* kUnstablePlace = "unstable";
// The base GUID the store is taking, kept until the defaults keep it under kSideIdentityKey.
inline constexpr const char* kSideIdentityTakenKey = "zendrak.Plenvio:cloud_side_identity_taken";
// The name file, in the folder of the user defaults, and a new one on its way to its place.
inline constexpr const char* kSideFileName = "cloud-side";
inline constexpr const char* kStagedSideFileName = "cloud-side.next";

// Far more states than one side writes of one diagram in its life (one a second for 30 years).
inline constexpr int64_t kMaxCount = 1'000'000'000;
// Far more installations and forked histories than one diagram meets.
inline constexpr size_t kMaxSides = 256;
inline constexpr size_t kMaxSideName = 64;
// A state naming more sides is written folded (above).
inline constexpr size_t kFoldAbove = 32;
inline constexpr const char* kFoldPrefix = "fold-";
// Starts in a row that find the name file under another number before the number is no longer asked.
inline constexpr int64_t kMovesUnstable = 3;
inline constexpr size_t kWithdrawnKept = 512;

// Side name -> how many states of the diagram that side wrote.
using Counts = std::map<std::string, int64_t>;

std::string text(const Counts& counts);
// Nothing for a text that is not a list of SIDE=N with counts from 1 to kMaxCount, sides named
// as above and at most kMaxSides of them.
std::optional<Counts> parse(const std::string& text);
// Why a counts text is refused: a list of SIDE=N past the bounds above (a count beyond
// kMaxCount, too many sides, a side name too long or of other characters). Nothing for a text
// within them, and for one that is no such list (damaged: it counts as none).
std::optional<std::string> outOfBounds(const std::string& text);
// `counts` with every side but `keep` folded into one entry (above); as they are when fewer
// than two would fold.
Counts folded(const Counts& counts, const std::string& keep);
// What a state has seen: the seen counts a document carries beside its written counts
// (`seen`), when folding them gives the written ones; otherwise the written counts.
Counts seenCounts(const Counts& written, const std::optional<std::string>& seen);
// Whether `a` has seen every state `b` counts.
bool covers(const Counts& a, const Counts& b);
// Whether `a` wins over `b` (the rule above); never both ways, and not for equal counts.
bool outranks(const Counts& a, const Counts& b);
int64_t countOf(const Counts& counts, const std::string& side);

// This installation's side name.
std::string side();
// Checks that the name file is the one this side made (at each start of the copy that holds the
// store): when it was copied or put back, or names another side, the side takes a new name; so
// it does when the cloud folder says the data folder was put back, and a store that lost
// identities it published takes a new base. YES when the side took a new name.
bool followHome();
// The side's history forked: it takes a new name, and counts of its own start again from 1;
// the store takes a new base GUID. Answers the new name.
std::string renewSide();

struct Record {
    Counts counts;          // of the current state, as written
    Counts seen;            // what the written counts fold, when they fold (in the user defaults beside the records)
    std::string signature;  // of its content
    std::string bodies;     // fingerprints of document bodies holding it, split by ","

    int64_t ownMax = 0;     // the highest count of this side's own used for the diagram
    bool changed = false;   // a save changed the diagram since its last write
};

// The seen counts of the record's state (its written counts where they fold nothing).
const Counts& seenOf(const Record& r);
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
// The documents this side exchanged in the container (wrote or took a state of): a side that
// finds one of them gone from the container learns that another side took it out.
std::vector<std::string> exchangedDocuments();
// The write of `body` for `guid` did not reach the container: the body is not known to be there,
// and the state stays owed.
void unwritten(const std::string& guid, const std::string& body);
// The records were kept with the container `identity`; another container holds none of their
// documents, so they count as not exchanged there. YES when the container changed.
bool followContainer(const std::string& identity);

// One value kept for each document GUID in the user defaults list `list` ("GUID\tVALUE" entries),
// beside the records.
std::optional<std::string> keptFor(const char* list, const std::string& guid);
void keepFor(const char* list, const std::string& guid, const std::string& value);

// Lists of documents, the newest kWithdrawnKept of each:
enum class Mark {
    // taken out of the container on purpose here (their folder deleted or no longer shared):
    // one that comes back is not shared here again;
    Withdrawn,
    // whose folder stopped sharing here because the document was gone: it shares again when
    // the document comes back, also with a body merged before.
    StoppedHere,
};
void mark(Mark list, const std::string& guid);
bool isMarked(Mark list, const std::string& guid);
void unmark(Mark list, const std::string& guid);

// The content of a document's tree (the diagram and the drill-downs travelling with it) with
// the GUIDs of its records (CloudDocumentContent.cpp): equal for the same state, different once
// the user changed anything it stores. Change dates are left out: a merge that files a version
// of a folder inside the diagram, or places its content, stamps that folder and with it the
// diagram, and that is no change of this state. Begins with kSignatureForm.
std::string signatureOf(const std::shared_ptr<kivDiagramm>& d);
inline constexpr const char* kSignatureForm = "s2:";
// A record kept with a signature of the earlier form (names, places and change dates) takes
// the present form of `d`'s when `d` still has the one kept: the state was not changed by
// the form's change.
void followSignature(Record& r, const std::shared_ptr<kivDiagramm>& d);
// What a tree stores, without identifiers, GUIDs and change dates (CloudDocumentContent.cpp):
// equal only for two states equal in everything stored, so a state that is kept once beside an
// equal one loses nothing.
std::string contentOf(const std::shared_ptr<kivDiagramm>& d);
// What one object's row stores with what hangs on it, in the same terms (no drill-down).
std::string objectContentOf(const std::shared_ptr<kivObject>& o);

// The local state as it takes part in a decision or a write: the record's counts, one more of
// this side's own (after the highest it used or the seen counts hold) when the content changed
// since, written folded past kFoldAbove sides (kept in `r`, the seen counts too, so a later
// write sends the same counts). `r` is the record to start from (an empty one for a diagram
// never exchanged). Answers the written counts.
Counts currentCounts(Record& r, const std::string& signature);

}  // namespace cloudstates
