#pragma once
// Files waiting to be imported into the import folder, in the order they came: handed over by
// later starts, or given on the command line. Rules that hold:
// - A file is taken only when it is one the importer reads: a ".pvd" or ".lnt" that is a
//   regular file within its kind's bound (a FIFO, a folder, a device, a link loop or a missing
//   file is refused with the reason).
// - The running copy keeps the list in a file of the data folder (kListFile, one file URL a
//   line, replaced whole), written before take() returns: a hand-over is answered only once
//   the file is kept, and a copy killed or quit before the import leaves it to the next start.
//   A copy that opened the store read-only keeps its list in memory only.
// - One import runs at a time, as the main screen's job; the others wait their turn.
// - A file is imported once. Its line is marked as under way (kStartedMark) in the list file
//   before its import starts; the mark goes when the import ended (the line with it: imported,
//   or refused with its alert) or a quit stopped it (the line stays, for the next start). A
//   line still marked at the next start belongs to an import that a kill or a crash cut
//   short, which may have imported the file already: it is set aside, with a plain message,
//   instead of run again.
// - A path with a control character (a decoded %00 would end it for open(): "ok%00.pvd" opens
//   "ok") names no file and is refused.
// - The list file is bounded before it is read (kMaxListBytes), and at most kMaximumWaiting
//   of its lines wait; the lines past that (not looked at on the disk), lines that name no file
//   on this machine (or a file that is gone) and the ones under way are set aside: added to kSetAsideFile and told once, never dropped in
//   silence. A list file that cannot be read (too large, not a regular file) is moved whole
//   to kUnreadListFile (a number added while that name is taken), so the next hand-over does
//   not replace it; while it cannot be moved, nothing is kept for import.
// - Text from the list and from hand-overs reaches the log cut (platform::log::quoted).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

class ImportQueue {
public:
    static constexpr const char* kListFile = "import-queue.txt";
    static constexpr const char* kSetAsideFile = "import-set-aside.txt";
    static constexpr const char* kUnreadListFile = "import-queue-unread.txt";
    // Before the URL on the line of the import under way.
    static constexpr const char* kStartedMark = "started ";
    // Files that may wait at once; past it a file is refused, and a list's further lines are
    // set aside.
    static constexpr std::size_t kMaximumWaiting = 100;
    // The list file is ours, but it lies in the data folder: it is read like any outside file.
    static constexpr std::uint64_t kMaxListBytes = 1 << 20;

    static ImportQueue& shared();

    // Main thread, at launch: `keepsList` (this copy writes the store) reads what a former run
    // left in the list file and keeps the list there from now on.
    void open(bool keepsList);
    // Main thread: checks `path` and adds it (kept in the list file first); the reason when it
    // is not taken. Nothing starts here: startNext() does.
    platform::FileStatus take(const std::string& path);
    // Main thread: starts the first waiting import as the main screen's job, unless an import
    // runs or the screen has a job of its own (its end calls this again).
    void startNext();
    // Job thread: the import of `path` ended; `stopped`: a quit cut it short, so it stays.
    void ended(const std::string& path, bool stopped);

    std::deque<std::string> waiting() const;
    std::string listPath() const;
    std::string setAsidePath() const;

private:
    ImportQueue() = default;
    // Under mutex_: writes the list file when this copy keeps one, the line of `started`
    // marked as under way.
    platform::FileStatus write(const std::deque<std::string>& entries, const std::optional<std::string>& started = {});
    // Under mutex_, at open: the list file could not be read (`why`): moved aside whole.
    void keepUnreadList(const std::string& why);
    // Under mutex_, at open: adds `lines` to the set-aside file; those it cannot add stay in
    // the list file. The message's last sentence, saying where they are.
    std::string setAside(const std::vector<std::string>& lines);

    mutable std::mutex mutex_;
    std::deque<std::string> waiting_;
    std::optional<std::string> running_;
    bool keepsList_ = false;
    bool opened_ = false;  // the list file was taken up
    // Why the list file must not be written (an unread list that could not be moved aside).
    std::optional<std::string> blocked_;
    // Lines to set aside that the set-aside file did not take: kept in the list file as they
    // stood.
    std::vector<std::string> unsetAside_;
};
