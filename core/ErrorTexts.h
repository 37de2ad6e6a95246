#pragma once
// Texts of the database error reports (localisation keys, formatted after localising).
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/foundation/database/SqlResult.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace errortext {

inline constexpr const char* kPrepareStatement = "Failed to prepare statement with message'%s', '%s'.";
inline constexpr const char* kPrepareRow = "Failed to prepare statement with message '%s'.";
inline constexpr const char* kExecute = "Failed to execute with message '%s'.";
inline constexpr const char* kUpdate = "Failed to update database with message '%s'.";
inline constexpr const char* kInsert = "Failed to insert into the database with message '%s'.";
inline constexpr const char* kDelete = "Failed to delete from the database with message '%s'.";
inline constexpr const char* kRead = "Failed to read from the database with message '%s'.";
inline constexpr const char* kReadStopped =
    "Reading from the database stopped with message '%s', so part of what was asked for may be missing. The database "
    "file is not damaged, and changes are saved to it as usual.";
// A save that left changes unwritten: the database's text, the reason in plain words and what
// is not in the file (UnsavedChanges::told, after "Your").
inline constexpr const char* kSaveNotCommitted =
    "Failed to save changes with message '%s': %s. Your %s are not in the database file yet; they stay open here and "
    "the next save tries them again.";
// Row deletes the store refused for now (RowDeleteBatch): owed to the next save.
inline constexpr const char* kDeleteOwed =
    "Failed to delete from the database with message '%s': %s. What was deleted stays deleted here, and the next "
    "save removes it from the database file.";
// The store at the start: damaged (its path, the copy kept, its path again), or not a database
// at all (the database's text, its path, the copy kept, its path again). Each says what the user sees now,
// that nothing is saved, and how to put a good copy back.
inline constexpr const char* kStoreDamaged =
    "The database file is damaged. It is opened read-only, so nothing is saved into it: what Plenvio could read of "
    "it is shown, and changes made now last only while Plenvio runs (to keep them, send each changed diagram to a "
    "file: Options, Send & Load diagram). The file '%s' is left as it is, and %s. To get your work back, quit "
    "Plenvio, put a good copy of the database file (from a backup) in place of '%s', and start Plenvio again.";
inline constexpr const char* kStoreUnreadable =
    "The database file cannot be opened (%s), so your work cannot be shown. What Plenvio shows now is not your "
    "work but a new, empty start, and nothing made in it is saved. The file '%s' is left as it is, and %s. To get "
    "your work back, quit Plenvio, put a good copy of the database file (from a backup) in place of '%s', and start "
    "Plenvio again.";
// Damage met while Plenvio runs (a read, a write, the check of every page after the start): the
// copy and the store's path.
inline constexpr const char* kStoreDamagedWhileRunning =
    "The database file is damaged, so from now on nothing is saved into it. Changes made since the last save, and "
    "from now on, last only while Plenvio runs: to keep them, send each changed diagram to a file (Options, Send & "
    "Load diagram) before you quit. The file is left as it is, and %s. To get your work back, quit Plenvio, put a "
    "good copy of the database file (from a backup) in place of '%s', and start Plenvio again.";
inline constexpr const char* kStoreNewer =
    "The database file was written by a newer version of Plenvio (data version %li, this version knows %li). It is "
    "opened read-only, so nothing is saved into it; update Plenvio to edit it.";
inline constexpr const char* kFolderNotWritable =
    "The folder '%s' cannot be written, so nothing will be saved. Make it writable, or start Plenvio with PLENVIO_HOME "
    "set to a folder that is, and start it again.";
inline constexpr const char* kStoreInReadOnlyFolder =
    "The database file '%s' (or its folder) cannot be written. It is opened read-only, so nothing is saved into it.";
inline constexpr const char* kStoreInUse =
    "Another copy of Plenvio is using the database file '%s'. This copy opened it read-only, so nothing is saved "
    "into it; quit the other copy and start Plenvio again to make changes.";
// The copy of a damaged store file kept beside it, or why there is none.
inline constexpr const char* kCopyKept = "a copy of it was kept as '%s'";
inline constexpr const char* kNoCopyKept = "no copy of it could be made (%s)";
// A save into a store that is not written, with changes to keep: what (UnsavedChanges::told,
// after "Your"), why, and how to keep them.
inline constexpr const char* kWorkNotKept =
    "Your %s are not saved: %s. They last only while Plenvio runs; to keep them, send each changed diagram to a file "
    "(Options, Send & Load diagram) before you quit.";
// Why a store is not written, in the words of kWorkNotKept and of the quit.
inline constexpr const char* kCauseDamaged = "the database file is damaged";
inline constexpr const char* kCauseUnreadable = "the database file cannot be opened";
inline constexpr const char* kCauseNewer = "the database file belongs to a newer version of Plenvio";
inline constexpr const char* kCauseInUse = "another copy of Plenvio is using the database file";
inline constexpr const char* kCauseNotWritable = "the database file or its folder cannot be written";
// A store file found empty where a store was before (its data gone before this start).
inline constexpr const char* kStoreFoundEmpty =
    "The database file '%s' was empty, though Plenvio had saved into it before: what it held is not there any "
    "more. A new database was made in its place. If you have a copy of the file, quit Plenvio and put the copy "
    "there.";
// The rebuild of a store of an earlier form that the disk has no room for: the room it needs
// (MB), the folder of the store, what is free there (MB).
inline constexpr const char* kRebuildWantsRoom =
    "The database file could not be brought up to date: that needs about %li MB of free space on the disk that "
    "holds '%s', and %li MB are free. Plenvio works and saves as before; free some space there and start Plenvio "
    "again to finish it.";
// Resolving the application's URLs.
inline constexpr const char* kURLNameNotFound = "Not found object with name: %@";
inline constexpr const char* kURLNumberNotFound = "Not found object with number: %ld";
inline constexpr const char* kWrongURL = "Wrong URL: %@";
// An object's external link that the opener refused (a scheme it does not open) or could not hand over.
inline constexpr const char* kLinkNotOpened = "The link was not opened: %@";
inline constexpr const char* kUnknownObjectType = "An object of unknown type %li (row %li) was not loaded.";

// A defaults file that could not be written: its path and the plain reason.
inline constexpr const char* kSettingsNotWritten =
    "The settings could not be saved in '%s': %s. They stay as set while Plenvio runs, and the next change of a "
    "setting tries to save them again.";
// An export or report file that could not be written: its name, its folder and the plain reason.
inline constexpr const char* kExportNotWritten =
    "\"%s\" could not be written to '%s': %s. Nothing was written there; the diagram is unchanged.";
// A diagram's cloud document that could not be written: the diagram's name and the plain reason.
inline constexpr const char* kCloudNotWritten =
    "The diagram \"%s\" could not be written to the cloud folder: %s. It is kept here, and the next save writes it "
    "again.";

// Why a write failed, in plain words.
inline constexpr const char* kReasonBusy = "another program is using the database file";
inline constexpr const char* kReasonFull = "the disk is full";
inline constexpr const char* kReasonFolderReadOnly = "the folder is read-only";
inline constexpr const char* kReasonFileReadOnly = "the database file is read-only";
inline constexpr const char* kReasonDiskError = "the disk reported an error";
inline constexpr const char* kReasonNoMemory = "the computer is out of memory";
inline constexpr const char* kReasonNoRowIdLeft =
    "the database file has given every record number it can (another program changed it)";
// A save whose own work kept marking records again (edits made while it ran), past its passes.
inline constexpr const char* kReasonEditedWhileSaving = "changes kept being made while saving";

// What the user can do about a save that failed, as closing the window asks: by the store's
// refusal, or, for a store that is not written at all this run, only keep the work in files.
inline constexpr const char* kAdviceFull = "Free some space on the disk, then try again.";
inline constexpr const char* kAdviceBusy =
    "Quit the other program that is using the database file (a sync tool or a database browser), then try again.";
inline constexpr const char* kAdviceReadOnly = "Make the folder and the database file writable, then try again.";
inline constexpr const char* kAdviceDiskError = "Check the disk, then try again.";
inline constexpr const char* kAdviceNoMemory = "Quit other programs to free memory, then try again.";
inline constexpr const char* kAdviceTryAgain = "Try again in a moment.";
inline constexpr const char* kAdviceKeepInFiles =
    "Nothing can be saved into the database file while Plenvio runs now: to keep your changes, cancel and send each "
    "changed diagram to a file (Options, Send & Load diagram).";
inline constexpr const char* kAdviceOtherCopy =
    "Another copy of Plenvio holds the database file: to keep your changes, cancel, send each changed diagram to a "
    "file (Options, Send & Load diagram) and load it in that copy.";

// What a failure of the store means in plain words (keys): why, or nothing where the database's
// own text says it best, and what the user can do about it.
struct Plain {
    const char* reason;
    const char* advice;
};
inline Plain plainOf(const platform::SqlResult& r) {
    if (r.isNoRowIdLeft()) return {kReasonNoRowIdLeft, kAdviceKeepInFiles};
    switch (r.code()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return {kReasonBusy, kAdviceBusy};
        case SQLITE_FULL: return {kReasonFull, kAdviceFull};
        case SQLITE_READONLY:
        case SQLITE_PERM: return {kReasonFileReadOnly, kAdviceReadOnly};
        case SQLITE_CANTOPEN: return {kReasonFolderReadOnly, kAdviceReadOnly};
        case SQLITE_IOERR: return {kReasonDiskError, kAdviceDiskError};
        case SQLITE_NOMEM: return {kReasonNoMemory, kAdviceNoMemory};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return {nullptr, kAdviceKeepInFiles};
        default: return {nullptr, kAdviceTryAgain};
    }
}

// The plain reason of a database failure; the database's own text for one it does not name.
inline std::string reason(const platform::SqlResult& r) {
    const Plain plain = plainOf(r);
    return plain.reason != nullptr ? platform::localized(plain.reason) : r.message();
}

// The advice (a key) for a save the store refused so.
inline const char* advice(const platform::SqlResult& r) { return plainOf(r).advice; }

// The plain reason of a failed file write (an errno value); `fallback` (the system's text
// with the file's name) for one it does not name.
inline std::string reason(int error, const std::string& fallback) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return platform::localized(kReasonFull);
        case EROFS:
        case EACCES:
        case EPERM: return platform::localized(kReasonFolderReadOnly);
        case EIO: return platform::localized(kReasonDiskError);
        case ENOMEM: return platform::localized(kReasonNoMemory);
        default: return fallback;
    }
}

template <class... Args>
std::string make(const char* key, const Args&... args) {
    return platform::format(platform::localized(key), args...);
}

}  // namespace errortext
