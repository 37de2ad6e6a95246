#pragma once
// The calendar store kept in an iCalendar file (events as VEVENT, reminders as VTODO),
// written through libical, so other calendar programs can read and edit it.
// - The store holds only its own items: those that carry its calendar property
//   (X-PLENVIO-CALENDAR, written on every item it saves). Everything else in the file (other
//   programs' items, time zones) stays text that is never parsed, and every write copies it
//   byte for byte; so what the store keeps in memory is bounded by its own items, not by the
//   file (IcsLayout.h has the bounds of what a file may hold).
// - Every commit rewrites the whole file atomically, on the store's writer thread: a commit
//   changes what the store holds at once and hands its changes over, so posting never waits
//   for the file. The writer applies them in order (a failed write is reported and tried
//   again with the next commit or the next reading; flush() waits for it). Properties the
//   store does not know in its own items (alarms, other programs' fields) are kept as they
//   were.
// - Other programs write the file too, in place and in pieces. The file is replaced only
//   while it is still the version the writer read (inode, size, time and a hash of its
//   bytes, checked right before the rename); otherwise it is read again, the changes are
//   applied to that reading and the write is tried again. So no item another program wrote
//   is ever dropped.
// - The file is read on the writer thread, at open, after another program's change and
//   before a write when it changed; the items are installed on the main loop with the change
//   notification. Until the first reading is installed the store is not ready and holds only
//   what was committed since open (kept on top of the reading), so opening never waits for a
//   large file.
// - A text that is not a calendar yet (half written, or just truncated) is read again once
//   the file has stood still (SharedFile::settleInterval()). Only a file that is still
//   unreadable then is damaged: it is moved aside (name.damaged-N.ics) and reported; the
//   store then starts empty, so the damaged file is never overwritten. A file nested too
//   deeply is such a file. So is a file larger than maxFileBytes(), or one with more own
//   items than the store keeps (name.too-large-N.ics): neither is read into memory. An empty
//   file that stands still is an empty calendar. What libical reads is never refused for its
//   form (IcsLayout.h): several calendars, carriage returns alone, lines outside them.
// - An own item that libical cannot read, that is past the bounds of one item (IcsLayout.h),
//   or whose UID would not survive a write byte for byte (libical drops a bare carriage
//   return, for one) is left alone: the store does not offer it, leaves it in the file as
//   it is, and says so once in the log; the rest of the file is read.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/files/SharedFile.h"
#include "platform/services/calendar/MemoryCalendarStore.h"

namespace platform {
class FolderWatcher;
}

namespace platform::services {

class IcsCalendarStore : public MemoryCalendarStore {
public:
    // "Calendar.ics" in the data folder.
    static std::string defaultPath();
    // Starts reading the file (a missing one is an empty store) and watching it; the store is
    // ready when the reading is installed, on the main loop.
    static std::shared_ptr<IcsCalendarStore> open(const std::string& path);
    bool isReady() override { return ready_; }
    ~IcsCalendarStore() override;

    const std::string& path() const { return path_; }
    // Why the file could not be read at open or at the last outside change; empty otherwise.
    std::string loadError();
    // Where a damaged file was moved; empty when none was.
    std::string damagedCopyPath();

    // The own items an iCalendar text holds, read (and written back) as the store reads and
    // writes its file; nothing, and the reason in `error`, when the text is refused. The
    // reader's way in for the fuzz tests.
    static std::vector<std::shared_ptr<CalendarItem>> readItems(std::string_view text, std::string* error = nullptr);

    // The largest file the store reads (16 MiB by default); undone by resetProcessState().
    static std::size_t maxFileBytes();
    static void setMaxFileBytes(std::size_t bytes);

    // Waits until every commit so far has been tried on the file and every requested reading
    // made (its items then wait for the main loop); false when some commits are still not in
    // the file (the write failed).
    bool flush();

    // Has the file read again (on the writer thread) when it is not what this store last
    // wrote or read; the items and the change notification follow on the main loop. The
    // folder watch calls it on the main loop.
    void reloadIfChangedOnDisk();

protected:
    std::optional<StoreError> persist(const Items& changes) override;

private:
    explicit IcsCalendarStore(std::string path);
    using Stamp = platform::SharedFile::Stamp;
    struct Writer;
    struct Reading;
    // One reading of the file at `path` (a damaged one moved aside); any thread. `wait` as
    // SharedFile::read's: a wait cut short leaves the reading without a calendar.
    static std::unique_ptr<Reading> read(const std::string& path, const std::vector<Calendar>& calendars,
                                         const std::function<bool(double)>& wait);
    // Makes a reading what the store holds, with the commits not in it yet; main loop.
    void install(Reading& reading);
    void startWatching();

    std::string path_;
    std::string loadError_;
    std::string damagedCopy_;
    bool writeBlocked_ = false;  // a damaged file that could not be moved aside is still there
    Stamp stamp_;  // of the file as last read or written; guarded by mutex_
    // Commits handed to the writer and not yet in the file, oldest first; guarded by mutex_.
    std::deque<std::pair<std::uint64_t, Items>> unwritten_;
    std::uint64_t generation_ = 0;  // of the last commit; guarded by mutex_
    std::unique_ptr<Writer> writer_;
    std::unique_ptr<FolderWatcher> watcher_;
    std::atomic<bool> ready_{false};  // a reading has been installed

    // On the main loop: the writer has put every commit up to `generation` into the file.
    void written(std::uint64_t generation, const Stamp& stamp);
};

}  // namespace platform::services
