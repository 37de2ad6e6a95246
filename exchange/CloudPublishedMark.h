#pragma once
// The highest identity this installation has published, kept where a restore of its data
// folder does not reach it: in the cloud folder.
//
// A record's GUID is the store's base GUID and the record's row identifier. A data folder put
// back from a backup (also copied over itself, so that the side's name file keeps its number
// and nothing else tells) holds a store that gives again the identifiers it gave after the
// backup: under the same base its new records would take the GUIDs of records it published
// since, which other installations hold. So before a document goes up, the highest identifier
// the store has given is written to a file of the cloud folder named after the store's base
// (".plenvio-published/BASE", one per base; only this store writes it) and remembered in the
// user defaults with the folder's place. At every start, before the store makes a record, the
// file of the store's base is read; when it names an identifier above every one the store has
// given (its object table keeps the highest it gave through deletes), the store would give
// published GUIDs again; it takes identifiers above the note from then on, and:
//   - the user defaults remember that identifier too: the store file alone was put back (or
//     its newest rows deleted by a build that did not keep the highest identifier): it takes
//     a new base;
//   - they remember less: the whole data folder was put back, its change counts with it: the
//     side takes a new name and the store a new base (CloudDocumentStates.h, renewSide).
//
// The cloud folder is the one place of the installation that a restore of its data folder
// leaves as it was, where it lies outside the data folder (the usual setup, where a sync tool
// shares a folder of the user's choice). The default cloud folder lies inside the data folder
// and goes back with it, the file too: there the restore is found by the documents, at the
// first merge that meets this side's name or base in a document it never exchanged
// (kivCloudCoordinator_states.cpp). A file that cannot be written or read changes nothing
// else: the document still goes up, and the store keeps its base. Any program that writes the
// cloud folder can write the file, so a number in it is believed only up to what a store can
// give (2^53, far below the end of SQLite's identifiers): a number past that is passed over with
// a line in the log, as a file of other text or one that does not read (too long, not a regular
// file) is, and the next note written replaces it.
//
// The start reads the file on the main loop (a few bytes, from a local folder, before anything
// could make a record); it is written on the coordinator's worker thread, before the document.
#include <cstdint>
#include <optional>
#include <string>

namespace cloudmark {

// The folder of the files, in the cloud folder.
inline constexpr const char* kMarksFolder = ".plenvio-published";
// User-defaults key of the mark last written: "HIGHEST\tBASE\tCLOUD FOLDER".
inline constexpr const char* kMarkKey = "zendrak.Plenvio:cloud_published_mark";

struct Mark {
    std::string root;  // the cloud folder
    std::string base;  // the store's base GUID
    int64_t highest = 0;
};

// Main loop, before a document goes up to the cloud folder `root`: the mark to write first;
// nothing when the one written covers every identifier the store has given.
std::optional<Mark> toPublish(const std::string& root);
// Any thread: writes the mark's file, then remembers it. NO when the file was not written.
bool write(const Mark& mark);

enum class Found {
    Nothing,     // the store holds every identifier it published
    StoreBehind,  // the store gave identifiers it no longer holds: it takes a new base
    HomeBehind,   // ... and the user defaults were put back with it: the side forks
};
// At a start: what the file of the store's base says.
Found follow();

}  // namespace cloudmark
