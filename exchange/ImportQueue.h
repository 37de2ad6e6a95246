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
// - One import runs at a time, as the main screen's import job; the others wait their turn.
// - An entry leaves the list as soon as its import ended (imported, or refused with its
//   alert), on the job thread; an import a quit stopped stays for the next start. Only a kill
//   in the moment between the import's commit and that rewrite imports the file twice.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/files/FileStatus.h"

class ImportQueue {
public:
    static constexpr const char* kListFile = "import-queue.txt";
    // Files that may wait at once; past it a file is refused.
    static constexpr std::size_t kMaximumWaiting = 100;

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

private:
    ImportQueue() = default;
    // Under mutex_: writes the list file when this copy keeps one.
    platform::FileStatus write(const std::deque<std::string>& entries);

    mutable std::mutex mutex_;
    std::deque<std::string> waiting_;
    std::optional<std::string> running_;
    bool keepsList_ = false;
    bool opened_ = false;  // the list file was taken up
};
