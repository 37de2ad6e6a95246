#pragma once
// The store file as this program left it at its last clean close, so that a start can pass
// over the check of every page (PRAGMA quick_check) when nothing has touched the file since.
//
// The stamp is the file's device, inode, size, modification time and change time, kept in the
// user defaults with the file's path. Every write to the file, by this program or any other, a
// rename over it and a copy put back over it move its change time (or give it another inode),
// and no program can set a change time. The stamp vouches only for what this program wrote:
// the connection starts from the file and its write-ahead log as the start's check (or this
// stamp) found them, keeps how each stats after each of its own writes of it (the log: its
// write transactions; the file: its checkpoints), and each of them first finds what it writes as
// the one before left it and no other program's commit waiting in the log
// (Database::filesAsLastWritten); so no page another program put in the log reaches the file
// as this program's. A close stamps the file only as the last of them (the close's own
// checkpoint) left it. So while the file stats exactly as stamped, its pages are the ones that
// passed a check (at open, or the stamp before) and this program's own writes since. A
// stamp is only trusted:
//   - with no write-ahead log or rollback journal beside the file (their pages are read into
//     the store at open, and a killed process leaves its writes there, not in the file);
//   - on a file system that keeps times to the nanosecond (a stamp whose times both fall on
//     whole seconds is never kept: a coarse clock could let another write pass unseen);
//   - taken once the clock has moved a whole step past the file's last change (keep() waits
//     up to 20 ms for that), so that a later change cannot fall in the same step.
// Anything else (no stamp, another file, a read error) means the check runs, as it always did.
// Damage beneath the file system (a failing disk, a damaged disk image) leaves the stat as it
// was: the check the start passed over then runs once the program is up (PageCheck).
#include <string>

#include "platform/foundation/files/FileState.h"

namespace storestamp {

// After a clean close of a store that opened sound and was written only by this program:
// stamps the file at `path` as the close left it (`asLeft`). Nothing is kept, and any earlier
// stamp is dropped, when the file does not stat so or cannot be stamped.
void keep(const std::string& path, const platform::FileState& asLeft);
// True when the file at `path` is exactly as stamped at the last clean close.
bool holds(const std::string& path);
// Drops the stamp: the next start checks the file.
void forget();

}  // namespace storestamp
